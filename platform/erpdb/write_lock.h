#pragma once
// The writers' lock of one embedded database: a session that writes holds it for the length of
// its transaction, and the others wait for it, each up to a deadline of its own.
//
// It is a record lock of the kernel's on the first byte of a file of its own beside the main file
// (`erp.db-lock`), taken with F_OFD_SETLK / F_OFD_SETLKW. The file only names the lock: nothing
// is ever written into it, so what it holds, its size, a truncation or two sessions making it at
// once change nothing. Open-file-description locks belong to the session's own opening of the
// file, not to its process: two sessions of one process exclude each other, and a descriptor of
// the same file opened and closed by other code of the process (a file dialog listing the
// folder) drops none of them. The kernel drops the lock with a holder that dies, wakes the
// waiters the moment it is free, and lets a stopped waiter hold up nobody for long (a waiter
// takes the lock itself, on its own thread, once it runs again).
//
// No waiter is passed for long: each marks itself while it waits (a lock of its own on one byte
// further on, at an offset that says when it began), and a session that finds the lock free
// beside the mark of a waiter that has waited a while (LockPatience::turnAfter) lets the earliest
// waiter go first, for LockPatience::letEarlierGo at most (write_lock.cpp).
//
// A session that lets the lock go while others wait for it queues behind all of them when it
// asks again (its next transaction, a moment later), however short their waits: the lock goes
// round the sessions that want it, one transaction each.
//
// A lock file deleted or replaced while sessions have it open: the session that next holds the
// old file's lock sees that the name has moved on, takes the lock of the file the name gives
// now and only then lets the old one go, so the sessions of the old file come over one by one.
#include <QByteArray>
#include <QString>
#include <sys/types.h>

#include <chrono>

namespace kevra::erpdb {

// How long a session that finds the lock free leaves it to the sessions that wait for it.
struct LockPatience {
  // A waiter that has waited this long has the turn before a session that finds the lock free;
  // a shorter wait is passed, as the kernel's queue alone would pass it: the lock goes on at once
  // to a session that is running, instead of standing free while the woken one comes to take it.
  std::chrono::nanoseconds turnAfter = std::chrono::milliseconds(25);
  // How long a session that finds the lock free leaves it to an earlier waiter at most: a waiter
  // that was stopped, or never comes to take the lock, is passed then, and not waited for again.
  std::chrono::nanoseconds letEarlierGo = std::chrono::milliseconds(50);
};

class WriteLock {
 public:
  using Clock = std::chrono::steady_clock;
  // Opens the lock file, creating it; throws db::DatabaseError with a text that names the file
  // and says why when it cannot be used (a link, not a plain file, cannot be written, takes no
  // locks).
  explicit WriteLock(QString path, LockPatience patience = {});
  ~WriteLock();
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;

  // Waits until `deadline` for the lock; true once held (also when already held).
  bool acquire(Clock::time_point deadline);
  void release();
  bool held() const { return held_; }
  const QString& path() const { return path_; }
  // How long the last acquire waited.
  Clock::duration lastWait() const { return lastWait_; }

 private:
  bool stillNamed() const;

  QString path_;
  QByteArray file_;  // path_ as the system names it
  LockPatience patience_;
  int fd_ = -1;
  bool held_ = false;
  off_t passedMark_ = 0;  // the latest waiter's mark passed (write_lock.cpp)
  bool behindWaiters_ = false;  // let go while others waited: the next acquire queues behind them
  Clock::duration lastWait_{};
};

}  // namespace kevra::erpdb
