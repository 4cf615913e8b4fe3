// One session's statements and the other connections that share its files: no statement stays
// in progress once the call that ran it returns, so another connection's commit never leaves
// this session on a stale snapshot (its next write would fail at once, and for good).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTranslator>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "erp_fixture.h"
#include "busy_text.h"
#include "file_bytes.h"
#include "lock_file_probe.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/erpdb/write_lock.h"

using kevra::db::DatabaseError;
using kevra::erpdb::WriteLock;
using kevra::test::ErpFixture;
using kevra::test::overwrite;
using kevra::test::randomBytes;
using kevra::test::waitedSeconds;
using kevra::test::waitedSecondsAtLeast;
using namespace std::chrono_literals;

namespace {

// A plain SQLite connection of its own on the database's files, as another program has.
class Outside {
 public:
  explicit Outside(const QString& mainPath) {
    sqlite3_open_v2(mainPath.toUtf8().constData(), &h_, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(h_, 5000);
    exec("ATTACH DATABASE '" + kevra::erpdb::schemaFile(mainPath, QStringLiteral("KEVRA")).toStdString() +
         "' AS KEVRA");
  }
  ~Outside() { sqlite3_close(h_); }
  int exec(const std::string& sql) { return sqlite3_exec(h_, sql.c_str(), nullptr, nullptr, nullptr); }
  sqlite3* handle() const { return h_; }

 private:
  sqlite3* h_ = nullptr;
};

class SessionStatements : public ::testing::Test {
 protected:
  void SetUp() override {
    erp.adopt(db);
    erp.script(QStringLiteral(
        "CREATE TABLE KEVRA.MUITAS AS WITH RECURSIVE C(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM C "
        "WHERE X < 5000) SELECT X CODIGO, 'Linha ' || X NOME FROM C"));
  }
  double nextval() {
    kevra::db::Query q;
    q.setSqlText(QStringLiteral("SELECT KEVRA.SQ_NOTIFICACAO.NEXTVAL SEQUENCIAL FROM DUAL"));
    q.open();
    return q.field(0).asFloat();
  }
  ErpFixture erp;
  kevra::db::Database db{QStringLiteral("Data_Base")};
};

// Datasets left as a dialog leaves them between user actions: open on their first rows, at
// the end, in the middle of a navigation, with a bookmark, with cached changes. None keeps a
// statement running, their rows and navigation stay as they were, and another connection's
// commits between two sequence numbers do not stop the session from writing.
TEST_F(SessionStatements, OpenDatasetsKeepNoStatementRunningAndOutsideCommitsDoNotStopWrites) {
  kevra::db::Query primeira, meio, fim, cache;
  for (auto* q : {&primeira, &meio, &fim, &cache})
    q->setSqlText(QStringLiteral("SELECT CODIGO, NOME FROM KEVRA.MUITAS ORDER BY CODIGO"));
  primeira.open();
  meio.open();
  for (int i = 0; i < 1200; ++i) meio.next();
  const kevra::db::Bookmark marca = meio.bookmark();
  fim.open();
  fim.last();
  cache.setCachedUpdates(true);
  cache.open();
  cache.next();
  cache.edit();
  cache.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("mudada"));
  cache.post();
  EXPECT_EQ(kevra::erpdb::statementsInProgress(), QStringList());

  const double antes = nextval();
  Outside outra(erp.path());
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(outra.exec("UPDATE KEVRA.KV_SEQUENCE SET NEXT_VALUE = NEXT_VALUE + 10 "
                         "WHERE SEQUENCE_NAME = 'KEVRA.SQ_NOTIFICACAO'"),
              SQLITE_OK);
    EXPECT_EQ(nextval(), antes + 11 * (i + 1)) << i;
  }
  EXPECT_EQ(kevra::erpdb::statementsInProgress(), QStringList());

  EXPECT_EQ(primeira.field(0).asInteger(), 1);
  EXPECT_EQ(meio.field(0).asInteger(), 1201);
  meio.first();
  meio.gotoBookmark(marca);
  EXPECT_EQ(meio.field(1).asString(), QStringLiteral("Linha 1201"));
  EXPECT_EQ(fim.recordCount(), 5000);
  EXPECT_EQ(fim.field(0).asInteger(), 5000);
  EXPECT_TRUE(cache.updatesPending());
  EXPECT_EQ(cache.field(1).asString(), QStringLiteral("mudada"));
  int linhas = 1;
  while (!(primeira.next(), primeira.eof())) ++linhas;
  EXPECT_EQ(linhas, 5000);
}

