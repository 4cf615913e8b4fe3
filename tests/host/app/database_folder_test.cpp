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
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>
#include <functional>
#include <string>
#include <vector>

#include "erp_fixture.h"
#include "host_start.h"
#include "platform/db/errors.h"
#include "platform/erpdb/erp_database.h"
#include "tests/platform/erpdb/file_bytes.h"

namespace {

using kevra::erpdb::schemaFile;
using kevra::erpdb::schemaNames;

using kevra::test::finishHost;
using kevra::test::overwrite;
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
// files (its lock file too) to start again. A new database is not made beside that log (SQLite would read it as the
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
  ASSERT_TRUE(QFile::remove(main() + QStringLiteral("-lock")));  // a refusal makes nothing, not even it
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

// The main file deleted (and the lock file) beside schema files that hold data: every start
// refuses with a text that names the main file, the files that remain and what to do; nothing
// of them changes, and nothing is made.
TEST_F(DatabaseFolder, TheMainFileDeletedIsNamedAndTheOtherFilesStayByteForByte) {
  ASSERT_TRUE(QFile::remove(main()));
  ASSERT_TRUE(QFile::remove(main() + QStringLiteral("-lock")));  // a refusal makes nothing, not even it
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

// The host's environment with the file calls' shim (file_calls_shim.c) loaded into it and
// `settings` set: the host stops, is held or fails at one of its file calls.
QProcessEnvironment withShim(const QMap<QString, QString>& settings) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KEVRA_FILE_CALLS_SHIM));
  // AddressSanitizer's runtime refuses to start behind a library loaded ahead of it.
  const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
  env.insert(QStringLiteral("ASAN_OPTIONS"),
             (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) + QStringLiteral("verify_asan_link_order=0"));
  for (auto it = settings.begin(); it != settings.end(); ++it) env.insert(it.key(), it.value());
  return env;
}

HostStart runHost(const QString& database, const QProcessEnvironment& env) {
  QProcess p;
  startHost(p, database, env);
  return finishHost(p);
}

// Waits until `reached` holds or `p` has ended; whether it holds.
bool waitUntil(QProcess& p, const std::function<bool()>& reached) {
  while (!reached() && p.state() != QProcess::NotRunning) p.waitForFinished(1);
  return reached();
}

// Whether the process `pid` has a file open whose path ends with `end`.
bool hasOpen(qint64 pid, const QString& end) {
  const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
  for (const QString& fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
    char target[4096];
    const ssize_t n = ::readlink(QFile::encodeName(fds + QLatin1Char('/') + fd).constData(), target, sizeof target - 1);
    if (n > 0 && QFile::decodeName(QByteArray(target, static_cast<int>(n))).endsWith(end)) return true;
  }
  return false;
}

