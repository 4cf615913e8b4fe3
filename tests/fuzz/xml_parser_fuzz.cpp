// Differential fuzz target: the SOAP layer's XML parser against libxml2 (SAX2, namespaces, no
// DTD loading, no network, no external entities). On every input both must give the same
// verdict, and where both read it, the same events: element starts and ends with namespace and
// local name, the namespace declarations and attributes of each element, and the character data
// between markup joined into one piece (the two cut text at different places).
//
// Where the two differ by design, the input is not compared:
// - our parser refuses every document type declaration, the depth and the number of attributes
//   past its caps, and encodings beyond UTF-8, UTF-16, ISO-8859-1, windows-1252 and US-ASCII (libxml2 reads
//   EBCDIC, UCS-4 and whatever iconv knows, from the encoding's name on, so a declaration
//   naming such an encoding is not compared when our parser refuses it);
// - our parser refuses an encoding declaration that contradicts the byte order mark or the
//   UTF-16 form of the text, which libxml2 settles by the mark alone, and UTF-16 text of an odd
//   number of bytes, whose last byte libxml2 drops.
// - our parser reads a text of single bytes whose declaration names UTF-16 as UTF-8 (as a writer
//   sends that has its text as UTF-16), which libxml2 2.9 refuses ("labelled UTF-16 but has
//   UTF-8 content"): it is compared with libxml2's reading of the text declared UTF-8.
// Every input is also read as if the transport named its encoding, ISO-8859-1 or windows-1252
// by its length (odd, even), where it has no byte order mark and is no UTF-16: libxml2 is given
// the same encoding and told to pass over the declaration's.
// libxml2 is lenient in these places, and strict in one where XML asks nothing:
// - it takes a NUL character after the document element for the end of the input, where XML
//   allows none anywhere: our parser's reading of the text up to the NUL is compared;
// - in a text declared US-ASCII it takes a byte outside US-ASCII after the document element
//   for the end of the input too, where our parser refuses the text: our parser's reading of
//   the text up to that byte is compared;
// - in a text read as windows-1252 it takes one of the five bytes that encoding has no character
//   for (0x81, 0x8D, 0x8F, 0x90, 0x9D) after the document element for the end of the input too:
//   our parser's reading of the text up to that byte is compared;
// - in UTF-16 text it takes a surrogate without its other half after the document element
//   (the first half as the last unit among them) for the end of the input too, where our parser
//   refuses the text: our parser's reading of the text up to that unit is compared;
// - it reads version="1." (no digit after the point) in the XML declaration, and recovers from
//   other faults of the declaration (no space between its pseudo-attributes): where our parser
//   refuses the declaration and libxml2 reads the text, it is not compared;
// - it refuses a namespace name that does not parse as a URI reference, which Namespaces in XML
//   asks no processor to check: that error of libxml2's is not counted;
// - it refuses a hexadecimal character reference of more than ten digits (leading zeros) where
//   a digit a-f stands past the tenth, whatever its value: where libxml2 refuses a text holding
//   such a long reference and our parser reads it, it is not compared.
// A disagreement aborts with both sides' verdicts and events, so libFuzzer keeps the input.
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "soap/types.h"
#include "soap/xml_parser.h"

namespace {

namespace soap = kevra::soap;

constexpr std::size_t kDepth = 128;  // below libxml2's own cap of 256

// The events of one parse, as text: each field ends with a NUL so that no value can pass for
// another field.
class Events {
 public:
  std::string out;
  void field(std::string_view s) {
    out += s;
    out += '\0';
  }
  void start(std::string_view uri, std::string_view local) {
    flush();
    out += "<";
    field(uri);
    field(local);
  }
  void ns(std::string_view prefix, std::string_view uri) {
    out += "n";
    field(prefix);
    field(uri);
  }
  void attr(std::string_view uri, std::string_view local, std::string_view value) {
    out += "a";
    field(uri);
    field(local);
    field(value);
  }
  void end() {
    flush();
    out += ">";
  }
  void text(std::string_view s) { pending_ += s; }

 private:
  void flush() {
    if (pending_.empty()) return;
    out += "t";
    field(pending_);
    pending_.clear();
  }
  std::string pending_;
};

class Ours final : public soap::XmlHandler {
 public:
  explicit Ours(soap::XmlParser& p) : p_(p) {}
  Events ev;
  void startElement(const soap::XmlName& n, std::span<const soap::XmlAttribute> atts) override {
    ev.start(n.uri, n.local);
    for (const soap::XmlBinding& b : p_.declaredHere()) ev.ns(b.prefix, b.uri);
    for (const soap::XmlAttribute& a : atts) ev.attr(a.uri, a.local, a.value);
  }
  void endElement(const soap::XmlName&) override { ev.end(); }
  void characters(std::string_view text, bool) override { ev.text(text); }