// A read that fails in the middle of its rows: the rows before the failure come, then the
// error, and nothing stays running.
TEST_F(SessionStatements, AReadThatFailsMidwayGivesItsRowsThenTheErrorAndEnds) {
  erp.script(QStringLiteral("UPDATE KEVRA.MUITAS SET NOME = 'Linha x' WHERE CODIGO = 3000"));
  kevra::db::Query q;
  q.setSqlText(QStringLiteral("SELECT CODIGO, TO_NUMBER(SUBSTR(NOME, 7)) N FROM KEVRA.MUITAS"));
  q.open();
  EXPECT_EQ(kevra::erpdb::statementsInProgress(), QStringList());
  EXPECT_THROW(q.recordCount(), DatabaseError);
  EXPECT_EQ(q.fetchedCount(), 2999);
  EXPECT_EQ(kevra::erpdb::statementsInProgress(), QStringList());
}

// The idle check sees a statement left in the middle of its rows on a session's connection.
TEST_F(SessionStatements, TheIdleCheckNamesAStatementInProgress) {
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(erp.session().handle(), "SELECT CODIGO FROM KEVRA.MUITAS", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(kevra::erpdb::statementsInProgress(), QStringList{QStringLiteral("SELECT CODIGO FROM KEVRA.MUITAS")});
  sqlite3_reset(st);
  EXPECT_EQ(kevra::erpdb::statementsInProgress(), QStringList());
  sqlite3_finalize(st);
}

// The descriptors of this process open on `file` (SQLite opens each file once per connection).
int descriptorsOn(const QString& file) {
  int n = 0;
  const QByteArray target = QFile::encodeName(QFileInfo(file).canonicalFilePath());
  for (const QString& fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
    char link[4096];
    const ssize_t len = ::readlink(("/proc/self/fd/" + fd.toLatin1()).constData(), link, sizeof link);
    if (len > 0 && QByteArray(link, static_cast<int>(len)) == target) ++n;
  }
  return n;
}

// A session that drew numbers of several sequences, wrote and read, closes its connection whole
// when it goes: no statement it kept prepared holds the connection, and with it the files, open.
// (The only session of the process on those files: SQLite keeps a file's descriptor open while
// another connection of the process holds locks on the file.)
TEST(ClosingASession, ASessionThatDrewNumbersClosesItsFilesWhenItGoes) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("erp.db"));
  kevra::erpdb::createDemoDatabase(path, QString::fromLatin1(kevra::erpdb::kDemoUser));
  const QString kevraFile = kevra::erpdb::schemaFile(path, QStringLiteral("KEVRA"));
  {
    auto session = kevra::erpdb::ErpSession::open(path, QString::fromLatin1(kevra::erpdb::kDemoUser));
    for (const char* sql : {"SELECT KEVRA.SQ_NOTIFICACAO.NEXTVAL FROM DUAL",
                            "SELECT KEVRA.SQ_NOTIFICACAO_ANEXO.NEXTVAL FROM DUAL",
                            "SELECT KEVRA.SQ_NOTIFICACAO.NEXTVAL FROM DUAL",
                            "SELECT COUNT(*) FROM KEVRA.NOTIFICACAO"})
      ASSERT_EQ(session->dialect()->execute(session->database(), QString::fromLatin1(sql), {}).error, QString()) << sql;
    EXPECT_GT(descriptorsOn(kevraFile), 0);
  }
  EXPECT_EQ(descriptorsOn(kevraFile), 0) << "the closed session's connection still holds the file";
}

// ---- waits for other sessions and programs ------------------------------------------------

// A lock that another session or program holds past the wait gives the busy text, after the
// wait and not before; once the lock goes, the same statement goes through.
// A session's writing statements that follow one another closely, beside another session that
// waits: each one lets the writers' lock go as it ends (the other session's description sees it
// free once the statement has returned), so the waiter has its turn between them.
TEST_F(SessionStatements, EveryWriteLetsTheWritersLockGoAsItEndsBesideAWaiter) {
  kevra::test::LockFile file(kevra::erpdb::writeLockFile(erp.path()));
  struct flock mark = kevra::test::byteRange(F_WRLCK, kevra::test::clockMark(), 1);
  ASSERT_EQ(::fcntl(file.fd(), F_OFD_SETLK, &mark), 0);
  for (int n = 10001; n <= 10003; ++n) {
    kevra::db::Query q;
    q.setSqlText(QStringLiteral("INSERT INTO KEVRA.MUITAS (CODIGO, NOME) VALUES (%1, 'Nova')").arg(n));
    q.execSql();
    EXPECT_FALSE(file.heldElsewhere()) << n << ": the writers' lock held past the statement's end";
  }
}

