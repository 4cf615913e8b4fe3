// The XML parser of the SOAP layer (see xml_parser.h). One pass over the text: names, character
// data and attribute values are scanned through byte tables with an ASCII fast path, multi-byte
// UTF-8 sequences are checked where they stand, and what needs no decoding reaches the handler
// as a view into the input.
#include "soap/xml_parser.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "soap/types.h"

namespace kevra::soap {

namespace {

using uchar = unsigned char;

constexpr std::string_view kXmlNs = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXmlnsNs = "http://www.w3.org/2000/xmlns/";
// Doubles as the value an unsigned index wraps to when a backward search runs past 0, so a failed
// search yields kNone without a separate test.
constexpr std::size_t kNone = std::size_t(-1);
// Buffers grown past this by a large message are given back when the parse ends.
constexpr std::size_t kKeepBytes = std::size_t(1) << 20;

// Bits, not ranks: a byte that may start a name carries both, so one test for kNameChar accepts
// letters, digits, '.' and '-' alike, while kNameStart accepts only letters and '_'.
enum : uchar { kNameStart = 1, kNameChar = 2 };

struct Tables {
  uchar name[256]{};  // ASCII name characters (':' apart)
  uchar text[256]{};  // 0: plain character data
  uchar attr[256]{};  // 0: plain in an attribute value
  uchar chr[256]{};   // 0: plain in a comment, processing instruction or CDATA section
};

// Evaluated at compile time through kT, so the scanners pay one array read per byte. A nonzero
// entry does not mean the byte is refused; it means the fast loop stops there and the caller
// decides.
constexpr Tables makeTables() {
  Tables t{};
  for (int c = 0; c < 256; ++c) {
    const bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    const bool more = (c >= '0' && c <= '9') || c == '.' || c == '-';
    t.name[c] = alpha ? (kNameStart | kNameChar) : more ? kNameChar : 0;
    // CR is left out on purpose: it is legal, but line ends must be normalised, so every scanner
    // has to stop at it. Bytes from 0x80 up are left out too, which sends them to the UTF-8 check.
    const bool plain = (c >= 0x20 && c < 0x80) || c == '\t' || c == '\n';
    t.chr[c] = plain ? 0 : 1;
    // ']' stops the scan only so that text() can look for "]]>", which may not stand in character
    // data.
    t.text[c] = plain && c != '<' && c != '&' && c != ']' ? 0 : 1;
    // Tab and LF are plain in text but not here, because attrValue() must turn them into spaces.
    // Both quote characters stop the scan, and the caller compares them with the quote that opened
    // the value.
    t.attr[c] = c >= 0x20 && c < 0x80 && c != '<' && c != '&' && c != '"' && c != '\'' ? 0 : 1;
  }
  return t;
}
constexpr Tables kT = makeTables();

inline bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

// Decodes the UTF-8 sequence at `p` (its lead byte 0x80 or above): its length, 0 when it is no
// valid UTF-8 (overlong, surrogate, above U+10FFFF, cut short).
inline std::size_t utf8(const char* p, const char* end, char32_t& cp) {
  // Unsigned bytes are needed here: with a signed char the lead byte comparisons below would see
  // negative numbers. Example: E2 82 AC gives 2 << 12 | 2 << 6 | 0x2C = 0x20AC, length 3.
  const auto* u = reinterpret_cast<const uchar*>(p);
  const std::size_t left = std::size_t(end - p);
  const unsigned c = u[0];
  // The bound is tested before the byte is read, so a sequence cut off by the end of the text
  // counts as invalid and nothing past `end` is touched.
  auto cont = [&](std::size_t i) { return i < left && (u[i] & 0xC0) == 0x80; };
  // Covers continuation bytes standing alone (0x80-0xBF) and the leads 0xC0 and 0xC1, which could
  // only begin overlong forms of ASCII.
  if (c < 0xC2) return 0;
  if (c < 0xE0) {
    if (!cont(1)) return 0;
    cp = char32_t((c & 0x1F) << 6 | (u[1] & 0x3F));
    return 2;
  }
  if (c < 0xF0) {
    if (!cont(1) || !cont(2)) return 0;
    cp = char32_t((c & 0x0F) << 12 | (u[1] & 0x3F) << 6 | (u[2] & 0x3F));
    // The lead byte alone does not rule these out: E0 80 80 would decode to 0 and ED A0 80 to the
    // surrogate 0xD800.
    if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return 3;
  }
  if (c < 0xF5) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    cp = char32_t((c & 0x07) << 18 | (u[1] & 0x3F) << 12 | (u[2] & 0x3F) << 6 | (u[3] & 0x3F));
    // F4 is a valid lead, yet F4 90 80 80 decodes to 0x110000, one past the last code point, so
    // the result needs its own range check.
    if (cp < 0x10000 || cp > 0x10FFFF) return 0;
    return 4;
  }
  return 0;
}

// The length of the XML character at `p` (lead byte 0x80 or above), 0 when it is none.
inline std::size_t xmlChar(const char* p, const char* end) {
  char32_t cp = 0;
  const std::size_t n = utf8(p, end, cp);
  // utf8() has already refused surrogates, and values from 0x80 up include no forbidden controls,
  // so these two are the only ones left to exclude.
  return n && cp != 0xFFFE && cp != 0xFFFF ? n : 0;
}

// Used for numbers written as character references, which never pass through utf8() and so need
// the whole range test, controls and surrogates included.
bool isChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// Name characters beyond ASCII (XML 1.0, fifth edition).
bool nameStartCp(char32_t c) {
  return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}
bool nameCp(char32_t c) {
  return nameStartCp(c) || c == 0xB7 || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// Does not check `c`; callers must pass a real character. U+00E9 becomes C3 A9: 0xC0 | 3, then
// 0x80 | 0x29.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

bool startsWith(const char* p, const char* end, std::string_view s) {
  return std::size_t(end - p) >= s.size() && std::memcmp(p, s.data(), s.size()) == 0;
}

// Folds only `a`, and only ASCII letters; `b` has to be given in lower case, or an upper case
// letter in it can never match.
bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] + 32) : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

