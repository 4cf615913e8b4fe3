#include "platform/erpdb/erp_database.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>
#include <cstdint>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QUuid>

#include "platform/db/errors.h"
#include "platform/erpdb/sqlite_support.h"
#include "platform/erpdb/write_lock.h"

// The SQL files are a resource of this static library: register them before the first read.
static void initErpdbResources() { Q_INIT_RESOURCE(erpdb); }

namespace kevra::erpdb {
namespace detail {

using db::DatabaseError;

QString readResource(const QString& name) {
  static const bool once = (initErpdbResources(), true);
  (void)once;
  QFile f(QStringLiteral(":/erpdb/sql/") + name);
  if (!f.open(QIODevice::ReadOnly))
    throw DatabaseError(QStringLiteral("Recurso do banco embutido ausente: %1").arg(name));
  return QString::fromUtf8(f.readAll());
}

QString lastError(sqlite3* h) { return QString::fromUtf8(sqlite3_errmsg(h)); }

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Why SQLite could not use `file` (rc is what it answered), in words that follow the file's name.
QString fileProblem(sqlite3* h, int rc, const QString& file) {
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
      return filesText(QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles",
                                    "não é um banco de dados (o conteúdo é outro, ou o arquivo está danificado)"));
    case SQLITE_CORRUPT:
      return filesText(QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles", "está danificado"));
    default:
      break;
  }
  const QFileInfo info(file);
  if (!info.exists()) return filesText(QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles", "não existe"));
  // The files of a database in write-ahead-log mode come with a -wal and a -shm file beside
  // them, which every session creates or opens for writing.
  if (::access(QFile::encodeName(info.absolutePath()).constData(), W_OK) != 0) {
    const QString reason = systemReason(errno);
    return filesText(QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles",
                                  "não pode ser usado porque a pasta %1 não permite gravação (%2): o banco cria nela "
                                  "os arquivos -wal e -shm de cada arquivo"))
        .arg(info.absolutePath(), reason);
  }
  if (::access(QFile::encodeName(file).constData(), R_OK | W_OK) != 0) {
    const QString reason = systemReason(errno);
    return filesText(QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles", "não permite leitura e gravação (%1)")).arg(reason);
  }
  if ((rc & 0xff) == SQLITE_READONLY)
    return filesText(QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles", "só pode ser lido, não gravado"));
  const int system = sqlite3_system_errno(h);
  return system != 0 ? filesText(QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles", "não pode ser usado: %1 (%2)"))
                           .arg(lastError(h), systemReason(system))
                     : filesText(QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles", "não pode ser usado: %1")).arg(lastError(h));
}

// SQLite's messages in the form the ERP's error package knows.
QString oracleMessage(sqlite3* h) {
  const QString m = lastError(h);
  if (m.startsWith(QLatin1String("ORA-")) || m.startsWith(QLatin1String("PLS-"))) return m;
  struct Map {
    const char* prefix;
    const char* code;
  };
  static const Map maps[] = {
      {"no such table", "ORA-00942: table or view does not exist"},
      {"no such column", "ORA-00904: invalid identifier"},
      {"UNIQUE constraint failed", "ORA-00001: unique constraint violated"},
      {"NOT NULL constraint failed", "ORA-01400: cannot insert NULL"},
      {"FOREIGN KEY constraint failed", "ORA-02291: integrity constraint violated - parent key not found"},
      {"no such function", "ORA-00904: invalid identifier"},
  };
  for (const Map& map : maps)
    if (m.startsWith(QLatin1String(map.prefix)))
      return QStringLiteral("%1 (%2)").arg(QLatin1String(map.code), m);
  return m;
}

// Before the first connection of the process: SQLite hands every new page cache a block of
// twenty pages at once, filled in when it is made. A query here opens a dozen short-lived
// in-memory tables (its IN lists, DISTINCT and sorts), each with a cache of its own that uses
// a page or two, so each page is allocated when it is first needed instead. Too late (another
// part of the process started SQLite first), the call is refused and nothing changes.
void configureSqlite() {
  static const bool done = [] {
    sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
    return true;
  }();
  (void)done;
}

void exec(sqlite3* h, const QString& sql) {
  char* err = nullptr;
  if (sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
    const QString msg = QString::fromUtf8(err ? err : "error");
    sqlite3_free(err);
    throw DatabaseError(msg);
  }
}

}  // namespace detail

using namespace detail;

namespace {

sqlite3* handleOf(const QSqlDatabase& db) {
  const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
  if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<sqlite3* const*>(v.constData());
}

// ---- the connections of the process ------------------------------------------------------

// Every connection the sessions of this process opened, for the idle check.
std::mutex& connectionsMutex() {
  static std::mutex m;
  return m;
}
std::vector<sqlite3*>& connections() {
  static std::vector<sqlite3*> list;
  return list;
}
void registerConnection(sqlite3* h) {
  std::lock_guard lock(connectionsMutex());
  connections().push_back(h);
}
void unregisterConnection(sqlite3* h) {
  std::lock_guard lock(connectionsMutex());
  auto& list = connections();
  list.erase(std::remove(list.begin(), list.end(), h), list.end());
}

// ---- locks and sequences ------------------------------------------------------------------

bool isBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

}  // namespace

namespace detail {

// Seconds waited, as a person reads them: "0", "0,004", "0,3", "1,5", "12".
QString waitText(const QLocale& locale, std::chrono::steady_clock::duration waited) {
  const double s = std::chrono::duration<double>(waited).count();
  if (s < 0.001) return locale.toString(0);
  if (s < 1) return locale.toString(s, 'g', 1);
  if (s < 10) return locale.toString(s, 'g', 2);
  return locale.toString(s, 'f', 0);
}

QLocale busyLocale() {
  return QLocale(QCoreApplication::translate("kevra::erpdb::OracleDialect", "pt_BR",
                                             "The locale whose number format the busy message uses."));
}

// The first line of the busy texts: Oracle's code for a lock that could not be had in time.
QString busyHead() {
  return QLatin1String(db::kBusyCode) +
         QStringLiteral(": resource busy and acquire with NOWAIT specified or timeout expired\n");
}

}  // namespace detail

namespace {

// The start of a statement as the lock texts quote it.
QString statementHead(const QString& sql) {
  QString head = sql.simplified();
  if (head.size() > 90) head = head.left(87) + QStringLiteral("...");
  return head;
}

// A wait for another session's lock ran out: Oracle's code (db::kBusyCode), then in the user's
// language (the translator that the plug-in's language installs) that the database is busy, how
// long it waited and the statement that waited.
QString busyMessage(const ConnectionState& state, const QString& sql) {
  const QLocale locale = busyLocale();
  return busyHead() +
         QCoreApplication::translate("kevra::erpdb::OracleDialect",
                                     "Banco de dados ocupado por outra sessão: a espera de %1 s terminou sem que "
                                     "fosse possível executar \"%2\".")
             .arg(waitText(locale, state.waited), statementHead(sql));
}

// A transaction's write that found the file changed since the transaction read it (a stale
// snapshot, SQLITE_BUSY_SNAPSHOT): another session committed there in between, outside this
// one's writers' lock (see platform/erpdb/README.md on a deleted lock file). No wait cures it,
// so none is made: Oracle's code for a transaction that cannot go on from what it read, then in
// the user's language that the data changed and the transaction has to be run again.
QString staleSnapshotMessage(const QString& sql) {
  return QStringLiteral("ORA-08177: can't serialize access for this transaction\n") +
         QCoreApplication::translate("kevra::erpdb::OracleDialect",
                                     "Os dados lidos pela transação foram alterados por outra sessão antes que "
                                     "\"%1\" pudesse gravar: desfaça a transação e execute-a de novo.")
             .arg(statementHead(sql));
}

// The text of a statement that failed on another session's lock or write: a stale snapshot
// inside a transaction says so; anything else busy says how long it waited.
QString lockFailureMessage(int rc, const ConnectionState& state, const QString& sql) {
  return rc == SQLITE_BUSY_SNAPSHOT ? staleSnapshotMessage(sql) : busyMessage(state, sql);
}

// Oracle hands out sequence numbers outside transactions: a rollback does not give them back.
// After one, every sequence this session advanced is moved past the last number it was given.
void keepSequencesAdvanced(sqlite3* h, const ConnectionState& state) {
  for (auto it = state.currval.begin(); it != state.currval.end(); ++it) {
    const QByteArray table = sequenceTable(h, it.key());
    if (table.isEmpty()) continue;
    const QByteArray sql = "UPDATE " + table + " SET NEXT_VALUE = ?2 WHERE SEQUENCE_NAME = ?1 AND NEXT_VALUE < ?2";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr) != SQLITE_OK) continue;
    const QByteArray name = it.key().toUtf8();
    sqlite3_bind_text(st, 1, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 2, it.value() + 1);
    sqlite3_step(st);  // best effort: a number handed out twice fails its insert, loses nothing
    sqlite3_finalize(st);
  }
}

// The writers' lock, taken before a writing transaction begins: it waits for the session that
// holds it, up to the statement's deadline, but leaves the database files unlocked until the
// transaction touches them.
int takeWriteLock(ConnectionState& state) {
  if (!state.writeLock || state.writeLock->held()) return SQLITE_OK;
  const bool held = state.writeLock->acquire(state.deadline);
  state.waited += state.writeLock->lastWait();
  return held ? SQLITE_OK : SQLITE_BUSY;
}

void releaseWriteLock(ConnectionState& state) {
  if (state.writeLock) state.writeLock->release();
}

bool writeLockHeld(const ConnectionState& state) { return state.writeLock && state.writeLock->held(); }

// The statement that starts now may wait for other sessions until the busy timeout has passed.
void armWait(ConnectionState& state) {
  state.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(state.busyTimeoutMs);
  state.waited = {};
}

// Sleeps up to `pause` (never past the deadline), counting the time as waited.
void pauseWaiting(ConnectionState& state, std::chrono::steady_clock::duration pause) {
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::min(pause, state.deadline - start));
  state.waited += std::chrono::steady_clock::now() - start;
}

// SQLite's wait for a file that another connection has locked: until the statement's deadline,
// looking again after a pause that grows from 0.1 ms to 5 ms.
int waitForLock(void* data, int attempt) {
  auto& state = *static_cast<ConnectionState*>(data);
  if (std::chrono::steady_clock::now() >= state.deadline) return 0;
  const auto pause = std::chrono::microseconds(100) * (1 << std::min(attempt, 6));
  pauseWaiting(state, std::min<std::chrono::steady_clock::duration>(pause, std::chrono::milliseconds(5)));
  return 1;
}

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

// The file of `schema` that SQLite's file control `which` names on the connection, as SQLite has
// it open (SQLITE_FCNTL_FILE_POINTER: the database file; SQLITE_FCNTL_JOURNAL_POINTER: its log);
// null when it has no such file open.
sqlite3_file* fileOf(sqlite3* h, const char* schema, int which) {
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(h, schema, which, &file) != SQLITE_OK || file == nullptr || file->pMethods == nullptr)
    return nullptr;
  return file;
}

// Flushes to the disk the file of `schema` that SQLite's file control `which` names on the
// connection (SQLITE_FCNTL_FILE_POINTER: the database file; SQLITE_FCNTL_JOURNAL_POINTER: its
// log), through SQLite's own opening of it; SQLITE_OK when the connection has no such file open.
int flushFile(sqlite3* h, const char* schema, int which) {
  sqlite3_file* file = fileOf(h, schema, which);
  return file == nullptr ? SQLITE_OK : file->pMethods->xSync(file, SQLITE_SYNC_NORMAL);
}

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

// The checkpoint of a commit that has grown its file's log to kCheckpointPages.
//
// The copy runs on a thread of the session's own (LogCopier), with a connection of its own,
// beside the writers (PASSIVE: it waits for nobody) and by one session of the database at a time:
// a session that finds another one's checkpoint running goes on, and leaves the log to it. The
// commit that found the log grown returns at once. The copy takes what had been committed when it
// began. SQLite begins a log again only at a writer that finds all of it copied, which the writers
// committing beside the copy never do; so once the copy has taken the whole log, the thread takes
// the writers' lock in its turn, as a writer does, and copies under it what was committed
// meanwhile (a RESTART, which waits kReaderWait at most for the other sessions' reads): the next
// writer begins the log again from its start. No session's call waits for that turn. While it waits, it
// copies every few milliseconds what the writers ahead of it have committed (PASSIVE again), so
// that the writers wait only for the pages of the last few milliseconds: the commits of a wait
// behind a whole round of writers are hundreds of pages, and were copied under the lock. A
// reader still reading an earlier state holds the log: the copy stops at that state and asks for
// no lock, and the log is left to grow; the checkpoint of a commit after the reader has ended
// takes it all.
//
// The first copy runs beside writers that commit while it copies, so it stops short of what is
// in the log by then, and SQLite flushes the file only at a copy that reaches the end: the pages
// it wrote stayed in the system's cache, and the flush of the copy under the writers' lock wrote
// them all (some 5 MB, about 10 ms, every other session waiting). So the thread flushes the file
// itself after its copies, beside the writers; the flush under the lock has only the pages of
// the last few milliseconds. (The copies while it waits are not flushed on their own: a flush
// each would double the file's flushes, for little less time under the lock.)
//
// A long log (a reader held it while the writers went on: gigabytes) takes seconds to copy, and
// the writers commit as much again meanwhile: what the copy under the lock would then take in kept
// every other session waiting past its wait. So the copy runs again over what came in while it
// ran, until a run takes little time (a run takes a few milliseconds when the log has only grown
// to its bound, and there is one then), and only then asks for its turn. The file is flushed once,
// after the last run (a flush after each run added one a run to every round on a slow machine,
// where the first run often takes 50 ms).
//
// A file left past its bound (a reader held the log) is cut back once the copy under the lock has
// taken the whole log: the thread begins the log again there and then, and cuts the file a piece
// each turn at the lock, waiting behind the writers between the turns (cutLogFile).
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

// The session's thread that copies a grown log back into its file. It starts with the first copy
// and ends with the session, after the copy under way (a copy not yet begun is left: the next
// grown log's commit asks again), with every signal blocked, so none of the host's lands there.
class LogCopier {
 public:
  explicit LogCopier(WriteLock& lock) : lock_(lock) {}
  ~LogCopier() {
    {
      std::lock_guard guard(m_);
      closing_ = true;
    }
    wakes_.notify_one();
    if (runs_) ::pthread_join(thread_, nullptr);
    if (pending_) lock_.endCheckpointTurn();
  }
  LogCopier(const LogCopier&) = delete;
  LogCopier& operator=(const LogCopier&) = delete;

