#pragma once
// UPPER, LOWER and LIKE of the embedded database, worked in one pass over the UTF-8 bytes
// SQLite hands a function: ASCII byte by byte, other characters decoded to their code point,
// mapped and encoded again, with no text object in between. A search runs these once per row.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kevra::erpdb {

// Whether `bytes` is well-formed UTF-8: no stray continuation byte, no truncated sequence, no
// overlong form, no surrogate, nothing past U+10FFFF.
bool isWellFormedUtf8(std::string_view bytes);

// Appends `in` (well-formed UTF-8) to `out` with every code point mapped to its simple upper
// (or lower) case, one code point to one, as Oracle maps them: UPPER('straße') is 'STRAßE'.
void appendCaseMapped(std::string_view in, bool upper, std::string& out);

// `value` LIKE `pattern` (both well-formed UTF-8), case-sensitive: '%' matches any run of
// characters, '_' one character (one code point, whatever its length in bytes). With an
// escape character, escape + c matches c itself; an escape at the pattern's end stands for
// itself.
bool likeMatches(std::string_view value, std::string_view pattern,
                 std::optional<char32_t> escape = std::nullopt);

// A LIKE pattern made ready for many values: one of literals and '%' alone (the lookups'
// "starts with", "ends with" and "contains") is matched piece by piece with a substring search;
// any other goes through likeMatches.
class LikePattern {
 public:
  LikePattern(std::string pattern, std::optional<char32_t> escape);
  LikePattern(const LikePattern&) = delete;
  LikePattern& operator=(const LikePattern&) = delete;

  bool matches(std::string_view value) const;
  std::string_view text() const { return pattern_; }
  std::optional<char32_t> escape() const { return escape_; }

 private:
  std::string pattern_;
  std::optional<char32_t> escape_;
  bool literal_ = false;  // only literals and '%'
  // For a literal pattern: the pieces between the '%' (the first and last may be empty).
  std::vector<std::string_view> pieces_;
};

// The number of bytes of the UTF-8 sequence that starts with `lead` (well-formed text).
inline int utf8SequenceLength(unsigned char lead) {
  return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// The code point of the well-formed sequence at p.
char32_t decodeUtf8(const unsigned char* p);

}  // namespace kevra::erpdb
