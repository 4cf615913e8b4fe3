#include "platform/erpdb/erp_database.h"

#include <sqlite3.h>

#include <QBuffer>
#include <QColor>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <algorithm>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QUuid>

#include "platform/db/errors.h"

// The SQL files are a resource of this static library: register them before the first read.
static void initErpdbResources() { Q_INIT_RESOURCE(erpdb); }

namespace kevra::erpdb {
namespace {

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

// Triggers that convert text stored into the NUMBER and DATE columns of a schema's tables and
// check the lengths of its VARCHAR2 columns. `oracleSchema` names the schema in messages; for
// the session's TEMP tables (SCHEMA__TABLE) it comes from the table's name.
void addConversionTriggers(sqlite3* h, const QString& schema, const QString& oracleSchema = {});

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

sqlite3* handleOf(const QSqlDatabase& db) {
  const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
  if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<sqlite3* const*>(v.constData());
}

// ---- locks and sequences ------------------------------------------------------------------

bool isBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

// A wait for another session's lock ran out: Oracle's code, that the database is busy, how
// long was waited and the statement that waited.
QString busyMessage(const ConnectionState& state, const QString& sql) {
  QString head = sql.simplified();
  if (head.size() > 90) head = head.left(87) + QStringLiteral("...");
  return QStringLiteral("ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired\n"
                        "Banco de dados ocupado por outra sessão: a espera de %1 s terminou sem que "
                        "fosse possível executar \"%2\".")
      .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(state.busyTimeoutMs / 1000.0, 'g', 3), head);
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
// holds it up to the busy timeout, as BEGIN IMMEDIATE would, but leaves the database files
// unlocked until the transaction touches them.
int takeWriteLock(ConnectionState& state) {
  if (state.writeLockHeld || !state.writeLock) return SQLITE_OK;
  const int rc = sqlite3_exec(state.writeLock, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  state.writeLockHeld = rc == SQLITE_OK;
  return rc;
}

void releaseWriteLock(ConnectionState& state) {
  if (!state.writeLockHeld) return;
  sqlite3_exec(state.writeLock, "ROLLBACK", nullptr, nullptr, nullptr);
  state.writeLockHeld = false;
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

QVariant columnValue(sqlite3_stmt* st, int i) {
  switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
      return QVariant(static_cast<qlonglong>(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT:
      return QVariant(sqlite3_column_double(st, i));
    case SQLITE_BLOB: {
      const auto* p = static_cast<const char*>(sqlite3_column_blob(st, i));
      return QVariant(QByteArray(p, sqlite3_column_bytes(st, i)));
    }
    case SQLITE_TEXT: {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
      const QString s = QString::fromUtf8(p, sqlite3_column_bytes(st, i));
      // DATE values are stored as "YYYY-MM-DD HH24:MI:SS" and come back as dates.
      if (isCanonicalDate(s)) return QVariant(parseCanonicalDate(s));
      return QVariant(s);
    }
    default:
      return QVariant();
  }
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

class SqliteCursor : public db::Cursor {
public:
  // Takes the statement after its first step (rc is that step's result); gives it back to
  // `cache` under `sql` when done.
  SqliteCursor(sqlite3* h, sqlite3_stmt* st, int rc, int changes, std::weak_ptr<StatementCache> cache = {},
               QString sql = {})
      : h_(h), st_(st), changes_(changes), cache_(std::move(cache)), sql_(std::move(sql)) {
    for (int i = 0; st_ && i < sqlite3_column_count(st_); ++i)
      columns_.push_back({QString::fromUtf8(sqlite3_column_name(st_, i)), declaredType(st_, i)});
    primed_ = rc == SQLITE_ROW;
    if (!primed_) finish();
  }
  ~SqliteCursor() override { finish(); }
  const std::vector<db::ColumnInfo>& columns() const override { return columns_; }
  bool next() override {
    if (!st_) return false;
    if (primed_) {
      primed_ = false;
    } else {
      const int rc = sqlite3_step(st_);
      if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE) error_ = oracleMessage(h_);
        finish();
        return false;
      }
    }
    row_.clear();
    for (int i = 0; i < static_cast<int>(columns_.size()); ++i) row_.push_back(columnValue(st_, i));
    return true;
  }
  QVariant value(int column) const override {
    return column >= 0 && column < static_cast<int>(row_.size()) ? row_[column] : QVariant();
  }
  QString error() const override { return error_; }
  int rowsAffected() const override { return changes_; }

private:
  void finish() {
    if (!st_) return;
    if (const auto cache = cache_.lock()) cache->giveBack(sql_, st_);
    else sqlite3_finalize(st_);
    st_ = nullptr;
  }
  sqlite3* h_;
  sqlite3_stmt* st_;
  std::vector<db::ColumnInfo> columns_;
  std::vector<QVariant> row_;
  QString error_;
  int changes_ = -1;
  bool primed_ = false;
  std::weak_ptr<StatementCache> cache_;
  QString sql_;
};

// The rows of a statement read whole at once (the statement is done with afterwards).
class BufferedCursor : public db::Cursor {
public:
  // Reads the statement's rows after its first step (rc is that step's result).
  BufferedCursor(sqlite3* h, sqlite3_stmt* st, int rc) {
    for (int i = 0; i < sqlite3_column_count(st); ++i)
      columns_.push_back({QString::fromUtf8(sqlite3_column_name(st, i)), declaredType(st, i)});
    while (rc == SQLITE_ROW) {
      std::vector<QVariant> row;
      for (int i = 0; i < static_cast<int>(columns_.size()); ++i) row.push_back(columnValue(st, i));
      rows_.push_back(std::move(row));
      rc = sqlite3_step(st);
    }
    if (rc != SQLITE_DONE) error_ = oracleMessage(h);
  }
  const std::vector<db::ColumnInfo>& columns() const override { return columns_; }
  bool next() override {
    if (next_ >= rows_.size()) return false;
    at_ = next_++;
    return true;
  }
  QVariant value(int column) const override {
    if (at_ >= rows_.size() || column < 0 || column >= static_cast<int>(columns_.size())) return {};
    return rows_[at_][column];
  }
  QString error() const override { return error_; }
  int rowsAffected() const override { return -1; }

private:
  std::vector<db::ColumnInfo> columns_;
  std::vector<std::vector<QVariant>> rows_;
  size_t next_ = 0;
  size_t at_ = static_cast<size_t>(-1);
  QString error_;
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
  auto run = [&](const char* s) { return sqlite3_exec(h, s, nullptr, nullptr, nullptr); };
  auto errorOf = [&](int rc) { return isBusy(rc) ? busyMessage(*state_, sql) : oracleMessage(h); };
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
      if (s->writeLockHeld && sqlite3_get_autocommit(h)) releaseWriteLock(*s);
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
      if (!own) {
        r.cursor = std::make_unique<SqliteCursor>(h, st, rc, -1, statements_, step.sql);
        return r;
      }
      // A query that writes (NEXTVAL) in a transaction of its own: its rows are read whole,
      // then the transaction commits.
      auto rows = std::make_unique<BufferedCursor>(h, st, rc);
      statements_->giveBack(step.sql, st);
      if (!rows->error().isEmpty()) return fail(rows->error());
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
  dialect_->releaseStatements();  // before the connection closes
  const QString name = connectionName();
  {
    QSqlDatabase db = QSqlDatabase::database(name, false);
    if (db.isValid()) db.close();
  }
  QSqlDatabase::removeDatabase(name);
  releaseWriteLock(*state_);
  sqlite3_close(state_->writeLock);
  state_->writeLock = nullptr;
}

std::unique_ptr<ErpSession> ErpSession::open(const QString& mainPath, const QString& user,
                                             const QString& connectionName) {
  if (!QFileInfo::exists(mainPath))
    throw DatabaseError(QStringLiteral("Banco de dados não encontrado: %1").arg(mainPath));
  for (const QString& s : schemaNames())
    if (!QFileInfo::exists(schemaFile(mainPath, s)))
      throw DatabaseError(QStringLiteral("Arquivo do esquema %1 não encontrado: %2").arg(s, schemaFile(mainPath, s)));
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
  if (sqlite3_open_v2(writeLockFile(mainPath).toUtf8().constData(), &raw->writeLock,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    throw DatabaseError(QStringLiteral("Não foi possível abrir %1: %2")
                            .arg(writeLockFile(mainPath), lastError(raw->writeLock)));
  session->setBusyTimeout(busyTimeoutSetting());
  // A lock file with a table in it: taking its lock writes nothing (an empty file would get its
  // first page written each time).
  exec(raw->writeLock, QStringLiteral("CREATE TABLE IF NOT EXISTS KV_WRITE_LOCK (X INTEGER)"));
  // Oracle semantics: double quotes are identifiers only; foreign keys are enforced.
  sqlite3_db_config(h, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(h, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  sqlite3_extended_result_codes(h, 1);
  exec(h, QStringLiteral("PRAGMA foreign_keys = ON"));
  for (const QString& s : schemaNames()) {
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QStringLiteral("ATTACH DATABASE ?1 AS %1").arg(s).toUtf8();
    sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr);
    const QByteArray file = schemaFile(mainPath, s).toUtf8();
    sqlite3_bind_text(st, 1, file.constData(), -1, SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) throw DatabaseError(QStringLiteral("ATTACH %1: %2").arg(s, lastError(h)));
  }
  // Write-ahead logging in every file: a commit flushes its log once, and a session reading
  // (a lookup's open cursor) never holds up another session's commit. A transaction is atomic
  // per file, so what must commit together lives in one schema's file (an e-mail, its
  // attachments and their sequences all in KEVRA's).
  exec(h, QStringLiteral("PRAGMA main.journal_mode = WAL"));
  for (const QString& s : schemaNames()) exec(h, QStringLiteral("PRAGMA %1.journal_mode = WAL").arg(s));
  registerFunctions(h, raw);
  exec(h, readResource(QStringLiteral("views.sql")));
  exec(h, readResource(QStringLiteral("session.sql")));
  addConversionTriggers(h, QStringLiteral("temp"));
  dialectRaw->setCatalog(buildCatalog(h));
  return session;
}

void ErpSession::runScript(const QString& sqliteSql) { exec(handle_, sqliteSql); }

void ErpSession::setBusyTimeout(int milliseconds) {
  state_->busyTimeoutMs = std::max(0, milliseconds);
  sqlite3_busy_timeout(handle_, state_->busyTimeoutMs);
  if (state_->writeLock) sqlite3_busy_timeout(state_->writeLock, state_->busyTimeoutMs);
}

int busyTimeoutSetting() {
  bool ok = false;
  const int ms = qEnvironmentVariableIntValue("KEVRA_DB_BUSY_TIMEOUT_MS", &ok);
  return ok && ms >= 0 ? ms : 5000;
}

namespace {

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

struct RawDb {
  sqlite3* h = nullptr;
  explicit RawDb(const QString& path) {
    configureSqlite();
    if (sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
      const QString msg = h ? lastError(h) : QStringLiteral("out of memory");
      sqlite3_close(h);
      h = nullptr;
      throw DatabaseError(QStringLiteral("Não foi possível criar %1: %2").arg(path, msg));
    }
    sqlite3_db_config(h, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_db_config(h, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  }
  ~RawDb() { sqlite3_close(h); }
};

QImage demoLogo(QColor primary, QColor secondary) {
  // A small bitmap logo: a band and a stylised ox head in two colours.
  QImage img(160, 64, QImage::Format_RGB32);
  img.fill(Qt::white);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 160; ++x) {
      if (y >= 52) img.setPixelColor(x, y, secondary);
      const int dx = x - 32, dy = y - 28;
      if (dx * dx + dy * dy < 400) img.setPixelColor(x, y, primary);
      if (y > 8 && y < 16 && ((x > 6 && x < 14) || (x > 50 && x < 58))) img.setPixelColor(x, y, primary);
      if (x > 64 && x < 150 && y > 18 && y < 40 && ((x / 8) % 2 == 0)) img.setPixelColor(x, y, primary);
    }
  return img;
}

}  // namespace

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

void createDatabase(const QString& mainPath) {
  if (QFileInfo::exists(mainPath))
    throw DatabaseError(QStringLiteral("O banco de dados já existe: %1").arg(mainPath));
  for (const QString& s : schemaNames())
    if (QFileInfo::exists(schemaFile(mainPath, s)))
      throw DatabaseError(QStringLiteral("O arquivo do esquema %1 já existe: %2").arg(s, schemaFile(mainPath, s)));
  try {
    static const QRegularExpression seqLine(QStringLiteral("^--\\s*@sequence\\s+(\\w+)\\s+(\\d+)\\s*$"),
                                            QRegularExpression::MultilineOption);
    // A schema's sequences live in its own file: an e-mail numbered and queued in KEVRA's
    // tables commits in that one file.
    for (const QString& s : schemaNames()) {
      RawDb raw(schemaFile(mainPath, s));
      const QString ddl = readResource(s + QStringLiteral(".sql"));
      QString sequences;
      for (auto it = seqLine.globalMatch(ddl); it.hasNext();) {
        const auto m = it.next();
        sequences += QStringLiteral("INSERT INTO KV_SEQUENCE VALUES ('%1.%2', %3);\n")
                         .arg(s, m.captured(1).toUpper(), m.captured(2));
      }
      if (!sequences.isEmpty())
        sequences.prepend(QStringLiteral(
            "CREATE TABLE KV_SEQUENCE (SEQUENCE_NAME TEXT PRIMARY KEY, NEXT_VALUE INTEGER NOT NULL);\n"));
      exec(raw.h, QStringLiteral("BEGIN;\n") + ddl + QStringLiteral("\n") + sequences + QStringLiteral("COMMIT;"));
      exec(raw.h, QStringLiteral("BEGIN;"));
      addConversionTriggers(raw.h, QStringLiteral("main"), s);
      exec(raw.h, QStringLiteral("COMMIT;"));
    }
    RawDb main(mainPath);
    exec(main.h, QStringLiteral(
        "BEGIN;\n"
        "CREATE TABLE DUAL (DUMMY VARCHAR2(1));\n"
        "INSERT INTO DUAL VALUES ('X');\n"
        "COMMIT;"));
  } catch (...) {
    removeDatabase(mainPath);
    throw;
  }
}

void seedDemoData(ErpSession& session) {
  session.runScript(QStringLiteral("BEGIN;\n") + readResource(QStringLiteral("demo.sql")) + QStringLiteral("\nCOMMIT;"));
  // The employee of the session's user, with an entity that has an e-mail.
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(session.handle(),
                     "INSERT INTO KEVRA_RH.FUNCIONARIO (ID_FUNCIONARIO, ID_ENTIDADE, USERNAME, CODIGO_EMPRESA) "
                     "VALUES (1, 10, ?1, 1)",
                     -1, &st, nullptr);
  const QByteArray user = session.user().toUtf8();
  sqlite3_bind_text(st, 1, user.constData(), -1, SQLITE_TRANSIENT);
  const int rc = sqlite3_step(st);
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) throw DatabaseError(oracleMessage(session.handle()));
  const std::pair<int, QImage> logos[] = {{1, demoLogo(QColor(0x8B, 0x1A, 0x1A), QColor(0x2E, 0x6B, 0x30))},
                                          {2, demoLogo(QColor(0x1F, 0x4E, 0x8C), QColor(0x8B, 0x1A, 0x1A))}};
  for (const auto& [company, image] : logos) {
    QByteArray bmp;
    QBuffer buf(&bmp);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, "BMP");
    sqlite3_prepare_v2(session.handle(), "UPDATE KEVRA_FIS.EMPRESA SET LOGOTIPO = ?1 WHERE CODIGO_EMPRESA = ?2",
                       -1, &st, nullptr);
    sqlite3_bind_blob(st, 1, bmp.constData(), static_cast<int>(bmp.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, company);
    sqlite3_step(st);
    sqlite3_finalize(st);
  }
}

void createDemoDatabase(const QString& mainPath, const QString& user) {
  createDatabase(mainPath);
  try {
    auto session = ErpSession::open(mainPath, user);
    seedDemoData(*session);
  } catch (...) {
    removeDatabase(mainPath);
    throw;
  }
}

QString writeLockFile(const QString& mainPath) { return mainPath + QStringLiteral("-lock"); }

void removeDatabase(const QString& mainPath) {
  QFile::remove(mainPath);
  QFile::remove(writeLockFile(mainPath));
  for (const QString& s : schemaNames()) QFile::remove(schemaFile(mainPath, s));
}

}  // namespace kevra::erpdb