  // Copies the log of `file`, the checkpoint's turn taken: the thread ends the turn. False when
  // no thread could be started (nothing is done then).
  bool copy(QByteArray file) {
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

 private:
  static void* main(void* self) {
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
  void run(const QByteArray& file, std::pair<dev_t, ino_t> identity) {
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

  WriteLock& lock_;
  std::mutex m_;
  std::condition_variable wakes_;
  pthread_t thread_{};
  bool runs_ = false;
  bool closing_ = false;
  bool pending_ = false;  // a copy given and not yet taken by the thread (its turn is held)
  QByteArray file_;
  std::pair<dev_t, ino_t> identity_{};
  std::unique_ptr<WriteLock> turn_;  // used on the thread alone
};

namespace {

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

// A commit writes its file's log and SQLite leaves the flush of the log to the disk to the session
// (every file runs `synchronous = NORMAL`): the call that committed flushes each log it wrote
// once it has let the writers' lock go, before it returns, so that the next session's
// transaction runs while this one's flush waits for the disk. A call is not done before what it
// committed is on the disk, as with a flush inside the commit; what a power cut can take is only
// a commit whose call had not returned yet, and SQLite keeps every file whole through it.
// The text of the first flush that failed, or empty.
QString flushCommits(sqlite3* h, ConnectionState& state) {
  QString failed;
  for (const std::string& file : state.unflushed) {
    const int rc = flushFile(h, file.c_str(), SQLITE_FCNTL_JOURNAL_POINTER);
    if (rc != SQLITE_OK && failed.isEmpty())
      failed = filesText(QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles",
                                           "A gravação no arquivo %1 não pôde ser confirmada no disco (%2): o que "
                                           "foi gravado pode se perder se o computador desligar. Verifique o disco "
                                           "antes de continuar."))
                   .arg(QString::fromUtf8(sqlite3_db_filename(h, file.c_str())),
                        QString::fromUtf8(sqlite3_errstr(rc)));
  }
  state.unflushed.clear();
  return failed;
}

int beginWriting(sqlite3* h, ConnectionState& state) {
  int rc = takeWriteLock(state);
  if (rc != SQLITE_OK) return rc;
  if ((rc = sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr)) != SQLITE_OK) releaseWriteLock(state);
  return rc;
}

// ---- binding and results ------------------------------------------------------------------

QString bindError(sqlite3_stmt* st, int index, const QVariant& v) {
  int rc = SQLITE_OK;
  if (v.isNull() || !v.isValid()) {
    rc = sqlite3_bind_null(st, index);
  } else {
    switch (v.typeId()) {
      case QMetaType::Bool:
        rc = sqlite3_bind_int(st, index, v.toBool() ? 1 : 0);
        break;
      case QMetaType::Int:
      case QMetaType::UInt:
      case QMetaType::LongLong:
      case QMetaType::ULongLong:
      case QMetaType::Short:
      case QMetaType::UShort:
      case QMetaType::UChar:
      case QMetaType::SChar:
      case QMetaType::Char:
        rc = sqlite3_bind_int64(st, index, v.toLongLong());
        break;
      case QMetaType::Double:
      case QMetaType::Float:
        rc = sqlite3_bind_double(st, index, v.toDouble());
        break;
      case QMetaType::QDate:
        rc = sqlite3_bind_text(st, index, canonicalDate(v.toDate().startOfDay()).toUtf8().constData(), -1,
                               SQLITE_TRANSIENT);
        break;
      case QMetaType::QDateTime:
        rc = sqlite3_bind_text(st, index, canonicalDate(v.toDateTime()).toUtf8().constData(), -1,
                               SQLITE_TRANSIENT);
        break;
      case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        rc = sqlite3_bind_blob64(st, index, b.constData(), static_cast<sqlite3_uint64>(b.size()),
                                 SQLITE_TRANSIENT);
        break;
      }
      default: {
        // Oracle holds an empty text as NULL; a text goes in whole, with its length (a NUL
        // inside it is a character like any other).
        const QByteArray s = v.toString().toUtf8();
        rc = s.isEmpty() ? sqlite3_bind_null(st, index)
                         : sqlite3_bind_text64(st, index, s.constData(), static_cast<sqlite3_uint64>(s.size()),
                                               SQLITE_TRANSIENT, SQLITE_UTF8);
      }
    }
  }
  return rc == SQLITE_OK ? QString() : QStringLiteral("ORA-01008: cannot bind variable %1").arg(index);
}

// The field type of a column read straight from a table: NUMBER as floating point (as the ERP's
// engine reads NUMBER without integer mapping), text, DATE and large objects.
db::FieldType declaredType(sqlite3_stmt* st, int i) {
  const char* d = sqlite3_column_decltype(st, i);
  if (!d) return db::FieldType::Unknown;
  const QString t = QString::fromUtf8(d).toUpper();
  if (t.startsWith(QLatin1String("NUMBER")) || t.startsWith(QLatin1String("FLOAT"))) return db::FieldType::Float;
  if (t.startsWith(QLatin1String("INTEGER"))) return db::FieldType::Integer;
  if (t == QLatin1String("DATE")) return db::FieldType::DateTime;
  if (t == QLatin1String("BLOB")) return db::FieldType::Blob;
  if (t.contains(QLatin1String("CHAR")) || t == QLatin1String("CLOB")) return db::FieldType::String;
  return db::FieldType::Unknown;
}

}  // namespace

struct StatementCache {
  QHash<QString, sqlite3_stmt*> ready;
  bool closed = false;  // the connection goes: what comes back now is finalized
  // Takes the statement back, reset and unbound (no blob of its last run stays held, no read
  // lock stays open), or finalizes it when the cache is full, closed or has one already.
  void giveBack(const QString& sql, sqlite3_stmt* st) {
    if (closed || ready.size() >= 64 || ready.contains(sql)) {
      sqlite3_finalize(st);
      return;
    }
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    ready.insert(sql, st);
  }
  void release() {
    for (sqlite3_stmt* st : std::as_const(ready)) sqlite3_finalize(st);
    ready.clear();
    closed = true;
  }
};

namespace {

// Memory for the rows that cursors keep, in chunks of one size. Chunks given back are kept
// (up to a few megabytes) for the next query: fresh memory costs a page fault per page on its
// first write, which is most of the time a large lookup takes to read its rows. The kept chunks
// go with the module (its unload, or the end of the process): a cursor that outlives that gives
// its chunk straight back to the heap. The pool is plain data, valid before and after its end.
class RowChunks {
 public:
  static constexpr size_t kSize = 72 * 1024;
  struct Back {
    void operator()(char* chunk) const { RowChunks::giveBack(chunk); }
  };
  using Chunk = std::unique_ptr<char[], Back>;
  static Chunk take() {
    {
      std::lock_guard lock(mutex_);
      if (count_ > 0) return Chunk(kept_[--count_]);
    }
    return Chunk(new char[kSize]);
  }

