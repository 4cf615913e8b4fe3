// Two hosts started at the same moment on a database that is not there yet, as a user starts
// them twice from the desktop: one creates the database, the other waits for it and opens what
// it made, both start, and a third start afterwards works. A watch on the folder sees every
// deletion and renaming in it: no file of the database is ever deleted or replaced while the
// hosts run, and every file is whole afterwards.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "erp_fixture.h"
#include "host_start.h"
#include "platform/erpdb/erp_database.h"

namespace {

// Every name deleted from a folder or moved away from it while the watch lasts.
class FolderWatch {
 public:
  explicit FolderWatch(const QString& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    EXPECT_GE(::inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_DELETE | IN_MOVED_FROM), 0);
  }
  ~FolderWatch() { ::close(fd_); }
  QStringList gone() {
    alignas(struct inotify_event) char buffer[16384];
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const struct inotify_event*>(buffer + at);
        if (e->len > 0) gone_ << QFile::decodeName(e->name);
        at += static_cast<ssize_t>(sizeof(struct inotify_event) + e->len);
      }
    }
    return gone_;
  }

 private:
  int fd_;
  QStringList gone_;
};

using Start = kevra::test::HostStart;

std::unique_ptr<QProcess> startHost(const QString& database) {
  auto p = std::make_unique<QProcess>();
  kevra::test::startHost(*p, database);
  return p;
}

Start finish(QProcess& p) { return kevra::test::finishHost(p); }

TEST(HostsStartedAtOnce, OnAMissingDatabaseBothStartAndNoFileOfTheDatabaseIsEverDeleted) {
  for (int trial = 0; trial < 8; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("demo.db"));
    QStringList files{database, kevra::erpdb::writeLockFile(database)};
    for (const QString& s : kevra::erpdb::schemaNames()) files << kevra::erpdb::schemaFile(database, s);
    FolderWatch watch(dir.path());
    auto first = startHost(database);
    auto second = startHost(database);
    const Start a = finish(*first), b = finish(*second);
    EXPECT_EQ(a.exitCode, 0) << a.output.toStdString();
    EXPECT_EQ(b.exitCode, 0) << b.output.toStdString();
    auto third = startHost(database);
    const Start c = finish(*third);
    EXPECT_EQ(c.exitCode, 0) << c.output.toStdString();
    const QStringList gone = watch.gone();
    // Nothing of the making is left beside the database (SQLite keeps or deletes the -wal and
    // -shm files as its connections close: two hosts that close at once both leave them).
    const QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : left)
      if (!name.endsWith(QLatin1String("-wal")) && !name.endsWith(QLatin1String("-shm"))) {
        EXPECT_TRUE(files.contains(dir.filePath(name))) << name.toStdString();
      }
    for (const QString& f : std::as_const(files)) {
      EXPECT_FALSE(gone.contains(QFileInfo(f).fileName())) << f.toStdString() << " went while the hosts ran";
      EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
      if (f != kevra::erpdb::writeLockFile(database)) {
        EXPECT_EQ(kevra::test::integrityCheck(f), QStringLiteral("ok")) << f.toStdString();
      }
    }
  }
}

}  // namespace
