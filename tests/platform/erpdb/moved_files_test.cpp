// A session whose files are deleted, renamed or replaced while it has them open: SQLite goes on
// writing into the files it holds, which nobody opens again, and would report every commit
// done. A commit into such a file is refused, with a text that names the file and says what
// happened, and nothing of it is kept; files that the transaction does not write do not stop it.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>
#include <string>

#include "erp_fixture.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"

using kevra::db::DatabaseError;
using kevra::erpdb::schemaFile;
using kevra::erpdb::schemaNames;
using kevra::test::ErpFixture;

namespace {

// The columns of an e-mail row that must have a value.
const QString kColumns = QStringLiteral(
    "(ID_NOTIFICACAO, ID_PROCESSO_NOTIFICACAO, DATA_CRIACAO, USUARIO_CRIACAO, TIPO, ENVIADO) ");

// Every file of the database, and what SQLite keeps beside each, deleted (`rm -f erp*`).
void deleteAll(const QString& main) {
  const QDir dir = QFileInfo(main).dir();
  for (const QString& name : dir.entryList({QFileInfo(main).completeBaseName() + QLatin1Char('*')}, QDir::Files))
    ASSERT_TRUE(QFile::remove(dir.filePath(name))) << name.toStdString();
}

// `file` replaced by a copy of itself: the same bytes under the same name, another file.
void replaceByCopy(const QString& file) {
  const QString copy = file + QStringLiteral(".copy");
  ASSERT_TRUE(QFile::copy(file, copy));
  ASSERT_EQ(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(file).constData()), 0);
}

std::string refusalOf(const std::function<void()>& write) {
  try {
    write();
  } catch (const DatabaseError& e) {
    return e.message().toStdString();
  }
  return {};
}

TEST(FilesMovedUnderASession, ACommitIntoAFileNoLongerAtItsPathIsRefusedAndNamesIt) {
  const QString kevra = QStringLiteral("KEVRA");
  struct Case {
    const char* what;
    std::function<void(const QString& main)> move;  // what happens to the files
    QString named;                                   // the file the refusal names, below the folder
  } cases[] = {
      {"every file deleted", deleteAll, QStringLiteral("erp.KEVRA.db")},
      {"the written file replaced by a copy of itself",
       [&](const QString& main) { replaceByCopy(schemaFile(main, kevra)); }, QStringLiteral("erp.KEVRA.db")},
      {"the written file renamed",
       [&](const QString& main) {
         ASSERT_TRUE(QFile::rename(schemaFile(main, kevra), schemaFile(main, kevra) + QStringLiteral(".old")));
       },
       QStringLiteral("erp.KEVRA.db")},
  };
  // The ways a write commits: the queue's block with its COMMIT, a transaction that a savepoint
  // opened and a COMMIT ends (the queue writer's e-mail), a sequence's number drawn on its own,
  // and a plain script.
  struct Write {
    const char* how;
    std::function<void(ErpFixture&)> run;
  } writes[] = {
      {"block",
       [](ErpFixture& erp) {
         erp.exec(QStringLiteral("BEGIN INSERT INTO KEVRA.NOTIFICACAO ") + kColumns +
                  QStringLiteral("VALUES (KEVRA.SQ_NOTIFICACAO.NEXTVAL, 7, SYSDATE, USER, 'E', 0); COMMIT; END;"));
       }},
      {"savepoint and commit",
       [](ErpFixture& erp) {
         erp.exec(QStringLiteral("SAVEPOINT KV_NOTIFICACAO"));
         erp.exec(QStringLiteral("INSERT INTO KEVRA.NOTIFICACAO ") + kColumns +
                  QStringLiteral("VALUES (900 + KEVRA.SQ_NOTIFICACAO.NEXTVAL, 7, SYSDATE, USER, 'E', 0)"));
         erp.exec(QStringLiteral("COMMIT"));
       }},
      {"sequence", [](ErpFixture& erp) { erp.value(QStringLiteral("SELECT KEVRA.SQ_NOTIFICACAO.NEXTVAL FROM DUAL")); }},
      {"script",
       [](ErpFixture& erp) {
         erp.script(QStringLiteral("INSERT INTO KEVRA.NOTIFICACAO ") + kColumns +
                    QStringLiteral("VALUES ((SELECT 2000 + COUNT(*) FROM KEVRA.NOTIFICACAO), 7, "
                                   "'2026-01-02 10:00:00', 'MLIMA', 'E', 0)"));
       }},
  };
  for (const Case& c : cases)
    for (const Write& w : writes) {
      SCOPED_TRACE(std::string(c.what) + ", " + w.how);
      ErpFixture erp;
      kevra::db::Database db(QStringLiteral("Data_Base"));
      erp.adopt(db);
      const QString dir = QFileInfo(erp.path()).absolutePath();
      const int before = erp.count(QStringLiteral("KEVRA.NOTIFICACAO"));
      ASSERT_EQ(refusalOf([&] { w.run(erp); }), "");  // the files in place: it commits
      const int written = erp.count(QStringLiteral("KEVRA.NOTIFICACAO"));
      EXPECT_EQ(written, before + (std::string(w.how) == "sequence" ? 0 : 1));
      c.move(erp.path());
      const std::string refusal = refusalOf([&] { w.run(erp); });
      EXPECT_NE(refusal.find(QDir(dir).filePath(c.named).toStdString() + " foi apagado ou substituído enquanto "
                                                                         "estava em uso"),
                std::string::npos)
          << refusal;
      EXPECT_NE(refusal.find("A transação foi desfeita"), std::string::npos) << refusal;
      // Nothing of it stays, not even in the files the session still holds; the session is idle.
      EXPECT_EQ(erp.count(QStringLiteral("KEVRA.NOTIFICACAO")), written);
      EXPECT_NE(sqlite3_get_autocommit(erp.session().handle()), 0);
      EXPECT_EQ(kevra::erpdb::statementsInProgress(), QStringList());
      // Refused again on the next try: the files are still not where they were.
      EXPECT_NE(refusalOf([&] { w.run(erp); }), "");
    }
}