 private:
  static void giveBack(char* chunk) {
    {
      std::lock_guard lock(mutex_);
      if (!ended_ && count_ < kKept) {
        kept_[count_++] = chunk;
        return;
      }
    }
    delete[] chunk;
  }
  // Frees what is kept and keeps nothing more.
  struct End {
    ~End() {
      std::lock_guard lock(mutex_);
      ended_ = true;
      while (count_ > 0) delete[] kept_[--count_];
    }
  };
  static constexpr size_t kKept = 128;
  static inline constinit std::mutex mutex_{};
  static inline constinit char* kept_[kKept] = {};
  static inline constinit size_t count_ = 0;
  static inline constinit bool ended_ = false;
  static End end_;
};
RowChunks::End RowChunks::end_;

// The rows of a statement, read whole when it runs, so that no statement stays in the middle
// of its rows once the code that ran it returns: a statement in progress keeps its read
// transaction, and with it a snapshot of every file it read; a later write of this session to
// one of those files could not wait for the others (SQLite answers "busy" at once on a stale
// snapshot), and the rollback could not end the read. The rows are kept as SQLite gave them
// (numbers, and the bytes of texts and blobs in one buffer) and become values only as they are
// read, so a 100,000-row lookup costs one pass of the statement and a copy of its bytes.
class BufferedCursor : public db::Cursor {
public:
  // Reads the statement's rows after its first step (rc is that step's result); the statement
  // is done with afterwards (reset it or finalize it).
  BufferedCursor(sqlite3* h, sqlite3_stmt* st, int rc, int changes = -1) : changes_(changes) {
    const int n = sqlite3_column_count(st);
    for (int i = 0; i < n; ++i)
      columns_.push_back({QString::fromUtf8(sqlite3_column_name(st, i)), declaredType(st, i)});
    size_t cell = 0;
    while (rc == SQLITE_ROW) {
      for (int i = 0; i < n; ++i, ++cell) {
        if (cell % kCellsPerBlock == 0) blocks_.push_back(RowChunks::take());
        CellBlock& block = *reinterpret_cast<CellBlock*>(blocks_.back().get());
        const size_t at = cell % kCellsPerBlock;
        const int type = sqlite3_column_type(st, i);
        block.type[at] = static_cast<unsigned char>(type);
        switch (type) {
          case SQLITE_INTEGER:
            block.payload[at].i = sqlite3_column_int64(st, i);
            break;
          case SQLITE_FLOAT:
            block.payload[at].d = sqlite3_column_double(st, i);
            break;
          case SQLITE_TEXT:
          case SQLITE_BLOB: {
            const void* p = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(st, i))
                                                : sqlite3_column_blob(st, i);
            const int len = sqlite3_column_bytes(st, i);
            char* copy = store(len);
            if (len > 0) std::memcpy(copy, p, static_cast<size_t>(len));
            block.payload[at].bytes = {copy, len};
            break;
          }
          default:
            break;
        }
      }
      rc = sqlite3_step(st);
    }
    if (rc != SQLITE_DONE) {
      errorCode_ = rc;
      error_ = oracleMessage(h);
    }
    rows_ = n > 0 ? cell / static_cast<size_t>(n) : 0;
  }
  const std::vector<db::ColumnInfo>& columns() const override { return columns_; }
  bool next() override {
    if (next_ >= rows_) return false;
    at_ = next_++;
    return true;
  }
  QVariant value(int column) const override {
    if (at_ >= rows_ || column < 0 || column >= static_cast<int>(columns_.size())) return {};
    const size_t cell = at_ * columns_.size() + static_cast<size_t>(column);
    const CellBlock& block = *reinterpret_cast<const CellBlock*>(blocks_[cell / kCellsPerBlock].get());
    const Payload& v = block.payload[cell % kCellsPerBlock];
    switch (block.type[cell % kCellsPerBlock]) {
      case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(v.i));
      case SQLITE_FLOAT:
        return QVariant(v.d);
      case SQLITE_BLOB:
        return QVariant(QByteArray(v.bytes.data, v.bytes.length));
      case SQLITE_TEXT: {
        const QString s = QString::fromUtf8(v.bytes.data, v.bytes.length);
        // DATE values are stored as "YYYY-MM-DD HH24:MI:SS" and come back as dates.
        if (isCanonicalDate(s)) return QVariant(parseCanonicalDate(s));
        return QVariant(s);
      }
      default:
        return QVariant();
    }
  }
  QString error() const override { return next_ >= rows_ ? error_ : QString(); }
  int rowsAffected() const override { return changes_; }
  // The SQLite result that ended the rows early (SQLITE_OK when they all came).
  int errorCode() const { return errorCode_; }
  void setError(const QString& message) { error_ = message; }

private:
  // Values are kept row by row, column by column, in blocks that never move once filled (no
  // copy as a large result grows), and the bytes of texts and blobs in blocks of their own.
  static constexpr size_t kCellsPerBlock = 4096;
  static constexpr size_t kBytesPerBlock = RowChunks::kSize;
  union Payload {
    qint64 i;
    double d;
    struct {
      const char* data;
      int length;
    } bytes;
  };
  struct CellBlock {
    Payload payload[kCellsPerBlock];
    unsigned char type[kCellsPerBlock];
  };
  static_assert(sizeof(CellBlock) <= RowChunks::kSize);
  // Room for `len` bytes that stays where it is: in the current block, a new one, or (a large
  // text or blob) an allocation of its own.
  char* store(int len) {
    const size_t need = static_cast<size_t>(std::max(len, 0));
    if (need > kBytesPerBlock / 4) {
      large_.emplace_back(new char[need]);
      return large_.back().get();
    }
    if (bytes_.empty() || free_ < need) {
      bytes_.push_back(RowChunks::take());
      used_ = bytes_.back().get();
      free_ = kBytesPerBlock;
    }
    char* at = used_;
    used_ += need;
    free_ -= need;
    return at;
  }
  std::vector<db::ColumnInfo> columns_;
  std::vector<RowChunks::Chunk> blocks_;
  std::vector<RowChunks::Chunk> bytes_;
  std::vector<std::unique_ptr<char[]>> large_;
  char* used_ = nullptr;
  size_t free_ = 0;
  size_t rows_ = 0;
  size_t next_ = 0;
  size_t at_ = static_cast<size_t>(-1);
  QString error_;
  int errorCode_ = SQLITE_OK;
  int changes_ = -1;
};

