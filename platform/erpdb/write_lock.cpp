#include "platform/erpdb/write_lock.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/db/errors.h"

namespace kevra::erpdb {
namespace {

using db::DatabaseError;

QString reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

struct flock byteRange(short type, off_t start, off_t length) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = length;
  return fl;
}

// The writers' lock itself: the first byte.
struct flock firstByte(short type) { return byteRange(type, 0, 1); }

bool lockNow(int fd) {
  struct flock fl = firstByte(F_WRLCK);
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

void unlock(int fd) {
  struct flock fl = firstByte(F_UNLCK);
  ::fcntl(fd, F_OFD_SETLK, &fl);
}

// Whether another session holds the writers' lock now.
bool heldElsewhere(int fd) {
  struct flock fl = firstByte(F_WRLCK);
  return ::fcntl(fd, F_OFD_GETLK, &fl) != 0 || fl.l_type != F_UNLCK;
}

// ---- the waiters' marks -------------------------------------------------------------------
//
// The kernel queues the sessions that wait for a lock that is held, in the order they came, and
// the one it wakes when the lock is let go takes it itself once it runs. Until then the lock is
// free, and a session that asks for it in that moment gets it at once, ahead of every session
// queued: the session that has just let it go and asks again for its next transaction, or a
// waiter whose thread enters the kernel's queue only then. On a busy machine the woken session
// runs a few milliseconds later, and the others, each one's next transaction a fraction of a
// millisecond away, took it from the queue again and again: among eight sessions writing at
// once, a waiter saw twenty turns and more go by where the queue lets seven go first.
//
// So every session that waits marks itself while it waits: a lock of its own on one byte past
// the first, at an offset given by the moment it began to wait (the machine's monotonic clock,
// which every process shares), so the marks are in the order the waiters came and say how long
// each has waited. A session that let the lock go while a mark was there (back for its next
// transaction) leaves it to the earliest waiter, however short that one's wait; any other session
// that finds the writers' lock free does so when the mark of a waiter that has waited
// LockPatience::turnAfter is there. It waits, in the kernel, for that mark to go (the waiter drops
// it the moment it holds the writers' lock), and then joins the queue behind it: the lock goes
// round the sessions that want it, one transaction each. A turn kept for several transactions in a row would spare the
// next holder its wake-up and its page cache read again, but every waiter would then wait that
// many transactions of each session ahead of it. Nothing waits for a mark for long: a mark
// whose waiter was stopped, or never comes to take the lock, is passed after
// LockPatience::letEarlierGo, and that session does not wait for it again.
// The marks only order the sessions; the writers' lock alone keeps them out of each other's
// way, so a mark that is lost, late or left behind costs a turn, never two sessions inside.

// The marks are looked for below the last byte a lock can cover (a mark counts the nanoseconds
// since the machine started, and reaches it after 292 years).
constexpr off_t kMarksEnd = std::numeric_limits<off_t>::max();

// An offset past the first byte for a waiter that begins now; later waiters' are higher.
static_assert(sizeof(off_t) == 8, "marks are offsets in nanoseconds");
off_t markOffset() {
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return 1 + off_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Whether the waiter of `mark` has waited `turnAfter` or longer (a mark says when its wait began).
bool waitedLong(off_t mark, std::chrono::nanoseconds turnAfter) {
  return mark != 0 && markOffset() - mark >= turnAfter.count();
}

// Marks the session as waiting; the mark's offset, or 0 when the file takes no mark there.
off_t markWaiting(int fd) {
  off_t at = markOffset();
  for (int tries = 0; tries < 16; ++tries, ++at) {  // two waiters in one nanosecond
    struct flock fl = byteRange(F_WRLCK, at, 1);
    if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return at;
    if (errno != EAGAIN && errno != EACCES) return 0;
  }
  return 0;
}

void unmark(int fd, off_t at) {
  if (at <= 0) return;
  struct flock fl = byteRange(F_UNLCK, at, 1);
  ::fcntl(fd, F_OFD_SETLK, &fl);
}

// The earliest mark of another session after `after` and below `below` (0: below the
// end of the marks), or 0 when there is none. F_OFD_GETLK names one conflicting lock of the
// range; the range shrinks below it until none is left.
off_t earliestMark(int fd, off_t after, off_t below) {
  const off_t first = std::max<off_t>(after + 1, 1);
  off_t found = 0;
  off_t end = below != 0 ? below : kMarksEnd;
  for (;;) {
    if (end <= first) return found;
    struct flock fl = byteRange(F_WRLCK, first, end - first);
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0 || fl.l_type == F_UNLCK) return found;
    if (fl.l_start < first) return found;  // a lock over a range, another program's: no mark
    found = fl.l_start;
    end = fl.l_start;
  }
}

// Whether another session waits for the writers' lock (its mark is there).
bool othersWait(int fd) {
  struct flock marks = byteRange(F_WRLCK, 1, kMarksEnd - 1);
  return ::fcntl(fd, F_OFD_GETLK, &marks) == 0 && marks.l_type != F_UNLCK;
}

bool sameFile(int a, int b) {
  struct stat sa {}, sb {};
  return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Opens the lock file, creating it, without following a link (a link's target is not
// ours to lock or to create); -1 and `why` when it cannot be used.
int openLockFile(const QByteArray& file, QString& why) {
  const int fd = ::open(file.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  struct stat st {};
  if (fd < 0) {
    const int error = errno;
    if (error == ELOOP)
      why = QStringLiteral("é um link simbólico, que não é seguido");
    else if (error == EACCES && ::lstat(file.constData(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0)
      why = QStringLiteral("é somente leitura");
    else
      why = QStringLiteral("não abre para gravação (%1)").arg(reason(error));
    return -1;
  }
  struct flock probe = firstByte(F_WRLCK);
  if (::fstat(fd, &st) != 0)
    why = reason(errno);
  else if (!S_ISREG(st.st_mode))
    why = QStringLiteral("não é um arquivo comum");
  else if ((st.st_mode & 0222) == 0)  // a superuser opens it all the same: refused alike
    why = QStringLiteral("é somente leitura");
  else if (::fcntl(fd, F_OFD_GETLK, &probe) != 0)
    why = QStringLiteral("não aceita bloqueios (%1)").arg(reason(errno));
  else
    return fd;
  ::close(fd);
  return -1;
}

// Starts `main(arg)` on a thread of its own with every signal blocked, so that none of the host's
// is ever delivered there; `stack` bytes of stack. False when no thread could be started.
bool startQuietThread(pthread_t& thread, void* (*main)(void*), void* arg, std::size_t stack) {
  pthread_attr_t attr;
  ::pthread_attr_init(&attr);
  ::pthread_attr_setstacksize(&attr, stack);
  sigset_t all;
  ::sigfillset(&all);
  ::pthread_attr_setsigmask_np(&attr, &all);
  const int created = ::pthread_create(&thread, &attr, main, arg);
  ::pthread_attr_destroy(&attr);
  return created == 0;
}


// A blocking wait for the lock, ended at the deadline.
//
// F_OFD_SETLKW has no time limit of its own. A timer signal that interrupts it (as flock -w does
// in a program of its own) would need a handler of ours for a signal of the process: the plug-in
// shares its host's process, whose signals, handlers and masks are the host's. So the blocking
// calls run on a short-lived thread of their own, with every signal blocked (no signal of the
// host's is ever delivered there), while the session waits for it on a condition variable up to
// the deadline. A wait that runs out cancels that thread: the blocking calls are cancellation
// points, and cancellation works through the C library's own signal, not one of the host's. The
// thread does nothing else, and only the blocking calls can be cancelled. A lock granted at the
// moment of the cancellation is let go again.
struct Wait {
  Wait(int file, off_t own, off_t passed, std::chrono::nanoseconds after)
      : fd(file), mark(own), passedMark(passed), turnAfter(after) {}
  void finish(int why) {
    {
      std::lock_guard lock(m);
      finished = true;
      error = why;
    }
    done.notify_one();
  }
  // The thread, about to wait for the mark of an earlier waiter: false once the session has
  // stopped leaving the lock to earlier waiters.
  bool beginLettingGo(off_t earlier) {
    std::lock_guard lock(m);
    if (passEarlier) return false;
    request = byteRange(F_WRLCK, earlier, 1);
    waitedMark = earlier;
    return true;
  }
  void endLettingGo() {
    std::lock_guard lock(m);
    waitedMark = 0;
  }
  // The thread, from here on waiting for the lock itself. The request is built here, in a frame
  // that has returned before the thread blocks: built in the thread's own frame, its temporary
  // would sit there among AddressSanitizer's guards while a cancellation unwinds it.
  [[gnu::noinline]] void askForTheLock() { request = firstByte(F_WRLCK); }
  // The session: no more waiting for earlier waiters; the mark the thread is waiting for now
  // (and has to be stopped), or 0.
  off_t stopLettingGo() {
    std::lock_guard lock(m);
    passEarlier = true;
    return finished ? 0 : waitedMark;
  }
  int fd;
  off_t mark;  // this session's mark (0: none)
  off_t passedMark;  // marks up to this one are passed, not waited for
  std::chrono::nanoseconds turnAfter;  // an earlier waiter that has waited this long goes first
  struct flock request = firstByte(F_WRLCK);
  bool passEarlier = false;
  off_t waitedMark = 0;  // the earlier waiter's mark the thread waits for (0: none)
  std::mutex m;
  std::condition_variable done;
  bool finished = false;
  int error = 0;  // 0: locked
};

// The waiting thread. Its frame holds nothing whose address is taken: when a cancellation
// unwinds it, AddressSanitizer leaves the guards around such a local poisoned on the thread's
// stack and reports the thread's own exit there. What it needs lives in `Wait`.
void* blockForLock(void* data) {
  auto* wait = static_cast<Wait*>(data);
  // A free lock with the mark of an earlier waiter that has waited long enough: that waiter's
  // turn. Its mark goes once it holds the lock (or gives up); then the lock is held again and
  // this session queues behind it.
  while (!heldElsewhere(wait->fd)) {
    const off_t earlier = earliestMark(wait->fd, wait->passedMark, wait->mark);
    if (!waitedLong(earlier, wait->turnAfter) || !wait->beginLettingGo(earlier)) break;
    int rc;
    do {
      rc = ::fcntl(wait->fd, F_OFD_SETLKW, &wait->request);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) unmark(wait->fd, earlier);  // it was only waited for, never to be held
    wait->endLettingGo();
    if (rc != 0) break;
  }
  wait->askForTheLock();  // the thread alone uses the request from here
  int rc;
  do {
    rc = ::fcntl(wait->fd, F_OFD_SETLKW, &wait->request);
  } while (rc != 0 && errno == EINTR);
  ::pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
  if (rc == 0) unmark(wait->fd, wait->mark);  // at once: later sessions wait for it to go
  wait->finish(rc == 0 ? 0 : errno);
  return nullptr;
}

// Waits for the waiting thread to finish until `until`.
void waitFinished(Wait& wait, WriteLock::Clock::time_point until) {
  std::unique_lock lock(wait.m);
  wait.done.wait_until(lock, until, [&] { return wait.finished; });
}

// The stack of the lock's own threads, which call little more than fcntl.
std::size_t smallStack() { return PTHREAD_STACK_MIN + 64 * 1024; }

// Runs the waiting thread until it holds the lock, fails, or `until` passes; false when no
// thread could be started.
bool runWait(Wait& wait, WriteLock::Clock::time_point until, pthread_t& thread) {
  if (!startQuietThread(thread, blockForLock, &wait, smallStack())) return false;
  waitFinished(wait, until);
  return true;
}

// Ends the waiting thread that has not finished; what it held at that moment is let go.
void stopWait(Wait& wait, pthread_t thread) {
  bool finished;
  {
    std::lock_guard lock(wait.m);
    finished = wait.finished;
  }
  if (!finished) ::pthread_cancel(thread);
  ::pthread_join(thread, nullptr);
  // The thread has ended: what it left in `wait` is final.
  if (wait.finished) return;
  unmark(wait.fd, wait.waitedMark);
  unlock(wait.fd);
}

// `passed`: the latest mark this session has passed; a waiter that left it has not come for its
// turn for a while (stopped, most likely), and is not waited for again.
bool waitUntil(int fd, WriteLock::Clock::time_point deadline, off_t& passed, std::chrono::nanoseconds turnAfter,
               std::chrono::nanoseconds letEarlierGo) {
  const off_t mark = markWaiting(fd);
  struct Unmark {
    int fd;
    off_t mark;
    ~Unmark() { unmark(fd, mark); }
  } unmarkAtEnd{fd, mark};
  pthread_t thread;
  std::optional<Wait> first, second;  // the session's stack, as the thread's frame holds nothing
  Wait* wait = &first.emplace(fd, mark, passed, turnAfter);
  const auto letGoUntil = WriteLock::Clock::now() + std::chrono::duration_cast<WriteLock::Clock::duration>(letEarlierGo);
  if (!runWait(*wait, std::min(deadline, letGoUntil), thread)) {
    // No thread to spare: look again every millisecond.
    while (!lockNow(fd)) {
      if (errno != EAGAIN && errno != EACCES) return false;
      if (WriteLock::Clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  if (const off_t earlier = wait->stopLettingGo(); earlier != 0) {
    // Still leaving the free lock to an earlier waiter that has not come for it: that one is
    // passed, and this session asks for the lock itself for the rest of its wait.
    passed = std::max(passed, earlier);
    stopWait(*wait, thread);
    if (wait->finished) return wait->error == 0;
    if (WriteLock::Clock::now() >= deadline) return false;
    wait = &second.emplace(fd, mark, passed, turnAfter);
    wait->passEarlier = true;
    if (!runWait(*wait, deadline, thread)) return false;
  } else {
    waitFinished(*wait, deadline);
  }
  stopWait(*wait, thread);
  return wait->finished && wait->error == 0;
}

// `behindWaiters`: the session let the lock go while others waited for it, and now queues behind
// every one of them, however short its wait; otherwise only behind one that has waited
// `patience.turnAfter`.
bool take(int fd, WriteLock::Clock::time_point deadline, off_t& passed, bool behindWaiters,
          const LockPatience& patience) {
  const std::chrono::nanoseconds after = behindWaiters ? std::chrono::nanoseconds(0) : patience.turnAfter;
  // A free lock is taken at once unless a session has waited for it long enough to have its turn.
  if (!waitedLong(earliestMark(fd, passed, 0), after)) {
    if (lockNow(fd)) return true;
    if (errno != EAGAIN && errno != EACCES) return false;
  }
  return WriteLock::Clock::now() < deadline && waitUntil(fd, deadline, passed, after, patience.letEarlierGo);
}

}  // namespace

WriteLock::WriteLock(QString path, LockPatience patience)
    : path_(std::move(path)), file_(QFile::encodeName(path_)), patience_(patience) {
  QString why;
  fd_ = openLockFile(file_, why);
  if (fd_ < 0)
    throw DatabaseError(
        QStringLiteral("O arquivo de bloqueio do banco de dados %1 não pode ser usado: %2.").arg(path_, why));
}

WriteLock::~WriteLock() {
  release();
  ::close(fd_);  // and every byte this session holds with it
}

bool WriteLock::stillNamed() const {
  struct stat mine {}, named {};
  return ::fstat(fd_, &mine) == 0 && mine.st_nlink > 0 && ::lstat(file_.constData(), &named) == 0 &&
         named.st_dev == mine.st_dev && named.st_ino == mine.st_ino;
}

bool WriteLock::acquire(Clock::time_point deadline) {
  if (held_) return true;
  const auto start = Clock::now();
  held_ = take(fd_, deadline, passedMark_, std::exchange(behindWaiters_, false), patience_);
  // The name gives another file now (the one held was deleted or replaced): its lock is taken
  // while the old one's is still held, so no session of the old file is inside meanwhile.
  while (held_ && !stillNamed()) {
    QString why;
    const int next = openLockFile(file_, why);
    if (next < 0) break;  // nothing usable under the name: the sessions stay on the file they share
    if (sameFile(next, fd_)) {
      ::close(next);
      break;
    }
    passedMark_ = 0;  // the marks of another file
    held_ = take(next, deadline, passedMark_, false, patience_);
    ::close(fd_);  // lets the old file's lock go
    fd_ = next;
  }
  lastWait_ = Clock::now() - start;
  return held_;
}

void WriteLock::release() {
  if (!held_) return;
  // Asked for again at once (the session's next transaction), a lock let go beside a waiter
  // would go to this session again before the waiter runs: it goes to the waiters first.
  behindWaiters_ = othersWait(fd_);
  unlock(fd_);
  held_ = false;
}

}  // namespace kevra::erpdb
