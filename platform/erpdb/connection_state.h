#pragma once
// What one connection to the embedded ERP database keeps between statements: the database
// user, the package state of KEVRA.PKG_KEVRA and the session's NLS settings.
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <optional>

struct sqlite3;

namespace kevra::erpdb {

struct NlsSettings {
  QChar decimal = QLatin1Char('.');  // NLS_NUMERIC_CHARACTERS, first character
  QChar group = QLatin1Char(',');    // NLS_NUMERIC_CHARACTERS, second character
  QString dateFormat = QStringLiteral("DD/MM/YYYY HH24:MI:SS");  // NLS_DATE_FORMAT
};

struct ConnectionState {
  QString user;
  std::optional<double> company;  // KEVRA.PKG_KEVRA.SET_EMPRESA / GET_EMPRESA
  NlsSettings nls;
  QHash<QString, qlonglong> currval;  // last NEXTVAL per sequence in this session
  // How long a statement waits for another session's lock before it fails (ORA-00054).
  int busyTimeoutMs = 5000;
  // The writers' lock: a connection of its own to the database's lock file, in a writing
  // transaction while this session's transaction that writes is open. Sessions that write wait
  // for one another there when they begin; the transaction itself locks only the files it
  // touches, so one that writes a single file commits in that file alone.
  sqlite3* writeLock = nullptr;
  bool writeLockHeld = false;
  // The savepoint that opened the current transaction from autocommit, when one did: rolling
  // back to it leaves the transaction empty, and it ends, so no lock stays held.
  QString openingSavepoint;
};

// The wait for locks that sessions get when the setting KEVRA_DB_BUSY_TIMEOUT_MS (milliseconds)
// does not say otherwise: 5 s.
int busyTimeoutSetting();

// The table that holds the sequence `SCHEMA.NAME`: KV_SEQUENCE in the schema's own file (in
// the main file for files made before); empty for a schema the database does not have.
QByteArray sequenceTable(sqlite3* db, const QString& name);

// Registers the Oracle functions, the packages and the stock-balance table function on the
// handle; state must outlive the connection.
void registerFunctions(sqlite3* db, ConnectionState* state);

// Dates are stored as "YYYY-MM-DD HH24:MI:SS" text; these convert to and from that form.
QString canonicalDate(const QDateTime& dt);
bool isCanonicalDate(QStringView text);
QDateTime parseCanonicalDate(QStringView text);
// Oracle's text of a number under the session's decimal character (0.5 -> ".5").
QString oracleNumberText(double value, QChar decimal);

}  // namespace kevra::erpdb