// Prepares and binds one step; returns the statement or sets error.
// A statement prepared before (kept) is reset and bound again.
sqlite3_stmt* prepare(sqlite3* h, const Step& step, const std::vector<db::BoundValue>& params,
                      QString& error, sqlite3_stmt* kept = nullptr) {
  sqlite3_stmt* st = kept;
  if (st) {
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
  } else {
    const QByteArray sql = step.sql.toUtf8();
    if (sqlite3_prepare_v2(h, sql.constData(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK) {
      error = oracleMessage(h);
      return nullptr;
    }
  }
  for (int i = 0; i < step.params.size(); ++i) {
    const db::BoundValue* found = nullptr;
    for (const db::BoundValue& b : params)
      if (b.name.compare(step.params[i], Qt::CaseInsensitive) == 0) found = &b;
    if (!found) {
      sqlite3_finalize(st);
      error = QStringLiteral("ORA-01008: not all variables bound (%1)").arg(step.params[i]);
      return nullptr;
    }
    error = bindError(st, i + 1, found->value);
    if (!error.isEmpty()) {
      sqlite3_finalize(st);
      return nullptr;
    }
  }
  return st;
}

class EmptyCursor : public db::Cursor {
public:
  explicit EmptyCursor(int changes) : changes_(changes) {}
  const std::vector<db::ColumnInfo>& columns() const override { return columns_; }
  bool next() override { return false; }
  QVariant value(int) const override { return {}; }
  QString error() const override { return {}; }
  int rowsAffected() const override { return changes_; }

private:
  std::vector<db::ColumnInfo> columns_;
  int changes_;
};

Catalog buildCatalog(sqlite3* h) {
  Catalog c;
  auto routine = [&](const char* oracle, const char* fn, bool table = false, bool writes = false) {
    c.routines.insert(QString::fromLatin1(oracle), {QString::fromLatin1(fn), table, writes});
  };
  routine("KEVRA.PKG_KEVRA.SET_EMPRESA", "KEVRA__PKG_KEVRA__SET_EMPRESA");
  routine("KEVRA.PKG_KEVRA.GET_EMPRESA", "KEVRA__PKG_KEVRA__GET_EMPRESA");
  routine("KEVRA.SET_NLS_PARAMETERS", "KEVRA__SET_NLS_PARAMETERS");
  routine("KEVRA.PKG_ERRO.MENSAGEM_ERRO", "KEVRA__PKG_ERRO__MENSAGEM_ERRO");
  routine("KEVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA",
          "KEVRA_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA", false, true);
  routine("KEVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA",
          "KEVRA_FIS__PKG_INCONSISTENCIA_CONTABIL__ZERA_INCONSISTENCIA", false, true);
  routine("KEVRA_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_DISPONIVEL", "kv_saldo_disponivel", true);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(h, "SELECT name, type FROM sqlite_temp_master WHERE type IN ('view', 'table')", -1, &st,
                         nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
      const qsizetype sep = name.indexOf(QLatin1String("__"));
      if (sep <= 0) continue;
      const QString oracle = name.left(sep).toUpper() + QLatin1Char('.') + name.mid(sep + 2).toUpper();
      c.views.insert(oracle, name);
      if (qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), "table") == 0) c.sessionTables.insert(oracle);
    }
  }
  sqlite3_finalize(st);
  return c;
}

}  // namespace

