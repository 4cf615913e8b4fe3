// The scratch folders of price-table runs: a run killed once its first PDFs are written leaves
// them behind, and the next run removes them; the sweep removes nothing that is not a dead run's
// folder of this user.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/db/database.h"
#include "platform/ui/message_box.h"
#include "support/modal_test.h"
#include "price_table_mail/EnvioTabelaPreco.h"
#include "price_table_mail/TF_RTabelaPrecoEmail.h"
#include "support/erp_fixture.h"
#include "ui_TF_RTabelaPrecoEmail.h"

namespace {

QStringList pdfsUnder(const QString& dir) {
  QStringList found;
  QDirIterator it(dir, {"*.pdf"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) found << it.next();
  return found;
}

QStringList scratchFolders(const QString& dir) {
  return QDir(dir).entryList({"kevra-tabela-preco-*"}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
}

// The id of a process that has ended (QProcess forgets it once the process ends: it is taken
// while the process runs).
qint64 endedPid() {
  QProcess p;
  p.start("sleep", {"0.2"});
  p.waitForStarted();
  const qint64 pid = p.processId();
  p.waitForFinished();
  return pid;
}

QString makeFolder(const QString& parent, const QString& name, const QByteArray& mark) {
  const QString path = QDir(parent).filePath(name);
  EXPECT_TRUE(QDir().mkpath(path));
  if (!mark.isNull()) {
    QFile f(QDir(path).filePath(".processo"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(mark);
  }
  QFile pdf(QDir(path).filePath("agente-1.pdf"));
  EXPECT_TRUE(pdf.open(QIODevice::WriteOnly));
  pdf.write("%PDF-1.4");
  return path;
}

QByteArray startOf(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return {};
  const QByteArray line = stat.readAll();
  return line.mid(line.lastIndexOf(')') + 2).split(' ').value(19);
}

TEST(PriceTableScratch, TheSweepRemovesOnlyDeadRunsFoldersOfThisUser) {
  QTemporaryDir tmp;
  const qint64 dead = endedPid();
  ASSERT_GT(dead, 0);
  const qint64 self = QCoreApplication::applicationPid();
  const qint64 parent = ::getppid();
  QTemporaryDir elsewhere;
  const QString target = makeFolder(elsewhere.path(), "alvo", {});
  struct Case {
    QString name;
    QByteArray mark;  // null: no mark file
    bool removed;
  } cases[] = {
      {QStringLiteral("kevra-tabela-preco-%1-aB3dE9").arg(dead), QByteArray::number(dead) + " 12345", true},
      {QStringLiteral("kevra-tabela-preco-%1-xY7wQ2").arg(dead), QByteArray(), true},  // killed before its mark
      {QStringLiteral("kevra-tabela-preco-%1-pQ4rS5").arg(parent), QByteArray::number(parent) + ' ' + startOf(parent), false},
      // the same id, another process: the one that made the folder has ended
      {QStringLiteral("kevra-tabela-preco-%1-zZ1yY2").arg(parent), QByteArray::number(parent) + " 1", true},
      {QStringLiteral("kevra-tabela-preco-%1-mN8bV6").arg(self), QByteArray::number(self) + ' ' + startOf(self), false},
      {QStringLiteral("kevra-tabela-preco-%1-cD2eF3").arg(dead), QByteArray::number(parent) + " 1", false},  // not our mark
      {QStringLiteral("kevra-tabela-preco-aB3dE9"), QByteArray(), false},  // no process in the name
      {QStringLiteral("kevra-tabela-preco-%1-longer1").arg(dead), QByteArray(), false},
      {QStringLiteral("outra-coisa-%1-aB3dE9").arg(dead), QByteArray(), false},
  };
  for (const Case& c : cases) makeFolder(tmp.path(), c.name, c.mark);
  // A link named like a dead run's folder: neither the link nor what it points at goes.
  const QString link = QDir(tmp.path()).filePath(QStringLiteral("kevra-tabela-preco-%1-lK9jH8").arg(dead));
  ASSERT_TRUE(QFile::link(target, link));
  // Another user's folder stays (only where this test may give a folder away).
  QString foreign;
  if (::geteuid() == 0) {
    foreign = makeFolder(tmp.path(), QStringLiteral("kevra-tabela-preco-%1-fO5rE1").arg(dead), {});
    ASSERT_EQ(::chown(foreign.toLocal8Bit().constData(), 65534, 65534), 0);
  }

  int expected = 0;
  for (const Case& c : cases) expected += c.removed ? 1 : 0;
  EXPECT_EQ(kevra::price::removePastasDeEnviosMortos(tmp.path()), expected);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    EXPECT_EQ(QFileInfo::exists(QDir(tmp.path()).filePath(c.name)), !c.removed);
  }
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_TRUE(QFileInfo::exists(QDir(target).filePath("agente-1.pdf")));
  if (!foreign.isEmpty()) {
    EXPECT_TRUE(QFileInfo::exists(foreign));
  }
}

TEST(PriceTableScratch, AFolderOfTheRunIsMarkedWithItsProcess) {
  QTemporaryDir tmp;
  auto pasta = kevra::price::criaPastaDoEnvio(tmp.path());
  ASSERT_NE(pasta, nullptr);
  const qint64 self = QCoreApplication::applicationPid();
  EXPECT_TRUE(QFileInfo(pasta->path()).fileName().startsWith(QStringLiteral("kevra-tabela-preco-%1-").arg(self)));
  QFile mark(QDir(pasta->path()).filePath(".processo"));
  ASSERT_TRUE(mark.open(QIODevice::ReadOnly));
  EXPECT_EQ(mark.readAll().trimmed(), QByteArray::number(self) + ' ' + startOf(self));
  EXPECT_EQ(QFileInfo(pasta->path()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
  EXPECT_EQ(kevra::price::removePastasDeEnviosMortos(tmp.path()), 0);  // a live run's own folder stays
}

// Five runs killed once their first PDFs are written, each followed by a normal run: no PDF of
// a killed run is left, and the normal run queues its e-mail.
TEST(PriceTableScratch, RunsKilledHalfWayLeaveNothingAfterTheNextRun) {
  kevra::test::ErpFixture erp;
  kevra::db::Database db("Data_Base");
  erp.adopt(db);
  erp.exec("BEGIN KEVRA.PKG_KEVRA.SET_EMPRESA(1); END;");
  QTemporaryDir tmp;
  QStringList memo;
  for (int i = 0; i < 60; ++i) memo << "102" << "104";
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    QProcess driver;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", tmp.path());
    driver.setProcessEnvironment(env);
    driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    driver.start(KEVRA_RUN_DRIVER, {erp.path(), erp.user(), memo.join('\n')});
    ASSERT_TRUE(driver.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    while (pdfsUnder(tmp.path()).isEmpty() && driver.state() == QProcess::Running && waited.elapsed() < 120000)
      QTest::qWait(5);
    ASSERT_EQ(driver.state(), QProcess::Running) << "the run ended before it was killed";
    ASSERT_FALSE(pdfsUnder(tmp.path()).isEmpty());
    ::kill(static_cast<pid_t>(driver.processId()), SIGKILL);
    driver.waitForFinished();
    ASSERT_EQ(scratchFolders(tmp.path()).size(), 1);  // the killed run's folder, PDFs inside

    const int before = erp.count("KEVRA.NOTIFICACAO");
    qputenv("TMPDIR", tmp.path().toUtf8());
    {
      kevra::ui::ScriptedMessageBoxes boxes;
      TF_RTabelaPrecoEmail f;
      f.show();
      f.ui()->MemoAgente->setPlainText("102");
      kevra::ui::whenModal([](QWidget* w) { w->close(); });
      f.B_EnviaClick(f.B_Envia());
    }
    qunsetenv("TMPDIR");
    EXPECT_EQ(erp.count("KEVRA.NOTIFICACAO"), before + 1);
    EXPECT_EQ(pdfsUnder(tmp.path()), QStringList());
    EXPECT_EQ(scratchFolders(tmp.path()), QStringList());
  }
}

}  // namespace
