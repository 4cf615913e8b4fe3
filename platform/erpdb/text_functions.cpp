/*
 * Works on raw UTF-8 bytes by offset, reading a sequence's length from its lead byte. Only
 * isWellFormedUtf8 checks bounds; the case mapping and the matcher read as many bytes as a lead
 * byte announces, so their input must already be well formed. LikePattern chooses its route once,
 * in the constructor: a pattern without '_' or the escape character is cut into pieces that
 * matches() searches for, and any other is walked by likeMatches for each value.
 */
#include "platform/erpdb/text_functions.h"

#include <QChar>
#include <cstdint>
#include <cstring>
#include <utility>

namespace kevra::erpdb {
namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Six payload bits go into each trailing byte and the rest into the lead: U+00DF gives 0xC0|3 and
// 0x80|0x1F, the bytes C3 9F.
void appendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(char(c));
  } else if (c < 0x800) {
    const char b[2] = {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
    out.append(b, 2);
  } else if (c < 0x10000) {
    const char b[3] = {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
    out.append(b, 3);
  } else {
    const char b[4] = {char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)),
                       char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
    out.append(b, 4);
  }
}

// ASCII letters flip their case bit; everything else stays.
inline unsigned char asciiCase(unsigned char c, unsigned char firstLetter) {
  // The cast wraps characters below the first letter round to large values, so one comparison
  // checks both ends: '@' minus 'A' is -1, which becomes 255.
  return static_cast<unsigned char>(c - firstLetter) < 26 ? c ^ 0x20 : c;
}

// Whether the characters at a (la bytes) and b (lb bytes) are the same code point: for
// well-formed UTF-8, the same bytes.
inline bool sameChar(const unsigned char* a, int la, const unsigned char* b, int lb) {
  if (la != lb) return false;
  return la == 1 ? *a == *b : std::memcmp(a, b, std::size_t(la)) == 0;
}

}  // namespace

// The masks strip the length bits: C3 9F gives 3 << 6 | 0x1F, which is 0xDF. Up to three bytes
// after p are read unchecked.
char32_t decodeUtf8(const unsigned char* p) {
  switch (utf8SequenceLength(p[0])) {
    case 1: return p[0];
    case 2: return char32_t(p[0] & 0x1F) << 6 | char32_t(p[1] & 0x3F);
    case 3: return char32_t(p[0] & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | char32_t(p[2] & 0x3F);
    default:
      return char32_t(p[0] & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 | char32_t(p[2] & 0x3F) << 6 |
             char32_t(p[3] & 0x3F);
  }
}

bool isWellFormedUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    // Eight ASCII bytes at a time.
    if (i + 8 <= n) {
      std::uint64_t word;
      // Copied because p + i may not be aligned for a 64-bit read. The mask tests the top bit of
      // all eight bytes, so byte order does not matter.
      std::memcpy(&word, p + i, 8);
      if ((word & 0x8080808080808080ULL) == 0) {
        i += 8;
        continue;
      }
    }
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    int len;
    unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (c < 0xC2) return false;             // a continuation byte, or an overlong 2-byte form
    if (c < 0xE0) {
      len = 2;
    } else if (c < 0xF0) {
      len = 3;
      if (c == 0xE0) low = 0xA0;   // overlong
      if (c == 0xED) high = 0x9F;  // surrogates
    } else if (c < 0xF5) {
      len = 4;
      if (c == 0xF0) low = 0x90;   // overlong
      if (c == 0xF4) high = 0x8F;  // past U+10FFFF
    } else {
      return false;
    }
    // The length test comes first and keeps p[i + 1] inside the text. The narrowed range then
    // refuses E0 80 80, since 80 is below A0.
    if (n - i < std::size_t(len) || p[i + 1] < low || p[i + 1] > high) return false;
    for (int k = 2; k < len; ++k)
      if (!isContinuation(p[i + k])) return false;
    i += std::size_t(len);
  }
  return true;
}

void appendCaseMapped(std::string_view in, bool upper, std::string& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  const std::size_t n = in.size();
  const unsigned char firstLetter = upper ? 'a' : 'A';
  // The ASCII run at the start is written in place; most texts are that run alone.
  const std::size_t start = out.size();
  // This may reallocate, so `in` must not be a view of `out`.
  out.resize(start + n);
  char* o = out.data() + start;
  std::size_t i = 0;
  for (; i < n && p[i] < 0x80; ++i) o[i] = char(asciiCase(p[i], firstLetter));
  if (i == n) return;
  // Drops the unwritten tail. From here on characters are appended, because a mapping can change
  // the byte length: 'ı' takes two bytes and its upper case 'I' one.
  out.resize(start + i);
  while (i < n) {
    if (p[i] < 0x80) {
      out.push_back(char(asciiCase(p[i], firstLetter)));
      ++i;
      continue;
    }
    const int len = utf8SequenceLength(p[i]);
    const char32_t c = decodeUtf8(p + i);
    const char32_t m = upper ? QChar::toUpper(c) : QChar::toLower(c);
    if (m == c) out.append(in.data() + i, std::size_t(len));
    else appendUtf8(m, out);
    i += std::size_t(len);
  }
}