// ---- the dialect --------------------------------------------------------------------------

OracleDialect::OracleDialect(ConnectionState* state, Catalog catalog)
    : state_(state), catalog_(std::move(catalog)), statements_(std::make_shared<StatementCache>()) {}

QString OracleDialect::name() const { return QStringLiteral("oracle-on-sqlite"); }

db::ExecResult OracleDialect::execute(const QSqlDatabase& qdb, const QString& sql,
                                      const std::vector<db::BoundValue>& params) const {
  db::ExecResult r;
  sqlite3* h = handleOf(qdb);
  if (!h || !qdb.isOpen()) {
    r.error = QStringLiteral("ORA-03114: not connected to ORACLE");
    return r;
  }
  auto cached = translated_.constFind(sql);
  if (cached == translated_.constEnd()) {
    if (translated_.size() >= 512) translated_.clear();
    cached = translated_.insert(sql, translate(sql, catalog_));
  }
  const Translation t = *cached;  // a copy: nothing may change it while it runs
  if (!t.error.isEmpty()) {
    r.error = t.error;
    return r;
  }
  armWait(*state_);
  // A call that starts outside a transaction undoes all it did when it fails. When it failed
  // because a file changed after it had read it (a stale snapshot, which no wait cures: the
  // read has to end), it runs again, until the deadline.
  const bool fresh = sqlite3_get_autocommit(h) != 0;
  for (;;) {
    int failure = SQLITE_OK;
    r = runTranslated(h, t, sql, params, failure);
    // The writers' lock is let go (when the transaction has ended): the commits' flush.
    if (QString unsafe = flushCommits(h, *state_); !unsafe.isEmpty() && r.error.isEmpty()) {
      r.error = std::move(unsafe);
      r.cursor.reset();
      return r;
    }
    if (failure != SQLITE_BUSY_SNAPSHOT || !fresh || !sqlite3_get_autocommit(h)) return r;
    // A call that failed so on every run for its whole wait met a database that other
    // sessions keep busy: the busy text, with the time it waited.
    if (std::chrono::steady_clock::now() >= state_->deadline) {
      r.error = busyMessage(*state_, sql);
      return r;
    }
    pauseWaiting(*state_, std::chrono::milliseconds(1));
  }
}

