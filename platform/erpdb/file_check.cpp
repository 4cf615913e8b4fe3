// The check of a session's files for damage: SQLite's own quick check, file by file.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <chrono>

#include "platform/db/errors.h"
#include "platform/erpdb/erp_database.h"
#include "platform/erpdb/sqlite_support.h"

namespace kevra::erpdb {

using detail::filesText;

namespace {

// Closes `session`, whose file `file` is damaged, leaving that file as it was found: a
// connection's last close copies the file's log into it (a checkpoint) and deletes the log, and
// a log that holds pages would be written into the damaged file. So, while the session closes, a
// connection of this function's own holds the file (a reader's lock on it, which SQLite keeps on
// a file in write-ahead-log mode for as long as the connection is open): the session's close is
// then not the file's last and copies nothing into it. The connection itself closes without a
// checkpoint (SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE). The session's other files close as they always
// do.
void closeLeavingAsFound(std::unique_ptr<ErpSession>& session, const QString& file) {
  sqlite3* keeper = nullptr;
  if (QFileInfo(file + QStringLiteral("-wal")).size() > 0 &&
      sqlite3_open_v2(QFile::encodeName(file).constData(), &keeper, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_db_config(keeper, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_exec(keeper, "PRAGMA schema_version", nullptr, nullptr, nullptr);
  }
  session.reset();
  sqlite3_close(keeper);
}

}  // namespace

std::optional<DamagedFile> firstDamagedFile(std::unique_ptr<ErpSession>& sessionHeld) {
  ErpSession& session = *sessionHeld;
  sqlite3* h = session.handle();
  ConnectionState& state = session.state();
  for (const QString& schema : QStringList{QString()} + schemaNames()) {
    const QString file = schema.isEmpty() ? session.path() : schemaFile(session.path(), schema);
    const QByteArray sql =
        QStringLiteral("PRAGMA %1.quick_check(1)").arg(schema.isEmpty() ? QStringLiteral("main") : schema).toUtf8();
    // Each file's check waits for a file that another session holds for a moment, as any
    // statement does, up to the busy timeout from its own start.
    const auto start = std::chrono::steady_clock::now();
    state.deadline = start + std::chrono::milliseconds(state.busyTimeoutMs);
    state.waited = {};
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    QString problem = rc == SQLITE_ROW ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))
                                       : QString::fromUtf8(sqlite3_errmsg(h));
    sqlite3_finalize(st);
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
      throw db::DatabaseError(detail::busyHead() +
                              QCoreApplication::translate("kevra::erpdb::OracleDialect",
                                                          "O arquivo %1 está ocupado: a verificação dele esperou %2 s "
                                                          "por outra sessão.")
                                  .arg(file, detail::waitText(detail::busyLocale(),
                                                              std::chrono::steady_clock::now() - start)));
    // An attached file's report begins with its schema's name ("*** in database KEVRA ***").
    if (problem.startsWith(QLatin1String("*** in database "))) problem = problem.section(QLatin1Char('\n'), 1);
    problem = problem.trimmed();
    if (rc == SQLITE_ROW && problem == QLatin1String("ok")) continue;
    const QString role =
        schema.isEmpty()
            ? filesText(QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles", "o arquivo principal %1")).arg(file)
            : filesText(QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles", "o arquivo %1 do esquema %2")).arg(file, schema);
    const QString message =
        filesText(QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles",
                                    "Não foi possível abrir o banco de dados %1: %2 está danificado; a verificação "
                                    "do SQLite (quick_check) encontrou nele: %3"))
            .arg(session.path(), role, problem) +
        QLatin1Char('\n') + detail::damagedFileAdvice();
    closeLeavingAsFound(sessionHeld, file);
    return DamagedFile{file, schema, problem, message};
  }
  return std::nullopt;
}

}  // namespace kevra::erpdb
