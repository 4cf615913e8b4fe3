#pragma once
// What one connection to the embedded ERP database keeps between statements: the database
// user, the package state of KEVRA.PKG_KEVRA and the session's NLS settings.
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kevra::erpdb {

class WriteLock;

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
  // Each sequence's UPDATE of its row, prepared at its first NEXTVAL and kept, reset, for the
  // next (releaseSequenceStatements finalizes them before the connection closes).
  QHash<QString, sqlite3_stmt*> sequenceSteps;
  // How long a statement waits for another session's lock before it fails (ORA-00054).
  int busyTimeoutMs = 5000;
  // The writers' lock (write_lock.h), owned by the session; held while this session's
  // transaction that writes is open. Sessions that write wait for one another there when the
  // transaction begins; the transaction itself locks only the files it touches, so one that
  // writes a single file commits in that file alone.
  WriteLock* writeLock = nullptr;
  // When the statement running now stops waiting for other sessions' locks (its start plus the
  // busy timeout): the writers' lock, SQLite's own file locks and a retry after a stale
  // snapshot all wait until then.
  std::chrono::steady_clock::time_point deadline{};
  // How long the statement running now has waited for other sessions so far (the busy text
  // says it).
  std::chrono::steady_clock::duration waited{};
  // The savepoint that opened the current transaction from autocommit, when one did: rolling
  // back to it leaves the transaction empty, and it ends, so no lock stays held.
  QString openingSavepoint;
  // Why the last commit was refused when a file it wrote was no longer the one its path names
  // (session_open.cpp): the text of the statement that committed.
  QString commitRefusal;
  // UPPER's and LOWER's result, its buffer kept from row to row (a connection runs one call at
  // a time, and SQLite copies the result).
  std::string caseMapped;
  // The files (SQLite's names for them: "main", "KEVRA", …) whose logs this connection's commits
  // wrote and nobody has flushed to the disk yet (commit_flush.cpp).
  std::vector<std::string> unflushed;
};

// The wait for locks that sessions get when the setting KEVRA_DB_BUSY_TIMEOUT_MS (milliseconds)
// does not say otherwise: 5 s.
int busyTimeoutSetting();

// The table that holds the sequence `SCHEMA.NAME`: KV_SEQUENCE in the schema's own file (in
// the main file for files made before); empty for a schema the database does not have.
QByteArray sequenceTable(sqlite3* db, const QString& name);

// Finalizes the statements that NEXTVAL keeps on the connection; NEXTVAL prepares them again
// when it runs after this.
void releaseSequenceStatements(ConnectionState& state);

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
