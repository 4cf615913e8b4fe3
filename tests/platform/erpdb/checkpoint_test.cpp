// The checkpoint that copies a grown log back into its file, seen from the sessions: the commit
// that grows a log to a thousand pages copies it, the next one begins it again within its bound,
// and a log that a reader held is brought back once the reader ends. And the flush of a commit's
// log, which runs with the writers' lock free, before the call that committed returns.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <thread>
#include <vector>

#include "erp_fixture.h"
#include "lock_file_probe.h"
#include "platform/erpdb/erp_database.h"
#include "platform/erpdb/write_lock.h"
#include "sync_gate.h"

using kevra::erpdb::ErpSession;
using kevra::erpdb::WriteLock;
using kevra::test::ErpFixture;
using kevra::test::SyncGate;
using namespace std::chrono_literals;

namespace {

// A wait that ends as soon as its event comes; only a fault runs it out.
constexpr auto kPatient = 120s;

// The length a log's file is brought back to when its log begins again.
constexpr qint64 kLogFileLimit = 4 * 1024 * 1024;

QString kevraFile(const ErpFixture& erp) { return kevra::erpdb::schemaFile(erp.path(), QStringLiteral("KEVRA")); }
QString kevraLog(const ErpFixture& erp) { return kevraFile(erp) + QStringLiteral("-wal"); }

qint64 sizeOf(const QString& file) { return QFileInfo(file).size(); }

// The rows of KEVRA.PESADA that the schema's file itself holds, without its log (what the
// checkpoints have copied so far): read from a copy of the file; -1 when the copy cannot be read.
int rowsCopiedIntoTheFile(const ErpFixture& erp) {
  QTemporaryDir dir;
  const QString copy = dir.filePath(QStringLiteral("copy.db"));
  if (!QFile::copy(kevraFile(erp), copy)) return -1;
  sqlite3* h = nullptr;
  int rows = -1;
  if (sqlite3_open_v2(("file:" + copy.toUtf8() + "?immutable=1").constData(), &h, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                      nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, "SELECT COUNT(*) FROM PESADA", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      rows = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(h);
  return rows;
}

// The rows of KEVRA.PESADA, and PRAGMA integrity_check's verdict, as SQLite's recovery after a
// crash reads the schema's file and its log: both copied elsewhere without the shared index, so
// that the copy's first reader rebuilds it from the log's file alone.
std::pair<int, std::string> afterRecovery(const ErpFixture& erp) {
  QTemporaryDir dir;
  const QString copy = dir.filePath(QStringLiteral("copy.db"));
  if (!QFile::copy(kevraFile(erp), copy) || !QFile::copy(kevraLog(erp), copy + QStringLiteral("-wal")))
    return {-1, "not copied"};
  sqlite3* h = nullptr;
  std::pair<int, std::string> seen{-1, ""};
  if (sqlite3_open_v2(copy.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, "SELECT COUNT(*) FROM PESADA", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      seen.first = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    if (sqlite3_prepare_v2(h, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      seen.second = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
  }
  if (seen.second.empty()) seen.second = sqlite3_errmsg(h);
  sqlite3_close(h);
  return seen;
}

// A row of `bytes` bytes written by `s` in a transaction of its own; the error, or "".
std::string insert(ErpSession& s, qsizetype bytes) {
  const auto r = s.dialect()->execute(s.database(), QStringLiteral("INSERT INTO KEVRA.PESADA (X) VALUES (:X)"),
                                      {{QStringLiteral("X"), QByteArray(bytes, 'p')}});
  return r.error.toStdString();
}

std::unique_ptr<ErpSession> patientSession(const ErpFixture& erp) {
  auto s = ErpSession::open(erp.path(), erp.user());
  s->setBusyTimeout(static_cast<int>(std::chrono::milliseconds(kPatient).count()));
  return s;
}

// A reader of another connection holding the state of KEVRA's file it began in (no checkpoint
// copies past it) until end().
class Reader {
 public:
  explicit Reader(const ErpFixture& erp) {
    sqlite3_open_v2(kevraFile(erp).toUtf8().constData(), &h_, SQLITE_OPEN_READONLY, nullptr);
    reading_ = sqlite3_exec(h_, "BEGIN; SELECT COUNT(*) FROM PESADA", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~Reader() { end(); }
  bool reading() const { return reading_; }
  void end() {
    if (h_ == nullptr) return;
    sqlite3_exec(h_, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(h_);
    h_ = nullptr;
  }

 private:
  sqlite3* h_ = nullptr;
  bool reading_ = false;
};

// A database with a table to grow KEVRA's log, the table in KEVRA's file itself and its log empty.
struct GrownDatabase : ErpFixture {
  GrownDatabase() {
    script(QStringLiteral("CREATE TABLE KEVRA.PESADA (X BLOB)"));
    sqlite3* h = nullptr;
    sqlite3_open_v2(kevraFile(*this).toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(h, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_close(h);
  }
  const QString log = kevraLog(*this);
};

// A commit that leaves the log under a thousand pages copies nothing; the one that grows it to
// a thousand copies it all back into the file before its call returns, and the next commit begins
// the log again from its start, its file brought back to its bound, every row kept for the
// sessions and for SQLite's recovery after a crash.
TEST(Checkpoint, TheCommitThatGrowsTheLogToAThousandPagesCopiesItAndTheNextBeginsItAgainWithinItsBound) {
  GrownDatabase erp;
  const auto s = patientSession(erp);
  ASSERT_EQ(insert(*s, 3000 * 1024), "");  // some 750 pages
  EXPECT_EQ(rowsCopiedIntoTheFile(erp), 0) << "a log under a thousand pages was copied";
  ASSERT_EQ(insert(*s, 2000 * 1024), "");  // past a thousand
  EXPECT_EQ(rowsCopiedIntoTheFile(erp), 2) << "the commit that grew the log past a thousand pages left it uncopied";
  EXPECT_GT(sizeOf(erp.log), kLogFileLimit);
  ASSERT_EQ(insert(*s, 1000), "");
  EXPECT_LE(sizeOf(erp.log), kLogFileLimit) << "the log's file was not brought back to its bound";
  EXPECT_EQ(erp.count(QStringLiteral("KEVRA.PESADA")), 3);
  EXPECT_EQ(afterRecovery(erp), std::make_pair(3, std::string("ok")));
}

// A reader holds KEVRA's log while a session writes 48 MB (SQLite lets the log grow then: the
// reader reads the state it began in), then ends: the session's next commit copies the whole log,
// and the one after brings its file back to its bound.
TEST(Checkpoint, ALogThatAReaderHeldIsCopiedByTheNextCommitAndItsFileBroughtBack) {
  GrownDatabase erp;
  const auto s = patientSession(erp);
  Reader reader(erp);
  ASSERT_TRUE(reader.reading());
  for (int i = 0; i < 48; ++i) ASSERT_EQ(insert(*s, 1024 * 1024), "");
  EXPECT_EQ(rowsCopiedIntoTheFile(erp), 0) << "a checkpoint copied past the reader's state";
  ASSERT_GT(sizeOf(erp.log), 48 * 1024 * 1024);
  reader.end();
  ASSERT_EQ(insert(*s, 1000), "");
  EXPECT_EQ(rowsCopiedIntoTheFile(erp), 49) << "the first commit after the reader left the grown log uncopied";
  ASSERT_EQ(insert(*s, 1000), "");
  EXPECT_LE(sizeOf(erp.log), kLogFileLimit) << "the log's file still " << sizeOf(erp.log) << " bytes";
  EXPECT_EQ(afterRecovery(erp), std::make_pair(50, std::string("ok")));
}

// A reader holds KEVRA's log while eight sessions write, then ends: within a few more commits the
// log begins again and its file is brought back to its bound, the writers going on throughout.
TEST(Checkpoint, ALogThatAReaderHeldIsBroughtBackWithinAFewCommitsOnceTheReaderEndsWithEightWriters) {
  GrownDatabase erp;
  const QString& log = erp.log;
  auto reader = std::make_unique<Reader>(erp);
  ASSERT_TRUE(reader->reading());

  // Commits after the reader has ended that the log may take to be brought back: many times what
  // goes by while a checkpoint copies the held log, none of which would bring back a log kept.
  constexpr int kCommitsAfter = 4000;
  struct Shared {
    std::mutex m;
    std::condition_variable grew;
    bool readerEnded = false;
    std::atomic<bool> grown{false}, broughtBack{false};
    std::atomic<int> after{0}, stopped{0};
  };
  const auto shared = std::make_unique<Shared>();
  auto& [m, grew, readerEnded, grown, broughtBack, after, stopped] = *shared;
  std::vector<std::string> errors(8);
  std::vector<std::thread> writers;
  for (int i = 0; i < 8; ++i)
    writers.emplace_back([&, i] {
      auto s = patientSession(erp);
      while (!broughtBack && after < kCommitsAfter) {
        if (const std::string e = insert(*s, 16 * 1024); !e.empty()) {
          errors[i] = e;
          break;
        }
        bool ended;
        {
          std::lock_guard lock(m);
          ended = readerEnded;
        }
        const qint64 size = sizeOf(log);
        if (!ended && size > 6 * kLogFileLimit && !grown.exchange(true)) grew.notify_all();
        if (ended) {
          ++after;
          if (size <= kLogFileLimit) broughtBack = true;
        }
      }
      ++stopped;
      grew.notify_all();
    });
  {
    std::unique_lock lock(m);
    while (!grown && stopped < 8) grew.wait_for(lock, 10ms);
    EXPECT_TRUE(grown) << "the log did not grow while the reader held it";
    reader.reset();
    readerEnded = true;
  }
  for (auto& t : writers) t.join();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(errors[i], "") << i;
  EXPECT_TRUE(broughtBack) << "the log's file still " << sizeOf(log) << " bytes after " << after
                           << " commits since the reader ended";
}

// A session on a thread of its own, as the host's sessions run: it opens there, and runs there
// what the test gives it.
class SessionThread {
 public:
  explicit SessionThread(const ErpFixture& erp) {
    thread_ = std::thread([this, &erp] {
      auto session = patientSession(erp);
      for (;;) {
        std::packaged_task<std::string(ErpSession&)> task;
        {
          std::unique_lock lock(m_);
          posted_.wait(lock, [&] { return !tasks_.empty(); });
          task = std::move(tasks_.front());
          tasks_.pop_front();
        }
        if (!task.valid()) return;  // the end
        task(*session);
      }
    });
  }
  ~SessionThread() {
    post({});
    thread_.join();
  }
  std::thread::id id() const { return thread_.get_id(); }
  std::future<std::string> run(std::function<std::string(ErpSession&)> what) {
    std::packaged_task<std::string(ErpSession&)> task(std::move(what));
    auto done = task.get_future();
    post(std::move(task));
    return done;
  }

 private:
  void post(std::packaged_task<std::string(ErpSession&)> task) {
    {
      std::lock_guard lock(m_);
      tasks_.push_back(std::move(task));
    }
    posted_.notify_one();
  }
  std::thread thread_;
  std::mutex m_;
  std::condition_variable posted_;
  std::deque<std::packaged_task<std::string(ErpSession&)>> tasks_;
};

template <class T>
bool ready(const std::future<T>& f) { return f.wait_for(0s) == std::future_status::ready; }

// A commit's log is flushed to the disk before the call that committed returns, and after the
// writers' lock is let go: while the flush waits for the disk (held at the gate), the call has
// not returned, and another session can take the writers' lock at once. A flush that fails makes
// the call fail with a text that names the file and says what it means.
TEST(CommitFlush, TheCallReturnsOnceItsLogIsOnTheDiskAndTheNextWriterRunsBesideTheFlush) {
  SyncGate gate;  // first: the sessions open their files through it
  GrownDatabase erp;
  SessionThread session(erp);
  struct Opened {  // however the test ends, the gate lets every call through before the session closes
    SyncGate& gate;
    ~Opened() {
      gate.failSyncs(false);
      gate.open();
    }
  } opened{gate};
  const QString lockFile = kevra::erpdb::writeLockFile(erp.path());
  // A first commit begins the log (SQLite flushes a new log's header inside the commit).
  ASSERT_EQ(session.run([](ErpSession& s) { return insert(s, 1000); }).get(), "");

  gate.close();
  auto commit = session.run([](ErpSession& s) { return insert(s, 1000); });
  ASSERT_TRUE(gate.waitForHeldSync([&] { return ready(commit); })) << "the commit's call returned with no flush of its log";
  EXPECT_TRUE(gate.holds(session.id())) << "the log was flushed off the call that committed";
  EXPECT_FALSE(ready(commit)) << "the call returned before its log was on the disk";
  {
    WriteLock other(lockFile);
    EXPECT_TRUE(other.acquire(WriteLock::Clock::now())) << "the flush ran inside the writers' lock";
  }
  gate.open();
  EXPECT_EQ(commit.get(), "");
  EXPECT_EQ(erp.count(QStringLiteral("KEVRA.PESADA")), 2);

  gate.failSyncs(true);
  const std::string failed = session.run([](ErpSession& s) { return insert(s, 1000); }).get();
  gate.failSyncs(false);
  EXPECT_NE(failed.find(kevraFile(erp).toStdString()), std::string::npos) << failed;
  EXPECT_NE(failed.find("não pôde ser confirmada no disco"), std::string::npos) << failed;
  EXPECT_EQ(session.run([](ErpSession& s) { return insert(s, 1000); }).get(), "") << "the next commit";
}

}  // namespace
