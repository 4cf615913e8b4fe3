// The demo database's folder as a crash and a user leave it, met by `kevra_host --smoke` as a
// user starts it: what SQLite left beside files the user deleted, the main file deleted, a
// creation killed on its way, empty and foreign files. The host either starts on a whole
// database or refuses with a text that names the file and says what it is; a file it did not
// make is never adopted, changed or deleted.
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "erp_fixture.h"
#include "host_start.h"
#include "platform/erpdb/erp_database.h"

namespace {

using kevra::erpdb::schemaFile;
using kevra::erpdb::schemaNames;

using kevra::test::finishHost;
using kevra::test::HostStart;
using kevra::test::startHost;

HostStart runHost(const QString& database, const QStringList& more = {}) {
  QProcess p;
  startHost(p, database, QProcessEnvironment::systemEnvironment(), more);
  return finishHost(p);
}

// Every file under a folder (hidden ones and those in its subfolders too), by its path below
// the folder, with its bytes.
QMap<QString, QByteArray> filesIn(const QString& folder) {
  QMap<QString, QByteArray> files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    files.insert(QDir(folder).relativeFilePath(path), f.readAll());
  }
  return files;
}

// The names of what differs between two listings of filesIn.
std::string changes(const QMap<QString, QByteArray>& before, const QMap<QString, QByteArray>& after) {
  QStringList changed;
  for (auto it = before.begin(); it != before.end(); ++it)
    if (!after.contains(it.key())) changed << it.key() + QStringLiteral(" went");
    else if (after.value(it.key()) != it.value()) changed << it.key() + QStringLiteral(" changed");
  for (auto it = after.begin(); it != after.end(); ++it)
    if (!before.contains(it.key())) changed << it.key() + QStringLiteral(" came");
  return changed.join(QStringLiteral(", ")).toStdString();
}

QStringList databaseFiles(const QString& main) {
  QStringList files{main};
  for (const QString& s : schemaNames()) files << schemaFile(main, s);
  return files;
}

// Every file of the database passes SQLite's integrity check and the demo data is there.
void expectWholeDemoDatabase(const QString& main) {
  for (const QString& f : databaseFiles(main)) {
    EXPECT_EQ(kevra::test::integrityCheck(f), QStringLiteral("ok")) << f.toStdString();
  }
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(schemaFile(main, QStringLiteral("KEVRA_FIS"))).constData(), &h,
                            SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(h, "SELECT COUNT(*) FROM EMPRESA", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 3);
  sqlite3_finalize(st);
  sqlite3_close(h);
}

// The hidden folders of creations beside the database.
QStringList creationFolders(const QString& main) {
  const QFileInfo fi(main);
  return QDir(fi.path()).entryList({QLatin1Char('.') + fi.fileName() + QStringLiteral(".creating-*")},
                                   QDir::Dirs | QDir::Hidden);
}

// A demo database made once by the host, copied into a folder of each test's own.
class DatabaseFolder : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    made_ = new QTemporaryDir;
    const HostStart s = runHost(made_->filePath(QStringLiteral("demo.db")));
    ASSERT_EQ(s.exitCode, 0) << s.output.toStdString();
  }
  static void TearDownTestSuite() {
    delete made_;
    made_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(made_ && QFileInfo::exists(made_->filePath(QStringLiteral("demo.db"))));
    copyDatabase(dir_.path());
  }
  // Copies the database made once, with its lock file, into `folder`.
  static void copyDatabase(const QString& folder) {
    for (const QString& name : QDir(made_->path()).entryList(QDir::Files | QDir::Hidden))
      ASSERT_TRUE(QFile::copy(made_->filePath(name), QDir(folder).filePath(name))) << name.toStdString();
  }
  QString main() const { return dir_.filePath(QStringLiteral("demo.db")); }

  QTemporaryDir dir_;
  static QTemporaryDir* made_;
};
QTemporaryDir* DatabaseFolder::made_ = nullptr;

