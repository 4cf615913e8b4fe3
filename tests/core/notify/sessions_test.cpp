// Several sessions on one embedded database, as the ERP's users share one server: processes
// that queue e-mails at the same time, and a session that holds the write lock while another
// queues or takes a sequence number. Nothing may be lost or half-written; a wait that runs out
// says that the database is busy.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "core/notify/FilaNotificacao.h"
#include "core/notify/U_Notify.h"
#include "core/routines/U_KEVRA.h"
#include "erp_fixture.h"
#include "tests/platform/erpdb/lock_file_probe.h"
#include "tests/core/notify/um_email.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/erpdb/write_lock.h"
#include "platform/ui/message_box.h"
#include "support/modal_test.h"

using kevra::db::DatabaseError;
using kevra::notify::notificar;
using kevra::test::ErpFixture;
using kevra::ui::ScriptedMessageBoxes;

namespace {

constexpr int kEmailsPerProcess = 100;
constexpr int kAttachmentsPerEmail = 2;

// Another session that, as every session that writes does, takes the writers' lock first, then
// the write lock on the database's main, KEVRA and KEVRA_VEN files, and advances a sequence by
// 1000, on its own thread, until it is told to commit.
class LockHolder {
 public:
  explicit LockHolder(const QString& mainPath) {
    thread_ = std::thread([this, main = mainPath.toStdString(),
                           lock = kevra::erpdb::writeLockFile(mainPath).toStdString(),
                           kevra = kevra::erpdb::schemaFile(mainPath, QStringLiteral("KEVRA")).toStdString(),
                           ven = kevra::erpdb::schemaFile(mainPath, QStringLiteral("KEVRA_VEN")).toStdString()] {
      kevra::erpdb::WriteLock l(QString::fromStdString(lock));
      sqlite3* h = nullptr;
      sqlite3_open_v2(main.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr);
      sqlite3_busy_timeout(h, 5000);  // its commit waits for readers
      const std::string attach = "ATTACH DATABASE '" + kevra + "' AS KEVRA; ATTACH DATABASE '" + ven + "' AS KEVRA_VEN";
      const bool ok = l.acquire(kevra::erpdb::WriteLock::Clock::now() + std::chrono::seconds(5)) &&
                      sqlite3_exec(h, attach.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK &&
                      sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK &&
                      sqlite3_exec(h, "UPDATE KEVRA_VEN.KV_SEQUENCE SET NEXT_VALUE = NEXT_VALUE + 1000 "
                                      "WHERE SEQUENCE_NAME = 'KEVRA_VEN.SQ_ENTIDADE_EMAIL'",
                                   nullptr, nullptr, nullptr) == SQLITE_OK;
      locked_.set_value(ok);
      release_.get_future().wait();
      sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
      sqlite3_close(h);
      l.release();
    });
    holding_ = locked_.get_future().get();
  }
  ~LockHolder() {
    commit();
    join();
  }
  bool holding() const { return holding_; }
  // Commits at once.
  void commit() {
    if (released_) return;
    released_ = true;
    release_.set_value();
    thread_.join();
  }
  // Commits on a thread of its own once another session waits for the writers' lock (its mark
  // is in the lock file), so the wait it is held for is the other's own.
  void commitOnceWaitedFor(const QString& mainPath) {
    if (released_) return;
    released_ = true;
    releaser_ = std::thread([this, lockFile = kevra::erpdb::writeLockFile(mainPath)] {
      kevra::test::LockFile file(lockFile);
      kevra::test::eventually([&] { return file.waiterMark() != 0; });
      release_.set_value();
    });
  }
  void join() {
    if (releaser_.joinable()) releaser_.join();
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
  std::thread releaser_;
  std::promise<bool> locked_;
  std::promise<void> release_;
  bool holding_ = false;
  bool released_ = false;
};

class SessionsTest : public ::testing::Test {
 protected:
  void SetUp() override { erp.adopt(db); }

  QStringList anexos(const QString& prefixo) {
    QStringList out;
    for (int i = 0; i < kAttachmentsPerEmail; ++i)
      out << erp.writeTemp(QStringLiteral("%1_%2.pdf").arg(prefixo).arg(i), QByteArray(4096, char('a' + i)));
    return out;
  }

  ErpFixture erp;
  kevra::db::Database db{QStringLiteral("Data_Base")};
  ScriptedMessageBoxes boxes;
};

// Run by the test below in its own processes: queues this process's share of e-mails on the
// database that the environment names, one notificar call per e-mail.
TEST(SessionsChild, QueuesItsShare) {
  const QString path = qEnvironmentVariable("KEVRA_SESSIONS_CHILD_DB");
  if (path.isEmpty()) GTEST_SKIP() << "run by SessionsTest.ProcessesQueueAtTheSameTimeAndEveryEmailIsWhole";
  const QString who = qEnvironmentVariable("KEVRA_SESSIONS_CHILD_NAME");
  auto session = kevra::erpdb::ErpSession::open(path, QStringLiteral("MLIMA"));
  kevra::db::Database db(QStringLiteral("Data_Base"));
  db.adoptHandle(session.get());
  ScriptedMessageBoxes boxes;
  const QStringList arquivos = qEnvironmentVariable("KEVRA_SESSIONS_CHILD_FILES").split(QLatin1Char('|'));
  for (int i = 0; i < kEmailsPerProcess; ++i) {
    ASSERT_TRUE(notificar(umEmail(QStringLiteral("%1-%2").arg(who).arg(i), arquivos))) << i;
  }
  EXPECT_TRUE(boxes.empty());
}

TEST_F(SessionsTest, ProcessesQueueAtTheSameTimeAndEveryEmailIsWhole) {
  constexpr int kProcesses = 3;
  std::vector<std::unique_ptr<QProcess>> filhos;
  for (int p = 0; p < kProcesses; ++p) {
    auto filho = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KEVRA_SESSIONS_CHILD_DB"), erp.path());
    env.insert(QStringLiteral("KEVRA_SESSIONS_CHILD_NAME"), QStringLiteral("P%1").arg(p));
    env.insert(QStringLiteral("KEVRA_SESSIONS_CHILD_FILES"), anexos(QStringLiteral("p%1").arg(p)).join(QLatin1Char('|')));
    // A machine busy with other work must not make a waiting session give up.
    env.insert(QStringLiteral("KEVRA_DB_BUSY_TIMEOUT_MS"), QStringLiteral("30000"));
    filho->setProcessEnvironment(env);
    filho->setProcessChannelMode(QProcess::MergedChannels);
    filho->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=SessionsChild.QueuesItsShare")});
    filhos.push_back(std::move(filho));
  }
  for (auto& filho : filhos) {
    ASSERT_TRUE(filho->waitForFinished(300000));
    EXPECT_EQ(filho->exitCode(), 0) << filho->readAll().toStdString();
  }
  EXPECT_EQ(erp.count(QStringLiteral("kevra.notificacao")), kProcesses * kEmailsPerProcess);
  EXPECT_EQ(erp.count(QStringLiteral("kevra.notificacao_anexo")),
            kProcesses * kEmailsPerProcess * kAttachmentsPerEmail);
  // Every e-mail has all its attachments, each attachment belongs to a queued e-mail, and no
  // number was handed out twice.
  EXPECT_EQ(erp.value(QStringLiteral(
                "SELECT COUNT(*) FROM kevra.notificacao n WHERE (SELECT COUNT(*) FROM kevra.notificacao_anexo a "
                "WHERE a.id_notificacao = n.id_notificacao) <> 2")),
            QVariant(0LL));
  EXPECT_EQ(erp.value(QStringLiteral(
                "SELECT COUNT(*) FROM kevra.notificacao_anexo a WHERE NOT EXISTS (SELECT 1 FROM "
                "kevra.notificacao n WHERE n.id_notificacao = a.id_notificacao)")),
            QVariant(0LL));
  EXPECT_EQ(erp.value(QStringLiteral("SELECT COUNT(DISTINCT CHAVE) FROM kevra.notificacao")),
            QVariant(qlonglong(kProcesses * kEmailsPerProcess)));
  EXPECT_EQ(erp.value(QStringLiteral("SELECT MAX(ID_NOTIFICACAO) FROM kevra.notificacao")),
            QVariant(qlonglong(kProcesses * kEmailsPerProcess)));
}

TEST_F(SessionsTest, AWriteLockHeldWhileTheQueueWaitsDelaysItAndLosesNothing) {
  const QStringList arquivos = anexos(QStringLiteral("espera"));
  LockHolder outra(erp.path());
  ASSERT_TRUE(outra.holding());
  outra.commitOnceWaitedFor(erp.path());
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(notificar(umEmail(QString::number(i), arquivos))) << i;
  outra.join();
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(erp.count(QStringLiteral("kevra.notificacao")), 10);
  EXPECT_EQ(erp.count(QStringLiteral("kevra.notificacao_anexo")), 10 * kAttachmentsPerEmail);
  EXPECT_EQ(erp.value(QStringLiteral("SELECT KEVRA_VEN.SQ_ENTIDADE_EMAIL.NEXTVAL FROM DUAL")), QVariant(1100LL));
}

TEST_F(SessionsTest, ALockHeldPastTheWaitGivesTheBusyMessageAndLeavesNothing) {
  erp.session().setBusyTimeout(300);
  const QStringList arquivos = anexos(QStringLiteral("ocupado"));
  LockHolder outra(erp.path());
  ASSERT_TRUE(outra.holding());

  // The queue: the call ends with the busy message, nothing of the e-mail is written.
  try {
    notificar(umEmail(QStringLiteral("101"), arquivos));
    ADD_FAILURE() << "queued while another session held the lock";
  } catch (const DatabaseError& e) {
    EXPECT_TRUE(e.message().contains(QStringLiteral("ORA-00054"))) << e.what();
    EXPECT_TRUE(e.message().contains(QStringLiteral("Banco de dados ocupado por outra sessão"))) << e.what();
    EXPECT_TRUE(e.message().contains(QStringLiteral("notificação para carlos@schmittrep.com.br"))) << e.what();
  }
  // A sequence number alone: busy, not "does not exist".
  try {
    kevra::core::ProximoValorSequencia(QStringLiteral("KEVRA.SQ_NOTIFICACAO"));
    ADD_FAILURE() << "a number while another session held the lock";
  } catch (const DatabaseError& e) {
    EXPECT_TRUE(e.message().contains(QStringLiteral("sequence KEVRA.SQ_NOTIFICACAO"))) << e.what();
    EXPECT_TRUE(e.message().contains(QStringLiteral("ocupado"))) << e.what();
    EXPECT_FALSE(e.message().contains(QStringLiteral("não existe"))) << e.what();
  }
  outra.commit();

  EXPECT_EQ(erp.count(QStringLiteral("kevra.notificacao")), 0);
  EXPECT_EQ(erp.count(QStringLiteral("kevra.notificacao_anexo")), 0);
  // Once the other session is done the same request goes through, numbered from the start.
  EXPECT_TRUE(notificar(umEmail(QStringLiteral("101"), arquivos)));
  EXPECT_EQ(erp.value(QStringLiteral("SELECT ID_NOTIFICACAO FROM kevra.notificacao")), QVariant(1LL));
  EXPECT_EQ(erp.count(QStringLiteral("kevra.notificacao_anexo")), kAttachmentsPerEmail);
}

// The statement forms that once failed at once while another session wrote: a NEXTVAL query
// and a block that reads before it writes. They wait for the other session and succeed.
TEST_F(SessionsTest, StatementsThatReadThenWriteWaitForTheOtherSession) {
  const char* statements[] = {
      "SELECT KEVRA.SQ_NOTIFICACAO.NEXTVAL SEQUENCIAL FROM DUAL",
      "BEGIN\nUPDATE KEVRA.PROCESSO_NOTIFICACAO SET ATIVO = (SELECT COUNT(*) FROM DUAL) WHERE "
      "ID_PROCESSO_NOTIFICACAO = 7;\nINSERT INTO KEVRA.NOTIFICACAO (ID_NOTIFICACAO, ID_PROCESSO_NOTIFICACAO, "
      "DATA_CRIACAO, USUARIO_CRIACAO, TIPO, ENVIADO) VALUES (KEVRA.SQ_NOTIFICACAO.NEXTVAL, 7, SYSDATE, "
      "USER, 'E', 0);\nEND;",
  };
  for (const char* sql : statements) {
    LockHolder outra(erp.path());
    ASSERT_TRUE(outra.holding());
    outra.commitOnceWaitedFor(erp.path());
    EXPECT_NO_THROW(erp.rows(QString::fromUtf8(sql))) << sql;
    outra.join();
  }
  EXPECT_EQ(erp.count(QStringLiteral("kevra.notificacao"), QStringLiteral("ID_NOTIFICACAO = 2")), 1);
}

}  // namespace

// A session reading (a lookup whose cursor stays open while the user scrolls) does not hold up
// another session's commit: the e-mail is queued well within a short wait.
TEST_F(SessionsTest, AnOpenCursorOfAnotherSessionDoesNotHoldUpTheQueue) {
  ASSERT_TRUE(notificar(umEmail(QStringLiteral("1"), anexos(QStringLiteral("antes")))));
  sqlite3* leitor = nullptr;
  ASSERT_EQ(sqlite3_open_v2(erp.path().toUtf8().constData(), &leitor, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  const std::string attach =
      "ATTACH DATABASE '" + kevra::erpdb::schemaFile(erp.path(), QStringLiteral("KEVRA")).toStdString() + "' AS KEVRA";
  ASSERT_EQ(sqlite3_exec(leitor, attach.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_stmt* cursor = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(leitor, "SELECT ID_NOTIFICACAO FROM KEVRA.NOTIFICACAO", -1, &cursor, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(cursor), SQLITE_ROW);  // the cursor stays open on its first row

  erp.session().setBusyTimeout(300);
  EXPECT_TRUE(notificar(umEmail(QStringLiteral("2"), anexos(QStringLiteral("durante")))));
  EXPECT_TRUE(boxes.empty());
  sqlite3_finalize(cursor);
  sqlite3_close(leitor);
  EXPECT_EQ(erp.count(QStringLiteral("kevra.notificacao")), 2);
  EXPECT_EQ(erp.count(QStringLiteral("kevra.notificacao_anexo")), 2 * kAttachmentsPerEmail);
}
