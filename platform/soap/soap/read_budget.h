#pragma once
// What one read of a message may take, and the blocks of memory a big read keeps its recording in.
#include <cstddef>
#include <string>
#include <utility>

#include "soap/types.h"

namespace kevra::soap::detail {

// What one read may take, in memory and work, counted as the read goes: the objects, array places
// and texts it makes, the recording of a message with multi-references, and each element and
// attribute read again through a reference (at a small cost of its own, for the time it takes).
// Together at most kPerByte times the message and kAllowance; past it the message is refused,
// whatever it is made of, and what was read so far is freed with the caller's storage.
class Budget {
 public:
  static constexpr std::size_t kPerByte = 16;
  static constexpr std::size_t kAllowance = std::size_t(64) << 20;
  static constexpr std::size_t kElementWork = 8, kAttributeWork = 8;  // read through a reference
  static constexpr std::size_t kHeapBlock = 16;  // what the allocator adds to each block

  void start(std::size_t messageBytes, const char* message) {
    bytes_ = messageBytes;
    message_ = message;
    limit_ = kPerByte * messageBytes + kAllowance;
    spent_ = 0;
  }
  std::size_t limit() const { return limit_; }
  std::size_t spent() const { return spent_; }
  std::size_t left() const { return limit_ - spent_; }
  // False, with nothing taken, when `bytes` do not fit in what is left.
  bool take(std::size_t bytes) {
    if (bytes > limit_ - spent_) return false;
    spent_ += bytes;
    return true;
  }
  // Throws the refusal when `bytes` do not fit.
  void charge(std::size_t bytes) {
    if (!take(bytes)) [[unlikely]]
      refuse();
  }
  // The memory of a text of `n` bytes kept in a std::string (none up to its inline capacity).
  static std::size_t text(std::size_t n) { return n < 16 ? 0 : n + 1 + kHeapBlock; }
  [[noreturn, gnu::cold, gnu::noinline]] void refuse() const { throw Error(refusal()); }
  std::string refusal() const {
    return "reading " + std::string(message_) + " takes more memory than one of its " + std::to_string(bytes_) +
           " bytes may take (" + std::to_string(kPerByte) + " times its size and " +
           std::to_string(kAllowance >> 20) + " MiB: " + std::to_string(limit_) + " bytes); it was not read";
  }

 private:
  std::size_t bytes_ = 0, limit_ = 0, spent_ = 0;
  const char* message_ = "the message";
};

// Whether the system gives huge pages to the memory that asks for them (read once).
bool hugePagesOffered();

// A block of a recording's memory. Where the system offers huge pages, a large one is a mapping
// of its own, placed on huge-page boundaries and asking for them: a big message's recording is
// some hundred megabytes written once, whose first touch page by page can take longer than the
// read itself. The mapping goes back to the system as it is freed, leaving the host's heap as it
// was. Elsewhere a block comes from the heap, which can hand back memory a read before freed.
class Block {
 public:
  static constexpr std::size_t kHugePage = std::size_t(2) << 20;
  explicit Block(std::size_t bytes);
  // The most memory a block of `bytes` holds at once, as it is made.
  static std::size_t footprint(std::size_t bytes) {
    return bytes < 2 * kHugePage ? bytes + Budget::kHeapBlock : bytes + 2 * kHugePage;
  }
  Block(Block&& o) noexcept
      : p_(std::exchange(o.p_, nullptr)), bytes_(o.bytes_), mapped_(o.mapped_) {}
  Block& operator=(Block&&) = delete;
  ~Block();
  template <class T>
  T* as() const {
    return static_cast<T*>(p_);
  }
  std::size_t bytes() const { return bytes_; }
  bool mapped() const { return mapped_; }  // (its memory then comes cleared)

 private:
  void* p_ = nullptr;
  std::size_t bytes_;
  bool mapped_ = false;
};

}  // namespace kevra::soap::detail
