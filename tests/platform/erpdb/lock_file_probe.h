#pragma once
// The writers' lock file as a test sees it from a descriptor of its own, beside the sessions'
// (write_lock.cpp): whether a session holds the lock, the mark of a session that waits, and the
// requests that wait in the kernel.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <QFile>
#include <QString>

#include <chrono>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kevra::test {

// The machine's monotonic clock as a waiter's mark counts it: nanoseconds, plus one.
inline off_t clockMark() {
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return 1 + off_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

inline struct flock byteRange(short type, off_t start, off_t length) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = length;
  return fl;
}

// Polls `what` every millisecond until it holds; false when `patience` runs out first (only a
// fault lets it).
inline bool eventually(const std::function<bool()>& what,
                       std::chrono::steady_clock::duration patience = std::chrono::seconds(120)) {
  const auto until = std::chrono::steady_clock::now() + patience;
  while (!what()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The file as the test sees it from a descriptor of its own: whether another description holds
// the writers' lock, and the mark of a session that waits.
class LockFile {
 public:
  explicit LockFile(const QString& path) : path_(path), fd_(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {}
  ~LockFile() { ::close(fd_); }
  int fd() const { return fd_; }
  bool heldElsewhere() const {
    struct flock fl = byteRange(F_WRLCK, 0, 1);
    return ::fcntl(fd_, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
  }
  // The offset of the earliest mark of a waiting session, or 0.
  off_t waiterMark() const {
    struct flock fl = byteRange(F_WRLCK, 1, std::numeric_limits<off_t>::max() - 1);  // not the checkpoint's byte
    return ::fcntl(fd_, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK ? fl.l_start : 0;
  }
  // Whether a session's request for the byte at `at` waits in the kernel (/proc/locks lists
  // each waiting request with "->" under the lock it waits for).
  bool requestWaitsAt(off_t at) const {
    struct stat st {};
    if (::stat(QFile::encodeName(path_).constData(), &st) != 0) return false;
    const std::string inode = ":" + std::to_string(st.st_ino);
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
      std::istringstream fields(line);
      std::vector<std::string> f;
      for (std::string w; fields >> w;) f.push_back(w);
      if (f.size() < 9 || f[1] != "->") continue;
      const std::string& file = f[6];
      if (file.size() > inode.size() && file.compare(file.size() - inode.size(), inode.size(), inode) == 0 &&
          f[7] == std::to_string(at))
        return true;
    }
    return false;
  }

 private:
  QString path_;
  int fd_;
};

}  // namespace kevra::test