 private:
  soap::XmlParser& p_;
};

// Without entity substitution libxml2 hands an '&' that came from a reference on as "&#38;", in
// attribute values and so in namespace names (a bare '&' cannot stand there, so the form is
// unambiguous).
std::string value(std::string_view s) {
  std::string v(s);
  for (std::size_t at = 0; (at = v.find("&#38;", at)) != std::string::npos; ++at) v.replace(at, 5, "&");
  return v;
}
std::string value(const xmlChar* s) { return s ? value(reinterpret_cast<const char*>(s)) : ""; }
std::string_view sv(const xmlChar* s) { return s ? std::string_view(reinterpret_cast<const char*>(s)) : ""; }

struct Theirs {
  Events ev;
  bool nsError = false;  // a namespace error other than a namespace name that is no URI
};

Theirs& theirs(void* ctx) { return *static_cast<Theirs*>(static_cast<xmlParserCtxtPtr>(ctx)->_private); }
Events& of(void* ctx) { return theirs(ctx).ev; }

void lxStart(void* ctx, const xmlChar* local, const xmlChar*, const xmlChar* uri, int nNs, const xmlChar** nss,
             int nAtts, int, const xmlChar** atts) {
  Events& ev = of(ctx);
  ev.start(value(uri), sv(local));
  for (int i = 0; i < nNs; ++i) ev.ns(sv(nss[2 * i]), value(nss[2 * i + 1]));
  for (int i = 0; i < nAtts; ++i) {
    const xmlChar** a = atts + 5 * i;
    const std::string_view v(reinterpret_cast<const char*>(a[3]), std::size_t(a[4] - a[3]));
    ev.attr(value(a[2]), sv(a[0]), value(v));
  }
}
void lxEnd(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) { of(ctx).end(); }
void lxText(void* ctx, const xmlChar* s, int n) {
  of(ctx).text(std::string_view(reinterpret_cast<const char*>(s), std::size_t(n)));
}
void quiet(void*, const char*, ...) {}
void quietStructured(void*, xmlErrorPtr) {}
// Notes the namespace errors of libxml2 but a namespace name that is no URI (see the top).
void noteError(void* ctx, xmlErrorPtr e) {
  if (e->domain == XML_FROM_NAMESPACE && e->code != XML_WAR_NS_URI && e->code != XML_WAR_NS_URI_RELATIVE)
    theirs(ctx).nsError = true;
}
xmlParserInputPtr noEntities(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

// `charset`, given, is the encoding the transport names (the declaration's passed over).
bool libxml2(const std::string& xml, Theirs& t, const char* charset = nullptr) {
  xmlParserCtxtPtr ctxt = xmlCreateMemoryParserCtxt(xml.data(), int(xml.size()));
  if (!ctxt) return false;
  xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | (charset ? XML_PARSE_IGNORE_ENC : 0));
  if (charset) xmlSwitchToEncoding(ctxt, xmlFindCharEncodingHandler(charset));
  xmlSAXHandler sax;
  std::memset(&sax, 0, sizeof sax);
  sax.initialized = XML_SAX2_MAGIC;
  sax.startElementNs = lxStart;
  sax.endElementNs = lxEnd;
  sax.characters = lxText;
  sax.ignorableWhitespace = lxText;
  sax.cdataBlock = lxText;
  sax.serror = noteError;
  *ctxt->sax = sax;
  ctxt->_private = &t;
  xmlParseDocument(ctxt);
  const bool ok = ctxt->wellFormed && (ctxt->nsWellFormed || !t.nsError);
  if (ctxt->myDoc) xmlFreeDoc(ctxt->myDoc);
  xmlFreeParserCtxt(ctxt);
  return ok;
}

bool contains(std::string_view s, std::string_view what) { return s.find(what) != std::string_view::npos; }

// Our refusals that are rules of ours rather than XML's (see the top of this file).
bool byDesign(std::string_view message) {
  return contains(message, "a DTD is not accepted") || contains(message, "XML nested deeper than") ||
         contains(message, "is not supported (UTF-8") || contains(message, "but the text is UTF-16") ||
         contains(message, "but the text starts with a UTF-8 byte order mark") ||
         contains(message, "UTF-16 text cut short") || contains(message, "attributes and namespace declarations");
}

// libxml2 reads an encoding of its own where our parser sees bytes that form no XML: UCS-4
// and EBCDIC, which it detects from the first four bytes.
bool otherEncoding(std::string_view xml) {
  if (xml.size() < 4) return false;
  const auto* b = reinterpret_cast<const unsigned char*>(xml.data());
  const std::uint32_t head = std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
  return head == 0x0000003C || head == 0x3C000000 || head == 0x00003C00 || head == 0x003C0000 ||
         head == 0x4C6FA794 || head == 0x0000FEFF || head == 0xFFFE0000;
}

// An XML declaration that names an encoding our parser does not read (libxml2 switches to it
// through iconv at the encoding name and reads the rest of the declaration in it, so even a
// declaration our parser finds malformed after the name may be read).
bool otherDeclaredEncoding(std::string_view xml) {
  if (xml.substr(0, 5) != "<?xml") return false;
  const std::string_view head = xml.substr(0, std::min<std::size_t>(xml.size(), 256));
  std::size_t at = head.find("encoding");
  if (at == std::string_view::npos) return false;
  at += 8;
  while (at < head.size() && (head[at] == ' ' || head[at] == '\t' || head[at] == '\r' || head[at] == '\n')) ++at;
  if (at >= head.size() || head[at] != '=') return false;
  ++at;
  while (at < head.size() && (head[at] == ' ' || head[at] == '\t' || head[at] == '\r' || head[at] == '\n')) ++at;
  if (at >= head.size() || (head[at] != '"' && head[at] != '\'')) return false;
  const std::size_t end = head.find(head[at], at + 1);
  if (end == std::string_view::npos) return false;
  std::string name(head.substr(at + 1, end - at - 1));
  for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  for (std::string_view ours : {"utf-8", "utf8", "utf-16", "utf-16le", "utf-16be", "us-ascii", "ascii", "iso-8859-1",
                                "iso_8859-1", "iso8859-1", "latin1", "latin-1", "l1", "iso-ir-100", "cp819", "ibm819",
                                "csisolatin1", "iso_8859-1:1987", "windows-1252", "cp1252"})
    if (name == ours) return false;
  return true;
}

// The text with a declaration naming UTF-16 as the first pseudo-attribute "encoding" (in the
// first 256 bytes) declared UTF-8; empty when it has none.
std::string utf16LabelAsUtf8(std::string_view xml) {
  if (xml.substr(0, 5) != "<?xml") return {};
  const std::size_t close = xml.substr(0, 256).find("?>");
  const std::size_t at = xml.substr(0, close).find("encoding");
  if (close == std::string_view::npos || at == std::string_view::npos) return {};
  for (std::size_t q = at + 8; q < close; ++q) {
    if (xml[q] != '"' && xml[q] != '\'') continue;
    const std::size_t end = xml.find(xml[q], q + 1);
    if (end == std::string_view::npos || end > close) return {};
    std::string name(xml.substr(q + 1, end - q - 1));
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (name != "utf-16" && name != "utf-16le" && name != "utf-16be") return {};
    return std::string(xml.substr(0, q + 1)) + "UTF-8" + std::string(xml.substr(end));
  }
  return {};
}

enum class Form { Bytes, Utf16Le, Utf16Be };

// The text's form by its byte order mark or its first character '<'.
Form formOf(std::string_view xml) {
  const std::string_view head = xml.substr(0, 2);
  if (head == "\xFE\xFF" || head == std::string_view("\0<", 2)) return Form::Utf16Be;
  if (head == "\xFF\xFE" || head == std::string_view("<\0", 2)) return Form::Utf16Le;
  return Form::Bytes;
}

// Where the first NUL character stands: a zero byte, or in UTF-16 text a zero unit; npos when
// there is none.
std::size_t firstNul(std::string_view xml) {
  if (formOf(xml) == Form::Bytes) return xml.find('\0');
  for (std::size_t i = 0; i + 1 < xml.size(); i += 2)
    if (xml[i] == 0 && xml[i + 1] == 0) return i;
  return std::string_view::npos;
}

// Where the first surrogate without its other half stands in UTF-16 text; npos when there is
// none or the text is not UTF-16.
std::size_t firstLoneSurrogate(std::string_view xml) {
  const Form form = formOf(xml);
  if (form == Form::Bytes) return std::string_view::npos;
  const auto* b = reinterpret_cast<const unsigned char*>(xml.data());
  auto unit = [&](std::size_t i) {
    return form == Form::Utf16Be ? unsigned(b[i]) << 8 | b[i + 1] : unsigned(b[i + 1]) << 8 | b[i];
  };
  for (std::size_t i = 0; i + 1 < xml.size(); i += 2) {
    const unsigned u = unit(i);
    if (u >= 0xDC00 && u <= 0xDFFF) return i;
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 3 >= xml.size() || unit(i + 2) < 0xDC00 || unit(i + 2) > 0xDFFF) return i;
      i += 2;
    }
  }
  return std::string_view::npos;
}