ino_t inodeOf(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// The database's files in the order a creation moves them into place: the schema files, then
// the main file.
QStringList movesOf(const QString& main) {
  QStringList files = databaseFiles(main);
  files.move(0, files.size() - 1);
  return files;
}

// A folder of a test's own, by the path the kernel gives (the file calls' shim sees that one).
struct Folder {
  QTemporaryDir dir;
  QString path = QDir(dir.path()).canonicalPath();
  QString main = path + QStringLiteral("/demo.db");
};

// Starts a host on `f`'s missing database, held before its creation moves the main file into
// place until `hold` (made by the shim when it gets there) is deleted; whether it got there.
::testing::AssertionResult startHeldBeforeTheMainFilesMove(QProcess& creator, const Folder& f, const QString& hold) {
  startHost(creator, f.main,
            withShim({{QStringLiteral("KEVRA_SHIM_AT"), QStringLiteral("before renameat2 %1").arg(f.main)},
                      {QStringLiteral("KEVRA_SHIM_HOLD"), hold}}));
  if (waitUntil(creator, [&] { return QFileInfo::exists(hold); })) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << QString::fromUtf8(creator.readAll()).toStdString();
}

// What a killed writer wrote by default: a table, OLD_ROWS, that the file itself lacks.
constexpr char kOldRows[] = "CREATE TABLE OLD_ROWS (X BLOB); INSERT INTO OLD_ROWS VALUES (randomblob(300));";

// Leaves beside `file` the log of a writer killed while it wrote `sql` (its connection never
// closed).
::testing::AssertionResult leaveAKilledWritersLog(const QString& file, const char* sql = kOldRows) {
  const pid_t writer = ::fork();
  if (writer < 0) return ::testing::AssertionFailure() << "fork: " << std::strerror(errno);
  if (writer == 0) {
    sqlite3* h = nullptr;
    if (sqlite3_open(QFile::encodeName(file).constData(), &h) != SQLITE_OK) ::_exit(2);
    int rc = sqlite3_exec(h, "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(h, sql, nullptr, nullptr, nullptr);
    ::_exit(rc == SQLITE_OK ? 0 : 3);  // killed, as it were: the connection is never closed
  }
  int status = 0;
  if (::waitpid(writer, &status, 0) != writer || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return ::testing::AssertionFailure() << "the writer of " << file.toStdString() << " ended with " << status;
  return ::testing::AssertionSuccess();
}

// A creation killed on its way: the next start works on a whole database, and the files the
// dead creation made are the database's. Killed before its record of its moves was in place,
// it had moved nothing: the next start makes the database anew and leaves the dead creation's
// folder as it is. Killed between its moves or after the last one, the next start finishes its
// moves and removes its folder: the main file is the one it had made. Where the file system
// cannot rename without replacing (renameat2 refused with EINVAL, as on some network file
// systems), a file is moved by a link and an unlink; killed between the two, the file stands
// under both names, and the next start takes it as moved.
TEST(ACreation, KilledOnItsWayIsFollowedByAStartOnAWholeDatabase) {
  struct Case {
    QString when;
    QString at;  // the shim's stop, "WHEN CALL PATTERN" (%1: the folder of the database)
    bool linking;  // renameat2 refused: moves by link and unlink
    bool finished;  // the next start finishes this creation's moves
  };
  std::vector<Case> cases = {
      {QStringLiteral("before its record of its moves is in place"), QStringLiteral("before rename */moves"), false, false},
      {QStringLiteral("before its main file's move"), QStringLiteral("before renameat2 %1/demo.db"), false, true},
      {QStringLiteral("after its main file's move"), QStringLiteral("after renameat2 %1/demo.db"), false, true},
  };
  for (const QString& file : movesOf(QStringLiteral("demo.db")))
    cases.push_back({QStringLiteral("after the link of %1, before its unlink").arg(QFileInfo(file).fileName()),
                     QStringLiteral("after link %1/") + QFileInfo(file).fileName(), true, true});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when.toStdString());
    Folder f;
    QMap<QString, QString> settings{
        {QStringLiteral("KEVRA_SHIM_AT"), c.at.contains(QStringLiteral("%1")) ? c.at.arg(f.path) : c.at}};
    if (c.linking) settings.insert(QStringLiteral("KEVRA_SHIM_RENAMEAT2"), QString::number(EINVAL));
    const HostStart killed = runHost(f.main, withShim(settings));
    ASSERT_EQ(killed.exitCode, -1) << killed.output.toStdString();
    const QStringList folders = creationFolders(f.main);
    ASSERT_EQ(folders.size(), 1);
    const QString folder = f.path + QLatin1Char('/') + folders.front();
    const ino_t made = inodeOf(folder + QStringLiteral("/demo.db")) ? inodeOf(folder + QStringLiteral("/demo.db"))
                                                                   : inodeOf(f.main);
    ASSERT_NE(made, 0u);
    const auto left = filesIn(folder);

    settings.remove(QStringLiteral("KEVRA_SHIM_AT"));  // the next start moves alike
    const HostStart s = runHost(f.main, withShim(settings));
    ASSERT_EQ(s.exitCode, 0) << s.output.toStdString();
    expectWholeDemoDatabase(f.main);
    // A folder left as it is is named at every start, with what the user may do, until the
    // user has removed it.
    const QString named = QStringLiteral("A pasta %1 é o que restou de uma criação do banco de dados %2").arg(folder, f.main);
    if (c.finished) {
      EXPECT_EQ(inodeOf(f.main), made);
      EXPECT_EQ(creationFolders(f.main), QStringList());
      EXPECT_FALSE(s.output.contains(QStringLiteral("A pasta"))) << s.output.toStdString();
    } else {
      EXPECT_EQ(creationFolders(f.main), folders);
      EXPECT_EQ(changes(left, filesIn(folder)), "");
      EXPECT_TRUE(s.output.contains(named)) << s.output.toStdString();
      EXPECT_TRUE(s.output.contains(QStringLiteral("apague-a"))) << s.output.toStdString();
    }
    const HostStart again = runHost(f.main);
    EXPECT_EQ(again.exitCode, 0) << again.output.toStdString();
    EXPECT_EQ(again.output.contains(named), !c.finished) << again.output.toStdString();
    if (!c.finished) {
      EXPECT_EQ(changes(left, filesIn(folder)), "");
      ASSERT_TRUE(QDir(folder).removeRecursively());
      const HostStart cleaned = runHost(f.main);
      EXPECT_EQ(cleaned.exitCode, 0) << cleaned.output.toStdString();
      EXPECT_FALSE(cleaned.output.contains(QStringLiteral("A pasta"))) << cleaned.output.toStdString();
    }
  }
}

// A creation's moves are finished by another session only once their creator is gone. The
// lock file deleted while a creation is held before its main file's move (a user cleaning the
// folder cannot see a host that is just starting): a host started then waits for that creation
// rather than finish it under it, and once it is let go (or killed), every file the second host
// used is still there, whole, and a third start opens the same files.
TEST(ACreation, HeldWhileTheLockFileIsDeletedIsNeverFinishedUnderItsCreator) {
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "the creator killed" : "the creator let go");
    Folder f;
    QTemporaryDir holds;
    const QString hold = holds.filePath(QStringLiteral("hold"));
    QProcess creator;
    ASSERT_TRUE(startHeldBeforeTheMainFilesMove(creator, f, hold));
    const QStringList folders = creationFolders(f.main);
    ASSERT_EQ(folders.size(), 1);
    ASSERT_TRUE(QFile::remove(f.main + QStringLiteral("-lock")));

    QProcess second;
    startHost(second, f.main);
    ASSERT_TRUE(second.waitForStarted(30000));
    // The second host either opens the creation's creator file (to wait for its lock) or ends.
    waitUntil(second, [&] { return hasOpen(second.processId(), folders.front() + QStringLiteral("/creator")); });
    if (killed)
      ASSERT_EQ(::kill(static_cast<pid_t>(creator.processId()), SIGKILL), 0);
    else
      ASSERT_TRUE(QFile::remove(hold));
    const HostStart first = finishHost(creator);
    EXPECT_EQ(first.exitCode, killed ? -1 : 0) << first.output.toStdString();
    const HostStart b = finishHost(second);
    ASSERT_EQ(b.exitCode, 0) << b.output.toStdString();
    QMap<QString, ino_t> used;
    for (const QString& file : databaseFiles(f.main)) used.insert(file, inodeOf(file));

    expectWholeDemoDatabase(f.main);
    EXPECT_EQ(creationFolders(f.main), QStringList());
    const HostStart third = runHost(f.main);
    EXPECT_EQ(third.exitCode, 0) << third.output.toStdString();
    for (const QString& file : databaseFiles(f.main)) EXPECT_EQ(inodeOf(file), used.value(file)) << file.toStdString();
    expectWholeDemoDatabase(f.main);
  }
}

