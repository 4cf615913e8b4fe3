#include "platform/erpdb/erp_database.h"

#include <sqlite3.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUuid>

#include <cerrno>
#include <chrono>

#include "platform/db/errors.h"
#include "platform/erpdb/checkpoint.h"
#include "platform/erpdb/connections.h"
#include "platform/erpdb/log_owner.h"
#include "platform/erpdb/sqlite_support.h"
#include "platform/erpdb/write_lock.h"

namespace kevra::erpdb {

using namespace detail;
using db::DatabaseError;

namespace {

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
  // A log at a file's path that was written for another file (the file was replaced while a
  // session had it open) is set aside before SQLite opens anything, never applied (log_owner.h).
  QStringList files{mainPath};
  for (const QString& s : schemaNames()) files << schemaFile(mainPath, s);
  const QStringList setAside = setAsideLogsOfOtherFiles(
      mainPath, files, std::chrono::steady_clock::now() + std::chrono::milliseconds(busyTimeoutSetting()));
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
  session->openingNotices_ = setAside;
  sqlite3* h = handleOf(session->database());
  if (!h) throw DatabaseError(QStringLiteral("O driver QSQLITE não expõe o handle do SQLite."));
  session->handle_ = h;
  registerConnection(h);
  session->writeLock_ = std::make_unique<WriteLock>(writeLockFile(mainPath));
  raw->writeLock = session->writeLock_.get();
  session->setBusyTimeout(busyTimeoutSetting());
  sqlite3_wal_hook(h, checkpointAfterCommit, raw);
  armWait(*raw);
  // Oracle semantics: double quotes are identifiers only; foreign keys are enforced.
  sqlite3_db_config(h, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(h, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  sqlite3_extended_result_codes(h, 1);
  exec(h, QStringLiteral("PRAGMA foreign_keys = ON"));
  sqlite3_commit_hook(h, refuseCommitIntoMovedFiles, session.get());
  // Until every file has been read, a close copies no log into its file (a checkpoint): a file
  // found damaged, even one that SQLite closes itself (a failed ATTACH), stays as it was found.
  sqlite3_db_config(h, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  // Before a refusal the files close as they always do, but for a damaged one: SQLite has closed
  // an attached file it found damaged already (its ATTACH failed), and a damaged main file keeps
  // every log as it is.
  auto beforeRefusal = [&](const QString& schema, bool damaged) {
    if (!damaged || !schema.isEmpty()) sqlite3_db_config(h, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  };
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
    const bool damaged = (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB;
    beforeRefusal(schema, damaged);
    if (isBusy(rc))
      throw DatabaseError(QCoreApplication::translate("kevra::erpdb::OracleDialect",
                                                      "Não foi possível abrir o banco de dados %1: %2 está ocupado: %3")
                              .arg(mainPath, which, busyMessage(*raw, QString::fromUtf8(sql))));
    QString refusal =
        filesText(QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles", "Não foi possível abrir o banco de dados %1: %2 %3."))
            .arg(mainPath, which, fileProblem(h, rc, file));
    if (damaged) refusal += QLatin1Char('\n') + damagedFileAdvice();
    throw DatabaseError(refusal);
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
    if (!missing.isEmpty()) {
      beforeRefusal(schema, false);
      throw DatabaseError(filesText(QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles",
                                                      "Não foi possível abrir o banco de dados %1: %2 não é um "
                                                      "arquivo deste banco de dados (faltam nele as tabelas %3); "
                                                      "ele fica como está."))
                              .arg(mainPath, fileRole(file, schema), missing.join(QStringLiteral(", "))));
    }
    const QByteArray wal = QStringLiteral("PRAGMA %1.journal_mode = WAL").arg(name).toUtf8();
    armWait(*raw);
    check(sqlite3_exec(h, wal.constData(), nullptr, nullptr, nullptr), file, schema, wal);
    markLogOf(file);
    // The log's flush left to the session, outside the writers' lock (flushCommits).
    const QByteArray flush = QStringLiteral("PRAGMA %1.synchronous = NORMAL").arg(name).toUtf8();
    sqlite3_exec(h, flush.constData(), nullptr, nullptr, nullptr);
    // The log's file brought back to its bound when the log begins again (checkpoint.cpp).
    const QByteArray limit = QStringLiteral("PRAGMA %1.journal_size_limit = %2").arg(name).arg(kLogFileLimit).toUtf8();
    sqlite3_exec(h, limit.constData(), nullptr, nullptr, nullptr);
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
  sqlite3_db_config(h, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  armWait(*raw);
  registerFunctions(h, raw);
  exec(h, readResource(QStringLiteral("views.sql")));
  exec(h, readResource(QStringLiteral("session.sql")));
  addConversionTriggers(h, QStringLiteral("temp"));
  dialectRaw->setCatalog(buildCatalog(h));
  return session;
}

}  // namespace kevra::erpdb
