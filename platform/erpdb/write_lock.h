#pragma once
// The writers' lock of one embedded database: the sessions that write take it in the order they
// asked for it, each waiting up to a deadline.
//
// It lives in a file of its own beside the main file (`erp.db-lock`), which no SQLite connection
// ever opens. A session holds one open file description of it and takes open-file-description
// record locks (F_OFD_SETLK) there: they belong to that description, not to the process, so two
// sessions of one process exclude each other, and a descriptor of the same file opened and
// closed by other code of the process (a file dialog listing the folder) drops none of them.
// The kernel drops them when the holder dies, so a killed session never leaves the lock taken.
//
// The queue: under a short lock of the file's first byte a session draws the next ticket (a
// counter in the file), locks the byte of its ticket's slot and marks the slot waiting. It then
// holds the writers' lock once the slot of the ticket before its own is unlocked and that slot's
// session got the lock first (it was marked holding) or the ticket before that one qualifies
// in turn (its session gave up or died while it waited). Releasing unlocks the slot.
#include <QString>

#include <chrono>
#include <cstdint>

namespace kevra::erpdb {

class WriteLock {
 public:
  using Clock = std::chrono::steady_clock;
  // Opens the lock file, creating it; throws db::DatabaseError with a text that names the file
  // and says why when it cannot be used (cannot be written or locked, not a lock file).
  explicit WriteLock(QString path);
  ~WriteLock();
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;

  // Waits for this session's turn until `deadline`; true once held (also when already held).
  bool acquire(Clock::time_point deadline);
  void release();
  bool held() const { return held_; }
  const QString& path() const { return path_; }
  // How long the last acquire waited.
  Clock::duration lastWait() const { return lastWait_; }

 private:
  bool lockByte(std::uint64_t offset, bool take);
  bool byteLocked(std::uint64_t offset);
  bool readSlot(std::uint64_t ticket, std::uint64_t& owner, std::uint64_t& mark);
  void writeSlot(std::uint64_t ticket, std::uint64_t mark);
  bool drawTicket(Clock::time_point deadline);

  QString path_;
  int fd_ = -1;
  std::uint64_t ticket_ = 0;
  bool queued_ = false;
  bool held_ = false;
  Clock::duration lastWait_{};
};

}  // namespace kevra::erpdb
