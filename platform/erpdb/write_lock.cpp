#include "platform/erpdb/write_lock.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/db/errors.h"

namespace kevra::erpdb {
namespace {

using db::DatabaseError;

QString reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

struct flock firstByte(short type) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 1;
  return fl;
}

bool lockNow(int fd) {
  struct flock fl = firstByte(F_WRLCK);
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

void unlock(int fd) {
  struct flock fl = firstByte(F_UNLCK);
  ::fcntl(fd, F_OFD_SETLK, &fl);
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

// A blocking wait for the lock, ended at the deadline.
//
// F_OFD_SETLKW has no time limit of its own. A timer signal that interrupts it (as flock -w does
// in a program of its own) would need a handler of ours for a signal of the process: the plug-in
// shares its host's process, whose signals, handlers and masks are the host's. So the blocking
// call runs on a short-lived thread of its own, with every signal blocked (no signal of the
// host's is ever delivered there), while the session waits for it on a condition variable up to
// the deadline. A wait that runs out cancels that thread: the blocking call is a cancellation
// point, and cancellation works through the C library's own signal, not one of the host's. The
// thread does nothing else, and only the blocking call can be cancelled. A lock granted at the
// moment of the cancellation is let go again.
struct Wait {
  explicit Wait(int file) : fd(file), request(firstByte(F_WRLCK)) {}
  void finish(int why) {
    {
      std::lock_guard lock(m);
      finished = true;
      error = why;
    }
    done.notify_one();
  }
  int fd;
  struct flock request;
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
  int rc;
  do {
    rc = ::fcntl(wait->fd, F_OFD_SETLKW, &wait->request);
  } while (rc != 0 && errno == EINTR);
  ::pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
  wait->finish(rc == 0 ? 0 : errno);
  return nullptr;
}

bool waitUntil(int fd, WriteLock::Clock::time_point deadline) {
  Wait wait(fd);
  pthread_attr_t attr;
  ::pthread_attr_init(&attr);
  ::pthread_attr_setstacksize(&attr, PTHREAD_STACK_MIN + 64 * 1024);
  sigset_t all;
  ::sigfillset(&all);
  ::pthread_attr_setsigmask_np(&attr, &all);
  pthread_t thread;
  const int created = ::pthread_create(&thread, &attr, blockForLock, &wait);
  ::pthread_attr_destroy(&attr);
  if (created != 0) {
    // No thread to spare: look again every millisecond.
    while (!lockNow(fd)) {
      if (errno != EAGAIN && errno != EACCES) return false;
      if (WriteLock::Clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  bool finished = false;
  {
    std::unique_lock lock(wait.m);
    finished = wait.done.wait_until(lock, deadline, [&] { return wait.finished; });
  }
  if (!finished) ::pthread_cancel(thread);
  ::pthread_join(thread, nullptr);
  // The thread has ended: what it left in `wait` is final.
  if (wait.finished) return wait.error == 0;
  unlock(fd);
  return false;
}

bool take(int fd, WriteLock::Clock::time_point deadline) {
  if (lockNow(fd)) return true;
  if (errno != EAGAIN && errno != EACCES) return false;
  return WriteLock::Clock::now() < deadline && waitUntil(fd, deadline);
}

}  // namespace

WriteLock::WriteLock(QString path) : path_(std::move(path)), file_(QFile::encodeName(path_)) {
  QString why;
  fd_ = openLockFile(file_, why);
  if (fd_ < 0)
    throw DatabaseError(
        QStringLiteral("O arquivo de bloqueio do banco de dados %1 não pode ser usado: %2.").arg(path_, why));
}

WriteLock::~WriteLock() {
  release();
  ::close(fd_);
}

bool WriteLock::stillNamed() const {
  struct stat mine {}, named {};
  return ::fstat(fd_, &mine) == 0 && mine.st_nlink > 0 && ::lstat(file_.constData(), &named) == 0 &&
         named.st_dev == mine.st_dev && named.st_ino == mine.st_ino;
}

bool WriteLock::acquire(Clock::time_point deadline) {
  if (held_) return true;
  const auto start = Clock::now();
  held_ = take(fd_, deadline);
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
    held_ = take(next, deadline);
    ::close(fd_);  // lets the old file's lock go
    fd_ = next;
  }
  lastWait_ = Clock::now() - start;
  return held_;
}

void WriteLock::release() {
  if (!held_) return;
  unlock(fd_);
  held_ = false;
}

}  // namespace kevra::erpdb