TEST_F(SessionStatements, ALockHeldPastTheWaitGivesTheBusyTextAfterTheWait) {
  erp.session().setBusyTimeout(300);
  const QString kevraFile = kevra::erpdb::schemaFile(erp.path(), QStringLiteral("KEVRA"));
  struct Holder {
    const char* what;
    std::function<std::function<void()>()> take;  // takes the lock, returns how to let it go
  };
  const Holder holders[] = {
      {"another session's writers' lock",
       [&] {
         auto lock = std::make_shared<WriteLock>(kevra::erpdb::writeLockFile(erp.path()));
         EXPECT_TRUE(lock->acquire(WriteLock::Clock::now() + 1s));
         return std::function<void()>([lock] { lock->release(); });
       }},
      {"a program writing KEVRA's file outside the writers' lock",
       [&] {
         auto outra = std::make_shared<Outside>(erp.path());
         EXPECT_EQ(outra->exec("BEGIN IMMEDIATE; UPDATE KEVRA.KV_SEQUENCE SET NEXT_VALUE = NEXT_VALUE + 5 "
                               "WHERE SEQUENCE_NAME = 'KEVRA.SQ_NOTIFICACAO'"),
                   SQLITE_OK);
         return std::function<void()>([outra] { outra->exec("COMMIT"); });
       }},
  };
  double esperado = nextval() + 1;
  for (const Holder& holder : holders) {
    SCOPED_TRACE(holder.what);
    const auto letGo = holder.take();
    QElapsedTimer relogio;
    relogio.start();
    try {
      nextval();
      ADD_FAILURE() << "a number while the lock was held";
    } catch (const DatabaseError& e) {
      EXPECT_GE(relogio.elapsed(), 280);
      EXPECT_TRUE(e.isBusy()) << e.what();
      EXPECT_TRUE(e.message().startsWith(QStringLiteral("ORA-00054"))) << e.what();
      EXPECT_TRUE(e.message().contains(QStringLiteral("Banco de dados ocupado por outra sessão: a espera de ")))
          << e.what();
      EXPECT_GE(waitedSeconds(e.message()), 0.2) << e.what();  // most of it, the rest went on running
      EXPECT_LE(waitedSecondsAtLeast(e.message()), relogio.elapsed() / 1000.0) << e.what();
      EXPECT_FALSE(e.message().contains(QStringLiteral("database is locked"))) << e.what();
    }
    letGo();
    if (std::string(holder.what).find("program") != std::string::npos) esperado += 5;
    EXPECT_EQ(nextval(), esperado);
    ++esperado;
  }
  EXPECT_EQ(kevra::erpdb::statementsInProgress(), QStringList());
}

