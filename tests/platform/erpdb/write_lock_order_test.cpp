// The order of the writers' lock between a session that waits and one that finds the lock free:
// the kernel wakes the waiter and lets it take the lock itself once it runs, and a session that
// asks in that moment (the one that let it go, back for its next transaction) is there sooner. A
// waiter that has waited a while has its turn first all the same; one that has only just begun
// to wait is passed, so the lock goes on at once. (A waiter that never comes for its turn, a
// stopped one, is passed: write_lock_test.cpp.)
//
// These tests give the sessions all the time they want to leave the lock to a waiter
// (KEVRA_TEST_LET_EARLIER_GO_MS, which this binary's own build of the lock reads), so that how soon the machine runs a
// thread changes no verdict.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "lock_file_probe.h"
#include "platform/erpdb/write_lock.h"

using kevra::erpdb::WriteLock;
using kevra::test::byteRange;
using kevra::test::clockMark;
using kevra::test::eventually;
using kevra::test::LockFile;
using namespace std::chrono_literals;

namespace {

// A wait that ends as soon as its event comes; only a fault runs it out.
constexpr auto kPatient = 120s;

QString lockFileIn(const QTemporaryDir& dir) { return dir.filePath(QStringLiteral("erp.db-lock")); }

// While it lives, a session leaves the lock to an earlier waiter for as long as that one takes.
class PatientTurns {
 public:
  PatientTurns() { qputenv("KEVRA_TEST_LET_EARLIER_GO_MS", "600000"); }
  ~PatientTurns() { qunsetenv("KEVRA_TEST_LET_EARLIER_GO_MS"); }
};

// While it lives, a lock kept between two transactions waits `ms` milliseconds for its session.
class KeptFor {
 public:
  explicit KeptFor(const char* ms) { qputenv("KEVRA_TEST_KEEP_FOR_MS", ms); }
  ~KeptFor() { qunsetenv("KEVRA_TEST_KEEP_FOR_MS"); }
};

// A waiter of the test's own: its mark, at the offset of a wait that began `ago` (a negative
// figure: one that begins later), and the writers' lock taken and let go when the test says.
class MarkedWaiter {
 public:
  MarkedWaiter(const LockFile& file, std::chrono::nanoseconds ago) : fd_(file.fd()), at_(clockMark() - ago.count()) {
    struct flock fl = byteRange(F_WRLCK, at_, 1);
    marked_ = ::fcntl(fd_, F_OFD_SETLK, &fl) == 0;
  }
  ~MarkedWaiter() {
    unmark();
    letGo();
  }
  bool marked() const { return marked_; }
  off_t at() const { return at_; }
  bool take() {
    struct flock fl = byteRange(F_WRLCK, 0, 1);
    return holds_ = ::fcntl(fd_, F_OFD_SETLK, &fl) == 0;
  }
  void letGo() {
    if (!holds_) return;
    struct flock fl = byteRange(F_UNLCK, 0, 1);
    ::fcntl(fd_, F_OFD_SETLK, &fl);
    holds_ = false;
  }
  void unmark() {
    struct flock fl = byteRange(F_UNLCK, at_, 1);
    ::fcntl(fd_, F_OFD_SETLK, &fl);
  }

