// Global operator new and delete over malloc, counting the usable size of every block, and what
// the program says it took outside the heap.
#include "allocation_count.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Both counters are constant-initialised, so allocations made while other static objects are being
// built are counted too. They are atomic because operator new may run on several threads at once.
std::atomic<std::size_t> inUse{0}, peak{0};

void hold(std::size_t n) {
  const std::size_t now = inUse.fetch_add(n, std::memory_order_relaxed) + n;
  // A failed exchange reloads `was`, so the loop ends once another thread has recorded a higher
  // peak: with now 500 and was 300, a rival's 600 stops it and stays.
  for (std::size_t was = peak.load(std::memory_order_relaxed);
       now > was && !peak.compare_exchange_weak(was, now, std::memory_order_relaxed);) {
  }
}

void* take(std::size_t n, std::size_t align = 0) {
  // aligned_alloc is given a whole multiple of the alignment: 100 bytes at 64 become 128. A
  // zero-byte malloc asks for 1, so null can only mean failure.
  void* p = align > alignof(std::max_align_t) ? std::aligned_alloc(align, (n + align - 1) / align * align)
                                              : std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  // Counts what malloc really set aside, which may exceed n. give() can read the same figure from
  // the pointer alone, so the two cancel out.
  hold(malloc_usable_size(p));
  return p;
}

void give(void* p) noexcept {
  if (!p) return;
  // The size must be read before free(), after which the pointer is no longer valid.
  inUse.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
  std::free(p);
}

}  // namespace

namespace kevra::testing {
std::size_t heapInUse() { return inUse.load(); }
std::size_t heapPeak() { return peak.load(); }
void resetPeak() { peak.store(inUse.load()); }
void countOutsideHeap(std::ptrdiff_t bytes) {
  // Growth goes through hold() so that it can raise the peak; giving back lowers only the current
  // total.
  if (bytes >= 0) hold(std::size_t(bytes));
  else inUse.fetch_sub(std::size_t(-bytes), std::memory_order_relaxed);
}
}  // namespace kevra::testing

void* operator new(std::size_t n) { return take(n); }
void* operator new[](std::size_t n) { return take(n); }
void* operator new(std::size_t n, std::align_val_t a) { return take(n, std::size_t(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return take(n, std::size_t(a)); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return take(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return take(n);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { give(p); }
void operator delete[](void* p) noexcept { give(p); }
// The size and alignment arguments can be ignored, since free() takes blocks from both malloc and
// aligned_alloc.
void operator delete(void* p, std::size_t) noexcept { give(p); }
void operator delete[](void* p, std::size_t) noexcept { give(p); }
void operator delete(void* p, std::align_val_t) noexcept { give(p); }
void operator delete[](void* p, std::align_val_t) noexcept { give(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { give(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { give(p); }
