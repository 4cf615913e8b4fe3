#include "platform/erpdb/connections.h"

#include <sqlite3.h>

#include <QCoreApplication>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/db/errors.h"
#include "platform/erpdb/erp_database.h"
#include "platform/erpdb/sqlite_support.h"
#include "platform/erpdb/write_lock.h"

namespace kevra::erpdb {
namespace detail {

namespace {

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

}  // namespace

void registerConnection(sqlite3* h) {
  std::lock_guard lock(connectionsMutex());
  connections().push_back(h);
}
void unregisterConnection(sqlite3* h) {
  std::lock_guard lock(connectionsMutex());
  auto& list = connections();
  list.erase(std::remove(list.begin(), list.end(), h), list.end());
}

bool isBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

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

namespace {

// The start of a statement as the lock texts quote it.
QString statementHead(const QString& sql) {
  QString head = sql.simplified();
  if (head.size() > 90) head = head.left(87) + QStringLiteral("...");
  return head;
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

}  // namespace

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

// The text of a statement that failed on another session's lock or write: a stale snapshot
// inside a transaction says so; anything else busy says how long it waited.
QString lockFailureMessage(int rc, const ConnectionState& state, const QString& sql) {
  return rc == SQLITE_BUSY_SNAPSHOT ? staleSnapshotMessage(sql) : busyMessage(state, sql);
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


}  // namespace detail

using namespace detail;

int busyTimeoutSetting() {
  bool ok = false;
  const int ms = qEnvironmentVariableIntValue("KEVRA_DB_BUSY_TIMEOUT_MS", &ok);
  return ok && ms >= 0 ? ms : 5000;
}

QStringList statementsInProgress() {
  std::lock_guard lock(connectionsMutex());
  QStringList running;
  for (sqlite3* h : connections())
    for (sqlite3_stmt* st = sqlite3_next_stmt(h, nullptr); st; st = sqlite3_next_stmt(h, st))
      if (sqlite3_stmt_busy(st)) running << QString::fromUtf8(sqlite3_sql(st));
  return running;
}

}  // namespace kevra::erpdb