// For "abcbd" LIKE "a%bd", '%' first stands for nothing; "bd" fails at 'c', so the run grows to
// "b", then "bc", where "bd" fits. Only the last '%' is remembered, since lengthening an earlier
// run could only leave less text for the rest.
bool likeMatches(std::string_view value, std::string_view pattern, std::optional<char32_t> escape) {
  const auto* s = reinterpret_cast<const unsigned char*>(value.data());
  const auto* p = reinterpret_cast<const unsigned char*>(pattern.data());
  const std::size_t n = value.size(), m = pattern.size();
  std::string escBytes;
  if (escape) appendUtf8(*escape, escBytes);
  const auto* e = reinterpret_cast<const unsigned char*>(escBytes.data());
  const int escLen = int(escBytes.size());

  // Greedy, going back to the last '%' on a mismatch; positions are byte offsets at the start
  // of a character.
  std::size_t i = 0, j = 0, starS = 0;
  bool star = false;
  std::size_t starP = 0;
  while (i < n) {
    if (j < m) {
      const int pl = utf8SequenceLength(p[j]);
      const int sl = utf8SequenceLength(s[i]);
      // Tested before the wildcards, so an escaped '%' or '_' is compared literally. If that
      // comparison fails, control drops to the retry below.
      if (escLen && j + std::size_t(pl) < m && sameChar(p + j, pl, e, escLen)) {
        const std::size_t q = j + std::size_t(pl);
        const int ql = utf8SequenceLength(p[q]);
        if (sameChar(p + q, ql, s + i, sl)) {
          i += std::size_t(sl);
          j = q + std::size_t(ql);
          continue;
        }
      } else if (p[j] == '%') {
        star = true;
        starP = j++;
        starS = i;
        continue;
      } else if (p[j] == '_' || sameChar(p + j, pl, s + i, sl)) {
        i += std::size_t(sl);
        j += std::size_t(pl);
        continue;
      }
    }
    if (!star) return false;
    j = starP + 1;
    // Lengthens the run by a whole character, so i never lands inside a sequence.
    starS += std::size_t(utf8SequenceLength(s[starS]));
    i = starS;
  }
  while (j < m && p[j] == '%') ++j;
  return j == m;
}

LikePattern::LikePattern(std::string pattern, std::optional<char32_t> escape)
    : pattern_(std::move(pattern)), escape_(escape) {
  std::string escBytes;
  if (escape_) appendUtf8(*escape_, escBytes);
  // An empty escape needs its own test, because find("") succeeds at 0.
  literal_ = pattern_.find('_') == std::string::npos &&
             (escBytes.empty() || pattern_.find(escBytes) == std::string::npos);
  if (!literal_) return;
  const std::string_view p = pattern_;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = p.find('%', from);
    // "ab%c%" gives "ab", "c" and "". The views point into pattern_, which must stay unchanged and
    // in place; hence the deleted copies.
    pieces_.push_back(p.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) break;
    from = at + 1;
  }
}

bool LikePattern::matches(std::string_view value) const {
  if (!literal_) return likeMatches(value, pattern_, escape_);
  // Byte comparisons are character comparisons here: in well-formed UTF-8 no character's
  // bytes start or end inside another's.
  if (pieces_.size() == 1) return value == pieces_.front();
  const std::string_view first = pieces_.front(), last = pieces_.back();
  // Keeps the two ends from sharing bytes: "aba" is not LIKE "ab%ba", as 3 < 4.
  if (value.size() < first.size() + last.size()) return false;
  if (value.substr(0, first.size()) != first) return false;
  if (value.substr(value.size() - last.size()) != last) return false;
  std::string_view rest = value.substr(first.size(), value.size() - first.size() - last.size());
  for (std::size_t k = 1; k + 1 < pieces_.size(); ++k) {
    // Taking the earliest occurrence leaves the most text for later pieces. An empty piece, from
    // "%%", is found at 0 and removes nothing.
    const std::size_t at = rest.find(pieces_[k]);
    if (at == std::string_view::npos) return false;
    rest.remove_prefix(at + pieces_[k].size());
  }
  return true;
}

}  // namespace kevra::erpdb