// The busy text says how long the statement really waited, not the wait it was allowed: a block
// that spends 0.4 s of its 1 s on its own work before it meets a file that a program holds has
// waited the rest, and says so.
TEST_F(SessionStatements, TheBusyTextSaysTheTimeReallyWaited) {
  // A trigger that works for 0.4 s (SQLite's own sleep) on each row written to KEVRA.PAUSA.
  sqlite3_create_function_v2(
      erp.session().handle(), "test_pause_ms", 1, SQLITE_UTF8, nullptr,
      [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        std::this_thread::sleep_for(std::chrono::milliseconds(sqlite3_value_int(argv[0])));
        sqlite3_result_null(ctx);
      },
      nullptr, nullptr, nullptr);
  erp.script(QStringLiteral(
      "CREATE TABLE KEVRA.PAUSA (X NUMBER); CREATE TABLE KEVRA_FIN.ESPERA (X NUMBER);"
      "CREATE TEMP TRIGGER PAUSA_TRABALHA AFTER INSERT ON KEVRA.PAUSA BEGIN SELECT test_pause_ms(400); END;"));
  sqlite3* programa = nullptr;
  ASSERT_EQ(sqlite3_open_v2(kevra::erpdb::schemaFile(erp.path(), QStringLiteral("KEVRA_FIN")).toUtf8().constData(),
                            &programa, SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(programa, "BEGIN IMMEDIATE; INSERT INTO ESPERA VALUES (0)", nullptr, nullptr, nullptr), SQLITE_OK);
  erp.session().setBusyTimeout(1000);
  QElapsedTimer relogio;
  relogio.start();
  try {
    kevra::db::Query bloco;
    bloco.setSqlText(QStringLiteral(
        "BEGIN INSERT INTO KEVRA.PAUSA (X) VALUES (1); INSERT INTO KEVRA_FIN.ESPERA (X) VALUES (1); END;"));
    bloco.execSql();
    ADD_FAILURE() << "written while the program held the file";
  } catch (const DatabaseError& e) {
    const double elapsed = relogio.elapsed() / 1000.0;
    const double waited = waitedSeconds(e.message());
    EXPECT_GE(waited, 0) << e.what();
    EXPECT_GE(elapsed, 1.0) << e.what();
    EXPECT_LT(waited, 0.95) << e.what();                 // not the 1 s allowed
    EXPECT_LE(waited, elapsed - 0.4 + 0.05) << e.what();  // the time after the work, rounded
  }
  sqlite3_exec(programa, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(programa);
  EXPECT_EQ(erp.value(QStringLiteral("SELECT COUNT(*) FROM KEVRA.PAUSA")).toInt(), 0);  // the block undone
}

// The busy text in the language the plug-in made active (its translator installed).
TEST_F(SessionStatements, TheBusyTextIsInTheUsersLanguage) {
  QTranslator english;
  ASSERT_TRUE(english.load(QStringLiteral(":/kevra/i18n/kevra_en.qm")));
  QCoreApplication::installTranslator(&english);
  erp.session().setBusyTimeout(1500);
  WriteLock outra(kevra::erpdb::writeLockFile(erp.path()));
  ASSERT_TRUE(outra.acquire(WriteLock::Clock::now() + 1s));
  erp.session().setBusyTimeout(100);
  try {
    nextval();
    ADD_FAILURE() << "a number while the lock was held";
  } catch (const DatabaseError& e) {
    EXPECT_TRUE(e.isBusy());
    EXPECT_TRUE(e.message().contains(QStringLiteral("Database busy with another session: the wait of "))) << e.what();
    EXPECT_GE(waitedSeconds(e.message()), 0.1) << e.what();  // in English figures
  }
  QCoreApplication::removeTranslator(&english);
}

// A sqlite3 process that takes a sequence number between two of this session's: the session
// goes on numbering after it.
TEST_F(SessionStatements, ASqliteProcessCommittingBetweenTwoNumbersDoesNotStopTheSession) {
  const QString cli = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
  if (cli.isEmpty()) GTEST_SKIP() << "no sqlite3 program";
  kevra::db::Query aberta;  // a dataset left open, as a dialog keeps one
  aberta.setSqlText(QStringLiteral("SELECT CODIGO FROM KEVRA.MUITAS"));
  aberta.open();
  const double primeiro = nextval();
  QProcess sqlite;
  sqlite.start(cli, {kevra::erpdb::schemaFile(erp.path(), QStringLiteral("KEVRA")),
                     QStringLiteral("UPDATE KV_SEQUENCE SET NEXT_VALUE = NEXT_VALUE + 1 "
                                    "WHERE SEQUENCE_NAME = 'KEVRA.SQ_NOTIFICACAO'; SELECT COUNT(*) FROM NOTIFICACAO;")});
  ASSERT_TRUE(sqlite.waitForFinished(30000));
  ASSERT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().toStdString();
  EXPECT_EQ(nextval(), primeiro + 2);
  EXPECT_EQ(nextval(), primeiro + 3);
}

// The lock file deleted while a session's transaction is open: a session that opens after that
// takes the writers' lock of the new file, beside that transaction. When the other commits
// between this one's read and its write, the write cannot go on from what it read: it fails at
// once, saying that the data changed under its transaction, not that a wait ran out; rolled
// back and run again, it goes through.
TEST(TheLockFileDeleted, AWriteAfterAStaleReadSaysTheDataChangedNotThatItWaited) {
  ErpFixture erp;
  kevra::erpdb::ErpSession& antes = erp.session();
  auto run = [](kevra::erpdb::ErpSession& s, const char* sql) {
    return s.dialect()->execute(s.database(), QString::fromLatin1(sql), {});
  };
  auto ok = [](const kevra::db::ExecResult& r) { return r.error.toStdString(); };
  antes.setBusyTimeout(2000);
  ASSERT_EQ(ok(run(antes, "SAVEPOINT antes")), "");
  ASSERT_TRUE(QFile::remove(kevra::erpdb::writeLockFile(erp.path())));
  auto depois = kevra::erpdb::ErpSession::open(erp.path(), QStringLiteral("MLIMA"));
  depois->setBusyTimeout(2000);
  ASSERT_EQ(ok(run(*depois, "SAVEPOINT depois")), "");  // the new file's lock, at once
  ASSERT_EQ(ok(run(*depois, "SELECT COUNT(*) FROM KEVRA.KEVRA_SESSION")), "");
  ASSERT_EQ(ok(run(antes, "INSERT INTO KEVRA.KEVRA_SESSION (NAME, C_VALUE) VALUES ('ANTES', 'x')")), "");
  ASSERT_EQ(ok(run(antes, "COMMIT")), "");

  const char* insert = "INSERT INTO KEVRA.KEVRA_SESSION (NAME, C_VALUE) VALUES ('DEPOIS', 'y')";
  const kevra::db::ExecResult stale = run(*depois, insert);
  EXPECT_TRUE(stale.error.startsWith(QStringLiteral("ORA-08177"))) << ok(stale);
  EXPECT_TRUE(stale.error.contains(QStringLiteral("foram alterados por outra sessão"))) << ok(stale);
  EXPECT_FALSE(kevra::db::isBusyMessage(stale.error)) << ok(stale);
  EXPECT_FALSE(stale.error.contains(QStringLiteral("a espera de"))) << ok(stale);
  ASSERT_EQ(ok(run(*depois, "ROLLBACK")), "");
  ASSERT_EQ(ok(run(*depois, "SAVEPOINT de_novo")), "");
  EXPECT_EQ(ok(run(*depois, insert)), "");
  EXPECT_EQ(ok(run(*depois, "COMMIT")), "");
  EXPECT_EQ(erp.value(QStringLiteral("SELECT COUNT(*) FROM KEVRA.KEVRA_SESSION WHERE NAME IN ('ANTES', 'DEPOIS')")).toInt(), 2);
}

// ---- the writers' lock ----------------------------------------------------------------------

// Sessions on threads of one process exclude each other, and waits that run out (their waiting
// thread cancelled, perhaps as the lock came) leave nothing held: every session that waits as
// long as it has to gets in (the others' holds are short: only a fault keeps it out two minutes).
TEST(WriteLockInOneProcess, SessionsOnThreadsOfOneProcessExcludeEachOther) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("erp.db-lock"));
  std::atomic<int> inside{0}, overlaps{0}, held{0}, gaveUp{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&, i] {
      WriteLock lock(path);
      for (int k = 0; k < 300; ++k) {
        const auto wait = (k + i) % 3 == 0 ? std::chrono::microseconds(50) : std::chrono::microseconds(120s);
        if (!lock.acquire(WriteLock::Clock::now() + wait)) {
          ++gaveUp;
          continue;
        }
        if (++inside != 1) ++overlaps;
        std::this_thread::sleep_for(20us);
        --inside;
        lock.release();
        ++held;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(overlaps, 0);
  EXPECT_EQ(held + gaveUp, 1200);
  EXPECT_GE(held, 800);  // every patient one
  WriteLock after(path);
  EXPECT_TRUE(after.acquire(WriteLock::Clock::now()));
}

// Sessions on eight threads of one process, each reading the clock and drawing sequence numbers
// at the same moment: every number is drawn once, every date is one. Each session waits as long
// as it has to (the setting, read as the session opens): the others' transactions are short, and
// no machine is so loaded, nor ThreadSanitizer so slow, that they keep it out this long.
TEST(WriteLockInOneProcess, SessionsOnThreadsDrawNumbersAndReadTheClockAtOnce) {
  ErpFixture erp;
  struct PatientSessions {
    const QByteArray saved = qgetenv("KEVRA_DB_BUSY_TIMEOUT_MS");
    const bool wasSet = qEnvironmentVariableIsSet("KEVRA_DB_BUSY_TIMEOUT_MS");
    PatientSessions() { qputenv("KEVRA_DB_BUSY_TIMEOUT_MS", "120000"); }
    ~PatientSessions() { wasSet ? qputenv("KEVRA_DB_BUSY_TIMEOUT_MS", saved) : qunsetenv("KEVRA_DB_BUSY_TIMEOUT_MS"); }
  } patient;  // set before the threads start, given back once they have ended
  std::vector<std::vector<qlonglong>> drawn(8);
  std::vector<std::string> errors(8);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      try {
        auto s = kevra::erpdb::ErpSession::open(erp.path(), QStringLiteral("MLIMA"));
        auto value = [&](const char* sql) {
          const auto r = s->dialect()->execute(s->database(), QString::fromLatin1(sql), {});
          if (!r.error.isEmpty()) throw DatabaseError(r.error);
          if (!r.cursor || !r.cursor->next()) throw DatabaseError(QStringLiteral("no row: ") + QLatin1String(sql));
          return r.cursor->value(0);
        };
        for (int k = 0; k < 50; ++k) {
          for (int clock = 0; clock < 4; ++clock)
            if (!value("SELECT SYSDATE FROM DUAL").toDateTime().isValid()) throw DatabaseError(QStringLiteral("no date"));
          drawn[i].push_back(value("SELECT KEVRA.SQ_NOTIFICACAO.NEXTVAL FROM DUAL").toLongLong());
        }
      } catch (const std::exception& e) {
        errors[i] = e.what();
      }
    });
  for (auto& t : threads) t.join();
  QSet<qlonglong> numbers;
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(errors[i], "") << i;
    for (const qlonglong n : drawn[i]) numbers.insert(n);
  }
  EXPECT_EQ(numbers.size(), 400);
}

