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
// beside the mark of a waiter that has waited a while lets the earliest waiter go first
// (write_lock.cpp).
//
// A session that lets the lock go while others wait for it queues behind all of them when it
// asks again (its next transaction, a moment later), however short their waits: the lock goes
// round the sessions that want it, one transaction each.
//
// The last byte a lock can cover, past every mark, gives the database's checkpoint turn to one
// session at a time (under mutex_, as fd_'s changes: the thread that copies the session's log
// ends it).
//
// A lock file deleted or replaced while sessions have it open: the session that next holds the
// old file's lock sees that the name has moved on, takes the lock of the file the name gives
// now and only then lets the old one go, so the sessions of the old file come over one by one.
#include <QByteArray>
#include <QString>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <pthread.h>

namespace kevra::erpdb {

// Starts `main(arg)` on a thread of the session's own with every signal blocked, so that none of
// the host's is ever delivered there; `stack` bytes of stack, or the default size for 0. False
// when no thread could be started.
bool startQuietThread(pthread_t& thread, void* (*main)(void*), void* arg, std::size_t stack = 0);

class WriteLock {
 public:
  using Clock = std::chrono::steady_clock;
  // Opens the lock file, creating it; throws db::DatabaseError with a text that names the file
  // and says why when it cannot be used (a link, not a plain file, cannot be written, takes no
  // locks).
  explicit WriteLock(QString path);
  ~WriteLock();
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;

  // Waits until `deadline` for the lock; true once held (also when already held). `meanwhile`, when given, runs every kMeanwhileEvery of the
  // wait, on the waiting thread.
  using Meanwhile = std::function<void()>;
  static constexpr auto kMeanwhileEvery = std::chrono::milliseconds(5);
  bool acquire(Clock::time_point deadline, const Meanwhile& meanwhile = {});
  void release();
  bool held() const { return held_; }
  const QString& path() const { return path_; }
  // How long the last acquire waited.
  Clock::duration lastWait() const { return lastWait_; }

  // The database's checkpoint turn: the one session at a time that copies a grown log back into
  // its file (checkpoint.cpp). Taken without waiting, beside the writers' lock and
  // independently of it: false when another session has it, and that one goes on alone.
  bool tryCheckpointTurn();
  void endCheckpointTurn();

  // The turn may be ended on another thread than the session's.

 private:
  bool stillNamed() const;

  QString path_;
  QByteArray file_;  // path_ as the system names it
  int fd_ = -1;
  bool held_ = false;
  bool checkpointing_ = false;
  off_t passedMark_ = 0;  // the latest waiter's mark passed (write_lock.cpp)
  bool behindWaiters_ = false;  // let go while others waited: the next acquire queues behind them
  Clock::duration lastWait_{};
  // Guards the checkpoint's turn and fd_'s changes (the log's copier ends the turn on a thread of
  // its own).
  mutable std::mutex mutex_;
};

}  // namespace kevra::erpdb
