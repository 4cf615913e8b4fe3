// The read's budget and the blocks of a recording's memory.
#include "soap/read_budget.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <new>
#include <string_view>

#include "soap/message.h"

namespace kevra::soap {

void (*blockMapped)(std::ptrdiff_t bytes) = nullptr;

namespace detail {

bool hugePagesOffered() {
  static const bool offered = [] {
    std::FILE* f = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "re");
    if (!f) return false;
    char text[128] = {};
    const std::size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    const std::string_view s(text, n);
    return s.find("[always]") != std::string_view::npos || s.find("[madvise]") != std::string_view::npos;
  }();
  return offered;
}

Block::Block(std::size_t bytes) : bytes_(bytes) {
  if (bytes < 2 * kHugePage || !hugePagesOffered()) {
    p_ = ::operator new(bytes);
    return;
  }
  const std::size_t whole = (bytes + kHugePage - 1) & ~(kHugePage - 1);
  void* m = mmap(nullptr, whole + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) {  // (no mapping to be had, or none that large: the heap may still have it)
    p_ = ::operator new(bytes);
    return;
  }
  bytes_ = whole;
  auto* raw = static_cast<char*>(m);
  auto* aligned = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(raw) + kHugePage - 1) & ~(kHugePage - 1));
  if (aligned != raw) munmap(raw, std::size_t(aligned - raw));
  if (const std::size_t after = kHugePage - std::size_t(aligned - raw)) munmap(aligned + bytes_, after);
#ifdef MADV_HUGEPAGE
  madvise(aligned, bytes_, MADV_HUGEPAGE);  // a hint: refused, the block is as any other
#endif
  p_ = aligned;
  mapped_ = true;
  if (blockMapped) blockMapped(static_cast<std::ptrdiff_t>(bytes_));
}

Block::~Block() {
  if (!p_) {
  } else if (!mapped_) {
    ::operator delete(p_);
  } else {
    munmap(p_, bytes_);
    if (blockMapped) blockMapped(-static_cast<std::ptrdiff_t>(bytes_));
  }
}

}  // namespace detail
}  // namespace kevra::soap