// A holder that dies leaves the lock free: its file's locks go with its process.
TEST(WriteLockInOneProcess, AHolderThatGoesAwayLeavesTheLockFree) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("erp.db-lock"));
  auto morto = std::make_unique<WriteLock>(path);
  ASSERT_TRUE(morto->acquire(WriteLock::Clock::now()));
  WriteLock outro(path);
  EXPECT_FALSE(outro.acquire(WriteLock::Clock::now() + 50ms));
  std::thread espera([&] { EXPECT_TRUE(outro.acquire(WriteLock::Clock::now() + 5s)); });
  std::this_thread::sleep_for(50ms);
  morto.reset();  // closes its file: its record locks go, as when its process dies
  espera.join();
  EXPECT_TRUE(outro.held());
  // Another descriptor of the file opened and closed in this process drops nothing.
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  }
  WriteLock terceiro(path);
  EXPECT_FALSE(terceiro.acquire(WriteLock::Clock::now() + 50ms));
}

// ---- files that cannot be used -----------------------------------------------------------

// Makes a folder one that cannot be written, even for a superuser (who writes anywhere the
// permissions forbid): not writable, and immutable where the file system lets it be.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const QString& path) : path_(QFile::encodeName(path)) {
    ::chmod(path_.constData(), 0555);
    if (::geteuid() == 0) immutable_ = setImmutable(true);
  }
  ~ReadOnlyFolder() {
    if (immutable_) setImmutable(false);
    ::chmod(path_.constData(), 0755);
  }
  bool effective() const { return ::access(path_.constData(), W_OK) != 0; }

 private:
  bool setImmutable(bool on) {
    const int fd = ::open(path_.constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
  }
  QByteArray path_;
  bool immutable_ = false;
};

