#pragma once
// Counts the heap memory the program holds, through replaced global operator new and delete
// (link allocation_count.cpp into the program): what a piece of work allocates at most, measured
// as it goes rather than through the process's resident size.
#include <cstddef>

namespace kevra::testing {

// The bytes held now, and the most held since the last resetPeak().
std::size_t heapInUse();
std::size_t heapPeak();
void resetPeak();
// Counts `bytes` (negative when given back) that the program took outside the heap, as held.
void countOutsideHeap(std::ptrdiff_t bytes);

// The most memory `work` held at once beyond what was held before it began.
template <class Work>
std::size_t peakOf(Work&& work) {
  const std::size_t before = heapInUse();
  resetPeak();
  work();
  return heapPeak() - before;
}

}  // namespace kevra::testing
