#pragma once
// The embedded ERP database: one SQLite file per schema, attached under the schema's name to a
// main file, with the Oracle dialect adapter that runs the plug-in's statements on it.
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "platform/erpdb/connection_state.h"
#include "platform/erpdb/oracle_sql.h"
#include "platform/db/database.h"
#include "platform/db/session.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kevra::erpdb {

// The database user of the demo sessions (an employee of the demo data has it as USERNAME).
inline constexpr char kDemoUser[] = "MLIMA";

// The schemas, in the order they are created and attached.
const QStringList& schemaNames();
// The file of one schema beside the main file: "erp.db" -> "erp.KEVRA_FIN.db".
QString schemaFile(const QString& mainPath, const QString& schema);
// The file beside the main one whose lock the sessions that write take, one at a time.
QString writeLockFile(const QString& mainPath);

struct StatementCache;

// The dialect adapter: translates Oracle SQL (oracle_sql.h) and runs it on the connection.
class OracleDialect : public db::Dialect {
public:
  OracleDialect(ConnectionState* state, Catalog catalog);
  ~OracleDialect() override;
  QString name() const override;
  db::ExecResult execute(const QSqlDatabase& db, const QString& sql,
                         const std::vector<db::BoundValue>& params) const override;
  const Catalog& catalog() const { return catalog_; }
  void setCatalog(Catalog catalog) {
    catalog_ = std::move(catalog);
    translated_.clear();
  }
  // Finalizes the statements kept prepared; the connection must still be open.
  void releaseStatements();

private:
  // Runs a translated statement once; `failure` is the SQLite result it failed on.
  db::ExecResult runTranslated(sqlite3* h, const Translation& t, const QString& sql,
                               const std::vector<db::BoundValue>& params, int& failure) const;
  ConnectionState* state_;
  Catalog catalog_;
  // Texts already translated on this connection: the plug-in runs the same few statements
  // again and again (a queue insert per e-mail, a lookup per key).
  mutable QHash<QString, Translation> translated_;
  // Prepared statements by their SQLite text, ready to run again; a query's statement comes
  // back when its cursor has read its rows or closes.
  std::shared_ptr<StatementCache> statements_;
};

// A session on the embedded database: owns its Qt connection, the dialect and the state.
class ErpSession : public db::Session {
public:
  // Opens the database at mainPath as the database user `user`; throws db::DatabaseError.
  // An empty connection name picks a unique one.
  static std::unique_ptr<ErpSession> open(const QString& mainPath, const QString& user,
                                          const QString& connectionName = {});
  ~ErpSession() override;

  // Readies the calling thread to open sessions while another thread of the process loads a
  // library. Two things of an opening wait for any load in progress to end: loading Qt SQL's
  // SQLite driver (a library of its own), and a thread's first regular-expression match, which
  // registers a thread-local object with the C library. This does both, once per thread; a
  // program calls it before it starts the load on the other thread.
  static void prepareThread();

  sqlite3* handle() const { return handle_; }
  ConnectionState& state() { return *state_; }
  const QString& user() const { return state_->user; }
  const QString& path() const { return path_; }
  // The identity that the database's creation wrote into its main file, the same for as long
  // as its files are the ones it made (a copy of them has it too); empty for a database made
  // by a version that wrote none.
  QString databaseId() const;
  // What the opening did that the user must be told, one text each: a log found at a file's
  // path that was written for another file, set aside (log_owner.h). Empty as a rule.
  const QStringList& openingNotices() const { return openingNotices_; }
  // Runs a script of plain SQLite statements (seeding, tests); throws db::DatabaseError.
  void runScript(const QString& sqliteSql);
  // How long a statement waits for another session's lock before it fails with ORA-00054;
  // a session starts with busyTimeoutSetting().
  void setBusyTimeout(int milliseconds);
  int busyTimeout() const { return state_->busyTimeoutMs; }

private:
  ErpSession(QString connectionName, std::unique_ptr<ConnectionState> state,
             std::unique_ptr<OracleDialect> dialect);
  std::unique_ptr<ConnectionState> state_;
  std::unique_ptr<OracleDialect> dialect_;
  std::unique_ptr<WriteLock> writeLock_;
  sqlite3* handle_ = nullptr;
  QString path_;
  QStringList openingNotices_;
};

// A file of a database that SQLite's quick check finds damaged: the file, its schema (empty for
// the main file), the first problem the check names, and the refusal that says it all and what
// to do, in the user's language.
struct DamagedFile {
  QString file;
  QString schema;
  QString problem;
  QString message;
};
// Checks every file of the session's database with SQLite's quick check (PRAGMA quick_check),
// the main file first, and returns the first damaged one; none when all are whole. The check
// reads every page of every file and writes nothing. A session that finds a file damaged is
// closed (`session` is then null), leaving that file as it was found: nothing of a log beside
// it is copied into it (file_check.cpp). Throws db::DatabaseError when a file stays busy for
// the busy timeout.
std::optional<DamagedFile> firstDamagedFile(std::unique_ptr<ErpSession>& session);

// The SQL of every statement in progress (stepped and not yet done or reset) on any connection
// that the sessions of this process opened: empty whenever the program is idle, since a running
// statement holds a read transaction and pins an old snapshot of the files it read.
QStringList statementsInProgress();

// The connector of db::Database's own login: opens the embedded database that the parameter
// "SERVER NAME" names (else the server setting) as the user of "USER NAME" (else the
// administrative login setting); a password ("PASSWORD", else its setting) must be present.
// A missing value fails with a message that names the setting, never a value.
db::Database::Connector ownLoginConnector();

// Creates the files of a fresh, empty database (tables, sequences, conversion triggers)
// (creation.cpp). Refuses, touching nothing, when the main file or any schema file exists. The
// files are made in a folder of their own beside the main file and moved into place once whole,
// the main file last, while the creation holds the database's writers' lock: a session that
// creates the same database at the same moment waits for it and then finds it there. Under that
// lock it first finishes the moves of a creation that was killed between them (from the record
// that creation left in its folder), and refuses, naming them and changing nothing, schema
// files without their main file and what SQLite left beside database files that are gone (a
// -wal, -shm or -journal). A creation that fails removes only what it made itself (the lock
// file stays: other sessions may be waiting on it).
void createDatabase(const QString& mainPath);
// Fills a fresh database with the demo data; the employee of the session's user is created
// with that user as USERNAME.
void seedDemoData(ErpSession& session);
// createDatabase + seedDemoData as `user`, in place only once seeded.
void createDemoDatabase(const QString& mainPath, const QString& user);
// createDemoDatabase unless the database is there, also when another session made it while
// this one waited for that session to finish; true when this call made it. With the database
// there, the folder that a creation killed after its main file's move left beside it is
// removed (creation.cpp).
bool createDemoDatabaseIfMissing(const QString& mainPath, const QString& user);
// Once the database at mainPath is there (no creation begins beside its main file): the
// folders beside it of creations that were killed before they finished and whose creator is
// gone (a creation killed while it made or seeded its files leaves its folder with a copy of
// the database in the making), one text each that names the folder and says what the user may
// do. They are not the database's, and are left as they are.
QStringList abandonedCreations(const QString& mainPath);

}  // namespace kevra::erpdb
