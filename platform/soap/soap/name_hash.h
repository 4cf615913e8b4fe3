#pragma once
// The hashes the registries index names by. The contract generator computes the same values at
// build time and stores them in the module registration tables, so both must use these functions.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kevra::soap::namehash {

constexpr std::uint64_t mix(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  return h;
}

// Little-endian load of up to eight bytes (the compiler turns the loop into one load).
constexpr std::uint64_t load(const char* p, std::size_t n) {
  std::uint64_t w = 0;
  for (std::size_t i = 0; i < n; ++i) w |= std::uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
  return w;
}

// Eight bytes at a time: the names and namespace texts are mostly tens of bytes long.
constexpr std::uint32_t text(std::string_view v) {
  std::uint64_t h = 0xcbf29ce484222325ULL ^ v.size();
  const char* p = v.data();
  std::size_t left = v.size();
  for (; left >= 8; p += 8, left -= 8) {
    h = (h ^ load(p, 8)) * 0x9e3779b97f4a7c15ULL;
    h ^= h >> 29;
  }
  h = (h ^ load(p, left)) * 0x9e3779b97f4a7c15ULL;
  return std::uint32_t(h ^ (h >> 32));
}

constexpr std::uint32_t combine(std::uint32_t a, std::uint32_t b) {
  return std::uint32_t(mix(std::uint64_t(a) * 31 + b));
}

// The key of a type by namespace and XML name.
constexpr std::uint32_t xmlKey(std::string_view ns, std::string_view xmlName) {
  return combine(text(ns), text(xmlName));
}

}  // namespace kevra::soap::namehash