// What SQLite keeps beside a file (its log, the log's index, a transaction's journal) found
// beside a file of a creation killed between its moves: another database's (the old file of
// that name was deleted with its log left), which SQLite would take for the finished file's own.
// The next start refuses by name and finishes nothing, nothing changes, and once the user has
// moved it away the creation is finished without it. Also when it comes while the next start
// waits for the writers' lock that the creation holds.
TEST(ACreation, KilledBetweenItsMovesIsNotFinishedBesideAnotherFilesLog) {
  struct Case {
    const char* suffix;
    int file;  // which file in the order of the moves: 0 moved already, 3 still to move
    bool whileWaiting;  // put there while the next start waits for the creation's lock
  };
  const std::vector<Case> cases = {{"-wal", 3, false}, {"-shm", 3, false}, {"-journal", 3, false},
                                   {"-journal", 0, false}, {"-wal", 3, true}};
  for (const Case& c : cases) {
    Folder f;
    const QString file = movesOf(f.main)[c.file];
    const QString companion = file + QLatin1String(c.suffix);
    SCOPED_TRACE((companion + (c.whileWaiting ? QStringLiteral(", while the next start waits") : QString())).toStdString());
    // An old database of that name, killed while it wrote: its log stays beside it.
    ASSERT_TRUE(leaveAKilledWritersLog(file));
    QTemporaryDir aside;
    const QString kept = aside.filePath(QStringLiteral("kept"));
    ASSERT_TRUE(QFile::rename(file + QStringLiteral("-wal"), kept));
    for (const char* s : {"", "-shm"}) QFile::remove(file + QLatin1String(s));
    if (QLatin1String(c.suffix) != QLatin1String("-wal")) overwrite(kept, "bytes of another program's file\n");

    const QString hold = aside.filePath(QStringLiteral("hold"));
    QMap<QString, QString> settings{{QStringLiteral("KEVRA_SHIM_AT"), QStringLiteral("before renameat2 %1").arg(movesOf(f.main)[3])}};
    if (c.whileWaiting) settings.insert(QStringLiteral("KEVRA_SHIM_HOLD"), hold);
    QProcess creator;
    startHost(creator, f.main, withShim(settings));
    HostStart s;
    if (c.whileWaiting) {
      ASSERT_TRUE(waitUntil(creator, [&] { return QFileInfo::exists(hold); }));
      QProcess next;
      startHost(next, f.main);
      ASSERT_TRUE(next.waitForStarted(30000));
      ASSERT_TRUE(waitUntil(next, [&] { return hasOpen(next.processId(), f.main + QStringLiteral("-lock")); }));
      ASSERT_TRUE(QFile::copy(kept, companion));
      ASSERT_EQ(::kill(static_cast<pid_t>(creator.processId()), SIGKILL), 0);
      finishHost(creator);
      s = finishHost(next);
    } else {
      ASSERT_EQ(finishHost(creator).exitCode, -1);
      ASSERT_TRUE(QFile::copy(kept, companion));
    }
    const auto before = filesIn(f.path);
    if (!c.whileWaiting) s = runHost(f.main);
    EXPECT_EQ(s.exitCode, 1) << s.output.toStdString();
    EXPECT_TRUE(s.output.contains(companion)) << s.output.toStdString();
    if (!c.whileWaiting) {
      EXPECT_EQ(changes(before, filesIn(f.path)), "");
    }
    EXPECT_FALSE(QFileInfo::exists(f.main));
    EXPECT_EQ(creationFolders(f.main).size(), 1);
    QFile bytes(companion), old(kept);
    ASSERT_TRUE(bytes.open(QIODevice::ReadOnly) && old.open(QIODevice::ReadOnly));
    EXPECT_EQ(bytes.readAll(), old.readAll());
    bytes.close();

    ASSERT_TRUE(QFile::remove(companion));
    const HostStart after = runHost(f.main);
    ASSERT_EQ(after.exitCode, 0) << after.output.toStdString();
    expectWholeDemoDatabase(f.main);
    EXPECT_EQ(creationFolders(f.main), QStringList());
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    EXPECT_NE(sqlite3_prepare_v2(h, "SELECT COUNT(*) FROM OLD_ROWS", -1, &st, nullptr), SQLITE_OK);
    sqlite3_finalize(st);
    sqlite3_close(h);
  }
}

