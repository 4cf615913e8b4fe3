// The writers' lock between processes, checked from outside: every session of another process
// (erpdb_lock_worker) takes an flock of a marker file inside each of its writing transactions,
// and says so when another session holds it. Sessions opening at once on any lock file, the
// file changed under running sessions, stopped waiters and holders, give-ups by the thousand:
// never two sessions inside at once, nothing refused that should not be, and every wait that
// runs out says how long it waited.
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "busy_text.h"
#include "file_bytes.h"
#include "lock_file_probe.h"
#include "platform/db/errors.h"
#include "platform/erpdb/erp_database.h"
#include "platform/erpdb/write_lock.h"

using kevra::erpdb::WriteLock;
using kevra::test::overwrite;
using kevra::test::randomBytes;
using kevra::test::waitedSeconds;
using kevra::test::waitedSecondsAtLeast;
using namespace std::chrono_literals;

namespace {

// The wait of a session that must get in, whatever else the machine is doing: no loaded machine
// (nor ThreadSanitizer) keeps a session waiting this long behind others' short transactions, so
// only a fault (a lock that nobody lets go) runs it out, and then the busy text says so.
constexpr int kPatientMs = 120000;

// One database in a folder of its own, with the marker file that the workers flock.
class Database {
 public:
  Database() {
    kevra::erpdb::createDatabase(main());
    QFile::remove(lockFile());  // each case makes its own
  }
  QString main() const { return dir_.filePath(QStringLiteral("erp.db")); }
  QString lockFile() const { return kevra::erpdb::writeLockFile(main()); }
  QString marker() const { return dir_.filePath(QStringLiteral("inside.marker")); }
  QString file(const QString& name) const { return dir_.filePath(name); }

 private:
  QTemporaryDir dir_;
};

// A session of another process running `rounds` writing transactions of `holdMs` each, at a
// wait of `busyMs` (the setting KEVRA_DB_BUSY_TIMEOUT_MS).
class Worker {
 public:
  Worker(const Database& db, int rounds, int holdMs, int busyMs) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KEVRA_DB_BUSY_TIMEOUT_MS"), QString::number(busyMs));
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(KEVRA_LOCK_WORKER),
                   {db.main(), db.marker(), QString::number(rounds), QString::number(holdMs)});
    EXPECT_TRUE(process_.waitForStarted(60000));
  }
  ~Worker() {
    if (process_.state() != QProcess::NotRunning) {
      ::kill(pid(), SIGCONT);
      process_.kill();
      process_.waitForFinished(10000);
    }
  }
  pid_t pid() const { return static_cast<pid_t>(process_.processId()); }
  // A line on the worker's standard input: a worker that holds until told commits.
  void tell() { process_.write("go\n"); process_.waitForBytesWritten(kPatientMs); }
  void signal(int sig) const { ::kill(pid(), sig); }
  // Waits until the worker has said a line that starts with `head`.
  bool saw(const QString& head, int timeoutMs = kPatientMs) {
    QElapsedTimer t;
    t.start();
    for (;;) {
      read();
      for (const QString& line : lines_)
        if (line.startsWith(head)) return true;
      if (t.elapsed() > timeoutMs || process_.state() == QProcess::NotRunning) return false;
      process_.waitForReadyRead(50);
    }
  }
  // Waits for the end (longer than a patient wait); every line the worker said.
  const QStringList& finish() {
    if (process_.state() != QProcess::NotRunning) {
      EXPECT_TRUE(process_.waitForFinished(kPatientMs + 60000));
    }
    read();
    return lines_;
  }
  // How many lines that start with `head` the worker has said so far.
  int count(const QString& head) {
    while (process_.waitForReadyRead(0)) {
    }
    read();
    int n = 0;
    for (const QString& line : lines_) n += line.startsWith(head) ? 1 : 0;
    return n;
  }

 private:
  void read() {
    buffer_ += process_.readAllStandardOutput();
    qsizetype end;
    while ((end = buffer_.indexOf('\n')) >= 0) {
      lines_ << QString::fromUtf8(buffer_.left(end));
      buffer_.remove(0, end + 1);
    }
  }
  QProcess process_;
  QByteArray buffer_;
  QStringList lines_;
};

using Workers = std::vector<std::unique_ptr<Worker>>;

Workers start(const Database& db, int n, int rounds, int holdMs, int busyMs) {
  Workers w;
  for (int i = 0; i < n; ++i) w.push_back(std::make_unique<Worker>(db, rounds, holdMs, busyMs));
  return w;
}

// What a set of workers did in all: the numbers they drew (each once), their busy texts, and
// any line that says something went wrong (a refusal, an error, two sessions inside at once).
struct Tally {
  int ok = 0;
  QStringList busy;
  QStringList wrong;
  QSet<QString> numbers;
};

