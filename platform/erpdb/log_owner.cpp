// Which file a log belongs to (log_owner.h).
#include "platform/erpdb/log_owner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <QDateTime>
#include <QFile>

#include <cerrno>
#include <optional>

#include "platform/db/errors.h"
#include "platform/erpdb/erp_database.h"
#include "platform/erpdb/sqlite_support.h"
#include "platform/erpdb/write_lock.h"

namespace kevra::erpdb::detail {
namespace {

// The extended attribute of a log that names the file it was written for.
constexpr char kLogOf[] = "user.kevra.log-of";

// A file as a log's mark names it: its inode, and its birth time where the file system keeps
// one (an inode number is given again to a file made after the old one went). None when it is
// not a plain file.
std::optional<QByteArray> markOf(const QByteArray& path) {
  struct statx sx {};
  if (::statx(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_BTIME, &sx) != 0 ||
      !S_ISREG(sx.stx_mode))
    return std::nullopt;
  QByteArray mark = QByteArray::number(static_cast<qulonglong>(sx.stx_ino));
  if (sx.stx_mask & STATX_BTIME)
    mark += ' ' + QByteArray::number(static_cast<qlonglong>(sx.stx_btime.tv_sec)) + '.' +
            QByteArray::number(sx.stx_btime.tv_nsec);
  return mark;
}

// The mark of the log at `log`; empty when it has none.
QByteArray markOfLog(const QByteArray& log) {
  char value[128];
  const ssize_t n = ::lgetxattr(log.constData(), kLogOf, value, sizeof value);
  return n > 0 ? QByteArray(value, static_cast<int>(n)) : QByteArray();
}

// Whether the log at `file`'s path is marked for another file.
bool logOfAnotherFile(const QString& file) {
  const QByteArray mark = markOfLog(QFile::encodeName(file + QStringLiteral("-wal")));
  if (mark.isEmpty()) return false;
  const std::optional<QByteArray> own = markOf(QFile::encodeName(file));
  return own && *own != mark;
}

// Moves `from` to a name beside it that says what it is, never over another file; the name, or
// empty with errno set.
QString moveAside(const QString& from, const QString& stamp) {
  for (int n = 1; n < 100; ++n) {
    const QString to = from + QStringLiteral(".of-a-replaced-file-") + stamp +
                       (n == 1 ? QString() : QStringLiteral("-%1").arg(n));
    if (::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD, QFile::encodeName(to).constData(),
                    RENAME_NOREPLACE) == 0)
      return to;
    if (errno != EEXIST) return {};
  }
  errno = EEXIST;
  return {};
}

bool isThere(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

}  // namespace

QStringList setAsideLogsOfOtherFiles(const QString& mainPath, const QStringList& files,
                                     std::chrono::steady_clock::time_point deadline) {
  QStringList told;
  bool any = false;
  for (const QString& f : files) any = any || logOfAnotherFile(f);
  if (!any) return told;
  // Under the writers' lock: no other session sets the same log aside meanwhile, or takes for
  // another file's log the one that a session that set it aside has begun since.
  WriteLock lock(writeLockFile(mainPath));
  if (!lock.acquire(deadline))
    throw db::DatabaseError(busyHead() + filesText(QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles",
                                                                     "Não foi possível abrir o banco de dados %1: "
                                                                     "outra sessão grava nele, e a espera terminou."))
                                             .arg(mainPath));
  const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  for (const QString& f : files) {
    if (!logOfAnotherFile(f)) continue;
    const QString log = f + QStringLiteral("-wal"), index = f + QStringLiteral("-shm");
    // The index first: an index left at its name would be read as the index of the log that
    // the next session begins there.
    const bool indexThere = isThere(index);
    const QString indexAside = indexThere ? moveAside(index, stamp) : QString();
    const QString logAside = !indexThere || !indexAside.isEmpty() ? moveAside(log, stamp) : QString();
    if (logAside.isEmpty()) {
      const QString reason = systemReason(errno);
      throw db::DatabaseError(
          filesText(QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles",
                                      "Não foi possível abrir o banco de dados %1: o registro das gravações %2 não é "
                                      "do arquivo %3 que está agora nesse caminho (foi escrito para outro arquivo "
                                      "com esse nome, que foi substituído), e não pôde ser posto à parte (%4). Ele "
                                      "não foi aplicado ao arquivo."))
              .arg(mainPath, log, f, reason));
    }
    told << filesText(QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles",
                                        "O registro das gravações %1 não era do arquivo %2 que está agora nesse "
                                        "caminho: foi escrito para outro arquivo com esse nome, que foi substituído "
                                        "(outro arquivo foi posto no lugar dele). Ele não foi aplicado a este "
                                        "arquivo, que é lido como está, e foi guardado à parte, sem ser usado, como "
                                        "%3 (o que ele registra é do arquivo anterior).%4 Se não precisar dele, "
                                        "apague-o."))
                .arg(log, f, logAside,
                     indexAside.isEmpty()
                         ? QString()
                         : QLatin1Char(' ') + filesText(QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles",
                                                                          "O índice dele foi guardado como %1."))
                                                  .arg(indexAside));
  }
  return told;
}

void markLogOf(const QString& file) {
  const std::optional<QByteArray> mark = markOf(QFile::encodeName(file));
  if (!mark) return;
  // Made once, never changed: a log that has a mark keeps it (XATTR_CREATE). A file system that
  // keeps no extended attributes leaves the log without one.
  ::lsetxattr(QFile::encodeName(file + QStringLiteral("-wal")).constData(), kLogOf, mark->constData(),
              static_cast<size_t>(mark->size()), XATTR_CREATE);
}

}  // namespace kevra::erpdb::detail