db::ExecResult OracleDialect::runTranslated(sqlite3* h, const Translation& t, const QString& sql,
                                            const std::vector<db::BoundValue>& params, int& failure) const {
  db::ExecResult r;
  auto run = [&](const char* s) { return sqlite3_exec(h, s, nullptr, nullptr, nullptr); };
  auto errorOf = [&](int rc) {
    failure = rc;
    if (rc == SQLITE_CONSTRAINT_COMMITHOOK) return state_->commitRefusal;
    return isBusy(rc) ? lockFailureMessage(rc, *state_, sql) : oracleMessage(h);
  };
  // A statement that writes takes the writers' lock before it reads anything: a read lock that
  // had to become a write lock could not wait for another session (SQLite answers "busy" at
  // once there), so it waits here, up to the busy timeout, as an Oracle session waits for a
  // lock. `own`: this call began the transaction and ends it.
  bool own = false;
  // Whatever way this call ends, a transaction that is over gives the writers' lock back.
  struct LockBack {
    sqlite3* h;
    ConnectionState* s;
    ~LockBack() {
      if (writeLockHeld(*s) && sqlite3_get_autocommit(h)) s->writeLock->release();
    }
  } lockBack{h, state_};
  auto beginWrite = [&]() -> int {
    if (!sqlite3_get_autocommit(h)) return SQLITE_OK;
    const int rc = beginWriting(h, *state_);
    own = rc == SQLITE_OK;
    return rc;
  };
  int rc = SQLITE_OK;
  if (t.writes && (rc = beginWrite()) != SQLITE_OK) {
    r.error = errorOf(rc);
    return r;
  }
  // A block runs under a savepoint: a failing statement undoes the whole block.
  if (t.block && (rc = run("SAVEPOINT kv_block")) != SQLITE_OK) {
    r.error = errorOf(rc);
    if (own) run("ROLLBACK");
    return r;
  }
  int changes = -1;
  auto fail = [&](const QString& msg) {
    // Only what a transaction held can be rolled back (and then the lock was held: putting the
    // sequences back waits for nobody).
    const bool undone = (t.block || own) && !sqlite3_get_autocommit(h);
    if (t.block) {
      run("ROLLBACK TO kv_block");
      run("RELEASE kv_block");
    }
    if (own && !sqlite3_get_autocommit(h)) run("ROLLBACK");
    if (undone) keepSequencesAdvanced(h, *state_);
    r.error = msg;
    r.cursor.reset();
    return std::move(r);
  };
  for (size_t i = 0; i < t.steps.size(); ++i) {
    const Step& step = t.steps[i];
    switch (step.kind) {
      case Step::NoOp:
        continue;
      case Step::Commit:
      case Step::Rollback: {
        const bool commit = step.kind == Step::Commit;
        if (t.block) {
          if (!commit) run("ROLLBACK TO kv_block");
          run("RELEASE kv_block");
        }
        const bool open = !sqlite3_get_autocommit(h);
        if (open && (rc = run(commit ? "COMMIT" : "ROLLBACK")) != SQLITE_OK) return fail(errorOf(rc));
        own = false;
        state_->openingSavepoint.clear();
        if (!commit && open) keepSequencesAdvanced(h, *state_);
        if (t.block && i + 1 < t.steps.size() && t.writes && (rc = beginWrite()) != SQLITE_OK)
          return fail(errorOf(rc));
        if (t.block && (rc = run("SAVEPOINT kv_block")) != SQLITE_OK) return fail(errorOf(rc));
        continue;
      }
      case Step::Savepoint:
      case Step::RollbackToSavepoint:
      case Step::ReleaseSavepoint: {
        const QString verb = step.kind == Step::Savepoint ? QStringLiteral("SAVEPOINT ")
                             : step.kind == Step::RollbackToSavepoint ? QStringLiteral("ROLLBACK TO ")
                                                                       : QStringLiteral("RELEASE ");
        if (step.kind == Step::RollbackToSavepoint) {
          // Oracle refuses a savepoint that was never set in the transaction.
          if (sqlite3_get_autocommit(h)) return fail(QStringLiteral("ORA-01086: savepoint '%1' never established in this session or is invalid").arg(step.sql));
        }
        // A savepoint that opens a transaction opens a writing one (a savepoint is set to undo
        // writes), so its writes never wait on a read lock.
        const bool opens = step.kind == Step::Savepoint && !t.block && sqlite3_get_autocommit(h);
        if (opens && (rc = beginWriting(h, *state_)) != SQLITE_OK) return fail(errorOf(rc));
        if ((rc = run((verb + step.sql).toUtf8().constData())) != SQLITE_OK) {
          const QString m = oracleMessage(h);
          if (opens) run("ROLLBACK");
          return fail(m.contains(QLatin1String("no such savepoint"))
                          ? QStringLiteral("ORA-01086: savepoint '%1' never established in this session or is invalid").arg(step.sql)
                          : m);
        }
        if (opens) state_->openingSavepoint = step.sql;
        if (step.kind == Step::RollbackToSavepoint) {
          const int before = sqlite3_total_changes(h);
          keepSequencesAdvanced(h, *state_);
          // Back at the savepoint that opened the transaction, the transaction holds nothing
          // of its own: it ends (keeping the sequences' numbers) and frees the write lock.
          if (!t.block && step.sql.compare(state_->openingSavepoint, Qt::CaseInsensitive) == 0) {
            run(sqlite3_total_changes(h) != before ? "COMMIT" : "ROLLBACK");
            if (!sqlite3_get_autocommit(h)) run("ROLLBACK");
            state_->openingSavepoint.clear();
          }
        }
        continue;
      }
      case Step::Sql:
        break;
    }
    QString error;
    const bool last = i + 1 == t.steps.size();
    const bool rows = step.query && last && !t.block;
    // Statements are kept prepared for their next run (the queue's inserts, with their
    // triggers, run once per e-mail and attachment; a report's query once per agent).
    sqlite3_stmt* kept = statements_->ready.take(step.sql);
    sqlite3_stmt* st = prepare(h, step, params, error, kept);
    if (!st) return fail(error);
    if (rows) {
      rc = sqlite3_step(st);
      if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        const QString m = errorOf(rc);
        sqlite3_finalize(st);
        return fail(m);
      }
      // Its rows are read whole now and the statement goes back reset: nothing stays in
      // progress once this call returns.
      auto rows = std::make_unique<BufferedCursor>(h, st, rc);
      statements_->giveBack(step.sql, st);
      if (isBusy(rows->errorCode())) rows->setError(lockFailureMessage(rows->errorCode(), *state_, sql));
      if (!own) {
        r.cursor = std::move(rows);
        return r;
      }
      // A query that writes (NEXTVAL) in a transaction of its own commits once it is read.
      if (rows->errorCode() != SQLITE_OK) return fail(errorOf(rows->errorCode()));
      if ((rc = run("COMMIT")) != SQLITE_OK) return fail(errorOf(rc));
      r.cursor = std::move(rows);
      return r;
    }
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
      const QString m = errorOf(rc);
      sqlite3_finalize(st);
      return fail(m);
    }
    changes = sqlite3_changes(h);
    statements_->giveBack(step.sql, st);
  }
  if (t.block && (rc = run("RELEASE kv_block")) != SQLITE_OK) return fail(errorOf(rc));
  if (own && !sqlite3_get_autocommit(h) && (rc = run("COMMIT")) != SQLITE_OK) return fail(errorOf(rc));
  r.cursor = std::make_unique<EmptyCursor>(changes);
  return r;
}

// ---- files and sessions -------------------------------------------------------------------

const QStringList& schemaNames() {
  static const QStringList names = {"KEVRA",     "KEVRA_FIN", "KEVRA_VEN", "KEVRA_FIS",
                                    "KEVRA_MAT", "KEVRA_RH",  "KEVRA_PEC"};
  return names;
}

QString schemaFile(const QString& mainPath, const QString& schema) {
  const QFileInfo fi(mainPath);
  const QString dir = fi.path();
  return dir + QLatin1Char('/') + fi.completeBaseName() + QLatin1Char('.') + schema + QStringLiteral(".db");
}

ErpSession::ErpSession(QString connectionName, std::unique_ptr<ConnectionState> state,
                       std::unique_ptr<OracleDialect> dialect)
    : db::Session(std::move(connectionName), dialect.get()),
      state_(std::move(state)),
      dialect_(std::move(dialect)) {}

void OracleDialect::releaseStatements() { statements_->release(); }

OracleDialect::~OracleDialect() { releaseStatements(); }

ErpSession::~ErpSession() {
  if (handle_) flushCommits(handle_, *state_);  // commits of statements run on the handle itself
  dialect_->releaseStatements();  // before the connection closes
  releaseSequenceStatements(*state_);
  if (handle_) unregisterConnection(handle_);
  const QString name = connectionName();
  {
    QSqlDatabase db = QSqlDatabase::database(name, false);
    if (db.isValid()) db.close();
  }
  QSqlDatabase::removeDatabase(name);
  state_->logCopier = nullptr;
  logCopier_.reset();  // before the lock it ends the turns of
  state_->writeLock = nullptr;
  writeLock_.reset();
}

void ErpSession::prepareThread() {
  static const bool driverLoaded = [] {
    // The driver's library stays loaded once a connection has used it.
    const QString name = QStringLiteral("kevra_erpdb_driver_probe");
    { QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name); }
    QSqlDatabase::removeDatabase(name);
    return true;
  }();
  (void)driverLoaded;
  thread_local const bool matched =
      QRegularExpression(QStringLiteral("^ready$")).match(QStringLiteral("ready")).hasMatch();
  (void)matched;
}