// A program that wrote the queue's file was killed before it closed it: the log of its last
// writes stays beside the file (-wal, with its index -shm). The user then deletes the database's
// files to start again. A new database is not made beside that log (SQLite would read it as the
// new file's); the log is named and kept, and once the user has moved it away as the text says,
// the next start makes a fresh database that holds nothing of it.
TEST_F(DatabaseFolder, ALogLeftByDeletedFilesIsNamedAndNeitherAdoptedNorDeleted) {
  const QString queue = schemaFile(main(), QStringLiteral("KEVRA"));
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    sqlite3* h = nullptr;
    if (sqlite3_open(QFile::encodeName(queue).constData(), &h) != SQLITE_OK) ::_exit(2);
    const int rc = sqlite3_exec(h,
                                "PRAGMA wal_autocheckpoint = 0;"
                                "CREATE TABLE OLD_ROWS (X BLOB);"
                                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                                "INSERT INTO OLD_ROWS SELECT randomblob(200) FROM n;",
                                nullptr, nullptr, nullptr);
    ::_exit(rc == SQLITE_OK ? 0 : 3);  // killed, as it were: the connection is never closed
  }
  int status = 0;
  ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ASSERT_GT(QFileInfo(queue + QStringLiteral("-wal")).size(), 0);
  for (const QString& f : databaseFiles(main())) ASSERT_TRUE(QFile::remove(f));
  const auto before = filesIn(dir_.path());

  for (int start = 0; start < 2; ++start) {
    const HostStart s = runHost(main());
    EXPECT_EQ(s.exitCode, 1) << s.output.toStdString();
    EXPECT_TRUE(s.output.contains(queue + QStringLiteral("-wal é o registro das gravações"))) << s.output.toStdString();
    EXPECT_TRUE(s.output.contains(queue + QStringLiteral("-shm"))) << s.output.toStdString();
    EXPECT_EQ(changes(before, filesIn(dir_.path())), "");
  }

  ASSERT_TRUE(QFile::remove(queue + QStringLiteral("-wal")));
  ASSERT_TRUE(QFile::remove(queue + QStringLiteral("-shm")));
  const HostStart s = runHost(main());
  ASSERT_EQ(s.exitCode, 0) << s.output.toStdString();
  expectWholeDemoDatabase(main());
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(queue).constData(), &h, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  EXPECT_NE(sqlite3_prepare_v2(h, "SELECT COUNT(*) FROM OLD_ROWS", -1, &st, nullptr), SQLITE_OK);
  sqlite3_finalize(st);
  sqlite3_close(h);
}

// The main file deleted beside schema files that hold data: every start refuses with a text
// that names the main file, the files that remain and what to do; nothing of them changes.
TEST_F(DatabaseFolder, TheMainFileDeletedIsNamedAndTheOtherFilesStayByteForByte) {
  ASSERT_TRUE(QFile::remove(main()));
  const auto before = filesIn(dir_.path());
  for (int start = 0; start < 2; ++start) {
    const HostStart s = runHost(main());
    EXPECT_EQ(s.exitCode, 1) << s.output.toStdString();
    EXPECT_TRUE(s.output.contains(QStringLiteral("O arquivo principal %1 do banco de dados não existe").arg(main())))
        << s.output.toStdString();
    for (const QString& schema : schemaNames())
      EXPECT_TRUE(s.output.contains(schemaFile(main(), schema))) << schema.toStdString();
    EXPECT_TRUE(s.output.contains(QStringLiteral("Restaure o arquivo principal"))) << s.output.toStdString();
    EXPECT_EQ(changes(before, filesIn(dir_.path())), "");
  }
  // In the language the host speaks.
  const HostStart english = runHost(main(), {QStringLiteral("--language"), QStringLiteral("3")});
  EXPECT_EQ(english.exitCode, 1);
  EXPECT_TRUE(english.output.contains(QStringLiteral("The main file %1 of the database does not exist").arg(main())))
      << english.output.toStdString();
  EXPECT_TRUE(english.output.contains(
      QStringLiteral("The file of the schema KEVRA already exists: %1").arg(schemaFile(main(), QStringLiteral("KEVRA")))))
      << english.output.toStdString();
  EXPECT_EQ(changes(before, filesIn(dir_.path())), "");
}

