// The host's start on a database that is not the one it had: `kevra_host --smoke` as a user
// starts it, as a process of its own, after the database's files were deleted (a new database is
// made in their place) or replaced by another database's. The start says so, naming the path and
// the identity it had, instead of going on in silence; a copy of the same database put back is
// the same database. The host remembers the databases it opened in its settings, which this
// test's process keeps in a folder of its own (XDG_CONFIG_HOME, set by the test main).
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <functional>

#include "host_start.h"
#include "platform/erpdb/erp_database.h"

namespace {

using kevra::test::finishHost;
using kevra::test::HostStart;
using kevra::test::startHost;

HostStart runHost(const QString& database) {
  QProcess p;
  startHost(p, database);
  return finishHost(p);
}

// The identity written into the database's main file when it was made.
QString identityOf(const QString& main) {
  sqlite3* h = nullptr;
  sqlite3_open_v2(QFile::encodeName(main).constData(), &h, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  QString id;
  if (sqlite3_prepare_v2(h, "SELECT ID FROM KV_DATABASE_ID", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    id = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  sqlite3_close(h);
  return id;
}

// The files of the database at `main` (and what SQLite and the lock keep beside them).
QStringList filesOf(const QString& main) {
  const QFileInfo fi(main);
  return fi.dir().entryList({fi.completeBaseName() + QLatin1Char('*')}, QDir::Files);
}

void removeDatabase(const QString& main) {
  for (const QString& f : filesOf(main)) ASSERT_TRUE(QFile::remove(QFileInfo(main).dir().filePath(f)));
}

void copyDatabase(const QString& from, const QString& to) {
  for (const QString& f : filesOf(from))
    ASSERT_TRUE(QFile::copy(QFileInfo(from).dir().filePath(f), QFileInfo(to).dir().filePath(f))) << f.toStdString();
}

TEST(DatabaseIdentity, AStartOnADatabaseThatIsNotTheOneItHadSaysSo) {
  struct Case {
    const char* what;
    // Changes the folder of `main` while no host runs; `other` is another database's main file.
    std::function<void(const QString& main, const QString& other)> change;
    bool told;             // whether the next start says the database is not the one it had
    const char* notice;    // what it says (%1 the path, %2 the identity it had, %3 the one found)
  } cases[] = {
      {"the files deleted", [](const QString& main, const QString&) { removeDatabase(main); }, true,
       "kevra_host: O banco de dados %1 não existe mais: seus arquivos foram apagados ou movidos (talvez enquanto "
       "este programa o usava). O banco que este programa abriu ali da última vez (identificação %2) não está mais "
       "lá"},
      {"the files replaced by another database's",
       [](const QString& main, const QString& other) {
         removeDatabase(main);
         copyDatabase(other, main);
       },
       true,
       "kevra_host: O banco de dados %1 não é o que este programa abriu ali da última vez (identificação %2; a "
       "deste é %3): seus arquivos foram apagados e criados de novo, ou substituídos por outros."},
      {"a copy of the same database put back",
       [](const QString& main, const QString& other) {
         QTemporaryDir copy;
         const QString kept = QDir(copy.path()).filePath(QFileInfo(main).fileName());
         copyDatabase(main, kept);
         removeDatabase(main);
         copyDatabase(kept, main);
       },
       false, ""},
  };
  QTemporaryDir others;
  const QString other = QDir(others.path()).filePath(QStringLiteral("demo.db"));
  ASSERT_EQ(runHost(other).exitCode, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString main = QDir(dir.path()).filePath(QStringLiteral("demo.db"));
    const HostStart first = runHost(main);
    ASSERT_EQ(first.exitCode, 0) << first.output.toStdString();
    EXPECT_FALSE(first.output.contains(QStringLiteral("O banco de dados"))) << first.output.toStdString();
    const QString had = identityOf(main);
    ASSERT_FALSE(had.isEmpty());
    c.change(main, other);
    const HostStart next = runHost(main);
    EXPECT_EQ(next.exitCode, 0) << next.output.toStdString();
    const QString found = identityOf(main);
    if (c.told) {
      EXPECT_NE(found, had);
      EXPECT_TRUE(next.output.contains(QString::fromUtf8(c.notice).replace("%1", main).replace("%2", had).replace("%3", found))) << next.output.toStdString();
    } else {
      EXPECT_EQ(found, had);
      EXPECT_FALSE(next.output.contains(QStringLiteral("O banco de dados"))) << next.output.toStdString();
    }
    // Told once: the start after it opens the database it had then, and says nothing.
    const HostStart third = runHost(main);
    EXPECT_EQ(third.exitCode, 0) << third.output.toStdString();
    EXPECT_FALSE(third.output.contains(QStringLiteral("O banco de dados"))) << third.output.toStdString();
    // Nothing of the host's memory in the database's folder.
    for (const QString& f : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
      EXPECT_TRUE(f.startsWith(QStringLiteral("demo."))) << f.toStdString();
  }
}

}  // namespace