namespace {

// The commit hook: a commit is refused (SQLite rolls it back, and it fails with
// SQLITE_CONSTRAINT_COMMITHOOK) when a database file it writes is no longer the one its path
// names. Such files were deleted, renamed or replaced while the session had them open: the
// commit would succeed into a file that nobody opens again, and what it wrote would be gone
// once the session closes. The check runs before anything is written and costs a stat of each
// file that the transaction wrote (an e-mail writes one, KEVRA's); the text the statement fails
// with names the file and says what happened.
int refuseCommitIntoMovedFiles(void* data) {
  auto& session = *static_cast<ErpSession*>(data);
  sqlite3* h = session.handle();
  for (int i = 0; const char* schema = sqlite3_db_name(h, i); ++i) {
    if (i == 1 || sqlite3_txn_state(h, schema) != SQLITE_TXN_WRITE) continue;  // 1: TEMP, no file
    int moved = 0;
    if (sqlite3_file_control(h, schema, SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || !moved) continue;
    session.state().commitRefusal =
        filesText(QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles",
                                    "Não foi possível gravar no banco de dados %1: o arquivo %2 foi apagado ou "
                                    "substituído enquanto estava em uso (o caminho não leva mais ao arquivo que "
                                    "esta sessão abriu), e o que fosse gravado nele se perderia. A transação foi "
                                    "desfeita. Feche o programa e, se houver uma cópia de segurança do banco, "
                                    "restaure-a antes de abri-lo de novo."))
            .arg(session.path(), QString::fromUtf8(sqlite3_db_filename(h, schema)));
    return 1;
  }
  return 0;
}

// "o arquivo principal …" or "o arquivo … do esquema …", as the refusals of a file name it.
QString fileRole(const QString& file, const QString& schema) {
  return schema.isEmpty()
             ? filesText(QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles", "o arquivo principal %1")).arg(file)
             : filesText(QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles", "o arquivo %1 do esquema %2")).arg(file, schema);
}

// The tables that a file of the database holds from its creation on: DUAL in the main file
// (schema ""), the tables of its sql/SCHEMA.sql in a schema's file. Files made by earlier
// versions hold them all too (and may hold more).
const QStringList& ownTables(const QString& schema) {
  static const QHash<QString, QStringList> tables = [] {
    static const QRegularExpression create(QStringLiteral("\\bCREATE\\s+TABLE\\s+(\\w+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    QHash<QString, QStringList> all{{QString(), {QStringLiteral("DUAL")}}};
    for (const QString& s : schemaNames())
      for (auto it = create.globalMatch(readResource(s + QStringLiteral(".sql"))); it.hasNext();)
        all[s] << it.next().captured(1).toUpper();
    return all;
  }();
  return *tables.find(schema);
}

// Appends the first column of a row that sqlite3_exec reads to the QStringList at `names`.
int collectName(void* names, int, char** values, char**) {
  static_cast<QStringList*>(names)->append(QString::fromUtf8(values[0] ? values[0] : "").toUpper());
  return 0;
}

}  // namespace

std::unique_ptr<ErpSession> ErpSession::open(const QString& mainPath, const QString& user,
                                             const QString& connectionName) {
  if (!QFileInfo::exists(mainPath))
    throw DatabaseError(
        filesText(QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles", "Banco de dados não encontrado: %1")).arg(mainPath));
  for (const QString& s : schemaNames())
    if (!QFileInfo::exists(schemaFile(mainPath, s)))
      throw DatabaseError(filesText(QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles",
                                                      "Arquivo do esquema %1 não encontrado: %2"))
                              .arg(s, schemaFile(mainPath, s)));
  // An empty file is no database's: SQLite would take it for one with nothing in it (a
  // session's first write fills it with a database of no tables) and delete a log it finds
  // beside it, so it is refused before SQLite opens anything, and stays as it is.
  for (const QString& s : QStringList{QString()} + schemaNames()) {
    const QString file = s.isEmpty() ? mainPath : schemaFile(mainPath, s);
    if (const QFileInfo info(file); info.isFile() && info.size() == 0)
      throw DatabaseError(filesText(QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles",
                                                      "Não foi possível abrir o banco de dados %1: %2 está vazio "
                                                      "(0 bytes), não é um arquivo de banco de dados; ele fica "
                                                      "como está."))
                              .arg(mainPath, fileRole(file, s)));
  }
  const QString name = connectionName.isEmpty()
                           ? QStringLiteral("kevra_erpdb_") + QUuid::createUuid().toString(QUuid::Id128)
                           : connectionName;
  configureSqlite();
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(mainPath);
    if (!db.open()) {
      const QString msg = db.lastError().text();
      db = QSqlDatabase();
      QSqlDatabase::removeDatabase(name);
      throw DatabaseError(QStringLiteral("Não foi possível abrir o banco de dados %1: %2").arg(mainPath, msg));
    }
  }
  auto state = std::make_unique<ConnectionState>();
  state->user = user.trimmed().toUpper();
  ConnectionState* raw = state.get();
  auto dialect = std::make_unique<OracleDialect>(raw, Catalog{});
  OracleDialect* dialectRaw = dialect.get();
  std::unique_ptr<ErpSession> session(new ErpSession(name, std::move(state), std::move(dialect)));
  session->path_ = mainPath;
  sqlite3* h = handleOf(session->database());
  if (!h) throw DatabaseError(QStringLiteral("O driver QSQLITE não expõe o handle do SQLite."));
  session->handle_ = h;
  registerConnection(h);
  session->writeLock_ = std::make_unique<WriteLock>(writeLockFile(mainPath));
  raw->writeLock = session->writeLock_.get();
  session->logCopier_ = std::make_unique<LogCopier>(*session->writeLock_);
  raw->logCopier = session->logCopier_.get();
  session->setBusyTimeout(busyTimeoutSetting());
  sqlite3_wal_hook(h, checkpointAfterCommit, raw);
  armWait(*raw);
  // Oracle semantics: double quotes are identifiers only; foreign keys are enforced.
  sqlite3_db_config(h, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(h, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  sqlite3_extended_result_codes(h, 1);
  exec(h, QStringLiteral("PRAGMA foreign_keys = ON"));
  sqlite3_commit_hook(h, refuseCommitIntoMovedFiles, session.get());
  // Each file is read (and switched to write-ahead logging) on its own, so that a file that
  // cannot be used is named in the message, with the reason. Each of these statements waits
  // for a file that another connection holds, as any statement does (up to the busy timeout
  // from its own start): a connection that closes locks its files for a moment, and the first
  // one to open a file rebuilds its shared index. A wait that runs out says the database is
  // busy and how long it waited, not that the file cannot be used.
  auto check = [&](int rc, const QString& file, const QString& schema, const QByteArray& sql) {
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) {
      if (sqlite3_db_readonly(h, schema.isEmpty() ? "main" : schema.toUtf8().constData()) != 1) return;
      rc = SQLITE_READONLY;
    }
    const QString which = fileRole(file, schema);
    if (isBusy(rc))
      throw DatabaseError(QCoreApplication::translate("kevra::erpdb::OracleDialect",
                                                      "Não foi possível abrir o banco de dados %1: %2 está ocupado: %3")
                              .arg(mainPath, which, busyMessage(*raw, QString::fromUtf8(sql))));
    throw DatabaseError(
        filesText(QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles", "Não foi possível abrir o banco de dados %1: %2 %3."))
            .arg(mainPath, which, fileProblem(h, rc, file)));
  };
  // Write-ahead logging in every file: a commit flushes its log once, and a session reading
  // never holds up another session's commit. A transaction is atomic per file, so what must
  // commit together lives in one schema's file (an e-mail, its attachments and their
  // sequences all in KEVRA's).
  // A file is its schema's before anything is written into it: it holds the tables its
  // schema's files are made with (a database of something else, or another schema's file under
  // this one's name, is refused by name and stays as it is).
  auto useFile = [&](const QString& file, const QString& schema) {
    const QString name = schema.isEmpty() ? QStringLiteral("main") : schema;
    QStringList tables;
    const QByteArray list = QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table'").arg(name).toUtf8();
    armWait(*raw);
    check(sqlite3_exec(h, list.constData(), collectName, &tables, nullptr), file, schema, list);
    QStringList missing;
    for (const QString& table : ownTables(schema))
      if (!tables.contains(table)) missing << table;
    if (!missing.isEmpty())
      throw DatabaseError(filesText(QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles",
                                                      "Não foi possível abrir o banco de dados %1: %2 não é um "
                                                      "arquivo deste banco de dados (faltam nele as tabelas %3); "
                                                      "ele fica como está."))
                              .arg(mainPath, fileRole(file, schema), missing.join(QStringLiteral(", "))));
    const QByteArray wal = QStringLiteral("PRAGMA %1.journal_mode = WAL").arg(name).toUtf8();
    armWait(*raw);
    check(sqlite3_exec(h, wal.constData(), nullptr, nullptr, nullptr), file, schema, wal);
    // The log's flush left to the session, outside the writers' lock (flushCommits).
    const QByteArray flush = QStringLiteral("PRAGMA %1.synchronous = NORMAL").arg(name).toUtf8();
    sqlite3_exec(h, flush.constData(), nullptr, nullptr, nullptr);
  };
  useFile(mainPath, {});
  for (const QString& s : schemaNames()) {
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QStringLiteral("ATTACH DATABASE ?1 AS %1").arg(s).toUtf8();
    sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr);
    const QByteArray file = schemaFile(mainPath, s).toUtf8();
    sqlite3_bind_text(st, 1, file.constData(), -1, SQLITE_TRANSIENT);
    armWait(*raw);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) check(rc, schemaFile(mainPath, s), s, sql);
    useFile(schemaFile(mainPath, s), s);
  }
  armWait(*raw);
  registerFunctions(h, raw);
  exec(h, readResource(QStringLiteral("views.sql")));
  exec(h, readResource(QStringLiteral("session.sql")));
  addConversionTriggers(h, QStringLiteral("temp"));
  dialectRaw->setCatalog(buildCatalog(h));
  return session;
}

void ErpSession::runScript(const QString& sqliteSql) {
  armWait(*state_);
  try {
    exec(handle_, sqliteSql);
  } catch (const DatabaseError&) {
    if (sqlite3_extended_errcode(handle_) == SQLITE_CONSTRAINT_COMMITHOOK) throw DatabaseError(state_->commitRefusal);
    throw;
  }
}

QString ErpSession::databaseId() const {
  sqlite3_stmt* st = nullptr;
  QString id;
  if (sqlite3_prepare_v2(handle_, "SELECT ID FROM main.KV_DATABASE_ID", -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    id = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  return id;
}

void ErpSession::setBusyTimeout(int milliseconds) {
  state_->busyTimeoutMs = std::max(0, milliseconds);
  sqlite3_busy_handler(handle_, waitForLock, state_.get());
}

int busyTimeoutSetting() {
  bool ok = false;
  const int ms = qEnvironmentVariableIntValue("KEVRA_DB_BUSY_TIMEOUT_MS", &ok);
  return ok && ms >= 0 ? ms : 5000;
}

namespace detail {

// Every NUMBER and DATE column converts text stored into it under the session's NLS
// settings, as Oracle converts a text bound to such a column, and refuses text that does not
// convert.
void addConversionTriggers(sqlite3* h, const QString& schema, const QString& oracleSchema) {
  const bool temp = schema == QLatin1String("temp");
  static const QRegularExpression varchar2(QStringLiteral("^N?VARCHAR2\\s*\\(\\s*(\\d+)\\s*(BYTE|CHAR)?\\s*\\)$"));
  QStringList tables;
  sqlite3_stmt* st = nullptr;
  const QByteArray list = QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")
                              .arg(schema)
                              .toUtf8();
  sqlite3_prepare_v2(h, list.constData(), -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW)
    tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  QString ddl;
  for (const QString& table : tables) {
    const QByteArray info = QStringLiteral("PRAGMA %1.table_info(%2)").arg(schema, table).toUtf8();
    sqlite3_prepare_v2(h, info.constData(), -1, &st, nullptr);
    QStringList checks, checked;
    while (sqlite3_step(st) == SQLITE_ROW) {
      const QString col = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
      const QString type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2))).toUpper();
      if (const auto m = varchar2.match(type); m.hasMatch()) {
        checks << QStringLiteral("'%1', %2, NEW.%1").arg(col, m.captured(1));
        checked << col;
        continue;
      }
      QString when, fn;
      if (type.startsWith(QLatin1String("NUMBER"))) {
        when = QStringLiteral("typeof(NEW.%1) = 'text'").arg(col);
        fn = QStringLiteral("kv_to_number_column");
      } else if (type == QLatin1String("DATE")) {
        when = QStringLiteral("NEW.%1 IS NOT NULL AND NOT (typeof(NEW.%1) = 'text' AND NEW.%1 GLOB "
                              "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]')")
                   .arg(col);
        fn = QStringLiteral("kv_to_date_column");
      } else {
        continue;
      }
      const QString body = QStringLiteral("BEGIN UPDATE %1 SET %2 = %3(NEW.%2) WHERE rowid = NEW.rowid; END;\n")
                               .arg(table, col, fn);
      const QString create = temp ? QStringLiteral("CREATE TEMP TRIGGER ") : QStringLiteral("CREATE TRIGGER ");
      ddl += create + QStringLiteral("KV_CONV_%1_%2_I AFTER INSERT ON %1 WHEN %3 ").arg(table, col, when) + body;
      ddl += create + QStringLiteral("KV_CONV_%1_%2_U AFTER UPDATE OF %2 ON %1 WHEN %3 ").arg(table, col, when) + body;
    }
    sqlite3_finalize(st);
    if (checks.isEmpty()) continue;
    // One check of every VARCHAR2 column per row written (ORA-12899 on the first too long).
    QString owner = oracleSchema, name = table;
    if (temp && table.contains(QLatin1String("__"))) {
      owner = table.section(QStringLiteral("__"), 0, 0);
      name = table.section(QStringLiteral("__"), 1);
    }
    const QString call = QStringLiteral("BEGIN SELECT kv_check_lengths('\"%1\".\"%2\"', %3); END;\n")
                             .arg(owner.toUpper(), name.toUpper(), checks.join(QStringLiteral(", ")));
    const QString create = temp ? QStringLiteral("CREATE TEMP TRIGGER ") : QStringLiteral("CREATE TRIGGER ");
    ddl += create + QStringLiteral("KV_LEN_%1_I BEFORE INSERT ON %1 ").arg(table) + call;
    ddl += create + QStringLiteral("KV_LEN_%1_U BEFORE UPDATE OF %2 ON %1 ").arg(table, checked.join(QLatin1Char(','))) + call;
  }
  exec(h, ddl);
}

}  // namespace detail

db::Database::Connector ownLoginConnector() {
  return [](const db::Database& d) -> std::unique_ptr<db::Session> {
    const db::LoginSettings& s = d.loginSettings();
    auto pick = [&](const char* param, const std::optional<QString>& setting, const char* variable) {
      const QString v = d.paramValue(QLatin1String(param));
      return v.isEmpty() ? db::LoginSettings::require(setting, variable) : v;
    };
    const QString server = pick("SERVER NAME", s.serverName, "KEVRA_DB_SERVER");
    const QString user = pick("USER NAME", s.adminUser, "KEVRA_DB_ADMIN_USER");
    pick("PASSWORD", s.adminPassword, "KEVRA_DB_ADMIN_PASSWORD");  // the embedded file has no password
    return ErpSession::open(server, user);
  };
}

QStringList statementsInProgress() {
  std::lock_guard lock(connectionsMutex());
  QStringList running;
  for (sqlite3* h : connections())
    for (sqlite3_stmt* st = sqlite3_next_stmt(h, nullptr); st; st = sqlite3_next_stmt(h, st))
      if (sqlite3_stmt_busy(st)) running << QString::fromUtf8(sqlite3_sql(st));
  return running;
}

QString writeLockFile(const QString& mainPath) { return mainPath + QStringLiteral("-lock"); }

}  // namespace kevra::erpdb
