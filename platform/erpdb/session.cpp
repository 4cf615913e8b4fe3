#include "platform/erpdb/erp_database.h"

#include <sqlite3.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>

#include <optional>

#include "platform/db/errors.h"
#include "platform/erpdb/commit_flush.h"
#include "platform/erpdb/connections.h"
#include "platform/erpdb/sqlite_support.h"
#include "platform/erpdb/write_lock.h"

namespace kevra::erpdb {

using namespace detail;
using db::DatabaseError;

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

QString writeLockFile(const QString& mainPath) { return mainPath + QStringLiteral("-lock"); }

}  // namespace kevra::erpdb