// The record of a creation's moves is finished only while the files match it, in the order
// of the moves: a file of it replaced by a copy (the same bytes, another file), in the folder or
// in place, is another program's; a file in place written by another program (the same file,
// other bytes) is no longer the one the creation made; a file in place moved back into the
// folder, with files after it in place, is not where any of the creation's moves leaves it. The
// next start finishes nothing and changes nothing.
TEST(ACreation, WhoseFilesNoLongerMatchItsRecordIsLeftAsItIs) {
  auto replaceByCopy = [](const QString& file) {
    ASSERT_TRUE(QFile::copy(file, file + QStringLiteral(".copy")));
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::rename(file + QStringLiteral(".copy"), file));
  };
  struct Case {
    const char* what;
    std::function<void(const QString& folder, const QString& main)> change;
  };
  const std::vector<Case> cases = {
      {"a file still in its folder replaced by a copy",
       [&](const QString& folder, const QString&) { replaceByCopy(folder + QStringLiteral("/demo.db")); }},
      {"a file in place replaced by a copy",
       [&](const QString&, const QString& main) { replaceByCopy(schemaFile(main, schemaNames().front())); }},
      {"a file in place written by another program",
       [](const QString&, const QString& main) {
         QFile file(schemaFile(main, QStringLiteral("KEVRA_FIN")));
         ASSERT_TRUE(file.open(QIODevice::Append));
         const QByteArray notes = "notas do usuário\n";
         ASSERT_EQ(file.write(notes), notes.size());
       }},
      {"the first file moved back into its folder",
       [](const QString& folder, const QString& main) {
         const QString file = schemaFile(main, schemaNames().front());
         ASSERT_TRUE(QFile::rename(file, folder + QLatin1Char('/') + QFileInfo(file).fileName()));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder f;
    ASSERT_EQ(runHost(f.main, withShim({{QStringLiteral("KEVRA_SHIM_AT"), QStringLiteral("before renameat2 %1").arg(f.main)}}))
                  .exitCode,
              -1);
    const QStringList folders = creationFolders(f.main);
    ASSERT_EQ(folders.size(), 1);
    c.change(f.path + QLatin1Char('/') + folders.front(), f.main);
    const auto before = filesIn(f.path);
    const HostStart s = runHost(f.main);
    EXPECT_EQ(s.exitCode, 1) << s.output.toStdString();
    EXPECT_TRUE(s.output.contains(QStringLiteral("O arquivo principal %1 do banco de dados não existe").arg(f.main)))
        << s.output.toStdString();
    EXPECT_EQ(changes(before, filesIn(f.path)), "");
  }
}

// A creation is finished by another session only while its record names the creator file whose
// lock that session takes: the lock file deleted, and the creator file deleted and made again
// (another file under its name, whose lock nobody holds), while the creation is held before its
// main file's move. A host started then finishes nothing under the creation's creator, which
// then puts its main file in place, and the database is whole.
TEST(ACreation, WhoseCreatorFileWasMadeAgainIsNeverFinishedUnderItsCreator) {
  Folder f;
  QTemporaryDir holds;
  const QString hold = holds.filePath(QStringLiteral("hold"));
  QProcess creator;
  ASSERT_TRUE(startHeldBeforeTheMainFilesMove(creator, f, hold));
  const QStringList folders = creationFolders(f.main);
  ASSERT_EQ(folders.size(), 1);
  ASSERT_TRUE(QFile::remove(f.main + QStringLiteral("-lock")));
  const QString creatorFile = f.path + QLatin1Char('/') + folders.front() + QStringLiteral("/creator");
  ASSERT_TRUE(QFile::remove(creatorFile));
  overwrite(creatorFile, "");

  const HostStart second = runHost(f.main);
  EXPECT_EQ(second.exitCode, 1) << second.output.toStdString();
  EXPECT_TRUE(second.output.contains(QStringLiteral("O arquivo principal %1 do banco de dados não existe").arg(f.main)))
      << second.output.toStdString();
  ASSERT_TRUE(QFile::remove(hold));
  const HostStart first = finishHost(creator);
  EXPECT_EQ(first.exitCode, 0) << first.output.toStdString();
  expectWholeDemoDatabase(f.main);
  const HostStart third = runHost(f.main);
  EXPECT_EQ(third.exitCode, 0) << third.output.toStdString();
}

// The order in which a creation makes its moves lasting: its record synced before it is put in
// place and its folder synced after, both before the first move; the database's folder synced
// after the last schema file's move and before the main file's, and after the main file's. The
// same where files are moved by a link and an unlink.
TEST(ACreation, SyncsItsRecordAndTheFoldersAroundTheMainFilesMove) {
  for (const bool linking : {false, true}) {
    SCOPED_TRACE(linking ? "moved by link and unlink" : "moved by renameat2");
    Folder f;
    QTemporaryDir logs;
    const QString log = logs.filePath(QStringLiteral("calls"));
    QMap<QString, QString> settings{{QStringLiteral("KEVRA_SHIM_LOG"), log}};
    if (linking) settings.insert(QStringLiteral("KEVRA_SHIM_RENAMEAT2"), QString::number(EINVAL));
    const HostStart s = runHost(f.main, withShim(settings));
    ASSERT_EQ(s.exitCode, 0) << s.output.toStdString();
    expectWholeDemoDatabase(f.main);
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList calls = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The first call that succeeded, of `call` with `args`, at or after `from`; -1 if none.
    auto find = [&](const QString& call, const QString& args, qsizetype from = 0) {
      for (qsizetype i = std::max<qsizetype>(from, 0); i < calls.size(); ++i)
        if (calls[i] == call + QLatin1Char(' ') + args + QStringLiteral(" = 0")) return i;
      return qsizetype(-1);
    };
    const QStringList moves = movesOf(f.main);
    const QString folder = [&] {
      for (const QString& c : calls)
        if (c.startsWith(QStringLiteral("rename ")) && c.contains(QStringLiteral("/moves.part ")))
          return c.section(QLatin1Char(' '), 1, 1).section(QLatin1Char('/'), 0, -2);
      return QString();
    }();
    ASSERT_FALSE(folder.isEmpty()) << calls.join(QLatin1Char('\n')).toStdString();
    auto moveOf = [&](const QString& to) {
      const QString from = folder + QLatin1Char('/') + QFileInfo(to).fileName();
      return linking ? find(QStringLiteral("link"), from + QLatin1Char(' ') + to)
                     : find(QStringLiteral("renameat2"), from + QLatin1Char(' ') + to);
    };
    const qsizetype recordSynced = find(QStringLiteral("fsync"), folder + QStringLiteral("/moves.part"));
    const qsizetype recordInPlace = find(QStringLiteral("rename"), folder + QStringLiteral("/moves.part ") + folder + QStringLiteral("/moves"));
    const qsizetype folderSynced = find(QStringLiteral("fsync"), folder, recordInPlace);
    const qsizetype firstMove = moveOf(moves.front()), lastSchemaMove = moveOf(moves[moves.size() - 2]),
                    mainMove = moveOf(moves.back());
    const qsizetype syncBeforeMain = find(QStringLiteral("fsync"), f.path, lastSchemaMove);
    const qsizetype syncAfterMain = find(QStringLiteral("fsync"), f.path, mainMove);
    const std::string trace = calls.join(QLatin1Char('\n')).toStdString();
    EXPECT_GE(recordSynced, 0) << trace;
    EXPECT_LT(recordSynced, recordInPlace) << trace;
    EXPECT_GE(folderSynced, 0) << trace;
    EXPECT_LT(folderSynced, firstMove) << trace;
    EXPECT_GE(syncBeforeMain, 0) << trace;
    EXPECT_LT(syncBeforeMain, mainMove) << trace;
    EXPECT_GE(syncAfterMain, 0) << trace;
    EXPECT_GE(lastSchemaMove, firstMove) << trace;
  }
}

// A step of a creation that fails (the file system refuses it): the text names the database
// and the reason the system gave for that step, and the folder is left as it was, but for the
// lock file a creation makes and leaves. Files it had moved into place are taken back only
// while they are still the ones it made: one that a user has put there meanwhile stays.
TEST(ACreation, ThatFailsSaysWhyAndTakesBackOnlyItsOwnFiles) {
  struct Case {
    const char* what;
    QString at;     // %1: the database's folder
    QString after;  // the call the stop counts from
    int error;
    QString told;
    bool replaceOne;  // a user's file put at a moved file's name while the creation is held
  };
  const std::vector<Case> cases = {
      // The seeding session's close copies each file's log into the file (a checkpoint) and
      // deletes the log; a copy that fails leaves the log, whose pages the file alone lacks.
      {"the copy of the seeding's log into its file", QStringLiteral("before fdatasync %1/.demo.db.creating-*/demo.KEVRA_FIS.db"),
       QStringLiteral("unlink %1/.demo.db.creating-*/demo.KEVRA_FIS.db-wal"), EIO,
       QStringLiteral("o registro das gravações de demo.KEVRA_FIS.db não foi incorporado ao arquivo"), false},
      {"the record's sync", QStringLiteral("before fsync */moves.part"), {}, EIO,
       QStringLiteral("o registro das mudanças dos arquivos para o lugar não pôde ser gravado (Input/output error)"), false},
      {"the record's rename", QStringLiteral("before rename */moves"), {}, EXDEV,
       QStringLiteral("o registro das mudanças dos arquivos para o lugar não pôde ser gravado (Invalid cross-device link)"), false},
      {"the creation folder's sync", QStringLiteral("before fsync %1/.demo.db.creating-*"),
       QStringLiteral("rename */moves"), EIO,
       QStringLiteral("o registro das mudanças dos arquivos para o lugar não pôde ser gravado (Input/output error)"), false},
      {"the database folder's sync", QStringLiteral("before fsync %1"), {}, EIO,
       QStringLiteral("a lista de arquivos da pasta %1 não pôde ser gravada no disco (Input/output error)"), false},
      {"the main file's move", QStringLiteral("before renameat2 %1/demo.db"), {}, EIO,
       QStringLiteral("o arquivo %1/demo.db não pôde ser posto no lugar (Input/output error)"), false},
      {"the main file's move, a user's file put in place meanwhile", QStringLiteral("before renameat2 %1/demo.db"), {}, EIO,
       QStringLiteral("%1/demo.KEVRA.db não foi apagado: não é mais o arquivo que esta criação pôs no lugar"), true},
  };
  const QByteArray notes = "notas do usuário\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder f;
    QTemporaryDir holds;
    const QString hold = holds.filePath(QStringLiteral("hold"));
    auto in = [&](const QString& text) { return text.contains(QStringLiteral("%1")) ? text.arg(f.path) : text; };
    QMap<QString, QString> settings{{QStringLiteral("KEVRA_SHIM_AT"), in(c.at)},
                                    {QStringLiteral("KEVRA_SHIM_FAIL"), QString::number(c.error)},
                                    {QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8")}};
    if (!c.after.isEmpty()) settings.insert(QStringLiteral("KEVRA_SHIM_AFTER"), in(c.after));
    if (c.replaceOne) settings.insert(QStringLiteral("KEVRA_SHIM_HOLD"), hold);
    const QString replaced = schemaFile(f.main, QStringLiteral("KEVRA"));
    QProcess p;
    startHost(p, f.main, withShim(settings));
    if (c.replaceOne) {
      ASSERT_TRUE(waitUntil(p, [&] { return QFileInfo::exists(hold); }));
      ASSERT_TRUE(QFile::remove(replaced));
      overwrite(replaced, notes);
      ASSERT_TRUE(QFile::remove(hold));
    }
    const HostStart s = finishHost(p);
    EXPECT_EQ(s.exitCode, 1) << s.output.toStdString();
    EXPECT_TRUE(s.output.contains(QStringLiteral("Não foi possível criar o banco de dados %1").arg(f.main)))
        << s.output.toStdString();
    EXPECT_TRUE(s.output.contains(in(c.told))) << s.output.toStdString();
    const QStringList left = QDir(f.path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QStringList expected{QStringLiteral("demo.db-lock")};
    if (c.replaceOne) expected << QStringLiteral("demo.KEVRA.db");
    EXPECT_EQ(QSet<QString>(left.begin(), left.end()), QSet<QString>(expected.begin(), expected.end()))
        << left.join(QLatin1Char(' ')).toStdString();
    if (c.replaceOne) {
      QFile kept(replaced);
      ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
      EXPECT_EQ(kept.readAll(), notes);
    }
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

// The number of the first page of the last table of `file` (the one made last) and the file's
// page size, read with SQLite from a copy (the file itself is left as it is).
std::pair<int, int> lastTableRoot(const QString& file) {
  QTemporaryDir dir;
  const QString copy = dir.filePath(QStringLiteral("copy.db"));
  EXPECT_TRUE(QFile::copy(file, copy));
  sqlite3* h = nullptr;
  sqlite3_open_v2(QFile::encodeName(copy).constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(h, "SELECT MAX(rootpage), (SELECT page_size FROM pragma_page_size) FROM sqlite_master "
                        "WHERE type = 'table'", -1, &st, nullptr);
  std::pair<int, int> root{0, 0};
  if (sqlite3_step(st) == SQLITE_ROW) root = {sqlite3_column_int(st, 0), sqlite3_column_int(st, 1)};
  sqlite3_finalize(st);
  sqlite3_close(h);
  return root;
}

// What SQLite's quick check says first of `file` with its log beside it, read from copies.
QString firstProblemOf(const QString& file) {
  QTemporaryDir dir;
  const QString copy = dir.filePath(QStringLiteral("copy.db"));
  EXPECT_TRUE(QFile::copy(file, copy));
  if (QFileInfo::exists(file + QStringLiteral("-wal"))) {
    EXPECT_TRUE(QFile::copy(file + QStringLiteral("-wal"), copy + QStringLiteral("-wal")));
  }
  sqlite3* h = nullptr;
  sqlite3_open_v2(QFile::encodeName(copy).constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(h, "PRAGMA quick_check(1)", -1, &st, nullptr);
  const QString problem = sqlite3_step(st) == SQLITE_ROW
                              ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))
                              : QString::fromUtf8(sqlite3_errmsg(h));
  sqlite3_finalize(st);
  sqlite3_close(h);
  return problem.section(QStringLiteral("***\n"), -1).trimmed();
}

// A damaged file under one of the database's names (a page of one of its tables overwritten by
// bytes that mean nothing, as a failing disk or a copy over a file in use leaves one): the
// start refuses it before the session goes to the plug-in, naming it with the first problem
// SQLite's quick check finds and what to do, and nothing is written into any file. Also with a
// log of the file's own beside it (a program that wrote it was killed): nothing of the log is
// copied into the damaged file, and the log stays as it is.
TEST_F(DatabaseFolder, ADamagedFileIsRefusedAtStartWithItsFirstProblemAndStaysAsItIs) {
  // Where the file is damaged: a table's first page (found by the start's check), the file's
  // header, or its schema's page (both found when the session reads the schema).
  enum class Where { TablePage, Header, SchemaPage };
  struct Case {
    QString file;
    const char* log;  // what a writer killed while it wrote left in the file's log, if any
    QString language;
    Where where;
    QString told;  // %1: the file, %2: the check's first problem
  };
  // A row changed in place: the log holds that table's page alone, not the first page.
  const char* row = "UPDATE KV_SEQUENCE SET NEXT_VALUE = NEXT_VALUE + 1;";
  const QString pt = QStringLiteral(" está danificado; a verificação do SQLite (quick_check) encontrou nele: %2\n"
                                    "Nenhum arquivo foi alterado.");
  const std::vector<Case> cases = {
      {QStringLiteral("demo.db"), nullptr, QStringLiteral("1"), Where::TablePage,
       QStringLiteral("o arquivo principal %1") + pt},
      {QStringLiteral("demo.KEVRA.db"), nullptr, QStringLiteral("1"), Where::TablePage,
       QStringLiteral("o arquivo %1 do esquema KEVRA") + pt},
      {QStringLiteral("demo.KEVRA_PEC.db"), nullptr, QStringLiteral("1"), Where::TablePage,
       QStringLiteral("o arquivo %1 do esquema KEVRA_PEC") + pt},
      {QStringLiteral("demo.KEVRA.db"), kOldRows, QStringLiteral("1"), Where::TablePage,
       QStringLiteral("o arquivo %1 do esquema KEVRA") + pt},
      {QStringLiteral("demo.KEVRA_FIN.db"), nullptr, QStringLiteral("3"), Where::TablePage,
       QStringLiteral("the file %1 of the schema KEVRA_FIN is damaged; SQLite's check (quick_check) found in it: %2\n"
                      "No file was changed.")},
      {QStringLiteral("demo.KEVRA.db"), row, QStringLiteral("1"), Where::Header,
       QStringLiteral("o arquivo %1 do esquema KEVRA não é um banco de dados (o conteúdo é outro, ou o arquivo está "
                      "danificado).\nNenhum arquivo foi alterado.")},
      {QStringLiteral("demo.KEVRA.db"), row, QStringLiteral("1"), Where::SchemaPage,
       QStringLiteral("o arquivo %1 do esquema KEVRA está danificado.\nNenhum arquivo foi alterado.")},
      {QStringLiteral("demo.db"), "UPDATE DUAL SET DUMMY = 'Y';", QStringLiteral("1"), Where::SchemaPage,
       QStringLiteral("o arquivo principal %1 está danificado.\nNenhum arquivo foi alterado.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.file + (c.log ? QStringLiteral(", with a log") : QString()) + QStringLiteral(", language ") +
                  c.language + QStringLiteral(", damaged at ") + QString::number(static_cast<int>(c.where)))
                     .toStdString());
    QTemporaryDir dir;
    copyDatabase(dir.path());
    const QString main = dir.filePath(QStringLiteral("demo.db"));
    const QString broken = dir.filePath(c.file);
    const auto [root, pageSize] = lastTableRoot(broken);
    ASSERT_GT(root, 1);
    if (c.log) {
      ASSERT_TRUE(leaveAKilledWritersLog(broken, c.log));
      ASSERT_GT(QFileInfo(broken + QStringLiteral("-wal")).size(), 0);
    }
    {
      // The file's header is its first 100 bytes; the rest of its first page is the schema's.
      const qint64 at = c.where == Where::TablePage ? qint64(root - 1) * pageSize : c.where == Where::Header ? 0 : 100;
      const int bytes = c.where == Where::TablePage ? pageSize : c.where == Where::Header ? 100 : pageSize - 100;
      QFile f(broken);
      ASSERT_TRUE(f.open(QIODevice::ReadWrite));
      ASSERT_TRUE(f.seek(at));
      ASSERT_EQ(f.write(kevra::test::randomBytes(bytes)), bytes);
    }
    const QString problem = firstProblemOf(broken);
    ASSERT_NE(problem, QStringLiteral("ok"));
    // The log's index is rebuilt by the first program that opens the file: it is SQLite's
    // own, and tells nothing of the file.
    auto withoutIndexes = [](QMap<QString, QByteArray> files) {
      files.removeIf([](const auto& f) { return f.key().endsWith(QStringLiteral("-shm")); });
      return files;
    };
    const auto before = withoutIndexes(filesIn(dir.path()));
    const HostStart s = runHost(main, {QStringLiteral("--language"), c.language});
    EXPECT_EQ(s.exitCode, 1) << s.output.toStdString();
    EXPECT_TRUE(s.output.contains(c.where == Where::TablePage ? c.told.arg(broken, problem) : c.told.arg(broken)))
        << s.output.toStdString();
    EXPECT_TRUE(s.output.contains(c.language == QStringLiteral("3") ? QStringLiteral("restore that file from a backup")
                                                                     : QStringLiteral("restaure esse arquivo de uma cópia de segurança")))
        << s.output.toStdString();
    EXPECT_EQ(changes(before, withoutIndexes(filesIn(dir.path()))), "");
  }
}

// A backup moved into the place of a file that a session has open (`mv`, as a user restores
// one while a host runs): the session's writes are refused, and its close leaves its log at the
// path, where SQLite would read it as the moved-in file's own. The next start reads the moved-in
// file as itself; the old log is set aside with its index, under names that say what they are,
// and the start's warning names it. The start after that says nothing of it.
const QString kQueueAnEmail = QStringLiteral(
    "INSERT INTO KEVRA.NOTIFICACAO (ID_NOTIFICACAO, ID_PROCESSO_NOTIFICACAO, DATA_CRIACAO, USUARIO_CRIACAO, TIPO, "
    "ENVIADO) VALUES ((SELECT 100 + COUNT(*) FROM KEVRA.NOTIFICACAO), 7, '2026-01-02 10:00:00', 'MLIMA', 'E', 0);");

// The e-mails queued in the database of `main`, as SQLite reads its queue's file alone.
int emails(const QString& main) {
  sqlite3* h = nullptr;
  sqlite3_open_v2(QFile::encodeName(schemaFile(main, QStringLiteral("KEVRA"))).constData(), &h, SQLITE_OPEN_READWRITE,
                  nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(h, "SELECT COUNT(*) FROM NOTIFICACAO", -1, &st, nullptr);
  const int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
  sqlite3_finalize(st);
  sqlite3_close(h);
  return n;
}

// Two demo databases: one a host runs on, and a backup with 6 e-mails queued.
struct LiveAndBackup {
  Folder live, other;
  QString user = QString::fromLatin1(kevra::erpdb::kDemoUser);
  QString queue = schemaFile(live.main, QStringLiteral("KEVRA"));
  ::testing::AssertionResult make() {
    if (runHost(live.main).exitCode != 0 || runHost(other.main).exitCode != 0)
      return ::testing::AssertionFailure() << "a demo database was not made";
    auto backup = kevra::erpdb::ErpSession::open(other.main, user);
    for (int i = 0; i < 6; ++i) backup->runScript(kQueueAnEmail);
    return ::testing::AssertionSuccess();
  }
  // The logs of the queue's file set aside at a start.
  QStringList logsAside() const {
    return QDir(live.path).entryList({QStringLiteral("demo.KEVRA.db-wal.*")}, QDir::Files);
  }
};

TEST(AFileReplacedUnderASession, IsReadAsItselfAtTheNextStartAndTheOldLogIsKeptAside) {
  LiveAndBackup d;
  ASSERT_TRUE(d.make());
  ASSERT_EQ(emails(d.other.main), 6);
  QByteArray oldLog;
  {
    auto running = kevra::erpdb::ErpSession::open(d.live.main, d.user);
    running->runScript(kQueueAnEmail);
    ASSERT_EQ(::rename(QFile::encodeName(schemaFile(d.other.main, QStringLiteral("KEVRA"))).constData(),
                       QFile::encodeName(d.queue).constData()),
              0);
    EXPECT_THROW(running->runScript(kQueueAnEmail), kevra::db::DatabaseError);
    QFile log(d.queue + QStringLiteral("-wal"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    oldLog = log.readAll();
  }
  ASSERT_FALSE(oldLog.isEmpty());
  ASSERT_TRUE(QFileInfo::exists(d.queue + QStringLiteral("-wal")));  // left by the close

  const HostStart next = runHost(d.live.main);
  ASSERT_EQ(next.exitCode, 0) << next.output.toStdString();
  const QStringList aside = d.logsAside();
  ASSERT_EQ(aside.size(), 1) << next.output.toStdString();
  EXPECT_TRUE(aside.front().startsWith(QStringLiteral("demo.KEVRA.db-wal.of-a-replaced-file-")))
      << aside.front().toStdString();
  const QString kept = d.live.path + QLatin1Char('/') + aside.front();
  QFile log(kept);
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_EQ(log.readAll(), oldLog);
  EXPECT_EQ(QDir(d.live.path).entryList({QStringLiteral("demo.KEVRA.db-shm.of-a-replaced-file-*")}, QDir::Files).size(), 1);
  EXPECT_TRUE(next.output.contains(
      QStringLiteral("O registro das gravações %1-wal não era do arquivo %1 que está agora nesse caminho").arg(d.queue)))
      << next.output.toStdString();
  EXPECT_TRUE(next.output.contains(QStringLiteral("guardado à parte, sem ser usado, como %1").arg(kept))) << next.output.toStdString();
  EXPECT_EQ(emails(d.live.main), 6);
  EXPECT_EQ(kevra::test::integrityCheck(d.queue), QStringLiteral("ok"));

  const HostStart third = runHost(d.live.main);
  EXPECT_EQ(third.exitCode, 0) << third.output.toStdString();
  EXPECT_FALSE(third.output.contains(QStringLiteral("O registro das gravações"))) << third.output.toStdString();
  EXPECT_EQ(emails(d.live.main), 6);
  EXPECT_TRUE(QFileInfo::exists(kept));
}

// A backup copied to the path of a file deleted under a session (`rm`, then `cp`, as a user
// restores one while a host runs): the file system gives a deleted file's inode number to a
// file made after it, so the copy can have the old file's number. The old file's log is still
// not the copy's: it is set aside, and the copy is read as itself.
TEST(AFileReplacedUnderASession, ByACopyWithTheOldFilesInodeNumberIsReadAsItself) {
  LiveAndBackup d;
  ASSERT_TRUE(d.make());
  ino_t old = 0;
  {
    auto running = kevra::erpdb::ErpSession::open(d.live.main, d.user);
    running->runScript(kQueueAnEmail);
    old = inodeOf(d.queue);
    ASSERT_EQ(::unlink(QFile::encodeName(d.queue).constData()), 0);
    EXPECT_THROW(running->runScript(kQueueAnEmail), kevra::db::DatabaseError);
  }
  ASSERT_TRUE(QFileInfo::exists(d.queue + QStringLiteral("-wal")));  // left by the close
  // Copies of the backup are made until one has the old file's number (the old file went with
  // the session's close), and that one is put in place.
  QStringList others;
  bool copied = false;
  for (int i = 0; i < 1000 && !copied; ++i) {
    const QString copy = d.live.path + QStringLiteral("/copy-%1").arg(i);
    ASSERT_TRUE(QFile::copy(schemaFile(d.other.main, QStringLiteral("KEVRA")), copy));
    if (inodeOf(copy) == old)
      copied = ::rename(QFile::encodeName(copy).constData(), QFile::encodeName(d.queue).constData()) == 0;
    else
      others << copy;
  }
  for (const QString& f : others) QFile::remove(f);
  if (!copied) GTEST_SKIP() << "the file system gave the old file's inode number to none of 1000 new files";

  const HostStart next = runHost(d.live.main);
  ASSERT_EQ(next.exitCode, 0) << next.output.toStdString();
  EXPECT_EQ(d.logsAside().size(), 1) << next.output.toStdString();
  EXPECT_TRUE(next.output.contains(QStringLiteral("O registro das gravações %1-wal não era do arquivo").arg(d.queue)))
      << next.output.toStdString();
  EXPECT_EQ(emails(d.live.main), 6);
  EXPECT_EQ(kevra::test::integrityCheck(d.queue), QStringLiteral("ok"));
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
       QStringLiteral("o disco da pasta %1 está cheio. Libere espaço nesse disco e tente de novo."),
       {QStringLiteral("demo.db-lock")}},
      {"a read-only folder",
       QStringLiteral("mount -t tmpfs tmpfs \"$D\" && echo nota > \"$D/nota.txt\" && mount -o remount,ro \"$D\""),
       QStringLiteral("não permite gravação (Read-only file system)"), {QStringLiteral("nota.txt")}},
  };
  // Whether this machine lets the test mount file systems of its own, asked once before the cases
  // (exit 77 when it does not), so that whatever fails inside a case fails the test.
  {
    QTemporaryDir dir;
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("D"), dir.path());
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral("sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("unshare --mount sh -c 'mount -t tmpfs -o size=400k tmpfs \"$D\" && "
                                "mount -o remount,ro \"$D\"' || exit 77")});
    ASSERT_TRUE(probe.waitForFinished(60000));
    if (probe.exitCode() == 77) {
      GTEST_SKIP() << "no file system of the test's own: " << probe.readAll().toStdString();
    }
    ASSERT_EQ(probe.exitCode(), 0) << probe.readAll().toStdString();
  }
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
             QStringLiteral("%1 || { echo \"mount failed\"; exit 2; }; \"$HOST\" --smoke --database \"$D/demo.db\"; "
                            "echo \"exit $?\"; echo left; ls -A \"$D\"")
                 .arg(c.mount)});
    ASSERT_TRUE(p.waitForFinished(180000));
    const QString output = QString::fromUtf8(p.readAll());
    ASSERT_EQ(p.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("Não foi possível criar o banco de dados %1/demo.db").arg(folder)))
        << output.toStdString();
    EXPECT_TRUE(output.contains(c.told.contains(QStringLiteral("%1")) ? c.told.arg(folder) : c.told))
        << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral(".creating-"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("exit 1\n"))) << output.toStdString();
    const QString left = output.section(QStringLiteral("left\n"), -1);
    EXPECT_EQ(left.split(QLatin1Char('\n'), Qt::SkipEmptyParts), c.left) << output.toStdString();
  }
}

}  // namespace