// Whether the text holds a hexadecimal character reference of more than ten digits.
bool longHexReference(std::string_view xml) {
  for (std::size_t at = 0; (at = xml.find("&#x", at)) != std::string_view::npos;) {
    at += 3;
    std::size_t digits = 0;
    while (at < xml.size() && std::isxdigit(static_cast<unsigned char>(xml[at]))) ++at, ++digits;
    if (digits > 10) return true;
  }
  return false;
}

[[noreturn]] void disagree(const std::string& what, const std::string& xml, const std::string& ours,
                           const std::string& theirs) {
  auto show = [](const std::string& s) {
    std::string r;
    for (unsigned char c : s) {
      if (c == 0) {
        r += '|';
      } else if (c < 0x20 || c == 0x7F) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        r += hex;
      } else {
        r += char(c);
      }
    }
    return r;
  };
  std::fprintf(stderr, "%s\ninput:   %s\nours:    %s\nlibxml2: %s\n", what.c_str(), show(xml).c_str(), show(ours).c_str(),
               show(theirs).c_str());
  std::abort();
}

}  // namespace

// A small quarantine of freed memory: with the default (256 MB) nearly every allocation touches
// fresh pages, and the target runs several times slower.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=8"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  xmlInitParser();
  xmlSetGenericErrorFunc(nullptr, quiet);
  xmlSetStructuredErrorFunc(nullptr, quietStructured);
  xmlSetExternalEntityLoader(noEntities);
  return 0;
}