TEST(FilesMovedUnderASession, FilesThatTheTransactionDoesNotWriteDoNotStopIt) {
  ErpFixture erp;
  kevra::db::Database db(QStringLiteral("Data_Base"));
  erp.adopt(db);
  // The cattle schema's file and the main file deleted: an e-mail writes KEVRA's file alone.
  ASSERT_TRUE(QFile::remove(schemaFile(erp.path(), QStringLiteral("KEVRA_PEC"))));
  ASSERT_TRUE(QFile::remove(erp.path()));
  erp.exec(QStringLiteral("BEGIN INSERT INTO KEVRA.NOTIFICACAO ") + kColumns +
           "VALUES (KEVRA.SQ_NOTIFICACAO.NEXTVAL, 7, SYSDATE, USER, 'E', 0); COMMIT; END;");
  EXPECT_EQ(erp.count(QStringLiteral("KEVRA.NOTIFICACAO")), 1);
  // A write of the deleted schema's file is refused.
  const std::string refusal = refusalOf([&] {
    erp.exec(QStringLiteral("DELETE FROM KEVRA_PEC.NATUREZA_CARGA"));
  });
  EXPECT_NE(refusal.find("erp.KEVRA_PEC.db foi apagado"), std::string::npos) << refusal;
}

// The old files deleted under a session and a new database made at their path, in use: the
// old session's close leaves the new database's log and shared memory where they are, and what
// the new session committed stays readable. (Closing the last connection of a file, SQLite
// checkpoints its log and deletes the log and shared memory by name, but not for a file that
// has moved: the names are then another file's.)
TEST(FilesMovedUnderASession, ItsCloseLeavesTheFilesNowAtItsPathsAlone) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString main = dir.filePath(QStringLiteral("erp.db"));
  const QString user = QString::fromLatin1(kevra::erpdb::kDemoUser);
  ASSERT_TRUE(kevra::erpdb::createDemoDatabaseIfMissing(main, user));
  auto old = kevra::erpdb::ErpSession::open(main, user);
  const QString write = QStringLiteral("INSERT INTO KEVRA.NOTIFICACAO ") + kColumns +
                        QStringLiteral("VALUES ((SELECT 5000 + COUNT(*) FROM KEVRA.NOTIFICACAO), 7, "
                                       "'2026-01-02 10:00:00', 'MLIMA', 'E', 0)");
  old->runScript(write);
  deleteAll(main);
  ASSERT_TRUE(kevra::erpdb::createDemoDatabaseIfMissing(main, user));
  auto now = kevra::erpdb::ErpSession::open(main, user);
  now->runScript(write);
  // The log and shared memory of every file of the new database, by inode.
  std::vector<std::pair<QString, ino_t>> companions;
  const QDir folder(dir.path());
  for (const QString& name : folder.entryList({QStringLiteral("erp*-wal"), QStringLiteral("erp*-shm")}, QDir::Files)) {
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder.filePath(name)).constData(), &st), 0);
    companions.emplace_back(name, st.st_ino);
  }
  ASSERT_TRUE(std::any_of(companions.begin(), companions.end(),
                          [](const auto& c) { return c.first == QStringLiteral("erp.KEVRA.db-wal"); }));
  old.reset();
  for (const auto& [name, inode] : companions) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(folder.filePath(name)).constData(), &st), 0) << name.toStdString();
    EXPECT_EQ(st.st_ino, inode) << name.toStdString();
  }
  // A third session sees what the new one committed, and the files are whole.
  auto third = kevra::erpdb::ErpSession::open(main, user);
  kevra::db::ExecResult r = third->dialect()->execute(
      third->database(), QStringLiteral("SELECT COUNT(*) FROM KEVRA.NOTIFICACAO WHERE ID_NOTIFICACAO >= 5000"), {});
  ASSERT_TRUE(r.ok()) << r.error.toStdString();
  ASSERT_TRUE(r.cursor->next());
  EXPECT_EQ(r.cursor->value(0).toInt(), 1);
  r = {};
  third.reset();
  now.reset();
  EXPECT_EQ(kevra::test::integrityCheck(schemaFile(main, QStringLiteral("KEVRA"))), QStringLiteral("ok"));
}

}  // namespace