// A creation killed on its way: the next start works on a whole database. Killed while it
// made its files (stopped once they are made, before they are seeded), it had moved nothing:
// the next start makes the database anew and leaves the dead creation's folder as it is. Killed
// between its moves (stopped before its last one, the main file's), the next start finishes its
// moves: the main file is the one it had made.
TEST_F(DatabaseFolder, ACreationKilledOnItsWayIsFollowedByAStartOnAWholeDatabase) {
  struct Case {
    const char* when;
    const char* pause;  // the test builds' pause that holds the creation there
    // Whether the creation has come as far as the moment it is killed at.
    std::function<bool(const QString& main)> reached;
    bool finished;  // the next start finishes this creation's moves
  };
  const std::vector<Case> cases = {
      {"while it makes its files", "KEVRA_TEST_PAUSE_BEFORE_SEEDING_MS",
       [](const QString& main) {
         const QStringList folders = creationFolders(main);
         return !folders.isEmpty() &&
                QFileInfo::exists(QFileInfo(main).dir().filePath(folders.front()) + QStringLiteral("/demo.db"));
       },
       false},
      {"between its moves", "KEVRA_TEST_PAUSE_BEFORE_MAIN_FILE_MS",
       [](const QString& main) {
         for (const QString& s : schemaNames())
           if (!QFileInfo::exists(schemaFile(main, s))) return false;
         return true;
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    QTemporaryDir dir;
    const QString main = dir.filePath(QStringLiteral("demo.db"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(c.pause), QStringLiteral("120000"));
    QProcess creator;
    startHost(creator, main, env);
    ASSERT_TRUE(creator.waitForStarted(30000));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!c.reached(main) && creator.state() == QProcess::Running && std::chrono::steady_clock::now() < deadline)
      QThread::msleep(1);
    ASSERT_TRUE(c.reached(main)) << QString::fromUtf8(creator.readAll()).toStdString();
    ASSERT_EQ(::kill(static_cast<pid_t>(creator.processId()), SIGKILL), 0);
    creator.waitForFinished(30000);
    ASSERT_FALSE(QFileInfo::exists(main));
    const QStringList folders = creationFolders(main);
    ASSERT_EQ(folders.size(), 1);
    const QString folder = dir.filePath(folders.front());
    struct stat made {};
    if (c.finished) {
      ASSERT_EQ(::stat(QFile::encodeName(folder + QStringLiteral("/demo.db")).constData(), &made), 0);
    }
    const auto left = filesIn(folder);

    const HostStart s = runHost(main);
    ASSERT_EQ(s.exitCode, 0) << s.output.toStdString();
    expectWholeDemoDatabase(main);
    if (c.finished) {
      struct stat now {};
      ASSERT_EQ(::stat(QFile::encodeName(main).constData(), &now), 0);
      EXPECT_EQ(now.st_ino, made.st_ino);
      EXPECT_EQ(creationFolders(main), QStringList());
    } else {
      EXPECT_EQ(creationFolders(main), folders);
      EXPECT_EQ(changes(left, filesIn(folder)), "");
    }
    const HostStart again = runHost(main);
    EXPECT_EQ(again.exitCode, 0) << again.output.toStdString();
  }
}

// An empty file, a file of another schema or a database of something else under a file's
// name: refused with the file's name, and nothing is written into any file.
TEST_F(DatabaseFolder, AnEmptyOrForeignFileIsRefusedByNameAndStaysAsItIs) {
  struct Case {
    QString file;  // the file broken, beside the main file
    QString why;
    std::function<void(const QString& path)> breakIt;
  };
  std::vector<Case> cases;
  for (const QString& file : QStringList{QStringLiteral("demo.db")} + [] {
         QStringList files;
         for (const QString& s : schemaNames()) files << QStringLiteral("demo.%1.db").arg(s);
         return files;
       }())
    cases.push_back({file, QStringLiteral("está vazio (0 bytes)"), [](const QString& path) { ::truncate(QFile::encodeName(path).constData(), 0); }});
  cases.push_back({QStringLiteral("demo.KEVRA.db"), QStringLiteral("não é um arquivo deste banco de dados"),
                   [](const QString& path) {
                     QFile::remove(path);
                     QFile::copy(QFileInfo(path).dir().filePath(QStringLiteral("demo.KEVRA_FIN.db")), path);
                   }});
  cases.push_back({QStringLiteral("demo.db"), QStringLiteral("não é um arquivo deste banco de dados"),
                   [](const QString& path) {
                     QFile::remove(path);
                     sqlite3* h = nullptr;
                     sqlite3_open(QFile::encodeName(path).constData(), &h);
                     sqlite3_exec(h, "CREATE TABLE NOTAS (TEXTO TEXT); INSERT INTO NOTAS VALUES ('de outro programa');",
                                  nullptr, nullptr, nullptr);
                     sqlite3_close(h);
                   }});
  for (const Case& c : cases) {
    SCOPED_TRACE((c.file + QLatin1Char(' ') + c.why).toStdString());
    QTemporaryDir dir;
    copyDatabase(dir.path());
    const QString main = dir.filePath(QStringLiteral("demo.db"));
    const QString broken = dir.filePath(c.file);
    c.breakIt(broken);
    const auto before = filesIn(dir.path());
    const HostStart s = runHost(main);
    EXPECT_EQ(s.exitCode, 1) << s.output.toStdString();
    EXPECT_TRUE(s.output.contains(broken)) << s.output.toStdString();
    EXPECT_TRUE(s.output.contains(c.why)) << s.output.toStdString();
    EXPECT_EQ(changes(before, filesIn(dir.path())), "");
  }
}

// A full disk and a folder that cannot be written, on a file system of the test's own (a mount
// namespace of its own, where the system lets it make one): the creation is refused with a text
// that names the database and the reason, not a file of the folder it made the database in and
// removed; the folder is left as it was, but for the lock file a creation makes and leaves.
TEST(DatabaseFolderOnItsOwnFileSystem, AFullDiskOrAReadOnlyFolderIsRefusedAndLeavesTheFolderAsItWas) {
  struct Case {
    const char* what;
    QString mount;  // the shell commands that make the folder $D
    QString told;
    QStringList left;  // what is in $D afterwards, by name
  };
  const std::vector<Case> cases = {
      // Less room than the demo database's files alone take.
      {"a full disk", QStringLiteral("mount -t tmpfs -o size=400k tmpfs \"$D\""),
       QStringLiteral("database or disk is full"), {QStringLiteral("demo.db-lock")}},
      {"a read-only folder",
       QStringLiteral("mount -t tmpfs tmpfs \"$D\" && echo nota > \"$D/nota.txt\" && mount -o remount,ro \"$D\""),
       QStringLiteral("não permite gravação (Read-only file system)"), {QStringLiteral("nota.txt")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("banco"));
    ASSERT_TRUE(QDir().mkdir(folder));
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("D"), folder);
    env.insert(QStringLiteral("HOST"), QStringLiteral(KEVRA_HOST));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));  // the system's reasons in English
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("unshare"),
            {QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"),
             QStringLiteral("%1 || exit 77; \"$HOST\" --smoke --database \"$D/demo.db\"; echo \"exit $?\"; "
                            "echo left; ls -A \"$D\"")
                 .arg(c.mount)});
    if (!p.waitForStarted(30000)) GTEST_SKIP() << "no unshare";
    ASSERT_TRUE(p.waitForFinished(180000));
    const QString output = QString::fromUtf8(p.readAll());
    if (p.exitCode() == 77 || p.exitCode() == 1) GTEST_SKIP() << "no file system of the test's own: " << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("Não foi possível criar o banco de dados %1/demo.db").arg(folder)))
        << output.toStdString();
    EXPECT_TRUE(output.contains(c.told)) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral(".creating-"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("exit 1\n"))) << output.toStdString();
    const QString left = output.section(QStringLiteral("left\n"), -1);
    EXPECT_EQ(left.split(QLatin1Char('\n'), Qt::SkipEmptyParts), c.left) << output.toStdString();
  }
}

}  // namespace