bool isLatin1(std::string_view e) {
  for (std::string_view n : {"iso-8859-1", "iso_8859-1", "iso8859-1", "latin1", "latin-1", "l1", "iso-ir-100",
                             "cp819", "ibm819", "csisolatin1", "iso_8859-1:1987"})
    if (iequals(e, n)) return true;
  return false;
}

}  // namespace

bool namesUtf16(std::string_view name) {
  return iequals(name, "utf-16") || iequals(name, "utf-16le") || iequals(name, "utf-16be");
}

namespace {

// A name for a message: cut short, and the rest of a multi-byte character dropped.
std::string shown(std::string_view s) {
  if (s.size() <= 60) return std::string(s);
  // s[n] is the first byte to be dropped. While it is a continuation byte the cut would split a
  // character, so it moves back to that character's lead byte: with a two-byte character at 59 and
  // 60, n goes from 60 to 59.
  std::size_t n = 60;
  while (n > 0 && (uchar(s[n]) & 0xC0) == 0x80) --n;
  return std::string(s.substr(0, n)) + "...";
}

// Checks that no two of `n` items have the same key: pairwise for a few, sorted for many.
template <class Key, class Fail>
void unique(std::size_t n, std::vector<std::size_t>& order, Key key, Fail fail) {
  // At most 28 comparisons for 8 items, with no use of `order`. `fail` may return for a pair that
  // is allowed to match, and the search then goes on.
  if (n <= 8) {
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = i + 1; j < n; ++j)
        if (key(i) == key(j)) fail(j);
    return;
  }
  // `order` is the caller's buffer, reused from call to call to save allocations. Sorting indices
  // leaves the items in document order, and equal keys end up side by side, so comparing
  // neighbours finds them. Keys need operator< here.
  order.resize(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
  for (std::size_t i = 1; i < n; ++i)
    if (key(order[i - 1]) == key(order[i])) fail(order[i]);
}

}  // namespace

