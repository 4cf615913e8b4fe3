// The order of the writers' lock between a session that waits and one that finds the lock free:
// the kernel wakes the waiter and lets it take the lock itself once it runs, and a session that
// asks in that moment (the one that let it go, back for its next transaction) is there sooner.
// The session that let it go beside a waiter queues behind it however short its wait; another
// session leaves it to a waiter that has waited a while, and passes one that has only just begun
// to wait, so the lock goes on at once. (A waiter that never comes for its turn, a stopped one, is
// passed: write_lock_test.cpp.)
//
// The tests of the order give the sessions all the time they want to leave the lock to a waiter
// (a patience of their own) and, where the order must not come from the time waited, a wait that
// never counts as long, so that how soon the machine runs a thread changes no verdict; the
// figures the library's sessions run with are tested on their own, by what no machine's speed
// changes.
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

using kevra::erpdb::LockPatience;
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

// A session that leaves the lock to an earlier waiter for as long as that one takes.
constexpr LockPatience kPatientTurns{std::chrono::milliseconds(25), std::chrono::minutes(10)};
// And one for which, besides, no waiter's wait is long enough to leave it the turn for that alone.
constexpr LockPatience kNeverWaitedLong{std::chrono::minutes(10), std::chrono::minutes(10)};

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

// `session`'s acquire, running on a thread of its own, does not take the free lock: it waits for
// `waiter` (however long it takes to come), and once the waiter holds the lock and has dropped its
// mark, queues behind it in the kernel; it holds the lock once the waiter lets it go.
void expectToQueueBehind(const LockFile& file, WriteLock& session, MarkedWaiter& waiter) {
  auto got = std::async(std::launch::async, [&] { return session.acquire(WriteLock::Clock::now() + kPatient); });
  ASSERT_TRUE(eventually([&] { return file.requestWaitsAt(waiter.at()) || file.heldElsewhere(); }));
  ASSERT_FALSE(file.heldElsewhere()) << "the session took the lock ahead of the session that waited";
  ASSERT_TRUE(waiter.take());
  waiter.unmark();
  EXPECT_TRUE(eventually([&] { return file.requestWaitsAt(0); })) << "the session did not queue behind the waiter";
  EXPECT_EQ(got.wait_for(0s), std::future_status::timeout);
  waiter.letGo();
  EXPECT_TRUE(got.get());
}

// A session that finds the lock free beside the mark of a waiter that has waited a second does
// not take it: it waits for that waiter, however long it takes to come, and queues behind it
// once it holds the lock. Beside the mark of a waiter that has only begun to wait, the lock is
// taken at once.
TEST(WriteLockOrder, AFreeLockIsLeftToAWaiterThatHasWaitedAndTakenBesideOneThatHasJustBegun) {
  {
    SCOPED_TRACE("a waiter that has waited a second");
    QTemporaryDir dir;
    LockFile file(lockFileIn(dir));
    WriteLock session(lockFileIn(dir), kPatientTurns);
    MarkedWaiter earlier(file, 1s);
    ASSERT_TRUE(earlier.marked());
    expectToQueueBehind(file, session, earlier);
    session.release();
  }
  {
    SCOPED_TRACE("a waiter that has just begun to wait");
    QTemporaryDir dir;
    LockFile file(lockFileIn(dir));
    WriteLock session(lockFileIn(dir), kPatientTurns);
    MarkedWaiter later(file, -1h);  // its wait never grows long enough, however slow the test
    ASSERT_TRUE(later.marked());
    EXPECT_TRUE(session.acquire(WriteLock::Clock::now()));
  }
}

// A session that lets the lock go and asks again at once, twenty times over, with a session of
// another thread waiting each time (however short its wait): the waiter has its turn first in
// every round.
TEST(WriteLockOrder, ALockLetGoAndAskedForAgainAtOnceGoesToTheSessionThatWaited) {
  QTemporaryDir dir;
  const QString path = lockFileIn(dir);
  LockFile file(path);
  WriteLock again(path, kNeverWaitedLong);
  WriteLock waiter(path, kNeverWaitedLong);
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

// A session that lets the lock go while another session waits for it, and asks again at once,
// queues behind that waiter however short the waiter's wait (a wait that never counts as long in
// this test: the order does not come from the time it has waited). Once it has had its turn after
// the waiter and lets the lock go with nobody waiting, it takes the lock again at once beside a
// waiter that has just begun to wait.
TEST(WriteLockOrder, ASessionThatLetsTheLockGoBesideAWaiterQueuesBehindItHoweverShortItsWait) {
  QTemporaryDir dir;
  LockFile file(lockFileIn(dir));
  WriteLock session(lockFileIn(dir), kNeverWaitedLong);
  ASSERT_TRUE(session.acquire(WriteLock::Clock::now()));
  {
    MarkedWaiter waiter(file, 0s);  // came while the session held the lock
    ASSERT_TRUE(waiter.marked());
    session.release();
    expectToQueueBehind(file, session, waiter);
    if (HasFatalFailure()) return;
  }
  session.release();  // nobody waits now
  MarkedWaiter later(file, 0s);
  ASSERT_TRUE(later.marked());
  EXPECT_TRUE(session.acquire(WriteLock::Clock::now())) << "the session still queued behind every waiter";
  session.release();
}

// The figures the library's sessions run with. Beside the mark of a waiter that began a second
// ago and never comes for the lock (a stopped one), a session that finds the lock free leaves it
// that waiter for 50 ms, then passes it and takes the lock. Beside the mark of a waiter that began
// a millisecond ago it takes the lock at once, in one try of twenty at least: a try that the
// machine holds up past 25 ms between the mark and the look finds a waiter that has waited, as
// it would find any such.
// How long a session of the library's figures waits for the free lock beside the mark of a
// waiter that began `ago` and never comes for it.
WriteLock::Clock::duration waitBesideAWaiterThatBegan(std::chrono::nanoseconds ago) {
  QTemporaryDir dir;
  LockFile file(lockFileIn(dir));
  WriteLock session(lockFileIn(dir));
  MarkedWaiter waiter(file, ago);
  EXPECT_TRUE(waiter.marked());
  EXPECT_TRUE(session.acquire(WriteLock::Clock::now() + kPatient));
  return session.lastWait();
}

TEST(WriteLockOrder, TheLibrarysSessionsLeaveAFreeLockToAWaiterOf25MsFor50MsAndPassOneThatHasJustBegun) {
  const auto stopped = waitBesideAWaiterThatBegan(1s);
  EXPECT_GE(stopped, 50ms) << "the session passed a waiter that had waited a second at once";
  EXPECT_LT(stopped, 10s) << "the session waited for a stopped waiter far past its patience";
  int atOnce = 0;
  for (int i = 0; i < 20 && atOnce == 0; ++i)
    if (waitBesideAWaiterThatBegan(1ms) < 50ms) ++atOnce;
  EXPECT_GT(atOnce, 0) << "the session left the lock to a waiter that had just begun in every try";
}

}  // namespace