namespace {

// Compares the two parsers' readings of `xml` under `charset` (none when null).
void compare(const std::string& xml, const char* charset) {
  const std::string given = charset ? std::string(" (") + charset + " given)" : "";
  static soap::XmlParser parser;  // one parser for all inputs, as a reader's thread keeps one
  Ours ours(parser);
  bool ourOk = true;
  std::string refusal;
  try {
    parser.parse(xml, ours, kDepth, charset ? charset : "");
  } catch (const soap::Error& e) {
    ourOk = false;
    refusal = e.what();
    if (byDesign(refusal)) return;
  }
  if (!ourOk && !charset && (otherEncoding(xml) || otherDeclaredEncoding(xml))) return;
  Theirs lx;
  bool theirOk = libxml2(xml, lx, charset);
  if (ourOk && !theirOk && !charset)
    if (const std::string relabelled = utf16LabelAsUtf8(xml); !relabelled.empty() && formOf(xml) == Form::Bytes) {
      lx = Theirs();
      theirOk = libxml2(relabelled, lx);
    }
  if (theirOk && !ourOk &&
      (contains(refusal, "XML version 1. is not supported") || contains(refusal, "XML declaration not well-formed")))
    return;
  if (!theirOk && ourOk && longHexReference(xml)) return;
  std::size_t cut = firstNul(xml);
  if (contains(refusal, "a byte outside US-ASCII"))
    cut = std::min(cut, std::size_t(std::find_if(xml.begin(), xml.end(), [](char c) { return (c & 0x80) != 0; }) -
                                    xml.begin()));
  if (contains(refusal, "a lone surrogate")) cut = std::min(cut, firstLoneSurrogate(xml));
  if (contains(refusal, "is no character of windows-1252"))
    cut = std::min(cut, xml.find_first_of(std::string_view("\x81\x8D\x8F\x90\x9D", 5)));
  if (theirOk && !ourOk && cut != std::string::npos && cut < xml.size()) {
    // what libxml2 read: the text up to the NUL, the byte outside US-ASCII or the lone surrogate
    Ours upToNul(parser);
    try {
      parser.parse(std::string_view(xml).substr(0, cut), upToNul, kDepth, charset ? charset : "");
      ourOk = true;
      ours.ev = upToNul.ev;
    } catch (const soap::Error&) {
    }
  }
  if (ourOk != theirOk)
    disagree(std::string(ourOk ? "read by us, refused by libxml2" : "refused by us, read by libxml2") + given, xml,
             ourOk ? ours.ev.out : refusal, lx.ev.out);
  if (ourOk && ours.ev.out != lx.ev.out) disagree("events differ" + given, xml, ours.ev.out, lx.ev.out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string xml(reinterpret_cast<const char*>(data), size);
  compare(xml, nullptr);
  const std::string_view head = std::string_view(xml).substr(0, 3);
  if (formOf(xml) == Form::Bytes && head != "\xEF\xBB\xBF" && !otherEncoding(xml))
    compare(xml, size % 2 ? "ISO-8859-1" : "windows-1252");
  return 0;
}
