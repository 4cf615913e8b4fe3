#pragma once
// SQLite's files, as the connections of this process open them while a SyncGate lives, through a
// file system of SQLite's (a VFS) that hands every call on to the one that was the default, and
// lets a test hold the syncs of one kind of file until it lets them go: a database file's (the
// flush that ends a checkpoint's copy; a commit flushes only the log), or a log's (a commit's
// flush); or the cuts of a log's file (a truncation to a shorter length), which it also records.
// A test can look at what the sessions do while a checkpoint or a commit is in the middle of its
// work, or have those syncs fail as a disk that fails would. Connections opened under the gate
// must be closed before it goes.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <new>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

namespace kevra::test {

class SyncGate {
 public:
  enum class Files { Databases, Logs, LogCuts };
  // A cut of a log's file: its length before and after, and whether the log's header (its first
  // bytes, which say which of the frames after it are the log's) was on the disk by then: no write
  // there since the last sync of a log that had ended before the cut began.
  struct Cut {
    sqlite3_int64 from;
    sqlite3_int64 to;
    bool headerOnDisk;
  };
  explicit SyncGate(Files gated = Files::Databases) : gated_(gated) {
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

  // From now on a gated file's sync waits at the gate until open(); `gated` changes the kind of
  // file whose syncs the gate holds.
  void close() {
    std::lock_guard lock(m_);
    closed_ = true;
  }
  void close(Files gated) {
    {
      std::lock_guard lock(m_);
      gated_ = gated;
      closed_ = true;
    }
    changed_.notify_all();
  }
  void open() {
    {
      std::lock_guard lock(m_);
      closed_ = false;
    }
    changed_.notify_all();
  }
  // From now on a cut of a log's file fails (SQLITE_IOERR_TRUNCATE) without cutting, or cuts again.
  void failCuts(bool fail) {
    std::lock_guard lock(m_);
    failingCuts_ = fail;
  }
  // The calls held at the gate go on; the gate stays closed for the next ones.
  void letHeldGo() {
    {
      std::lock_guard lock(m_);
      ++letGo_;
    }
    changed_.notify_all();
  }
  std::vector<Cut> cuts() const {
    std::lock_guard lock(m_);
    return cuts_;
  }
  // From now on a gated file's sync fails (SQLITE_IOERR_FSYNC) without syncing, or syncs again.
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
  int held() const {
    std::lock_guard lock(m_);
    return static_cast<int>(heldBy_.size());
  }
  // Whether a sync of that thread's waits at the gate.
  bool holds(std::thread::id thread) const {
    std::lock_guard lock(m_);
    return std::find(heldBy_.begin(), heldBy_.end(), thread) != heldBy_.end();
  }
  // The most syncs of gated files that were under way at one moment.
  int mostAtOnce() const {
    std::lock_guard lock(m_);
    return mostAtOnce_;
  }

 private:
  struct File {
    sqlite3_file file;  // first: SQLite sees this one
    sqlite3_file* real;
    bool database;
    bool log;
    std::string name;  // a log's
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
    file->database = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    file->log = (flags & SQLITE_OPEN_WAL) != 0;
    new (&file->name) std::string(file->log && name != nullptr ? name : "");
    const int rc = gate.base_->xOpen(gate.base_, name, file->real, flags, outFlags);
    file->file.pMethods = file->real->pMethods != nullptr ? &methods() : nullptr;
    using std::string;
    if (file->file.pMethods == nullptr) file->name.~string();  // no xClose comes for it
    return rc;
  }

  // Under m_: whether the gate holds that call on that file.
  bool gated(const File* file, Files call) const {
    if (call != gated_) return false;
    return call == Files::Databases ? file->database : file->log;
  }
  // Under m_: holds the calling thread until the gate opens, lets it go, or holds another kind of
  // call.
  void hold(std::unique_lock<std::mutex>& lock, const File* file, Files call) {
    heldBy_.push_back(std::this_thread::get_id());
    changed_.notify_all();
    const int letGo = letGo_;
    changed_.wait(lock, [&] { return !closed_ || letGo_ != letGo || !gated(file, call); });
    heldBy_.erase(std::find(heldBy_.begin(), heldBy_.end(), std::this_thread::get_id()));
  }

  int sync(File* file, int flags) {
    bool counted;
    int headerWrites = 0;
    {
      std::unique_lock lock(m_);
      const Files call = file->database ? Files::Databases : Files::Logs;
      counted = gated(file, call);
      if (counted) {
        if (failing_) return SQLITE_IOERR_FSYNC;
        ++underWay_;
        mostAtOnce_ = std::max(mostAtOnce_, underWay_);
        if (closed_) hold(lock, file, call);
      }
      if (file->log) headerWrites = headers_[file->name].written;
    }
    const int rc = file->real->pMethods->xSync(file->real, flags);
    std::lock_guard lock(m_);
    if (counted) --underWay_;
    // the header's writes before the sync began are on the disk
    if (file->log && rc == SQLITE_OK) {
      Header& header = headers_[file->name];
      header.synced = std::max(header.synced, headerWrites);
    }
    return rc;
  }

  int write(File* file, const void* bytes, int n, sqlite3_int64 offset) {
    if (file->log && offset == 0) {
      std::lock_guard lock(m_);
      ++headers_[file->name].written;
    }
    return file->real->pMethods->xWrite(file->real, bytes, n, offset);
  }

  int truncate(File* file, sqlite3_int64 size) {
    sqlite3_int64 from = 0;
    file->real->pMethods->xFileSize(file->real, &from);
    if (file->log && size < from) {
      std::unique_lock lock(m_);
      const Header& header = headers_[file->name];
      cuts_.push_back({from, size, header.synced == header.written});
      if (failingCuts_) return SQLITE_IOERR_TRUNCATE;
      if (closed_ && gated(file, Files::LogCuts)) hold(lock, file, Files::LogCuts);
    }
    return file->real->pMethods->xTruncate(file->real, size);
  }

  static const sqlite3_io_methods& methods() {
    static const sqlite3_io_methods m = [] {
      sqlite3_io_methods io{};
      io.iVersion = 3;
      io.xClose = [](sqlite3_file* f) {
        const int rc = real(f)->pMethods->xClose(real(f));
        using std::string;
        reinterpret_cast<File*>(f)->name.~string();
        f->pMethods = nullptr;
        return rc;
      };
      io.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return real(f)->pMethods->xRead(real(f), b, n, o); };
      io.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
        return instance()->write(reinterpret_cast<File*>(f), b, n, o);
      };
      io.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) { return instance()->truncate(reinterpret_cast<File*>(f), n); };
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

  Files gated_;  // under m_
  sqlite3_vfs* base_ = nullptr;
  sqlite3_vfs vfs_{};
  mutable std::mutex m_;
  std::condition_variable changed_;
  bool closed_ = false;
  bool failing_ = false;
  bool failingCuts_ = false;
  int letGo_ = 0;                        // how many times the held calls were let go
  std::vector<std::thread::id> heldBy_;  // the threads whose calls wait at the gate
  std::vector<Cut> cuts_;
  struct Header {   // a log's header: its writes, and how many of them a sync has taken to the disk
    int written = 0;
    int synced = 0;
  };
  std::map<std::string, Header> headers_;  // by the log's name
  int underWay_ = 0;
  int mostAtOnce_ = 0;
};

}  // namespace kevra::test