// What opening a session says of each kind of broken file: the file, and why. Files that are
// not the database's own are left as they were.
TEST(BrokenFiles, TheSessionNamesTheFileThatCannotBeUsedAndWhy) {
  struct Case {
    const char* what;
    std::function<void(const QString& main, const QString& folder)> breakIt;
    std::function<QString(const QString& main, const QString& folder)> named;
    QString why;
  };
  // A link in place of the lock file, to a file of the user's and to one that is not there.
  const QByteArray notes = "notas pessoais que não são um bloqueio\n";
  auto linkTo = [](const QString& main, const QString& target) {
    QFile::remove(kevra::erpdb::writeLockFile(main));
    ASSERT_TRUE(QFile::link(target, kevra::erpdb::writeLockFile(main)));
  };
  const std::vector<Case> cases = {
      {"read-only lock file",
       [](const QString& main, const QString&) {
         ::chmod(QFile::encodeName(kevra::erpdb::writeLockFile(main)).constData(), 0444);
       },
       [](const QString& main, const QString&) { return kevra::erpdb::writeLockFile(main); },
       QStringLiteral("é somente leitura")},
      {"lock file that is a link to a file of the user's",
       [&](const QString& main, const QString& folder) {
         overwrite(folder + QStringLiteral("/notas.txt"), notes);
         linkTo(main, folder + QStringLiteral("/notas.txt"));
       },
       [](const QString& main, const QString&) { return kevra::erpdb::writeLockFile(main); },
       QStringLiteral("é um link simbólico")},
      {"lock file that is a link to nothing",
       [&](const QString& main, const QString& folder) { linkTo(main, folder + QStringLiteral("/nada.txt")); },
       [](const QString& main, const QString&) { return kevra::erpdb::writeLockFile(main); },
       QStringLiteral("é um link simbólico")},
      {"lock file that is a folder",
       [](const QString& main, const QString&) {
         QFile::remove(kevra::erpdb::writeLockFile(main));
         QDir().mkdir(kevra::erpdb::writeLockFile(main));
       },
       [](const QString& main, const QString&) { return kevra::erpdb::writeLockFile(main); },
       QStringLiteral("não abre para gravação")},
      {"random bytes in the main file",
       [](const QString& main, const QString&) { overwrite(main, randomBytes(8192)); },
       [](const QString& main, const QString&) { return QStringLiteral("o arquivo principal ") + main; },
       QStringLiteral("não é um banco de dados")},
      {"random bytes in a schema file",
       [](const QString& main, const QString&) {
         overwrite(kevra::erpdb::schemaFile(main, QStringLiteral("KEVRA_FIN")), randomBytes(8192));
       },
       [](const QString& main, const QString&) {
         return kevra::erpdb::schemaFile(main, QStringLiteral("KEVRA_FIN")) + QStringLiteral(" do esquema KEVRA_FIN");
       },
       QStringLiteral("não é um banco de dados")},
      {"read-only database folder", nullptr,
       [](const QString&, const QString& folder) { return QStringLiteral("a pasta ") + folder; },
       QStringLiteral("não permite gravação")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("banco"));
    QDir().mkdir(folder);
    const QString main = folder + QStringLiteral("/erp.db");
    kevra::erpdb::createDatabase(main);
    kevra::erpdb::ErpSession::open(main, QStringLiteral("MLIMA"));  // makes the lock file, then closes
    std::unique_ptr<ReadOnlyFolder> readOnly;
    if (c.breakIt) {
      c.breakIt(main, folder);
    } else {
      readOnly = std::make_unique<ReadOnlyFolder>(folder);
      if (!readOnly->effective()) {
        readOnly.reset();
        continue;  // a folder this user cannot make read-only
      }
    }
    try {
      kevra::erpdb::ErpSession::open(main, QStringLiteral("MLIMA"));
      ADD_FAILURE() << "the session opened";
    } catch (const DatabaseError& e) {
      EXPECT_TRUE(e.message().contains(c.named(main, folder))) << e.what();
      EXPECT_TRUE(e.message().contains(c.why)) << e.what();
      EXPECT_FALSE(e.message().contains(QStringLiteral("ATTACH"))) << e.what();
    }
    readOnly.reset();
    // A link's target is left as it was, or not made.
    if (QFileInfo(kevra::erpdb::writeLockFile(main)).isSymLink()) {
      EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/nada.txt")));
      QFile notas(folder + QStringLiteral("/notas.txt"));
      if (notas.open(QIODevice::ReadOnly)) {
        EXPECT_EQ(notas.readAll(), notes);
      }
    }
    ::chmod(QFile::encodeName(kevra::erpdb::writeLockFile(main)).constData(), 0644);
  }
}

