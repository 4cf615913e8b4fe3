/*
 * Decides whether a path leads to one of the open database's files, and throws if it does.
 * refuseProtectedFile() asks protectedFileAt(), which gets the current list from the installed
 * source, adds the companion files and compares identities with the target. The source is the only
 * shared state, guarded by a mutex; identities are worked out afresh at each check.
 */
#include "platform/ui/protected_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <mutex>
#include <utility>

namespace kevra::ui {
namespace {

std::mutex sourceMutex;
ProtectedFilesSource source;

struct Identity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  QString canonical;  // the path with every link followed, the file itself perhaps missing
};

// The path that `path` names once every link is followed, whether its file exists or not (a
// link to a "-wal" file that comes and goes writes that file all the same).
QString resolved(const QString& path) {
  QString current = QFileInfo(path).absoluteFilePath();
  // The limit ends a cycle of links, such as a to b and back to a.
  for (int depth = 0; depth < 40; ++depth) {
    const QFileInfo info(current);
    if (!info.isSymLink()) break;
    current = info.symLinkTarget();
  }
  const QFileInfo info(current);
  // Only the folder is made canonical, because canonicalFilePath() is empty for a missing file. If
  // /tmp/l links to /data, /tmp/l/x.db-wal becomes /data/x.db-wal even before that file exists.
  const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
  return folder.isEmpty() ? QDir::cleanPath(current) : QDir(folder).filePath(info.fileName());
}

Identity identityOf(const QString& path) {
  Identity id;
  id.canonical = resolved(path);
  struct stat st {};
  if (::stat(QFile::encodeName(id.canonical).constData(), &st) == 0) {
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
  }
  return id;
}

bool sameFile(const Identity& a, const Identity& b) {
  // Hard links share device and inode though their paths differ; an inode number alone can recur
  // on another device.
  if (a.exists && b.exists) return a.device == b.device && a.inode == b.inode;
  return a.canonical == b.canonical;
}

QStringList protectedFiles() {
  ProtectedFilesSource current;
  {
    const std::lock_guard lock(sourceMutex);
    // Copied so that the source runs without the lock: it may then call the functions here that
    // take the mutex, which is not recursive.
    current = source;
  }
  if (!current) return {};
  QStringList files;
  for (const QString& file : current()) {
    // An empty entry would otherwise protect a file named "-wal" in the current folder.
    if (file.isEmpty()) continue;
    files << file;
    for (const char* companion : {"-wal", "-shm", "-lock"}) files << file + QLatin1String(companion);
  }
  return files;
}

}  // namespace

void setProtectedFilesSource(ProtectedFilesSource newSource) {
  const std::lock_guard lock(sourceMutex);
  source = std::move(newSource);
}

void clearProtectedFilesSource() { setProtectedFilesSource(nullptr); }

bool hasProtectedFilesSource() {
  const std::lock_guard lock(sourceMutex);
  return static_cast<bool>(source);
}

QString protectedFileAt(const QString& path) {
  if (path.isEmpty()) return {};
  const QStringList files = protectedFiles();
  if (files.isEmpty()) return {};
  const Identity target = identityOf(path);
  for (const QString& file : files)
    if (sameFile(target, identityOf(file))) return file;
  return {};
}

void refuseProtectedFile(const QString& path) {
  const QString file = protectedFileAt(path);
  if (file.isEmpty()) return;
  // The shorter text serves when the chosen path is literally the protected one; through a link or
  // another spelling, the message names both.
  const QString message =
      QFileInfo(path).absoluteFilePath() == file
          ? QCoreApplication::translate("kevra::ui",
                                        "O arquivo \"%1\" é um arquivo do banco de dados aberto e não pode "
                                        "ser substituído. Escolha outro arquivo.")
                .arg(file)
          : QCoreApplication::translate("kevra::ui",
                                        "O arquivo \"%1\" é o arquivo \"%2\" do banco de dados aberto e não "
                                        "pode ser substituído. Escolha outro arquivo.")
                .arg(path, file);
  throw ProtectedFileError(message.toStdString());
}

}  // namespace kevra::ui
