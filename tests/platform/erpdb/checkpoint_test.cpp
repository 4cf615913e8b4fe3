// The checkpoint that copies a grown log back into its file, seen from the other sessions: it
// runs beside them with the writers' lock free, one at a time, the next writer takes in the rest,
// and the log begins again over its file, which is cut back once a reader has held the log for
// a long while and grown it. And the flush of a commit's log, which also runs with the writers'
// lock free, before the call that committed returns.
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

// The size the sessions keep a log's file within: one grown past it is cut back.
constexpr qint64 kLogFileLimit = 8 * 1024 * 1024;

// A wait that ends as soon as its event comes; only a fault runs it out.
constexpr auto kPatient = 120s;

QString kevraLog(const ErpFixture& erp) {
  return kevra::erpdb::schemaFile(erp.path(), QStringLiteral("KEVRA")) + QStringLiteral("-wal");
}

qint64 sizeOf(const QString& file) { return QFileInfo(file).size(); }

// The rows of KEVRA.PESADA that the schema's file itself holds, without its log (what the
// checkpoints have copied so far): read from a copy of the file; -1 when the copy cannot be read
// (taken in the middle of a copy's write).
int rowsCopiedIntoTheFile(const ErpFixture& erp) {
  QTemporaryDir dir;
  const QString copy = dir.filePath(QStringLiteral("copy.db"));
  if (!QFile::copy(kevra::erpdb::schemaFile(erp.path(), QStringLiteral("KEVRA")), copy)) return -1;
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
  const QString file = kevra::erpdb::schemaFile(erp.path(), QStringLiteral("KEVRA"));
  const QString copy = dir.filePath(QStringLiteral("copy.db"));
  if (!QFile::copy(file, copy) || !QFile::copy(file + QStringLiteral("-wal"), copy + QStringLiteral("-wal")))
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

// A session on a thread of its own, as the host's sessions run: it opens there, and runs there
// what the test gives it, one thing after another (looked for every millisecond).
class SessionThread {
 public:
  explicit SessionThread(const ErpFixture& erp) {
    thread_ = std::thread([this, &erp] {
      auto session = patientSession(erp);
      for (;;) {
        std::packaged_task<std::string(ErpSession&)> task;
        bool got = false;
        {
          Guard guard(busy_);
          if (!tasks_.empty()) {
            task = std::move(tasks_.front());
            tasks_.pop_front();
            got = true;
          }
        }
        if (!got) {
          std::this_thread::sleep_for(1ms);
          continue;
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
  std::future<std::string> run(const QString& sql) {
    return run([sql](ErpSession& s) { return s.dialect()->execute(s.database(), sql, {}).error.toStdString(); });
  }

 private:
  struct Guard {
    explicit Guard(std::atomic<bool>& flag) : flag(flag) {
      while (flag.exchange(true, std::memory_order_acquire)) std::this_thread::yield();
    }
    ~Guard() { flag.store(false, std::memory_order_release); }
    std::atomic<bool>& flag;
  };
  void post(std::packaged_task<std::string(ErpSession&)> task) {
    Guard guard(busy_);
    tasks_.push_back(std::move(task));
  }
  std::thread thread_;
  std::atomic<bool> busy_{false};
  std::deque<std::packaged_task<std::string(ErpSession&)>> tasks_;
};

template <class T>
bool ready(const std::future<T>& f) { return f.wait_for(0s) == std::future_status::ready; }

// A database with a table to grow KEVRA's log, whose files the sessions open through a gate
// (made first: the sessions open their files through it).
struct GatedDatabase {
  explicit GatedDatabase(SyncGate::Files gated = SyncGate::Files::Databases) : gate(gated) {
    erp.script(QStringLiteral("CREATE TABLE KEVRA.PESADA (X BLOB)"));
  }
  SyncGate gate;
  ErpFixture erp;
  const QString log = kevraLog(erp);
  const QString lockFile = kevra::erpdb::writeLockFile(erp.path());
};

// Two sessions on threads of their own on a gated database; however the test ends, the gate is
// open before the sessions close.
struct TwoGatedSessions {
  explicit TwoGatedSessions(SyncGate::Files gated = SyncGate::Files::Databases)
      : db(gated), first(db.erp), other(db.erp) {}
  ~TwoGatedSessions() { db.gate.open(); }
  GatedDatabase db;
  SessionThread first;
  SessionThread other;
};

// One session on a thread of its own on a gated database; however the test ends, the gate lets
// every call through (open, no sync or cut failing) before the session closes.
struct GatedSession {
  explicit GatedSession(SyncGate::Files gated) : db(gated), session(db.erp) {}
  ~GatedSession() {
    db.gate.failSyncs(false);
    db.gate.failCuts(false);
    db.gate.open();
  }
  GatedDatabase db;
  SessionThread session;
};

// Whether no session's checkpoint runs on the database of that writers' lock file.
bool checkpointTurnFree(const QString& lockFile) {
  WriteLock probe(lockFile);
  const bool free = probe.tryCheckpointTurn();
  probe.endCheckpointTurn();
  return free;
}

// Grows KEVRA's log's file by `megabytes` (some 48 MB: far past its bound) while a reader holds the
// log (no checkpoint can copy past the reader's state), then ends the reader once no copy is under
// way: one would take the whole log and cut the file then.
void growTheLogPastItsBound(const GatedDatabase& db, SessionThread& session, int megabytes = 48) {
  sqlite3* h = nullptr;
  sqlite3_open_v2(kevra::erpdb::schemaFile(db.erp.path(), QStringLiteral("KEVRA")).toUtf8().constData(), &h,
                  SQLITE_OPEN_READONLY, nullptr);
  const std::unique_ptr<sqlite3, int (*)(sqlite3*)> reader(h, sqlite3_close);
  ASSERT_EQ(sqlite3_exec(reader.get(), "BEGIN; SELECT COUNT(*) FROM PESADA", nullptr, nullptr, nullptr), SQLITE_OK);
  for (int i = 0; i < megabytes; ++i)
    ASSERT_EQ(session.run([](ErpSession& s) { return insert(s, 1024 * 1024); }).get(), "");
  ASSERT_GT(sizeOf(db.log), megabytes * 1024 * 1024);
  ASSERT_TRUE(kevra::test::eventually([&] { return checkpointTurnFree(db.lockFile); })) << "an earlier copy never ended";
  sqlite3_exec(reader.get(), "COMMIT", nullptr, nullptr, nullptr);
}

// A commit that grows KEVRA's log past a thousand pages checkpoints it, on a thread of its
// session's: the call returns while the copy is held in its middle (at the flush of the database
// file), and the writers' lock is free. Another session takes it and commits beside the copy, and
// its own commit, with a log as large, leaves the checkpoint to the one that runs. The copy ends
// while the other session is inside a transaction: the thread takes in what was committed beside
// the copy under the writers' lock, in its turn (a commit while it waits for that turn leaves the
// log to it too); the very next commit writes the log from its start, over the file as it is.
TEST(Checkpoint, RunsBesideTheWritersOneAtATimeAndTheNextCommitBeginsTheLogAgain) {
  const auto t = std::make_unique<TwoGatedSessions>();
  auto& [gate, erp, log, lockFile] = t->db;
  SessionThread& first = t->first;
  SessionThread& other = t->other;
  auto writersLockFree = [&] {
    WriteLock probe(lockFile);
    return probe.acquire(WriteLock::Clock::now());
  };

  gate.close();
  auto grown = first.run([](ErpSession& s) { return insert(s, 4600 * 1024); });  // some 1,150 pages
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(gate.waitForHeldSync([&] { return std::chrono::steady_clock::now() - start > kPatient; }))
      << "no checkpoint after a commit that grew the log past a thousand pages";
  EXPECT_FALSE(gate.holds(first.id()) || gate.holds(other.id())) << "the copy runs inside a session's call";
  ASSERT_TRUE(kevra::test::eventually([&] { return ready(grown); })) << "the commit waited for its log's copy";
  EXPECT_EQ(grown.get(), "");
  EXPECT_TRUE(writersLockFree()) << "the checkpoint runs inside the writers' lock";
  auto beside = other.run([](ErpSession& s) { return insert(s, 1000); });
  ASSERT_TRUE(kevra::test::eventually([&] { return ready(beside) || gate.holds(other.id()); }));
  EXPECT_FALSE(gate.holds(other.id())) << "a commit beside the checkpoint ran a copy of its own";
  ASSERT_TRUE(ready(beside));
  EXPECT_EQ(beside.get(), "");

  // The copy ends while the other session holds the writers' lock: the thread waits for its
  // turn there, and the other session's commit meanwhile copies nothing.
  ASSERT_EQ(other.run(QStringLiteral("SAVEPOINT dentro")).get(), "");
  ASSERT_EQ(other.run([](ErpSession& s) { return insert(s, 1000); }).get(), "");
  gate.open();
  kevra::test::LockFile lock(lockFile);
  EXPECT_TRUE(kevra::test::eventually([&] { return lock.waiterMark() != 0; }))
      << "the copy did not wait for its turn at the writers' lock to take in the rest";
  // Waiting for that turn, the thread copies what was committed beside its first copy, so that
  // little is left for the turn.
  EXPECT_TRUE(kevra::test::eventually([&] { return rowsCopiedIntoTheFile(erp) == 2; }))
      << "the copy waiting for its turn left what was committed beside it for the turn; the file holds "
      << rowsCopiedIntoTheFile(erp) << " rows";
  gate.close();
  auto commit = other.run(QStringLiteral("COMMIT"));
  ASSERT_TRUE(kevra::test::eventually([&] { return ready(commit) || gate.holds(other.id()); }));
  EXPECT_FALSE(gate.holds(other.id())) << "a commit ran a copy while another session's checkpoint waited for its turn";
  gate.open();
  EXPECT_EQ(commit.get(), "");
  EXPECT_TRUE(kevra::test::eventually([&] { return checkpointTurnFree(lockFile); })) << "the copy never ended";
  EXPECT_EQ(gate.mostAtOnce(), 1);

  // The file, within its bound, is kept as it is, and the next log is written over it from its
  // start: the next commit does not lengthen it.
  const qint64 copiedSize = sizeOf(log);
  EXPECT_LE(copiedSize, kLogFileLimit) << "the checkpoint left the log's file past its bound";
  EXPECT_GT(copiedSize, 4 * 1024 * 1024) << "the checkpoint cut a log's file that was within its bound";
  EXPECT_EQ(first.run([](ErpSession& s) { return insert(s, 1000); }).get(), "");
  EXPECT_EQ(sizeOf(log), copiedSize) << "the log was not begun again from its start";
  EXPECT_EQ(erp.count(QStringLiteral("KEVRA.PESADA")), 4);
}

// A reader holds KEVRA's log while eight sessions write (SQLite lets the log grow then: the
// reader reads the state it began in), then ends: within a few more commits the log begins
// again and its file is cut back.
TEST(Checkpoint, ALogThatAReaderHeldIsCutBackWithinAFewCommitsOnceTheReaderEnds) {
  ErpFixture erp;
  erp.script(QStringLiteral("CREATE TABLE KEVRA.PESADA (X BLOB)"));
  const QString log = kevraLog(erp);
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open_v2(kevra::erpdb::schemaFile(erp.path(), QStringLiteral("KEVRA")).toUtf8().constData(), &reader,
                            SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT COUNT(*) FROM PESADA", nullptr, nullptr, nullptr), SQLITE_OK);

  // Commits after the reader has ended that the log may take to be cut back: many times what
  // goes by while a checkpoint copies the held log, none of which would cut back a log kept.
  constexpr int kCommitsAfter = 4000;
  struct Shared {
    std::mutex m;
    std::condition_variable grew;
    bool readerEnded = false;
    std::atomic<bool> grown{false}, cutBack{false};
    std::atomic<int> after{0}, stopped{0};
  };
  const auto shared = std::make_unique<Shared>();
  auto& [m, grew, readerEnded, grown, cutBack, after, stopped] = *shared;
  std::vector<std::string> errors(8);
  std::vector<std::thread> writers;
  for (int i = 0; i < 8; ++i)
    writers.emplace_back([&, i] {
      auto s = patientSession(erp);
      while (!cutBack && after < kCommitsAfter) {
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
        if (!ended && size > 3 * kLogFileLimit && !grown.exchange(true)) grew.notify_all();
        if (ended) {
          ++after;
          if (size <= kLogFileLimit) cutBack = true;
        }
      }
      ++stopped;
      grew.notify_all();
    });
  {
    std::unique_lock lock(m);
    while (!grown && stopped < 8) grew.wait_for(lock, 10ms);
    EXPECT_TRUE(grown) << "the log did not grow while the reader held it";
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    readerEnded = true;
  }
  for (auto& t : writers) t.join();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(errors[i], "") << i;
  EXPECT_TRUE(cutBack) << "the log's file still " << sizeOf(log) << " bytes after " << after
                       << " commits since the reader ended";
}

// A log's file that a reader grew is cut back under the writers' lock a piece each turn there,
// and the writers that wait take their turns between the pieces: a file of gigabytes cut at once
// held the lock for seconds, past the writers' wait. No cut reaches into the log in use: a writer
// that commits a long transaction between two pieces keeps every row, for the sessions and for
// SQLite's recovery after a crash. And each cut comes after the header of the log begun again is
// on the disk: a cut there before it would leave the old log's header over what is left of the
// old log's frames, which the recovery would read back over their pages' later versions.
TEST(Checkpoint, AGrownLogsFileIsCutBackAPieceEachTurnWithTheWritersBetweenAndNeverIntoTheLogInUse) {
  const auto t = std::make_unique<TwoGatedSessions>(SyncGate::Files::LogCuts);
  auto& [gate, erp, log, lockFile] = t->db;
  SessionThread& first = t->first;
  SessionThread& other = t->other;
  ASSERT_NO_FATAL_FAILURE(growTheLogPastItsBound(t->db, first));

  // The next commit finds the log grown: it copies it and cuts its file. The first cut waits at
  // the gate, under the writers' lock, while another session comes to write.
  gate.close();
  auto grown = first.run([](ErpSession& s) { return insert(s, 1000); });
  ASSERT_TRUE(gate.waitForHeldSync([&] { return ready(grown); })) << "the grown log's file was not cut";
  const auto held = std::chrono::steady_clock::now();
  {
    WriteLock probe(lockFile);
    EXPECT_FALSE(probe.acquire(WriteLock::Clock::now())) << "the log's file is cut with the writers' lock free";
  }
  kevra::test::LockFile lock(lockFile);
  auto small = other.run([](ErpSession& s) { return insert(s, 1000); });
  ASSERT_TRUE(kevra::test::eventually([&] { return lock.waiterMark() != 0; }));
  // A turn cuts no more once it has held the lock 10 ms; the next piece waits at the gate again.
  std::this_thread::sleep_until(held + 25ms);
  gate.letHeldGo();
  ASSERT_TRUE(kevra::test::eventually([&] { return ready(small); })) << "the writer waited for the whole file's cut";
  EXPECT_EQ(small.get(), "");
  EXPECT_GT(sizeOf(log), kLogFileLimit) << "the writer's turn came only once the whole file was cut";

  // The next piece waits; a writer commits 12 MB, past the bound, before the piece after it.
  ASSERT_TRUE(kevra::test::eventually([&] { return gate.held() == 1; })) << "no cut after the writer's turn";
  const auto heldAgain = std::chrono::steady_clock::now();
  auto large = other.run([](ErpSession& s) { return insert(s, 12 * 1024 * 1024); });
  ASSERT_TRUE(kevra::test::eventually([&] { return lock.waiterMark() != 0; }));
  std::this_thread::sleep_until(heldAgain + 25ms);
  gate.open();
  EXPECT_EQ(large.get(), "");
  EXPECT_EQ(grown.get(), "");
  ASSERT_TRUE(kevra::test::eventually([&] { return checkpointTurnFree(lockFile); })) << "the cut never ended";

  EXPECT_GT(sizeOf(log), 12 * 1024 * 1024) << "the cut reached into the log in use";
  EXPECT_EQ(erp.count(QStringLiteral("KEVRA.PESADA")), 51);
  EXPECT_EQ(afterRecovery(erp), std::make_pair(51, std::string("ok")));
  for (const SyncGate::Cut& cut : gate.cuts())
    EXPECT_TRUE(cut.headerOnDisk) << "a cut from " << cut.from << " to " << cut.to << " bytes before the log's header was on the disk";
}

// A program of another kind (a `sqlite3` shell) writes through SQLite's own lock alone: while a
// piece of a grown log's file is cut, it waits for that lock, and its transaction, longer than
// the bound, keeps every row.
TEST(Checkpoint, AWriterOfAnotherProgramWaitsForTheCutAndKeepsItsRows) {
  const auto t = std::make_unique<GatedSession>(SyncGate::Files::LogCuts);
  auto& [gate, erp, log, lockFile] = t->db;
  SessionThread& session = t->session;
  const QByteArray file = kevra::erpdb::schemaFile(erp.path(), QStringLiteral("KEVRA")).toUtf8();
  auto connection = [&](int flags) {
    sqlite3* h = nullptr;
    sqlite3_open_v2(file.constData(), &h, flags, nullptr);
    return std::unique_ptr<sqlite3, int (*)(sqlite3*)>(h, sqlite3_close);
  };
  const auto outsider = connection(SQLITE_OPEN_READWRITE);
  std::atomic<bool> outsiderWaited{false};
  sqlite3_busy_handler(
      outsider.get(),
      [](void* waited, int) {
        static_cast<std::atomic<bool>*>(waited)->store(true);
        std::this_thread::sleep_for(1ms);
        return 1;
      },
      &outsiderWaited);

  ASSERT_NO_FATAL_FAILURE(growTheLogPastItsBound(t->db, session));

  gate.close();
  auto grown = session.run([](ErpSession& s) { return insert(s, 1000); });
  ASSERT_TRUE(gate.waitForHeldSync([&] { return ready(grown); })) << "the grown log's file was not cut";
  auto outside = std::async(std::launch::async, [&] {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(outsider.get(), "INSERT INTO PESADA (X) VALUES (zeroblob(12 * 1024 * 1024))", -1, &st, nullptr);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    return rc;
  });
  ASSERT_TRUE(kevra::test::eventually([&] { return outsiderWaited || ready(outside); }));
  EXPECT_FALSE(ready(outside)) << "the other program wrote while the log's file was cut";
  gate.open();
  EXPECT_EQ(outside.get(), SQLITE_DONE) << sqlite3_errmsg(outsider.get());
  EXPECT_EQ(grown.get(), "");
  ASSERT_TRUE(kevra::test::eventually([&] { return checkpointTurnFree(lockFile); })) << "the cut never ended";
  EXPECT_EQ(erp.count(QStringLiteral("KEVRA.PESADA")), 50);
  EXPECT_EQ(afterRecovery(erp), std::make_pair(50, std::string("ok")));
}

// A cut of a grown log's file that fails (the disk refuses it) is left for a later checkpoint:
// the commit that found the log grown returns, having tried once, and the file keeps what it had.
TEST(Checkpoint, ACutThatFailsIsLeftForALaterCheckpointAndTheCommitReturns) {
  const auto t = std::make_unique<GatedSession>(SyncGate::Files::LogCuts);
  auto& [gate, erp, log, lockFile] = t->db;
  SessionThread& session = t->session;
  ASSERT_NO_FATAL_FAILURE(growTheLogPastItsBound(t->db, session));
  const qint64 grownSize = sizeOf(log);

  gate.failCuts(true);
  auto commit = session.run([](ErpSession& s) { return insert(s, 1000); });
  ASSERT_TRUE(kevra::test::eventually([&] { return ready(commit); })) << "the failing cut was tried again and again";
  EXPECT_EQ(commit.get(), "");
  EXPECT_TRUE(kevra::test::eventually([&] { return checkpointTurnFree(lockFile); })) << "the failing cut was tried again and again";
  EXPECT_EQ(gate.cuts().size(), 1u) << "the failing cut was tried again and again";
  EXPECT_GE(sizeOf(log), grownSize) << "the failing cut cut the file";
  gate.failCuts(false);
  EXPECT_EQ(erp.count(QStringLiteral("KEVRA.PESADA")), 49);
  EXPECT_EQ(afterRecovery(erp), std::make_pair(49, std::string("ok")));
}

// A log grown past its bound by less (a short reader) is copied and cut by the session's thread
// that copies logs, beside the writers: the commit that finds it returns with the cut held, and
// the file ends within its bound with every row.
TEST(Checkpoint, ALogGrownLessFarIsCutBackByTheThreadThatCopiesBesideTheWriters) {
  const auto t = std::make_unique<GatedSession>(SyncGate::Files::LogCuts);
  auto& [gate, erp, log, lockFile] = t->db;
  SessionThread& session = t->session;
  // Some 3,000 pages: past the bound, short of what a session copies itself.
  ASSERT_NO_FATAL_FAILURE(growTheLogPastItsBound(t->db, session, 12));

  gate.close();
  auto commit = session.run([](ErpSession& s) { return insert(s, 1000); });
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(gate.waitForHeldSync([&] { return std::chrono::steady_clock::now() - start > kPatient; }))
      << "the grown log's file was not cut";
  EXPECT_FALSE(gate.holds(session.id())) << "the session's call cut the log's file";
  EXPECT_TRUE(kevra::test::eventually([&] { return ready(commit); })) << "the commit waited for the cut";
  gate.open();
  EXPECT_EQ(commit.get(), "");
  ASSERT_TRUE(kevra::test::eventually([&] { return checkpointTurnFree(lockFile); })) << "the cut never ended";
  EXPECT_LE(sizeOf(log), kLogFileLimit);
  EXPECT_EQ(erp.count(QStringLiteral("KEVRA.PESADA")), 13);
  EXPECT_EQ(afterRecovery(erp), std::make_pair(13, std::string("ok")));
}

// A log far past its bound (a reader held it for long) is copied by the session whose commit
// finds it so, inside that call, and not left to a thread that copies beside the writers: on a
// busy machine such a copy, which no writer waits for, could fall ever further behind them. The
// commit that finds it returns with the log begun again and its file cut back.
TEST(Checkpoint, ALogFarPastItsBoundIsCopiedByTheCommitThatFindsIt) {
  const auto db = std::make_unique<GatedDatabase>();
  auto& [gate, erp, log, lockFile] = *db;
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open_v2(kevra::erpdb::schemaFile(erp.path(), QStringLiteral("KEVRA")).toUtf8().constData(), &reader,
                            SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT COUNT(*) FROM PESADA", nullptr, nullptr, nullptr), SQLITE_OK);
  struct Ending {  // however the test ends, the gate open and the reader gone before the session
    SyncGate& gate;
    sqlite3*& reader;
    ~Ending() {
      gate.open();
      sqlite3_close(reader);
    }
  };
  const auto session = std::make_unique<SessionThread>(erp);
  Ending ending{gate, reader};

  // Some 5,000 pages while the reader holds the log: no checkpoint can copy past its state.
  for (int i = 0; i < 20; ++i) ASSERT_EQ(session->run([](ErpSession& s) { return insert(s, 1024 * 1024); }).get(), "");
  ASSERT_GT(sizeOf(log), 4 * 1000 * 4096);
  sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(reader);
  reader = nullptr;
  ASSERT_TRUE(kevra::test::eventually([&] { return checkpointTurnFree(lockFile); })) << "an earlier copy never ended";

  gate.close();
  auto commit = session->run([](ErpSession& s) { return insert(s, 1000); });
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(gate.waitForHeldSync([&] { return std::chrono::steady_clock::now() - start > kPatient; }))
      << "no checkpoint after a commit that found the log far past its bound";
  EXPECT_TRUE(gate.holds(session->id())) << "the long log was left to a copy beside the writers";
  EXPECT_FALSE(ready(commit)) << "the commit returned before its long log was copied";
  gate.open();
  EXPECT_EQ(commit.get(), "");
  EXPECT_LE(sizeOf(log), kLogFileLimit) << "the commit returned with the long log's file not cut back";
  EXPECT_EQ(erp.count(QStringLiteral("KEVRA.PESADA")), 21);
}

// A commit's log is flushed to the disk before the call that committed returns, and after the
// writers' lock is let go: while the flush waits for the disk (held at the gate), the call has
// not returned, and another session can take the writers' lock at once and commit beside it. A
// flush that fails makes the call fail with a text that names the file and says what it means.
TEST(CommitFlush, TheCallReturnsOnceItsLogIsOnTheDiskAndTheNextWriterRunsBesideTheFlush) {
  const auto t = std::make_unique<GatedSession>(SyncGate::Files::Logs);
  auto& [gate, erp, log, lockFile] = t->db;
  SessionThread& session = t->session;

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
  EXPECT_EQ(erp.count(QStringLiteral("KEVRA.PESADA")), 1);

  gate.failSyncs(true);
  const std::string failed = session.run([](ErpSession& s) { return insert(s, 1000); }).get();
  gate.failSyncs(false);
  EXPECT_NE(failed.find(kevra::erpdb::schemaFile(erp.path(), QStringLiteral("KEVRA")).toStdString()), std::string::npos)
      << failed;
  EXPECT_NE(failed.find("não pôde ser confirmada no disco"), std::string::npos) << failed;
  EXPECT_EQ(session.run([](ErpSession& s) { return insert(s, 1000); }).get(), "") << "the next commit";
}

// A copy that stops short of the log's end (a session committed while it copied) does not leave
// what it wrote for the flush under the writers' lock: the thread flushes the file before it asks
// for its turn there (no mark of a waiter in the lock file yet). The test holds the writers' lock
// meanwhile, so that the turn cannot come.
TEST(Checkpoint, ACopyBesideAWriterFlushesTheFileBeforeItAsksForItsTurnAtTheWritersLock) {
  const auto t = std::make_unique<TwoGatedSessions>(SyncGate::Files::Logs);
  auto& [gate, erp, log, lockFile] = t->db;
  SessionThread& first = t->first;
  SessionThread& other = t->other;
  kevra::test::LockFile lock(lockFile);

  // The grown commit's flush and the copy's flush of the log before it copies wait at the gate.
  gate.close();
  auto grown = first.run([](ErpSession& s) { return insert(s, 4600 * 1024); });  // some 1,150 pages
  ASSERT_TRUE(kevra::test::eventually([&] { return gate.held() == 2; })) << gate.held() << " flushes of the log held";
  // Another session commits while the copy waits there, past what the copy is to copy.
  auto beside = other.run([](ErpSession& s) { return insert(s, 1000); });
  ASSERT_TRUE(kevra::test::eventually([&] { return gate.held() == 3; })) << gate.held() << " flushes of the log held";
  WriteLock turn(lockFile);
  ASSERT_TRUE(turn.acquire(WriteLock::Clock::now() + kPatient));
  gate.close(SyncGate::Files::Databases);  // the logs' flushes go on; the file's first flush waits
  EXPECT_EQ(grown.get(), "");
  EXPECT_EQ(beside.get(), "");
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(gate.waitForHeldSync([&] { return std::chrono::steady_clock::now() - start > kPatient; }))
      << "the copy never flushed the file";
  EXPECT_FALSE(gate.holds(first.id()) || gate.holds(other.id())) << "a session's call flushes the copy";
  EXPECT_EQ(lock.waiterMark(), 0) << "the copy asked for its turn with the file not flushed";
  gate.open();
  turn.release();
  EXPECT_TRUE(kevra::test::eventually([&] { return checkpointTurnFree(lockFile); })) << "the copy never ended";
  EXPECT_EQ(erp.count(QStringLiteral("KEVRA.PESADA")), 2);
}

}  // namespace
