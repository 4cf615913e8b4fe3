#include <sqlite3.h>

#include <QSqlDatabase>

#include <chrono>
#include <utility>

#include "platform/erpdb/connections.h"
#include "platform/erpdb/cursor.h"
#include "platform/erpdb/erp_database.h"
#include "platform/erpdb/commit_flush.h"
#include "platform/erpdb/sqlite_support.h"
#include "platform/erpdb/write_lock.h"

namespace kevra::erpdb {

using namespace detail;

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

int beginWriting(sqlite3* h, ConnectionState& state) {
  int rc = takeWriteLock(state);
  if (rc != SQLITE_OK) return rc;
  if ((rc = sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr)) != SQLITE_OK) releaseWriteLock(state);
  return rc;
}

}  // namespace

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
      auto rows = readRows(h, st, rc);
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
  r.cursor = noRows(changes);
  return r;
}

void OracleDialect::releaseStatements() { statements_->release(); }

OracleDialect::~OracleDialect() { releaseStatements(); }

}  // namespace kevra::erpdb
