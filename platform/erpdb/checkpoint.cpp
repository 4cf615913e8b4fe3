#include "platform/erpdb/checkpoint.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>

#include "platform/erpdb/commit_flush.h"
#include "platform/erpdb/connection_state.h"
#include "platform/erpdb/connections.h"
#include "platform/erpdb/write_lock.h"

namespace kevra::erpdb {

using namespace detail;

namespace {

// A file's log is copied back into the file (a checkpoint) once a commit has grown it to
// kCheckpointPages, SQLite's own measure, and is then begun again from its start. Its file is
// kept up to kLogFileLimit bytes, above the 1,000 pages and what comes in during their copy: the
// next log is written over the old one in place, and a commit's flush has no new length of the
// file to write as well (on ext4 a flush that lengthens the file takes nearly twice as long as one
// that does not). A file grown past it (a reader held the log) is cut back by the checkpoint, in
// pieces (cutLogFile). SQLite's own bound (journal_size_limit) is left unset: it cuts the whole
// file at once, in the commit of the writer that begins the log again, under the writers' lock.
constexpr int kCheckpointPages = 1000;
constexpr int kLogFileLimit = 8 * 1024 * 1024;
// How long the log's new beginning waits for the readers of the log, under the writers' lock.
constexpr auto kReaderWait = std::chrono::milliseconds(20);
// A log this long is copied by the session whose commit finds it so (checkpointAfterCommit).
constexpr int kCopiedBySessionPages = 4 * kCheckpointPages;
// A copy beside the writers that takes less than this leaves little for the copy under the
// writers' lock; one that takes longer runs again first, kCopyRuns times at most (copyLog).
constexpr auto kShortCopy = std::chrono::milliseconds(50);
constexpr int kCopyRuns = 16;
// How long the copy waits for its turn at the writers' lock (a writer's default wait).
constexpr auto kTurnWait = std::chrono::milliseconds(5000);
// A file past its bound is cut back under the writers' lock kCutPiece at a time, in turns of
// kCutHold at most there, the writers waiting taking theirs between: a cut frees the file's blocks
// as it goes (0.35 ms a megabyte on ext4 here), and a file of gigabytes cut at once held every
// writer for seconds, past their wait.
constexpr sqlite3_int64 kCutPiece = 16 * 1024 * 1024;
constexpr auto kCutHold = std::chrono::milliseconds(10);

// The length of the log's file of `schema` on the connection; 0 when it has none open.
sqlite3_int64 logFileSize(sqlite3* h, const char* schema) {
  sqlite3_file* log = fileOf(h, schema, SQLITE_FCNTL_JOURNAL_POINTER);
  sqlite3_int64 size = 0;
  if (log == nullptr || log->pMethods->xFileSize(log, &size) != SQLITE_OK) return 0;
  return size;
}

// Where the log in use of `schema` ends in its file (its header and frames), from the header of
// the log's shared index as SQLite lays it out in the `-shm` file (the WAL-index header of its
// file format: the version 3007000 at byte 0, whether it is set at 12, the page size at 14, 1
// meaning 65536, and the log's frames at 16, as two copies of 48 bytes that agree); -1 when
// unknown. Read in a write transaction, where no other writer can lengthen the log.
sqlite3_int64 logInUseEnd(sqlite3* h, const char* schema) {
  sqlite3_file* file = fileOf(h, schema, SQLITE_FCNTL_FILE_POINTER);
  if (file == nullptr || file->pMethods->iVersion < 2 || file->pMethods->xShmMap == nullptr) return -1;
  void volatile* index = nullptr;
  if (file->pMethods->xShmMap(file, 0, 32 * 1024, 0, &index) != SQLITE_OK || index == nullptr) return -1;
  unsigned char header[96];
  std::memcpy(header, const_cast<const void*>(index), sizeof header);
  std::uint32_t version = 0, frames = 0;
  std::uint16_t pageSize = 0;
  std::memcpy(&version, header, 4);
  std::memcpy(&pageSize, header + 14, 2);
  std::memcpy(&frames, header + 16, 4);
  if (std::memcmp(header, header + 48, 48) != 0 || version != 3007000 || header[12] == 0 || pageSize == 0) return -1;
  const sqlite3_int64 page = pageSize == 1 ? 65536 : pageSize;
  return 32 + sqlite3_int64(frames) * (24 + page);
}

// Has the log of `schema`, all of it copied into the file (a RESTART, the writers' lock held),
// begun again from its start: SQLite begins a log again only at a writer's first page, so the
// connection writes one, the file's user version as it is. The frames after it in the file are
// the old log's, which SQLite tells apart by their salt.
bool beginLogAgain(sqlite3* h, const char* schema) {
  char* read = sqlite3_mprintf("PRAGMA \"%w\".user_version", schema);
  sqlite3_stmt* st = nullptr;
  int version = 0;
  const bool known = sqlite3_prepare_v2(h, read, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW;
  if (known) version = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);
  sqlite3_free(read);
  if (!known) return false;
  char* write = sqlite3_mprintf("PRAGMA \"%w\".user_version = %d", schema, version);
  const bool written = sqlite3_exec(h, write, nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_free(write);
  return written;
}

// Cuts the log's file of `schema` back towards kLogFileLimit, never into the log in use, in the
// turn at the writers' lock that began at `turn`: kCutPiece at a time, until the turn has held the
// lock kCutHold (one piece at least). SQLite's write lock is taken too (BEGIN IMMEDIATE), so that
// no writer of any program lengthens the log meanwhile. The header of the log begun again is on
// the disk by then: SQLite flushes a log's header as it begins the log, on every connection that
// is not `synchronous = OFF` (none of ours). A cut that reached the disk before it would leave the
// old log's header there over what is left of the old log's frames, and SQLite's recovery after a
// crash would read those back over their pages' later versions. Whether more is left to cut.
bool cutLogFile(sqlite3* h, const char* schema, std::chrono::steady_clock::time_point turn) {
  if (sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  bool more = false;
  sqlite3_file* log = fileOf(h, schema, SQLITE_FCNTL_JOURNAL_POINTER);
  sqlite3_int64 size = logFileSize(h, schema);
  const sqlite3_int64 end = logInUseEnd(h, schema);
  const sqlite3_int64 keep = std::max<sqlite3_int64>(end, kLogFileLimit);
  if (end > 32 && log != nullptr && size > keep) {
    bool cut;
    do {
      size = std::max(keep, size - kCutPiece);
      cut = log->pMethods->xTruncate(log, size) == SQLITE_OK;
    } while (cut && size > keep && std::chrono::steady_clock::now() - turn < kCutHold);
    more = cut && size > keep;  // a cut that fails is left for the next checkpoint
  }
  sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
  return more;
}

// The checkpoint of a commit that has grown its file's log to kCheckpointPages, run on the
// session's LogCopier thread (or by the session itself, see checkpointAfterCommit), by one
// session of the database at a time (the checkpoint's turn).
//
// It copies the log beside the writers (PASSIVE), again over what came in meanwhile until a run
// is short (kShortCopy, kCopyRuns at most), and flushes the file once. Then it takes the writers'
// lock in its turn, copying what the writers ahead of it commit while it waits, and copies the
// rest under the lock (a RESTART, waiting kReaderWait at most for the other sessions' reads), so
// that the next writer begins the log again from its start. A reader still reading an earlier
// state stops the copy there; the log is left to grow, and a later commit's checkpoint takes it.
// A file left past kLogFileLimit is then cut back a piece each turn at the lock (cutLogFile).
void copyLog(sqlite3* h, const char* schema, WriteLock& lock) {
  for (int run = 0;; ++run) {
    const auto start = std::chrono::steady_clock::now();
    int logged = 0, copied = 0;
    if (sqlite3_wal_checkpoint_v2(h, schema, SQLITE_CHECKPOINT_PASSIVE, &logged, &copied) != SQLITE_OK ||
        copied != logged)
      return;
    if (std::chrono::steady_clock::now() - start < kShortCopy || run + 1 >= kCopyRuns) break;
  }
  // one flush for all the runs: the file's flush takes every page written to it so far
  flushFile(h, schema, SQLITE_FCNTL_FILE_POINTER);
  // while it waits for its turn, it copies what the writers commit before it
  if (!lock.acquire(WriteLock::Clock::now() + kTurnWait,
                    [&] { sqlite3_wal_checkpoint_v2(h, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr); }))
    return;
  auto turn = std::chrono::steady_clock::now();
  sqlite3_busy_timeout(h, static_cast<int>(kReaderWait.count()));
  // RESTART: the next writer begins the log from its start, over the file as it is.
  const bool copied = sqlite3_wal_checkpoint_v2(h, schema, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr) == SQLITE_OK;
  // A file past its bound is cut back, from the log begun again at once, a piece each turn.
  bool cutting = copied && logFileSize(h, schema) > kLogFileLimit && beginLogAgain(h, schema);
  while (cutting) {
    cutting = cutLogFile(h, schema, turn);
    lock.release();
    if (!cutting || !lock.acquire(WriteLock::Clock::now() + kTurnWait)) return;
    turn = std::chrono::steady_clock::now();
  }
  lock.release();
}

}  // namespace

LogCopier::~LogCopier() {
  {
    std::lock_guard guard(m_);
    closing_ = true;
  }
  wakes_.notify_one();
  if (runs_) ::pthread_join(thread_, nullptr);
  if (pending_) lock_.endCheckpointTurn();
}

bool LogCopier::copy(QByteArray file) {
  std::unique_lock guard(m_);
  if (!runs_) {
    runs_ = startQuietThread(thread_, &LogCopier::main, this);  // SQLite's stack: the default
    if (!runs_) return false;
  }
  // The file as the session has it now (its commit has just checked that its path still names
  // it): the thread copies nothing into another file put under that path meanwhile.
  struct stat st {};
  if (::stat(file.constData(), &st) != 0) return false;
  file_ = std::move(file);
  identity_ = {st.st_dev, st.st_ino};
  pending_ = true;
  guard.unlock();
  wakes_.notify_one();
  return true;
}

void* LogCopier::main(void* self) {
  auto& copier = *static_cast<LogCopier*>(self);
  std::unique_lock guard(copier.m_);
  for (;;) {
    copier.wakes_.wait(guard, [&] { return copier.closing_ || copier.pending_; });
    if (copier.closing_) return nullptr;
    const QByteArray file = copier.file_;
    const auto identity = copier.identity_;
    // Taken: run() ends its turn. A copy given while it runs (once it has ended the turn) is
    // the next one, not lost with this one's end.
    copier.pending_ = false;
    guard.unlock();
    copier.run(file, identity);
    guard.lock();
  }
}

void LogCopier::run(const QByteArray& file, std::pair<dev_t, ino_t> identity) {
  // A writers' lock of the thread's own: the session's may be held by the session meanwhile.
  if (!turn_) {
    try {
      turn_ = std::make_unique<WriteLock>(lock_.path());
    } catch (const std::exception&) {
    }
  }
  sqlite3* h = nullptr;
  // The file's own connection: the log is the file's, read through its shared index. A
  // statement first, so that the connection has opened the log.
  struct stat st {};
  if (turn_ && sqlite3_open_v2(file.constData(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
      sqlite3_exec(h, "SELECT 1 FROM sqlite_schema LIMIT 1", nullptr, nullptr, nullptr) == SQLITE_OK &&
      ::stat(file.constData(), &st) == 0 && std::pair(st.st_dev, st.st_ino) == identity)
    copyLog(h, "main", *turn_);
  sqlite3_close(h);
  lock_.endCheckpointTurn();
}

int checkpointAfterCommit(void* data, sqlite3* h, const char* file, int pages) {
  auto& state = *static_cast<ConnectionState*>(data);
  if (std::find(state.unflushed.begin(), state.unflushed.end(), file) == state.unflushed.end())
    state.unflushed.emplace_back(file);
  if (pages < kCheckpointPages || !state.writeLock || !sqlite3_get_autocommit(h)) return SQLITE_OK;
  WriteLock& lock = *state.writeLock;
  if (!lock.tryCheckpointTurn()) return SQLITE_OK;
  // A log far past its bound (a reader held it) is copied by the session itself: a copy beside
  // the writers that none of them waits for could fall ever further behind them on a busy machine.
  if (pages < kCopiedBySessionPages && state.logCopier != nullptr &&
      state.logCopier->copy(sqlite3_db_filename(h, file)))
    return SQLITE_OK;
  // So is one when no thread is to spare, once the session has let the writers' lock go; it takes
  // its turn at the lock as any writer for the rest.
  releaseWriteLock(state);
  copyLog(h, file, lock);
  sqlite3_busy_handler(h, waitForLock, &state);  // the session's own wait again
  lock.endCheckpointTurn();
  return SQLITE_OK;
}

}  // namespace kevra::erpdb
