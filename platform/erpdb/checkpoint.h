#pragma once
// The checkpoint: a file's log copied back into the file once a commit has grown it
// (checkpoint.cpp).
#include <QByteArray>
#include <sys/types.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <utility>

struct sqlite3;

namespace kevra::erpdb {

class WriteLock;

// The session's thread that copies a grown log back into its file. It starts with the first copy
// and ends with the session, after the copy under way (a copy not yet begun is left: the next
// grown log's commit asks again), with every signal blocked, so none of the host's lands there.
class LogCopier {
 public:
  explicit LogCopier(WriteLock& lock) : lock_(lock) {}
  ~LogCopier();
  LogCopier(const LogCopier&) = delete;
  LogCopier& operator=(const LogCopier&) = delete;

  // Copies the log of `file`, the checkpoint's turn taken: the thread ends the turn. False when
  // no thread could be started (nothing is done then).
  bool copy(QByteArray file);

 private:
  static void* main(void* self);
  void run(const QByteArray& file, std::pair<dev_t, ino_t> identity);

  WriteLock& lock_;
  std::mutex m_;
  std::condition_variable wakes_;
  pthread_t thread_{};
  bool runs_ = false;
  bool closing_ = false;
  bool pending_ = false;  // a copy given and not yet taken by the thread (its turn is held)
  QByteArray file_;
  std::pair<dev_t, ino_t> identity_{};
  std::unique_ptr<WriteLock> turn_;  // used on the thread alone
};

// SQLite's WAL hook of every session (its state is the ConnectionState): notes the file whose
// log the commit wrote, for the commit's flush, and starts the checkpoint of a log that the
// commit has grown to its bound.
int checkpointAfterCommit(void* data, sqlite3* h, const char* file, int pages);

}  // namespace kevra::erpdb
