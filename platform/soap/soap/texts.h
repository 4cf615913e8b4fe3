#pragma once
// Small text helpers of the reader and of its recording of multi-references, inlined wherever they
// are called: on every name and value read (left to the compiler, a read took 10 % longer).
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kevra::soap::detail {

// Equal texts, compared eight bytes at a time in place (names are mostly 5 to 30 bytes long).
template <class Word>
[[gnu::always_inline]] inline Word load(const char* p) {
  Word w;
  std::memcpy(&w, p, sizeof w);
  return w;
}
[[gnu::always_inline]] inline bool sameText(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  const char* p = a.data();
  const char* q = b.data();
  if (n >= 8) {  // whole words, the last one overlapping the one before
    for (std::size_t i = 0; i + 8 < n; i += 8)
      if (load<std::uint64_t>(p + i) != load<std::uint64_t>(q + i)) return false;
    return load<std::uint64_t>(p + n - 8) == load<std::uint64_t>(q + n - 8);
  }
  if (n >= 4) return load<std::uint32_t>(p) == load<std::uint32_t>(q) && load<std::uint32_t>(p + n - 4) == load<std::uint32_t>(q + n - 4);
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] != q[i]) return false;
  return true;
}

[[gnu::always_inline]] inline bool space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

[[gnu::always_inline]] inline std::string_view trim(std::string_view s) {
  if (!s.empty() && !space(s.front()) && !space(s.back())) return s;  // as values mostly come
  while (!s.empty() && (s.front() == ' ' || s.front() == '\n' || s.front() == '\r' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\r' || s.back() == '\t'))
    s.remove_suffix(1);
  return s;
}
}  // namespace kevra::soap::detail