// ---- creating the database ------------------------------------------------------------------

// The names in a folder, hidden ones too, one a line; not `except`, nor the -wal and -shm files,
// which SQLite keeps or deletes as its connections close (two that close at once both leave them).
std::string namesIn(const QString& folder, const QString& except = {}) {
  QStringList names;
  for (const QString& name : QDir(folder).entryList(
           QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
    if (name != except && !name.endsWith(QLatin1String("-wal")) && !name.endsWith(QLatin1String("-shm")))
      names << name;
  return names.join(QLatin1Char('\n')).toStdString();
}

// Eight sessions that find no database and create it at the same moment: one makes it, the
// others wait for it and open what it made; every file is whole and nothing of the making is
// left beside them.
TEST(CreatingTheDatabase, SessionsCreatingItAtOnceMakeItOnceAndAllOpenIt) {
  QTemporaryDir dir;
  const QString main = dir.filePath(QStringLiteral("erp.db"));
  std::atomic<int> made{0};
  std::vector<std::string> errors(8);
  std::vector<int> companies(8, -1);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      try {
        if (kevra::erpdb::createDemoDatabaseIfMissing(main, QStringLiteral("MLIMA"))) ++made;
        auto session = kevra::erpdb::ErpSession::open(main, QStringLiteral("MLIMA"));
        const auto r = session->dialect()->execute(
            session->database(), QStringLiteral("SELECT COUNT(*), SYSDATE FROM KEVRA_FIS.EMPRESA"), {});
        if (!r.error.isEmpty()) throw DatabaseError(r.error);
        if (r.cursor && r.cursor->next() && r.cursor->value(1).toDateTime().isValid())
          companies[i] = r.cursor->value(0).toInt();
      } catch (const std::exception& e) {
        errors[i] = e.what();
      }
    });
  for (auto& t : threads) t.join();
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(errors[i], "") << i;
    EXPECT_EQ(companies[i], 3) << i;
  }
  EXPECT_EQ(made, 1);
  QStringList expected{QStringLiteral("erp.db"), QStringLiteral("erp.db-lock")};
  for (const QString& s : kevra::erpdb::schemaNames()) expected << QStringLiteral("erp.%1.db").arg(s);
  expected.sort();
  EXPECT_EQ(namesIn(dir.path()), expected.join(QLatin1Char('\n')).toStdString());
  EXPECT_EQ(kevra::test::integrityCheck(main), QStringLiteral("ok"));
  for (const QString& s : kevra::erpdb::schemaNames())
    EXPECT_EQ(kevra::test::integrityCheck(kevra::erpdb::schemaFile(main, s)), QStringLiteral("ok")) << s.toStdString();
}

