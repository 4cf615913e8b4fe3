#pragma once
// The syncs of SQLite's logs, as the connections of this process open them while a SyncGate
// lives, through a file system of SQLite's (a VFS) that hands every call on to the one that was
// the default, and lets a test hold a log's sync (a commit's flush) until it lets it go, or have
// it fail as a disk that fails would. A test can look at what the sessions do while a commit's
// flush is under way. Connections opened under the gate must be closed before it goes.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace kevra::test {

class SyncGate {
 public:
  SyncGate() {
    base_ = sqlite3_vfs_find(nullptr);
    vfs_ = *base_;  // the base's own functions and data, for all but the opening of a file
    vfs_.zName = "kevra_sync_gate";
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + base_->szOsFile;
    vfs_.xOpen = openFile;
    instance() = this;
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~SyncGate() {
    open();
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(base_, 1);
    instance() = nullptr;
  }
  SyncGate(const SyncGate&) = delete;
  SyncGate& operator=(const SyncGate&) = delete;

  // From now on a log's sync waits at the gate until open().
  void close() {
    std::lock_guard lock(m_);
    closed_ = true;
  }
  void open() {
    {
      std::lock_guard lock(m_);
      closed_ = false;
    }
    changed_.notify_all();
  }
  // From now on a log's sync fails (SQLITE_IOERR_FSYNC) without syncing, or syncs again.
  void failSyncs(bool fail) {
    std::lock_guard lock(m_);
    failing_ = fail;
  }
  // Waits until a sync waits at the gate or `done()` says there is nothing more to wait for
  // (polled every few milliseconds); true when a sync waits.
  template <class Done>
  bool waitForHeldSync(Done done) {
    std::unique_lock lock(m_);
    while (heldBy_.empty() && !done()) changed_.wait_for(lock, std::chrono::milliseconds(5));
    return !heldBy_.empty();
  }
  // Whether a sync of that thread's waits at the gate.
  bool holds(std::thread::id thread) const {
    std::lock_guard lock(m_);
    return std::find(heldBy_.begin(), heldBy_.end(), thread) != heldBy_.end();
  }

 private:
  struct File {
    sqlite3_file file;  // first: SQLite sees this one
    sqlite3_file* real;
    bool log;
  };

  static SyncGate*& instance() {
    static SyncGate* gate = nullptr;
    return gate;
  }
  static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

  static int openFile(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    SyncGate& gate = *instance();
    auto* file = reinterpret_cast<File*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->log = (flags & SQLITE_OPEN_WAL) != 0;
    const int rc = gate.base_->xOpen(gate.base_, name, file->real, flags, outFlags);
    file->file.pMethods = file->real->pMethods != nullptr ? &methods() : nullptr;
    return rc;
  }

  int sync(File* file, int flags) {
    if (file->log) {
      std::unique_lock lock(m_);
      if (failing_) return SQLITE_IOERR_FSYNC;
      if (closed_) {
        heldBy_.push_back(std::this_thread::get_id());
        changed_.notify_all();
        changed_.wait(lock, [&] { return !closed_; });
        heldBy_.erase(std::find(heldBy_.begin(), heldBy_.end(), std::this_thread::get_id()));
      }
    }
    return file->real->pMethods->xSync(file->real, flags);
  }

  static const sqlite3_io_methods& methods() {
    static const sqlite3_io_methods m = [] {
      sqlite3_io_methods io{};
      io.iVersion = 3;
      io.xClose = [](sqlite3_file* f) {
        const int rc = real(f)->pMethods->xClose(real(f));
        f->pMethods = nullptr;
        return rc;
      };
      io.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return real(f)->pMethods->xRead(real(f), b, n, o); };
      io.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
        return real(f)->pMethods->xWrite(real(f), b, n, o);
      };
      io.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) { return real(f)->pMethods->xTruncate(real(f), n); };
      io.xSync = [](sqlite3_file* f, int flags) { return instance()->sync(reinterpret_cast<File*>(f), flags); };
      io.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) { return real(f)->pMethods->xFileSize(real(f), n); };
      io.xLock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); };
      io.xUnlock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); };
      io.xCheckReservedLock = [](sqlite3_file* f, int* r) { return real(f)->pMethods->xCheckReservedLock(real(f), r); };
      io.xFileControl = [](sqlite3_file* f, int op, void* a) { return real(f)->pMethods->xFileControl(real(f), op, a); };
      io.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
      io.xDeviceCharacteristics = [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); };
      io.xShmMap = [](sqlite3_file* f, int i, int sz, int extend, void volatile** p) {
        return real(f)->pMethods->xShmMap(real(f), i, sz, extend, p);
      };
      io.xShmLock = [](sqlite3_file* f, int at, int n, int flags) { return real(f)->pMethods->xShmLock(real(f), at, n, flags); };
      io.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
      io.xShmUnmap = [](sqlite3_file* f, int del) { return real(f)->pMethods->xShmUnmap(real(f), del); };
      io.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return real(f)->pMethods->xFetch(real(f), o, n, p); };
      io.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) { return real(f)->pMethods->xUnfetch(real(f), o, p); };
      return io;
    }();
    return m;
  }

  sqlite3_vfs* base_ = nullptr;
  sqlite3_vfs vfs_{};
  mutable std::mutex m_;
  std::condition_variable changed_;
  bool closed_ = false;
  bool failing_ = false;
  std::vector<std::thread::id> heldBy_;  // the threads whose syncs wait at the gate
};

}  // namespace kevra::test