 private:
  int fd_;
  off_t at_;
  bool marked_ = false;
  bool holds_ = false;
};

// A session that finds the lock free beside the mark of a waiter that has waited a second does
// not take it: it waits for that waiter, however long it takes to come, and queues behind it
// once it holds the lock. Beside the mark of a waiter that has only begun to wait, the lock is
// taken at once.
TEST(WriteLockOrder, AFreeLockIsLeftToAWaiterThatHasWaitedAndTakenBesideOneThatHasJustBegun) {
  PatientTurns patient;
  {
    SCOPED_TRACE("a waiter that has waited a second");
    QTemporaryDir dir;
    LockFile file(lockFileIn(dir));
    WriteLock session(lockFileIn(dir));
    MarkedWaiter earlier(file, 1s);
    ASSERT_TRUE(earlier.marked());
    auto got = std::async(std::launch::async, [&] { return session.acquire(WriteLock::Clock::now() + kPatient); });
    ASSERT_TRUE(eventually([&] { return earlier.at() > 0 && (file.requestWaitsAt(earlier.at()) || file.heldElsewhere()); }));
    ASSERT_FALSE(file.heldElsewhere()) << "the session took the lock from a waiter that had waited";
    ASSERT_TRUE(earlier.take());
    earlier.unmark();
    EXPECT_TRUE(eventually([&] { return file.requestWaitsAt(0); })) << "the session did not queue behind the waiter";
    EXPECT_EQ(got.wait_for(0s), std::future_status::timeout);
    earlier.letGo();
    EXPECT_TRUE(got.get());
    session.release();
  }
  {
    SCOPED_TRACE("a waiter that has just begun to wait");
    QTemporaryDir dir;
    LockFile file(lockFileIn(dir));
    WriteLock session(lockFileIn(dir));
    MarkedWaiter later(file, -1h);  // its wait never grows long enough, however slow the test
    ASSERT_TRUE(later.marked());
    EXPECT_TRUE(session.acquire(WriteLock::Clock::now()));
  }
}

// A session that lets the lock go and asks again at once, twenty times over, with a session of
// another thread waiting each time long enough for its turn: the waiter has its turn first in
// every round.
TEST(WriteLockOrder, ALockLetGoAndAskedForAgainAtOnceGoesToTheSessionThatWaited) {
  PatientTurns patient;
  QTemporaryDir dir;
  const QString path = lockFileIn(dir);
  LockFile file(path);
  WriteLock again(path);
  WriteLock waiter(path);
  int waiterFirst = 0;
  // Both sessions on threads of their own, as the host's sessions run.
  std::thread session([&] {
    for (int round = 0; round < 20; ++round) {
      if (!again.acquire(WriteLock::Clock::now() + kPatient)) {
        ADD_FAILURE() << "round " << round << ": the lock not had";
        return;
      }
      std::mutex m;
      std::vector<char> order;
      std::thread waiting([&] {
        const bool taken = waiter.acquire(WriteLock::Clock::now() + kPatient);
        {
          std::lock_guard lock(m);
          order.push_back(taken ? 'w' : '-');
        }
        waiter.release();
      });
      off_t mark = 0;
      EXPECT_TRUE(eventually([&] { return (mark = file.waiterMark()) != 0; }));
      // A wait long enough for its turn to come first: 25 ms, as the mark counts them.
      while (clockMark() - mark < 30000000) std::this_thread::sleep_for(1ms);
      again.release();
      const bool taken = again.acquire(WriteLock::Clock::now() + kPatient);
      {
        std::lock_guard lock(m);
        order.push_back(taken ? 'a' : '-');
      }
      again.release();
      waiting.join();
      EXPECT_EQ(std::count(order.begin(), order.end(), '-'), 0) << "round " << round;
      if (order.size() == 2 && order[0] == 'w') ++waiterFirst;
    }
  });
  session.join();
  EXPECT_EQ(waiterFirst, 20) << "the waiter had the first turn in " << waiterFirst << " of 20 rounds";
}

// A session of its own on a lock file of its own, beside a waiter of the test's that has only
// begun to wait (its wait never grows long, however slow the test).
struct BesideAWaiterJustBegun {
  QTemporaryDir dir;
  LockFile file{lockFileIn(dir)};
  WriteLock session{lockFileIn(dir)};
  MarkedWaiter later{file, -1h};
};

// A session's transactions that follow one another closely, beside a session that has only begun
// to wait: the lock is kept from one to the next (the other's description sees it held while the
// session is between them), and given up by the lock's own thread once the session does not come
// back for it, or with the session's end. Once a waiter has waited a second, the lock goes at the
// transaction's end.
TEST(WriteLockOrder, ASessionKeepsTheLockBetweenItsTransactionsOnlyWhileNoWaiterHasWaitedLong) {
  {
    SCOPED_TRACE("beside a waiter that has just begun to wait");
    KeptFor keptFor("600000");  // comes back in time, however slow the machine
    BesideAWaiterJustBegun t;
    ASSERT_TRUE(t.later.marked());
    for (int transaction = 0; transaction < 3; ++transaction) {
      ASSERT_TRUE(t.session.acquire(WriteLock::Clock::now()));
      t.session.releaseAfterTransaction();
      EXPECT_FALSE(t.session.held());
    }
    EXPECT_TRUE(t.file.heldElsewhere()) << "the lock was let go between two transactions that followed closely";
    EXPECT_FALSE(t.later.take());
    t.session.release();
    EXPECT_FALSE(t.file.heldElsewhere());
    EXPECT_TRUE(t.later.take());
  }
  {
    SCOPED_TRACE("a session that does not come back");
    KeptFor keptFor("30");
    BesideAWaiterJustBegun t;
    ASSERT_TRUE(t.later.marked());
    // Kept once the session has come back within the 30 ms (a machine that runs it later only
    // takes more rounds).
    auto keptBy = [&](WriteLock& session) {
      for (int round = 0; round < 100; ++round) {
        if (!session.acquire(WriteLock::Clock::now() + kPatient)) return false;
        session.releaseAfterTransaction();
        if (t.file.heldElsewhere()) return true;
      }
      return false;
    };
    ASSERT_TRUE(keptBy(t.session));
    EXPECT_TRUE(eventually([&] { return !t.file.heldElsewhere(); })) << "a lock kept was never let go";
    EXPECT_TRUE(t.later.take());
    t.later.letGo();
    {
      WriteLock closing(lockFileIn(t.dir));
      ASSERT_TRUE(keptBy(closing));
    }
    EXPECT_FALSE(t.file.heldElsewhere()) << "a session closed with the lock kept held it on";
  }
  {
    SCOPED_TRACE("beside a waiter that has waited a second, and one that has just begun");
    KeptFor keptFor("600000");
    BesideAWaiterJustBegun t;
    ASSERT_TRUE(t.later.marked());
    ASSERT_TRUE(t.session.acquire(WriteLock::Clock::now()));
    t.session.releaseAfterTransaction();
    ASSERT_TRUE(t.session.acquire(WriteLock::Clock::now()));
    MarkedWaiter earlier(t.file, 1s);  // came while the session's second transaction ran
    ASSERT_TRUE(earlier.marked());
    t.session.releaseAfterTransaction();
    EXPECT_FALSE(t.file.heldElsewhere()) << "kept past a waiter that waited long";
    EXPECT_TRUE(earlier.take());
  }
}

}  // namespace