Tally finish(Workers& workers) {
  Tally t;
  for (auto& w : workers) {
    for (const QString& line : w->finish()) {
      if (line.startsWith(QLatin1String("ok "))) {
        ++t.ok;
        if (t.numbers.contains(line.mid(3))) t.wrong << QStringLiteral("number drawn twice: ") + line;
        t.numbers.insert(line.mid(3));
      } else if (line.startsWith(QLatin1String("busy "))) {
        t.busy << line;
      } else if (line.startsWith(QLatin1String("refused")) || line.startsWith(QLatin1String("error")) ||
                 line == QLatin1String("overlap")) {
        t.wrong << line;
      }
    }
  }
  return t;
}

// One of the database's files held by another program that has it open in SQLite's exclusive
// locking mode: nobody else reads it, nor writes it, until the program closes it.
class ExclusiveHolder {
 public:
  explicit ExclusiveHolder(const QString& file) {
    holding_ = sqlite3_open_v2(QFile::encodeName(file).constData(), &h_, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
               sqlite3_exec(h_, "PRAGMA locking_mode = EXCLUSIVE; SELECT COUNT(*) FROM sqlite_master", nullptr,
                            nullptr, nullptr) == SQLITE_OK;
  }
  ~ExclusiveHolder() { sqlite3_close(h_); }
  bool holding() const { return holding_; }

 private:
  sqlite3* h_ = nullptr;
  bool holding_ = false;
};

// Lines for a failure message: one a line.
std::string text(const QStringList& lines) { return lines.join(QLatin1Char('\n')).toStdString(); }

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The lock file of the version that kept a queue of tickets in it: its header, a counter near
// overflow, and the slots.
QByteArray ticketQueueFile() {
  QByteArray b(64 + 1024 * 16, '\0');
  const QByteArray head("KEVRA writers' lock 1\n");
  b.replace(0, head.size(), head);
  const quint64 counter = ~quint64(0) - 3;
  std::memcpy(b.data() + 32, &counter, sizeof counter);
  return b;
}

// Eight sessions opening at the same moment, whatever lock file they find: none is refused,
// none is inside with another, and a file that was there is left as it was.
TEST(WriteLockBetweenProcesses, SessionsOpeningAtOnceOnAnyLockFileAreAllLetIn) {
  struct Case {
    const char* what;
    std::function<void(const QString& lockFile)> make;  // nothing: no lock file
  };
  const std::vector<Case> cases = {
      {"no lock file", nullptr},
      {"an empty lock file", [](const QString& f) { overwrite(f, {}); }},
      {"a lock file of the version that kept a ticket queue", [](const QString& f) { overwrite(f, ticketQueueFile()); }},
      {"garbage", [](const QString& f) { overwrite(f, randomBytes(5000)); }},
      {"a lock file of the SQLite format",
       [](const QString& f) {
         sqlite3* h = nullptr;
         ASSERT_EQ(sqlite3_open(QFile::encodeName(f).constData(), &h), SQLITE_OK);
         ASSERT_EQ(sqlite3_exec(h, "CREATE TABLE KV_WRITE_LOCK (X INTEGER)", nullptr, nullptr, nullptr), SQLITE_OK);
         sqlite3_close(h);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Database db;
    if (c.make) c.make(db.lockFile());
    const QByteArray before = readAll(db.lockFile());
    Workers workers = start(db, 8, 5, 0, kPatientMs);
    const Tally t = finish(workers);
    EXPECT_EQ(text(t.wrong), "");
    EXPECT_EQ(text(t.busy), "");
    EXPECT_EQ(t.ok, 40);
    EXPECT_EQ(t.numbers.size(), 40);
    EXPECT_TRUE(QFile::exists(db.lockFile()));
    EXPECT_EQ(readAll(db.lockFile()), before);
  }
}

// The lock file changed while eight sessions write: never two inside, nothing refused, and
// after a deletion or a replacement the sessions go on with the file the name gives now. (A
// change in place is made again and again; a second deletion, before every session has come
// over to the file of the first, could let one session in beside another for one transaction.)
TEST(WriteLockBetweenProcesses, TheLockFileChangedUnderRunningSessionsNeverLetsTwoIn) {
  struct Case {
    const char* what;
    int times;
    std::function<void(const Database& db)> change;
  };
  const std::vector<Case> cases = {
      {"deleted", 1, [](const Database& db) { QFile::remove(db.lockFile()); }},
      {"replaced by another file", 1,
       [](const Database& db) {
         overwrite(db.file(QStringLiteral("new-lock")), randomBytes(100));
         ::rename(QFile::encodeName(db.file(QStringLiteral("new-lock"))).constData(),
                  QFile::encodeName(db.lockFile()).constData());
       }},
      {"rewritten with garbage", 6, [](const Database& db) { overwrite(db.lockFile(), randomBytes(3000)); }},
      {"truncated", 6, [](const Database& db) { ::truncate(QFile::encodeName(db.lockFile()).constData(), 0); }},
      {"given a near-overflow ticket counter", 6, [](const Database& db) { overwrite(db.lockFile(), ticketQueueFile()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Database db;
    Workers workers = start(db, 8, 16, 1, kPatientMs);
    for (auto& w : workers) ASSERT_TRUE(w->saw(QStringLiteral("ok")));
    // Each change once the sessions have gone on writing since the one before (or have ended).
    auto written = [&] {
      int n = 0;
      for (auto& w : workers) n += w->count(QStringLiteral("ok"));
      return n;
    };
    for (int i = 0; i < c.times; ++i) {
      c.change(db);
      const int before = written();
      ASSERT_TRUE(kevra::test::eventually([&] { return written() >= std::min(before + 8, 128); }));
    }
    const Tally t = finish(workers);
    EXPECT_EQ(text(t.wrong), "");
    EXPECT_EQ(text(t.busy), "");
    EXPECT_EQ(t.ok, 128);
    EXPECT_EQ(t.numbers.size(), 128);
  }
}

// A session that is stopped while it waits holds up nobody: the others do all their work while
// it stays stopped, and it writes once it runs again. (Each of them waits as long as it has to:
// a waiter that held the lock would stop them all, however long they waited.)
TEST(WriteLockBetweenProcesses, AStoppedWaiterHoldsUpNobody) {
  Database db;
  auto holder = std::make_unique<WriteLock>(db.lockFile());
  ASSERT_TRUE(holder->acquire(WriteLock::Clock::now()));
  Worker stopped(db, 1, 0, kPatientMs);
  ASSERT_TRUE(stopped.saw(QStringLiteral("asking")));
  // Into its wait: its request for the lock queued in the kernel.
  ASSERT_TRUE(kevra::test::eventually([&] { return kevra::test::LockFile(db.lockFile()).requestWaitsAt(0); }));
  stopped.signal(SIGSTOP);
  Workers others = start(db, 7, 20, 1, kPatientMs);
  for (auto& w : others) ASSERT_TRUE(w->saw(QStringLiteral("open")));
  holder.reset();
  const Tally t = finish(others);  // all of them while the waiter stays stopped
  EXPECT_EQ(text(t.wrong), "");
  EXPECT_EQ(text(t.busy), "");
  EXPECT_EQ(t.ok, 140);
  EXPECT_EQ(stopped.count(QStringLiteral("inside")), 0);
  stopped.signal(SIGCONT);
  stopped.finish();
  EXPECT_EQ(stopped.count(QStringLiteral("ok")), 1);
  EXPECT_EQ(stopped.count(QStringLiteral("overlap")), 0);
}

// A holder that is stopped: the others get ORA-00054 once their wait has run out (and the text
// says how long they waited); once it runs again, it commits and everybody writes.
TEST(WriteLockBetweenProcesses, AStoppedHolderGivesTheBusyTextAfterTheWaitThenAllGoesOn) {
  Database db;
  Worker holder(db, 1, -1, kPatientMs);  // holds its transaction until told: stopped inside it
  ASSERT_TRUE(holder.saw(QStringLiteral("inside")));
  holder.signal(SIGSTOP);
  QElapsedTimer waited;
  waited.start();
  Workers refused = start(db, 3, 1, 0, 400);
  const Tally during = finish(refused);
  const double elapsed = waited.elapsed() / 1000.0;
  EXPECT_GE(elapsed, 0.4);
  EXPECT_EQ(text(during.wrong), "");
  EXPECT_EQ(during.ok, 0);
  ASSERT_EQ(during.busy.size(), 3);
  for (const QString& busy : during.busy) {
    EXPECT_TRUE(busy.startsWith(QStringLiteral("busy ORA-00054"))) << busy.toStdString();
    EXPECT_GE(waitedSeconds(busy), 0.4) << busy.toStdString();
    EXPECT_LE(waitedSecondsAtLeast(busy), elapsed) << busy.toStdString();
  }
  holder.signal(SIGCONT);
  holder.tell();
  holder.finish();
  EXPECT_EQ(holder.count(QStringLiteral("ok")), 1);
  Workers after = start(db, 3, 5, 0, kPatientMs);
  const Tally resumed = finish(after);
  EXPECT_EQ(text(resumed.wrong), "");
  EXPECT_EQ(text(resumed.busy), "");
  EXPECT_EQ(resumed.ok, 15);
}

// Forty sessions opening at the same moment at a wait of 1 ms, beside a session that holds a
// writing transaction: a file that is busy for a moment while they open is waited for as a
// statement waits for it, and the wait that runs out says the database is busy; none is
// refused as a file that cannot be used.
TEST(WriteLockBetweenProcesses, SessionsOpeningAtOnceBesideAHeldWriteAreNeverRefusedAsUnusable) {
  Database db;
  Worker holder(db, 1, 60000, kPatientMs);
  if (!holder.saw(QStringLiteral("inside"))) {
    holder.signal(SIGKILL);
    FAIL() << "the holder did not get in:\n" << text(holder.finish());
  }
  Workers openers = start(db, 40, 0, 0, 1);
  QStringList refused, busy;
  int opened = 0;
  for (auto& w : openers)
    for (const QString& line : w->finish()) {
      if (line == QLatin1String("open")) ++opened;
      if (line.startsWith(QLatin1String("refused"))) (line.contains(QLatin1String("ORA-00054")) ? busy : refused) << line;
    }
  EXPECT_EQ(text(refused), "");
  EXPECT_EQ(opened + busy.size(), 40) << text(busy);
  RecordProperty("opened", opened);
  RecordProperty("busy", static_cast<int>(busy.size()));
  for (const QString& line : busy) EXPECT_GE(waitedSeconds(line), 0) << line.toStdString();
  holder.signal(SIGKILL);
  holder.finish();
}

// A session opening while another program holds every file of the database and lets them go one
// by one, in the order the opening reads them, each a sixth of the session's wait after the one
// before: the opening waits for each file up to its wait from that file's own start (not for the
// eight files together, which take a third more than its wait), and it is open only once the
// last file is let go.
TEST(WriteLockBetweenProcesses, AnOpeningWaitsForEachBusyFileUpToTheWaitFromItsOwnStart) {
  Database db;
  QStringList files{db.main()};
  for (const QString& schema : kevra::erpdb::schemaNames()) files << kevra::erpdb::schemaFile(db.main(), schema);
  std::vector<std::unique_ptr<ExclusiveHolder>> held;
  for (const QString& file : files) {
    held.push_back(std::make_unique<ExclusiveHolder>(file));
    ASSERT_TRUE(held.back()->holding()) << file.toStdString();
  }
  constexpr int waitMs = 2000;
  Worker opener(db, 0, 0, waitMs);
  ASSERT_TRUE(opener.saw(QStringLiteral("starting")));
  for (qsizetype i = 0; i < files.size(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(waitMs / 6));
    ASSERT_EQ(opener.count(QStringLiteral("open")) + opener.count(QStringLiteral("refused")), 0)
        << "before " << files[i].toStdString() << " was let go:\n" << text(opener.finish());
    held[i].reset();
  }
  const QStringList& lines = opener.finish();
  EXPECT_EQ(text(lines.filter(QStringLiteral("refused"))), "");
  EXPECT_EQ(opener.count(QStringLiteral("open")), 1) << text(lines);
}

// Give-ups by the thousand behind one long transaction, in this process and in another, leave
// nothing behind: a session that asks next waits its whole wait, and writes at once when the
// transaction ends.
TEST(WriteLockBetweenProcesses, GiveUpsBehindALongTransactionLeaveTheNextSessionItsWholeWait) {
  Database db;
  Worker holder(db, 1, 60000, kPatientMs);
  ASSERT_TRUE(holder.saw(QStringLiteral("inside")));
  Worker elsewhere(db, 100, 0, 1);
  std::vector<std::thread> threads;
  std::atomic<int> gaveUp{0};
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] {
      WriteLock lock(db.lockFile());
      for (int k = 0; k < 125; ++k)
        if (!lock.acquire(WriteLock::Clock::now() + 1ms)) ++gaveUp;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(gaveUp, 1000);
  elsewhere.finish();
  EXPECT_EQ(elsewhere.count(QStringLiteral("busy ORA-00054")), 100);

  QElapsedTimer clock;
  clock.start();
  Worker next(db, 1, 0, 1000);
  const QStringList busy = next.finish().filter(QStringLiteral("busy ORA-00054"));
  ASSERT_EQ(busy.size(), 1) << text(next.finish());
  EXPECT_GE(waitedSeconds(busy[0]), 1.0) << text(busy);
  EXPECT_LE(waitedSecondsAtLeast(busy[0]), clock.elapsed() / 1000.0) << text(busy);

  holder.signal(SIGKILL);  // the transaction ends with its process
  holder.finish();
  Worker last(db, 3, 0, kPatientMs);
  EXPECT_EQ(last.finish().filter(QStringLiteral("ok ")).size(), 3);
  EXPECT_EQ(last.count(QStringLiteral("overlap")), 0);
}

}  // namespace
