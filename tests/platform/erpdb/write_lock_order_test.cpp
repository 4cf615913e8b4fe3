// The order of the writers' lock between a session that waits and one that lets the lock go and
// asks again at once, as a session does between two transactions: the kernel wakes the waiter
// and lets it take the lock itself once it runs, and the one that let it go is back sooner than
// that. A waiter that has waited a while has its turn first all the same. (A waiter that never comes for its turn, a
// stopped one, is passed: write_lock_test.cpp.)
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/erpdb/write_lock.h"

using kevra::erpdb::WriteLock;
using namespace std::chrono_literals;

namespace {

QString lockFileIn(const QTemporaryDir& dir) { return dir.filePath(QStringLiteral("erp.db-lock")); }

// Waits until a session waits for the lock: the mark it leaves past the lock's byte is there.
bool someoneWaits(const QString& file, std::chrono::milliseconds within) {
  const auto until = std::chrono::steady_clock::now() + within;
  const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC);
  for (; std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(1ms)) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 1;
    fl.l_len = 0;
    if (::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK) {
      ::close(fd);
      return true;
    }
  }
  ::close(fd);
  return false;
}

// A session that lets the lock go and asks again at once, twenty times over with a session of
// another thread waiting for a tenth of a second each time: the waiter has its turn first. (Every round is its own
// case; a waiter that the machine kept from running for longer than the lock leaves it is
// passed, so the verdict asks for most rounds, not all.)
TEST(WriteLockOrder, ALockLetGoAndAskedForAgainAtOnceGoesToTheSessionThatWaited) {
  QTemporaryDir dir;
  const QString file = lockFileIn(dir);
  WriteLock again(file);
  WriteLock waiter(file);
  int waiterFirst = 0;
  // Both sessions on threads of their own, as the host's sessions run.
  std::thread session([&] {
    for (int round = 0; round < 20; ++round) {
      if (!again.acquire(WriteLock::Clock::now() + 5s)) {
        ADD_FAILURE() << "round " << round << ": the lock not had";
        return;
      }
      std::mutex m;
      std::vector<char> order;
      std::thread waiting([&] {
        const bool taken = waiter.acquire(WriteLock::Clock::now() + 10s);
        {
          std::lock_guard lock(m);
          order.push_back(taken ? 'w' : '-');
        }
        waiter.release();
      });
      EXPECT_TRUE(someoneWaits(file, 10s));
      std::this_thread::sleep_for(100ms);  // a wait long enough for its turn to come first
      again.release();
      const bool taken = again.acquire(WriteLock::Clock::now() + 10s);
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
  EXPECT_GE(waiterFirst, 15) << "the waiter had the first turn in " << waiterFirst << " of 20 rounds";
}

}  // namespace