// A creation that fails, or that finds files there, removes only what it made itself: the
// files it found (a database in use, a file of the user's) stay as they were, and what it
// made on the way goes (the lock file stays: other sessions may be waiting on it).
TEST(CreatingTheDatabase, ACreationThatFailsRemovesOnlyWhatItMade) {
  const QByteArray notes = "notas do usuário com o nome de um arquivo do banco\n";
  struct Case {
    const char* what;
    std::function<void(const QString& main)> before;  // what the creation finds
    std::function<void(const QString& main)> create;
    QString told;
  };
  const QString tooLong(200, QLatin1Char('M'));  // longer than USERNAME: the seeding fails
  const std::vector<Case> cases = {
      {"a user's file at a schema file's name",
       [&](const QString& main) { overwrite(kevra::erpdb::schemaFile(main, QStringLiteral("KEVRA_PEC")), notes); },
       [](const QString& main) { kevra::erpdb::createDemoDatabaseIfMissing(main, QStringLiteral("MLIMA")); },
       QStringLiteral("O arquivo do esquema KEVRA_PEC já existe")},
      {"the same, for a creation that must not find the database", [&](const QString& main) {
         overwrite(kevra::erpdb::schemaFile(main, QStringLiteral("KEVRA_PEC")), notes);
       },
       [](const QString& main) { kevra::erpdb::createDatabase(main); }, QStringLiteral("O arquivo do esquema KEVRA_PEC já existe")},
      {"a database in use", [](const QString& main) { kevra::erpdb::createDatabase(main); },
       [](const QString& main) { kevra::erpdb::createDemoDatabase(main, QStringLiteral("MLIMA")); },
       QStringLiteral("O banco de dados já existe")},
      {"a seeding that fails", nullptr,
       [&](const QString& main) { kevra::erpdb::createDemoDatabase(main, tooLong); }, QStringLiteral("ORA-12899")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString main = dir.filePath(QStringLiteral("erp.db"));
    const QString other = dir.filePath(QStringLiteral("outro.db"));  // another database beside it
    kevra::erpdb::createDatabase(other);
    if (c.before) c.before(main);
    std::unique_ptr<kevra::erpdb::ErpSession> inUse;
    if (QFileInfo::exists(main)) inUse = kevra::erpdb::ErpSession::open(main, QStringLiteral("MLIMA"));
    const QString lockFile = QStringLiteral("erp.db-lock");  // a creation may make it and leave it
    const std::string found = namesIn(dir.path(), lockFile);
    try {
      c.create(main);
      ADD_FAILURE() << "created";
    } catch (const DatabaseError& e) {
      EXPECT_TRUE(e.message().contains(c.told)) << e.what();
    }
    EXPECT_EQ(namesIn(dir.path(), lockFile), found);
    if (QFileInfo::exists(kevra::erpdb::schemaFile(main, QStringLiteral("KEVRA_PEC"))) && !inUse) {
      QFile f(kevra::erpdb::schemaFile(main, QStringLiteral("KEVRA_PEC")));
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      EXPECT_EQ(f.readAll(), notes);
    }
    if (inUse) {
      const auto r = inUse->dialect()->execute(
          inUse->database(), QStringLiteral("INSERT INTO KEVRA.KEVRA_SESSION (NAME, C_VALUE) VALUES ('X', 'y')"), {});
      EXPECT_EQ(r.error.toStdString(), "");
    }
    EXPECT_EQ(kevra::test::integrityCheck(other), QStringLiteral("ok"));
  }
}

}  // namespace