// Counted on from where the last call stopped, so that a handler asking at every element reads
// the text once in all; only a place before that one (an error at the start of a long tag) counts
// from the start again.
std::size_t XmlParser::line() const {
  const char* stop = at_ ? at_ : begin_;
  // lineAt_ and lines_ belong together: lines_ is the line number at lineAt_. Setting lineAt_ to
  // null therefore forces a fresh count, which prepare() and singleBytes() rely on when they
  // switch to another text.
  if (!lineAt_ || stop < lineAt_) {
    lineAt_ = begin_;
    lines_ = 1;
  }
  std::size_t n = lines_;
  // line ends are LF, CR LF or a CR alone: the LFs counted eight bytes at a time where the piece
  // holds no CR (as messages mostly come), byte by byte around a CR
  const char* q = lineAt_;
  if (q)
    while (q < stop) {
      if (stop - q >= 8) {
        std::uint64_t w;
        std::memcpy(&w, q, 8);
        auto has = [w](unsigned char c) {
          // The XOR turns bytes equal to `c` into 0, and subtracting 1 from each byte then sets
          // the high bit of a zero byte; `~x` discards bytes that had the high bit already. The
          // result is nonzero exactly when some byte of `w` equals `c`.
          const std::uint64_t x = w ^ (0x0101010101010101ULL * c);
          return ((x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL) != 0;
        };
        if (!has('\r')) {
          if (has('\n'))
            for (int i = 0; i < 8; ++i) n += q[i] == '\n';
          q += 8;
          continue;
        }
      }
      if (*q == '\n' || (*q == '\r' && !(q + 1 < end_ && q[1] == '\n'))) ++n;
      ++q;
    }
  lineAt_ = stop;
  lines_ = n;
  return n;
}

void XmlParser::refuse(const char* at, const std::string& message) const {
  // line() counts up to at_, so at_ must be moved to the error before the message is put together.
  // `at` has to lie within begin_ and end_, or the count runs over the wrong text.
  const_cast<XmlParser*>(this)->at_ = at;
  throw Error(message + " (line " + std::to_string(line()) + ")");
}

// For text that breaks the rules of XML. Limits of this parser, such as depth, attribute count or
// a DTD, go to refuse() directly and do not carry the "malformed" wording.
void XmlParser::fail(const char* at, const std::string& what) const { refuse(at, "malformed XML: " + what); }

void XmlParser::tooManyAttributes(const char* at, std::string_view qname) const {
  refuse(at, "<" + shown(qname) + "> has more than " + std::to_string(kMaxAttributes) +
                 " attributes and namespace declarations");
}

void XmlParser::badChar(const char* at) const {
  // Tells three cases apart: a control character, a well-formed sequence whose character XML
  // excludes (such as U+FFFE), and bytes that are no UTF-8 at all. Only the first two have a
  // number to show.
  const uchar c = uchar(*at);
  char hex[16];
  if (c < 0x80) {
    std::snprintf(hex, sizeof hex, "U+%04X", c);
    fail(at, std::string("character ") + hex + " is not allowed in XML");
  }
  char32_t cp = 0;
  if (utf8(at, end_, cp)) {
    std::snprintf(hex, sizeof hex, "U+%04X", unsigned(cp));
    fail(at, std::string("character ") + hex + " is not allowed in XML");
  }
  fail(at, "invalid UTF-8");
}

std::size_t XmlParser::innermost(std::string_view prefix) const {
  if (indexed_) {
    auto it = index_.find(prefix);
    return it == index_.end() ? kNone : it->second;
  }
  // Searches backwards because a later declaration hides an earlier one of the same prefix. When
  // nothing matches, the last `i--` takes 0 to the largest value, which is kNone.
  std::size_t i = bindings_.size();
  while (i-- > 0 && bindings_[i].prefix != prefix) {
  }
  return i;
}

bool XmlParser::lookup(std::string_view prefix, std::string_view& uri) const {
  if (prefix == "xml") {
    uri = kXmlNs;
    return true;
  }
  // The empty prefix counts as found even without a default namespace, with an empty uri; another
  // prefix that has no binding gives false.
  const std::size_t i = innermost(prefix);
  uri = i == kNone ? std::string_view() : bindings_[i].uri;
  return i != kNone || prefix.empty();
}

// Must be called once for each binding, in order, so that hides_[i] lines up with bindings_[i].
// hides_ keeps the binding that was innermost before, which unbindTo() needs to bring it back.
void XmlParser::index(std::size_t i) {
  auto [it, fresh] = index_.try_emplace(bindings_[i].prefix, i);
  hides_.push_back(fresh ? kNone : it->second);
  it->second = i;
}

void XmlParser::unbindTo(std::size_t n) {
  // Runs from the newest binding down, since each step restores what that binding hid. If "a" is
  // bound at 0 and again at 5, then hides_[5] is 0: removing 5 points the index back to 0, and
  // removing 0 erases the entry.
  if (indexed_)
    for (std::size_t i = bindings_.size(); i-- > n;) {
      if (hides_[i] == kNone) index_.erase(bindings_[i].prefix);
      else index_[bindings_[i].prefix] = hides_[i];
    }
  if (indexed_) hides_.resize(n);
  bindings_.resize(n);
  // The cached prefix may have been resolved through a binding that is now gone.
  cacheValid_ = false;
}

// The parser object can be used again, and an earlier parse may have ended in an exception with
// elements still open, so the state is reset here and not at the end. `xml` must stay alive during
// the call, as names, values and bindings are views into it unless the text had to be converted.
void XmlParser::parse(std::string_view xml, XmlHandler& h, std::size_t maxDepth, std::string_view charset) {
  h_ = &h;
  maxDepth_ = maxDepth;
  stopped_ = false;
  lineAt_ = nullptr;
  open_.clear();
  bindings_.clear();
  index_.clear();
  hides_.clear();
  indexed_ = false;
  ownedUris_.clear();
  declaredFrom_ = 0;
  cacheValid_ = false;
  // A destructor, so that buffers are trimmed also when an error or the handler throws. Swapping
  // with an empty object is what releases the memory; clear() would keep the capacity. Smaller
  // buffers stay for the next parse.
  struct Trim {
    XmlParser* p;
    ~Trim() {
      for (std::string* s : {&p->conv_, &p->textBuf_, &p->attrBuf_})
        if (s->capacity() > kKeepBytes) std::string().swap(*s);
      if (p->pending_.capacity() > 4096) std::vector<Pending>().swap(p->pending_);
      if (p->atts_.capacity() > 4096) std::vector<XmlAttribute>().swap(p->atts_);
      if (p->order_.capacity() > 4096) std::vector<std::size_t>().swap(p->order_);
      if (p->bindings_.capacity() > 4096) std::vector<XmlBinding>().swap(p->bindings_);
      if (p->hides_.capacity() > 4096) std::vector<std::size_t>().swap(p->hides_);
      if (p->index_.bucket_count() > 4096) std::unordered_map<std::string_view, std::size_t>().swap(p->index_);
      p->ownedUris_.clear();
    }
  } trim{this};
  const char* p = prolog(prepare(xml, charset));
  // Null means that the handler's side stopped the parse. The rest of the text is then neither
  // read nor checked.
  p = content(p);
  if (p) epilog(p);
}

// Finds the encoding (byte order mark, the transport's charset, XML declaration), turns the text
// into UTF-8 where it is not, and returns where the markup after the declaration starts.
const char* XmlParser::prepare(std::string_view in, std::string_view charset) {
  const auto* b = reinterpret_cast<const uchar*>(in.data());
  std::size_t n = in.size();
  const XmlTextForm form = xmlTextForm(in, charset);
  // The transport's name holds unless a byte order mark holds over it, or it names UTF-16 over a
  // text of single bytes.
  const bool given = !charset.empty() && form.bom == 0 && namesUtf16(charset) == form.utf16();
  // bom is the length of the byte order mark in bytes. It is skipped in both branches, so the
  // parser proper never meets it.
  b += form.bom, n -= form.bom;
  if (form.utf16()) {
    conv_.clear();
    conv_.reserve(n / 2 + 16);
    const bool be = form.form == XmlTextForm::Utf16Be;
    auto unit = [&](std::size_t i) { return be ? unsigned(b[i]) << 8 | b[i + 1] : unsigned(b[i + 1]) << 8 | b[i]; };
    // Makes begin_ and end_ cover what has been converted so far, so that the error is placed by
    // counting lines in the UTF-8 text. Without it, line() would work on pointers that do not
    // belong to conv_.
    auto stopAt = [&]() {
      begin_ = conv_.data();
      end_ = begin_ + conv_.size();
      return end_;
    };
    if (n % 2) fail(stopAt(), "UTF-16 text cut short");
    for (std::size_t i = 0; i < n; i += 2) {
      char32_t u = unit(i);
      if (u >= 0xDC00 && u <= 0xDFFF) fail(stopAt(), "invalid UTF-16 (a lone surrogate)");
      if (u >= 0xD800 && u <= 0xDBFF) {
        // n is even by now, so i + 2 < n also covers the second byte of that unit. At the end of
        // the text `lo` is 0, which fails the range test below like any other wrong partner.
        const char32_t lo = i + 2 < n ? unit(i + 2) : 0;
        if (lo < 0xDC00 || lo > 0xDFFF) fail(stopAt(), "invalid UTF-16 (a lone surrogate)");
        // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step of `i`
        // skips the low half, which would otherwise be taken for a lone surrogate.
        u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
        i += 2;
      }
      appendUtf8(conv_, u);
    }
    begin_ = conv_.data();
    end_ = begin_ + conv_.size();
  } else {
    begin_ = reinterpret_cast<const char*>(b);
    end_ = begin_ + n;
  }
  at_ = begin_;
  lineAt_ = nullptr;
  const char* p = begin_;
  std::string_view enc;
  // The white space after the name matters: "<?xml-stylesheet" is an ordinary processing
  // instruction and is left to prolog(). The length test has to come before p[5] is read.
  if (startsWith(p, end_, "<?xml") && end_ - p > 5 && isSpace(p[5])) {
    p = declaration(p, enc);
  }
  // By now the text is UTF-8 in conv_, so the names given for the encoding are only compared with
  // what was found. Naming no encoding at all is accepted.
  if (form.utf16()) {
    if (!charset.empty() && form.bom == 0 && !given)
      fail(begin_, "the transport names the encoding " + shown(charset) + ", but the text is UTF-16");
    if (!given && !enc.empty() && !namesUtf16(enc))
      fail(begin_, "the XML declaration names the encoding " + shown(enc) + ", but the text is UTF-16");
    return p;
  }
  // The transport's charset takes precedence over the XML declaration here: `enc` is not looked
  // at, even if it names something else.
  if (given) return singleBytes(p, charset, "the transport's encoding ");
  if (form.bom) {
    if (!enc.empty() && !iequals(enc, "utf-8") && !iequals(enc, "utf8"))
      fail(begin_, "the XML declaration names the encoding " + shown(enc) +
                       ", but the text starts with a UTF-8 byte order mark");
    return p;
  }
  // UTF-16 named over single bytes: the text is what its bytes say, UTF-8
  return singleBytes(p, namesUtf16(enc) ? std::string_view() : enc, "the encoding ");
}

// Reads the text from begin_ as encoding `enc` names it (UTF-8 where it names none), which `what`
// says where it comes from: turned into UTF-8 where it is ISO-8859-1 or windows-1252, checked
// where it is US-ASCII. `p` is where the markup after the XML declaration starts.
const char* XmlParser::singleBytes(const char* p, std::string_view enc, const char* what) {
  // Returned unchecked: invalid UTF-8 is found later, by the scanners, at the place where it
  // stands.
  if (enc.empty() || iequals(enc, "utf-8") || iequals(enc, "utf8")) return p;
  if (iequals(enc, "us-ascii") || iequals(enc, "ascii")) {
    for (const char* q = begin_; q < end_; ++q)
      if (uchar(*q) >= 0x80) fail(q, "a byte outside US-ASCII in a text declared US-ASCII");
    return p;
  }
  const bool cp1252 = iequals(enc, "windows-1252") || iequals(enc, "cp1252");
  if (!cp1252 && !isLatin1(enc))
    fail(begin_, what + shown(enc) + " is not supported (UTF-8, UTF-16, ISO-8859-1, windows-1252 or US-ASCII)");
  // ISO-8859-1: every byte is the character of that number; windows-1252 the same but for the
  // 27 characters it puts in 0x80-0x9F (the other five bytes there are none)
  static constexpr char16_t k1252[32] = {
      0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
      0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
  const char* hi = begin_;
  while (hi < end_ && uchar(*hi) < 0x80) ++hi;
  // Pure ASCII reads the same in these encodings, so nothing is copied and the handler still gets
  // views into the input.
  if (hi == end_) return p;
  // The pointer is turned into an offset because the text is about to move to conv_. The offset
  // stays right after conversion, since declaration() lets only ASCII through and ASCII bytes are
  // copied one for one.
  const std::size_t declEnd = std::size_t(p - begin_);
  conv_.clear();
  conv_.reserve(std::size_t(end_ - begin_) + std::size_t(end_ - begin_) / 8 + 16);
  conv_.append(begin_, hi);
  for (const char* q = hi; q < end_; ++q) {
    const uchar c = uchar(*q);
    if (c < 0x80) {
      conv_ += char(c);
    } else if (cp1252 && c < 0xA0) {
      const char16_t u = k1252[c - 0x80];
      if (!u) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", c);
        // begin_ and end_ still describe the unconverted text, where `q` points, so the line
        // number comes out right. They must not be switched before the loop is done.
        fail(q, std::string("the byte ") + hex + " is no character of windows-1252");
      }
      appendUtf8(conv_, u);
    } else {
      // Two bytes are enough for characters up to 0xFF: the byte 0xE9 becomes C3 A9.
      conv_ += char(0xC0 | (c >> 6));
      conv_ += char(0x80 | (c & 0x3F));
    }
  }
  begin_ = conv_.data();
  end_ = begin_ + conv_.size();
  // at_ and lineAt_ pointed into the old text, and comparing them with pointers into conv_ would
  // give a wrong line.
  at_ = begin_;
  lineAt_ = nullptr;
  return begin_ + declEnd;
}

// The XML declaration: version, then encoding and standalone when given, in that order.
const char* XmlParser::declaration(const char* p, std::string_view& encoding) {
  const char* s = p;
  auto bad = [&]() { fail(s, "XML declaration not well-formed"); };
  p += 5;
  // one pseudo-attribute: white space, the name, '=', a quoted value
  auto attr = [&](std::string_view name, std::string_view& value) {
    const char* q = p;
    while (q < end_ && isSpace(*q)) ++q;
    if (q == p || !startsWith(q, end_, name)) return false;
    q += name.size();
    while (q < end_ && isSpace(*q)) ++q;
    if (q == end_ || *q != '=') bad();
    ++q;
    while (q < end_ && isSpace(*q)) ++q;
    if (q == end_ || (*q != '"' && *q != '\'')) bad();
    const char quote = *q++;
    const char* v = q;
    while (q < end_ && *q != quote && *q != '<' && *q != '>' && *q != '?') ++q;
    if (q == end_ || *q != quote) bad();
    value = std::string_view(v, std::size_t(q - v));
    p = q + 1;
    return true;
  };
  std::string_view v;
  if (!attr("version", v)) bad();
  // Takes "1." followed by digits, so 1.0 and 1.1 pass while 2.0 and a bare "1." do not. The size
  // test also guarantees that there is a digit for all_of to check.
  if (v.size() < 3 || v.substr(0, 2) != "1." ||
      !std::all_of(v.begin() + 2, v.end(), [](char c) { return c >= '0' && c <= '9'; }))
    fail(s, "XML version " + shown(v) + " is not supported (1.0)");
  if (attr("encoding", v)) {
    const bool ok = !v.empty() && ((v[0] >= 'A' && v[0] <= 'Z') || (v[0] >= 'a' && v[0] <= 'z')) &&
                    std::all_of(v.begin(), v.end(), [](char c) {
                      return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                             c == '.' || c == '_' || c == '-';
                    });
    if (!ok) fail(s, "invalid encoding name in the XML declaration");
    encoding = v;
  }
  if (attr("standalone", v) && v != "yes" && v != "no") bad();
  while (p < end_ && isSpace(*p)) ++p;
  // Also catches parts in the wrong order: with standalone before encoding, the attempt to read
  // encoding fails, standalone is read, and "encoding" then stands where "?>" must be.
  if (!startsWith(p, end_, "?>")) bad();
  return p + 2;
}

const char* XmlParser::prolog(const char* p) {
  for (;;) {
    while (p < end_ && isSpace(*p)) ++p;
    if (p == end_) fail(p, "no element found");
    if (*p != '<') fail(p, "text before the document element");
    // Needed before p[1] is read.
    if (end_ - p < 2) fail(p, "unclosed token");
    if (p[1] == '?') p = pi(p);
    else if (p[1] == '!') p = markupDecl(p, false);
    else return p;
  }
}

const char* XmlParser::content(const char* p) {
  // The document element opens open_, and the loop runs until it is empty again. For a document
  // such as "<a/>" startTag() has already closed the element, so the loop is not entered.
  p = startTag(p);
  while (!open_.empty() && !stopped_) {
    if (p == end_) fail(p, "no closing tag for <" + shown(open_.back().qname) + ">");
    // text() stops at '<' or at the end, so it is entered with at least one byte to read. A
    // comment or processing instruction inside text splits it: "a<!--x-->b" reaches the handler as
    // two calls of characters().
    if (*p != '<') {
      p = text(p);
      continue;
    }
    if (end_ - p < 2) fail(p, "unclosed token");
    const char c = p[1];
    if (c == '/') p = endTag(p);
    else if (c == '!') p = markupDecl(p, true);
    else if (c == '?') p = pi(p);
    else p = startTag(p);
  }
  return stopped_ ? nullptr : p;
}

void XmlParser::epilog(const char* p) {
  for (;;) {
    while (p < end_ && isSpace(*p)) ++p;
    if (p == end_) return;
    if (*p == '<' && end_ - p >= 2 && p[1] == '?') {
      p = pi(p);
    } else if (startsWith(p, end_, "<!--")) {
      p = comment(p);
    } else {
      if (startsWith(p, end_, "<!DOCTYPE")) refuse(p, "a DTD is not accepted");
      fail(p, "junk after document element");
    }
  }
}

const char* XmlParser::markupDecl(const char* p, bool inContent) {
  if (startsWith(p, end_, "<!--")) return comment(p);
  if (startsWith(p, end_, "<![CDATA[")) {
    if (!inContent) fail(p, "a CDATA section outside the document element");
    return cdata(p);
  }
  // Since no DTD is read, no entities can be declared, which is why reference() knows only the
  // five predefined names.
  if (startsWith(p, end_, "<!DOCTYPE")) refuse(p, "a DTD is not accepted");
  fail(p, "invalid markup declaration");
}

// Checks the characters from `p` up to the byte `stop` (or the end); notes a CR.
const char* XmlParser::chars(const char* p, unsigned char stop, bool& sawCr) {
  // `stop` must be an ASCII character: multi-byte sequences are skipped whole, so it cannot match
  // inside one. `sawCr` is only ever set, so the caller clears it once and may call repeatedly for
  // one section.
  for (;;) {
    while (p < end_ && kT.chr[uchar(*p)] == 0 && uchar(*p) != stop) ++p;
    if (p == end_ || uchar(*p) == stop) return p;
    if (*p == '\r') {
      sawCr = true;
      ++p;
    } else if (const std::size_t n = uchar(*p) >= 0x80 ? xmlChar(p, end_) : 0) {
      p += n;
    } else {
      badChar(p);
    }
  }
}

const char* XmlParser::comment(const char* p) {
  const char* s = p;
  // Skipping all of "<!--" keeps its dashes from counting towards the end, so "<!-->" does not
  // close itself.
  p += 4;
  bool cr = false;
  for (;;) {
    p = chars(p, '-', cr);
    // chars() stopped at a '-' or at the end; with fewer than three bytes left there is no room
    // for "-->".
    if (end_ - p < 3) fail(s, "unclosed comment");
    if (p[1] == '-') {
      if (p[2] != '>') fail(p, "'--' inside a comment");
      return p + 3;
    }
    ++p;
  }
}

const char* XmlParser::pi(const char* p) {
  const char* s = p;
  p += 2;
  std::string_view prefix, target;
  p = qname(p, prefix, target);
  if (!prefix.empty()) fail(s, "a processing instruction target with a colon");
  // The match ignores case, so "XML" and "Xml" are refused as well. A real declaration at the
  // start of the text was consumed by prepare() and does not come here.
  if (iequals(target, "xml"))
    fail(s, target == "xml" ? "XML declaration not at the start of the document"
                            : "reserved processing instruction target " + shown(target));
  if (p < end_ && *p == '?' && p + 1 < end_ && p[1] == '>') return p + 2;
  if (p == end_ || !isSpace(*p)) fail(s, "processing instruction not well-formed");
  bool cr = false;
  for (;;) {
    p = chars(p, '?', cr);
    if (end_ - p < 2) fail(s, "unclosed processing instruction");
    if (p[1] == '>') return p + 2;
    ++p;
  }
}

const char* XmlParser::cdata(const char* p) {
  const char* lt = p;
  const char* s = p + 9;
  p = s;
  bool cr = false;
  for (;;) {
    p = chars(p, ']', cr);
    if (end_ - p < 3) fail(lt, "unclosed CDATA section");
    // Moves on one ']' at a time: in "]]]>" the first ']' is data and the following three bytes
    // end the section.
    if (p[1] == ']' && p[2] == '>') break;
    ++p;
  }
  // An empty section makes no call to the handler.
  if (p != s) {
    at_ = lt;
    if (!cr) {
      // The flag is true for a view into the text being parsed and false for textBuf_, which the
      // next decoded piece overwrites. A handler that keeps data from the latter has to copy it.
      h_->characters(std::string_view(s, std::size_t(p - s)), true);
    } else {
      textBuf_.clear();
      for (const char* q = s; q < p; ++q) {
        if (*q != '\r') textBuf_ += *q;
        else if (!(q + 1 < p && q[1] == '\n')) textBuf_ += '\n';
      }
      h_->characters(textBuf_, false);
    }
  }
  return p + 3;
}

// Character data up to the next markup: a view into the input when it holds no reference and
// no CR, else decoded into textBuf_.
const char* XmlParser::text(const char* p) {
  const char* s = p;
  // `run` is the start of what has not been copied yet. For "a&amp;b" the 'a' is copied first,
  // reference() appends '&', `run` moves to the 'b', and the rest is copied at the end. Plain
  // stretches are thus appended whole.
  const char* run = p;
  bool decoding = false;
  for (;;) {
    while (p < end_ && kT.text[uchar(*p)] == 0) ++p;
    if (p == end_) break;
    const uchar c = uchar(*p);
    if (c == '<') break;
    if (c >= 0x80) {
      const std::size_t n = xmlChar(p, end_);
      if (!n) badChar(p);
      p += n;
    } else if (c == ']') {
      if (end_ - p >= 3 && p[1] == ']' && p[2] == '>') fail(p, "']]>' in character data");
      ++p;
    } else if (c == '&' || c == '\r') {
      if (!decoding) textBuf_.clear();
      decoding = true;
      textBuf_.append(run, p);
      if (c == '&') {
        // What a reference yields goes straight into the buffer and is not scanned again: "&lt;"
        // cannot start a tag, and "&#13;" stays a CR although a literal one becomes LF.
        p = reference(p, textBuf_);
      } else {
        textBuf_ += '\n';
        ++p;
        if (p < end_ && *p == '\n') ++p;
      }
      run = p;
    } else {
      badChar(p);
    }
  }
  // Set only now, so that line() called from the handler gives the line where the text starts.
  at_ = s;
  if (decoding) {
    textBuf_.append(run, p);
    if (!textBuf_.empty()) h_->characters(textBuf_, false);
  } else {
    h_->characters(std::string_view(s, std::size_t(p - s)), true);
  }
  return p;
}

// A character or entity reference at `p` ('&'): appends what it stands for to `out`.
const char* XmlParser::reference(const char* p, std::string& out) {
  const char* s = p++;
  if (p < end_ && *p == '#') {
    ++p;
    const bool hex = p < end_ && *p == 'x';
    if (hex) ++p;
    std::uint32_t v = 0;
    std::size_t digits = 0;
    for (; p < end_; ++p, ++digits) {
      const char c = *p;
      int d = -1;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
      if (d < 0) break;
      v = v * (hex ? 16 : 10) + std::uint32_t(d);
      // Tested after each digit, which keeps `v` small enough that the next multiplication cannot
      // overflow 32 bits, however many digits follow. "&#xE9;" runs through 14 to 14 * 16 + 9 =
      // 233.
      if (v > 0x10FFFF) fail(s, "reference to an invalid character number");
    }
    if (!digits || p == end_ || *p != ';') fail(s, "malformed character reference");
    if (!isChar(v)) fail(s, "reference to an invalid character number");
    appendUtf8(out, v);
    return p + 1;
  }
  // Bytes beyond ASCII are taken without a check: such a name matches none of the known ones and
  // only serves the error message.
  const char* n = p;
  while (p < end_ && (kT.name[uchar(*p)] || *p == ':' || uchar(*p) >= 0x80)) ++p;
  if (p == n || p == end_ || *p != ';' || !(kT.name[uchar(*n)] & kNameStart || uchar(*n) >= 0x80))
    fail(s, "malformed entity reference");
  const std::string_view name(n, std::size_t(p - n));
  char c = 0;
  if (name == "lt") c = '<';
  else if (name == "gt") c = '>';
  else if (name == "amp") c = '&';
  else if (name == "quot") c = '"';
  else if (name == "apos") c = '\'';
  else fail(s, "undefined entity &" + shown(name) + ";");
  out += c;
  return p + 1;
}

// A name with an optional prefix; each part an NCName (no colon).
const char* XmlParser::qname(const char* p, std::string_view& prefix, std::string_view& local) {
  // The ':' has no bit in the name table, so a part ends there and the code below decides whether
  // it separates a prefix. "a:" and ":a" fail because each part needs a start character of its
  // own.
  auto ncname = [this](const char* q) {
    if (q == end_) fail(q, "unclosed token");
    char32_t cp = 0;
    if (kT.name[uchar(*q)] & kNameStart) {
      ++q;
    } else if (uchar(*q) >= 0x80) {
      const std::size_t n = utf8(q, end_, cp);
      if (!n) badChar(q);
      if (!nameStartCp(cp)) fail(q, "invalid character at the start of a name");
      q += n;
    } else {
      fail(q, *q == ':' ? "a name starting with ':'" : "not well-formed (invalid token)");
    }
    for (;;) {
      while (q < end_ && (kT.name[uchar(*q)] & kNameChar)) ++q;
      if (q == end_ || uchar(*q) < 0x80) return q;
      const std::size_t n = utf8(q, end_, cp);
      if (!n) badChar(q);
      if (!nameCp(cp)) fail(q, "invalid character in a name");
      q += n;
    }
  };
  const char* s = p;
  p = ncname(p);
  if (p < end_ && *p == ':') {
    prefix = std::string_view(s, std::size_t(p - s));
    const char* l = ++p;
    p = ncname(p);
    local = std::string_view(l, std::size_t(p - l));
    if (p < end_ && *p == ':') fail(s, "a name with more than one ':'");
  } else {
    prefix = {};
    local = std::string_view(s, std::size_t(p - s));
  }
  return p;
}

// A quoted attribute value at `p`: a view into the input when it holds no reference and no
// white space to normalise, else decoded into attrBuf_.
const char* XmlParser::attrValue(const char* p, Pending& a) {
  const char quote = *p++;
  const char* s = p;
  const char* run = p;
  bool decoding = false;
  for (;;) {
    while (p < end_ && kT.attr[uchar(*p)] == 0) ++p;
    if (p == end_) fail(s - 1, "unclosed attribute value");
    const uchar c = uchar(*p);
    if (c == uchar(quote)) break;
    if (c == '"' || c == '\'') {
      ++p;
    } else if (c >= 0x80) {
      const std::size_t n = xmlChar(p, end_);
      if (!n) badChar(p);
      p += n;
    } else if (c == '<') {
      fail(p, "'<' in an attribute value");
    } else if (c == '&' || c == '\t' || c == '\n' || c == '\r') {
      // An offset and not a view, because the attributes of one tag share attrBuf_ and a later one
      // may make it reallocate. startTag() turns the offsets into views after the last attribute.
      if (!decoding) a.bufAt = attrBuf_.size();
      decoding = true;
      attrBuf_.append(run, p);
      if (c == '&') {
        p = reference(p, attrBuf_);
      } else {
        // Literal white space becomes a space, with CR LF counting as one. White space written as
        // a reference goes through reference() and is kept, so "&#10;" remains a line feed.
        attrBuf_ += ' ';
        if (c == '\r' && p + 1 < end_ && p[1] == '\n') ++p;
        ++p;
      }
      run = p;
    } else {
      badChar(p);
    }
  }
  if (decoding) {
    attrBuf_.append(run, p);
    a.bufLen = attrBuf_.size() - a.bufAt;  // the view is set once the buffer stops growing
  } else {
    // kNone marks a value that is a view into the text; startTag() and bind() use it to tell that
    // from a value in attrBuf_.
    a.bufAt = kNone;
    a.value = std::string_view(s, std::size_t(p - s));
  }
  return p + 1;
}

void XmlParser::bind(const char* at, const Pending& a, bool isDefault) {
  std::string_view uri = a.value;
  const std::string_view prefix = isDefault ? std::string_view() : a.local;
  if (!isDefault) {
    if (prefix == "xmlns") fail(at, "the prefix xmlns cannot be declared");
    // Only for prefixes: xmlns="" is allowed and binds the empty prefix to an empty uri, which
    // hides an outer default namespace.
    if (uri.empty()) fail(at, "the prefix " + shown(prefix) + " cannot be undeclared");
    if (prefix == "xml") {
      if (uri != kXmlNs) fail(at, "the prefix xml cannot be bound to another namespace");
      return;  // bound already
    }
  }
  if (uri == kXmlNs) fail(at, "the XML namespace can only be bound to the prefix xml");
  if (uri == kXmlnsNs) fail(at, "the namespace of xmlns cannot be declared");
  // A decoded value lives in attrBuf_, which the next tag with attributes clears, while the
  // binding lasts until its element ends. It is therefore copied, and the stored strings must not
  // move as long as bindings refer to them.
  if (a.bufAt != kNone) uri = ownedUris_.emplace_back(uri);
  bindings_.push_back({prefix, uri});
  if (indexed_) {
    index(bindings_.size() - 1);
  } else if (bindings_.size() > 32) {
    // The 33rd binding in scope switches from searching backwards to the index. The bindings made
    // so far are entered in order, so that hides_ comes out as if the index had been there from
    // the start. It then stays on for the rest of the parse.
    indexed_ = true;
    for (std::size_t i = 0; i < bindings_.size(); ++i) index(i);
  }
}

std::string_view XmlParser::resolve(const char* at, std::string_view prefix, bool element) {
  // An attribute without a prefix is in no namespace; the default namespace applies to elements
  // only. This has to come before the cache, which may hold the default namespace under the empty
  // prefix.
  if (prefix.empty() && !element) return {};
  // Remembers just the last prefix, which pays when neighbouring elements share one. It holds only
  // while the bindings do not change, so startTag() and unbindTo() drop it.
  if (cacheValid_ && prefix == cachePrefix_) return cacheUri_;
  std::string_view uri;
  if (prefix == "xml") {
    uri = kXmlNs;
  } else {
    std::size_t i = bindings_.size();
    if (indexed_) i = innermost(prefix);
    else while (i-- > 0 && bindings_[i].prefix != prefix) {
      }
    if (i != kNone) {
      uri = bindings_[i].uri;
    } else if (!prefix.empty()) {
      if (prefix == "xmlns") fail(at, "the prefix xmlns is reserved for namespace declarations");
      fail(at, "unbound prefix " + shown(prefix));
    }
  }
  cachePrefix_ = prefix;
  cacheUri_ = uri;
  cacheValid_ = true;
  return uri;
}

const char* XmlParser::startTag(const char* p) {
  const char* lt = p++;
  std::string_view prefix, local;
  p = qname(p, prefix, local);
  const std::string_view qn(lt + 1, std::size_t(p - lt - 1));
  // Checked before the element is pushed, so with a limit of 2 a third nested element is refused.
  if (open_.size() >= maxDepth_) refuse(lt, "XML nested deeper than " + std::to_string(maxDepth_) + " levels");
  bool empty = false;
  pending_.clear();
  for (;;) {
    const char* ws = p;
    while (p < end_ && isSpace(*p)) ++p;
    if (p == end_) fail(lt, "unclosed start tag <" + shown(qn) + ">");
    const char c = *p;
    if (c == '>') {
      ++p;
      break;
    }
    if (c == '/') {
      if (p + 1 == end_ || p[1] != '>') fail(p, "'/' not followed by '>' in a tag");
      p += 2;
      empty = true;
      break;
    }
    // No white space was passed since the name or the last value, as in <a b="1"c="2">.
    if (ws == p) fail(p, "not well-formed (invalid token)");
    // Namespace declarations count towards the limit as well, and it is tested before the entry is
    // added.
    if (pending_.size() == kMaxAttributes) tooManyAttributes(lt, qn);
    // Cleared once per tag and not per attribute, as values already decoded for this tag are still
    // in it. Views given to the handler for an earlier tag may end here.
    if (pending_.empty()) attrBuf_.clear();
    Pending& a = pending_.emplace_back();
    const char* as = p;
    p = qname(p, a.prefix, a.local);
    a.qname = std::string_view(as, std::size_t(p - as));
    while (p < end_ && isSpace(*p)) ++p;
    if (p == end_ || *p != '=') fail(p, "attribute " + shown(a.qname) + " without a value");
    ++p;
    while (p < end_ && isSpace(*p)) ++p;
    if (p == end_ || (*p != '"' && *p != '\'')) fail(p, "attribute value not in quotes");
    p = attrValue(p, a);
  }
  const std::size_t before = bindings_.size();
  atts_.clear();
  if (!pending_.empty()) {
    std::size_t plain = 0;
    // Declarations are bound in a pass of their own before any prefix is resolved, because they
    // apply to the whole tag wherever they stand: <p:a p:x="1" xmlns:p="u"> is valid.
    for (auto& a : pending_) {
      if (a.bufAt != kNone) a.value = std::string_view(attrBuf_.data() + a.bufAt, a.bufLen);
      if (a.prefix == "xmlns") bind(lt, a, false);
      else if (a.prefix.empty() && a.local == "xmlns") bind(lt, a, true);
      else ++plain;
    }
    if (pending_.size() > 1)
      unique(pending_.size(), order_, [&](std::size_t i) { return pending_[i].qname; },
             [&](std::size_t i) { fail(lt, "duplicate attribute " + shown(pending_[i].qname)); });
    // A prefix cached from an outer element may have been bound anew by this tag.
    if (bindings_.size() != before) cacheValid_ = false;
    if (plain) {
      for (auto& a : pending_) {
        if (a.prefix == "xmlns" || (a.prefix.empty() && a.local == "xmlns")) continue;
        const std::string_view uri = a.prefix.empty() ? std::string_view() : resolve(lt, a.prefix, false);
        atts_.push_back({uri, a.local, a.prefix, a.value});
      }
      // the same name in one namespace under two prefixes (names in no namespace all share one
      // key here: the check by qualified name above took them)
      auto key = [&](std::size_t i) {
        return std::pair(atts_[i].uri.empty() ? std::string_view() : atts_[i].local, atts_[i].uri);
      };
      if (plain > 1)
        unique(atts_.size(), order_, key, [&](std::size_t i) {
          if (!atts_[i].uri.empty())
            fail(lt, "duplicate attribute " + shown(atts_[i].local) + " in namespace " + shown(atts_[i].uri));
        });
    }
  }
  // bindings_ from this index on are those declared by the element now being started. Set before
  // startElement() so that it is right during that call.
  declaredFrom_ = before;
  // Resolved after the tag's declarations are bound, since they apply to the element's own name
  // too.
  const XmlName name{resolve(lt, prefix, true), local, prefix};
  open_.push_back({name, qn, before});
  at_ = lt;
  h_->startElement(open_.back().name, atts_);
  // If the parse was stopped during startElement(), the handler gets no endElement() for this
  // element.
  if (empty && !stopped_) endElementAndPop();
  return p;
}

void XmlParser::endElementAndPop() {
  const Open& o = open_.back();
  // Called while the element's bindings are still in place, so its prefixes can be looked up from
  // the handler. `o` refers into open_ and is not used after the pop.
  h_->endElement(o.name);
  // Elements without declarations skip this, which keeps the cached prefix valid from one to the
  // next.
  if (bindings_.size() != o.bindings) unbindTo(o.bindings);
  open_.pop_back();
}

const char* XmlParser::endTag(const char* p) {
  const char* lt = p;
  p += 2;
  // open_ is not empty here, as content() calls this only while an element is open. The name is a
  // view into the text and so remains usable after the pop.
  const std::string_view qn = open_.back().qname;
  // The common case is a plain byte comparison with the name of the start tag. The byte after it
  // must end the name, or </ab> would close <a>; if the text ends there, the check for '>' below
  // reports it.
  if (startsWith(p, end_, qn) &&
      (std::size_t(end_ - p) == qn.size() || p[qn.size()] == '>' || isSpace(p[qn.size()]))) {
    p += qn.size();
  } else {
    std::string_view prefix, local;
    // Only reached when the tag does not match, to read the name for the message; qname() itself
    // reports a name that is malformed.
    const char* q = qname(p, prefix, local);
    fail(lt, "mismatched tag: </" + shown(std::string_view(p, std::size_t(q - p))) + "> closes <" + shown(qn) + ">");
  }
  while (p < end_ && isSpace(*p)) ++p;
  if (p == end_ || *p != '>') fail(lt, "unclosed end tag </" + shown(qn) + ">");
  at_ = lt;
  endElementAndPop();
  return p + 1;
}

}  // namespace kevra::soap
