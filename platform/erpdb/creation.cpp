// The creation of a database: its files made and seeded in a folder of their own beside the
// main file, then moved into place while the creation holds the database's writers' lock.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/db/errors.h"
#include "platform/erpdb/erp_database.h"
#include "platform/erpdb/sqlite_support.h"
#include "platform/erpdb/write_lock.h"

namespace kevra::erpdb {
namespace {

using db::DatabaseError;
using namespace detail;

struct RawDb {
  sqlite3* h = nullptr;
  explicit RawDb(const QString& path) {
    configureSqlite();
    if (sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
      const QString msg = h ? lastError(h) : QStringLiteral("out of memory");
      sqlite3_close(h);
      h = nullptr;
      throw DatabaseError(QStringLiteral("Não foi possível criar %1: %2").arg(path, msg));
    }
    sqlite3_db_config(h, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_db_config(h, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    // Made in write-ahead-log mode, which stays with the file: sessions that open a new
    // database at the same moment find nothing to switch (switching takes the file for one
    // session alone, and two that try it at once fail at once). Where it cannot be, the first
    // session that opens says why.
    sqlite3_exec(h, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
  }
  ~RawDb() { sqlite3_close(h); }
};

// The tables, sequences and conversion triggers of a fresh database at mainPath, whose files
// are not there.
void makeFiles(const QString& mainPath) {
  static const QRegularExpression seqLine(QStringLiteral("^--\\s*@sequence\\s+(\\w+)\\s+(\\d+)\\s*$"),
                                          QRegularExpression::MultilineOption);
  // A schema's sequences live in its own file: an e-mail numbered and queued in KEVRA's
  // tables commits in that one file.
  for (const QString& s : schemaNames()) {
    RawDb raw(schemaFile(mainPath, s));
    const QString ddl = readResource(s + QStringLiteral(".sql"));
    QString sequences;
    for (auto it = seqLine.globalMatch(ddl); it.hasNext();) {
      const auto m = it.next();
      sequences += QStringLiteral("INSERT INTO KV_SEQUENCE VALUES ('%1.%2', %3);\n")
                       .arg(s, m.captured(1).toUpper(), m.captured(2));
    }
    if (!sequences.isEmpty())
      sequences.prepend(QStringLiteral(
          "CREATE TABLE KV_SEQUENCE (SEQUENCE_NAME TEXT PRIMARY KEY, NEXT_VALUE INTEGER NOT NULL);\n"));
    exec(raw.h, QStringLiteral("BEGIN;\n") + ddl + QStringLiteral("\n") + sequences + QStringLiteral("COMMIT;"));
    exec(raw.h, QStringLiteral("BEGIN;"));
    addConversionTriggers(raw.h, QStringLiteral("main"), s);
    exec(raw.h, QStringLiteral("COMMIT;"));
  }
  // The main file carries the database's identity, made here once (databaseId()).
  RawDb main(mainPath);
  exec(main.h, QStringLiteral(
      "BEGIN;\n"
      "CREATE TABLE DUAL (DUMMY VARCHAR2(1));\n"
      "INSERT INTO DUAL VALUES ('X');\n"
      "CREATE TABLE KV_DATABASE_ID (ID TEXT NOT NULL);\n"
      "INSERT INTO KV_DATABASE_ID VALUES ('%1');\n"
      "COMMIT;").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
}

// The files of a database, main file last: the order they are moved into place in.
QStringList databaseFiles(const QString& mainPath) {
  QStringList files;
  for (const QString& s : schemaNames()) files << schemaFile(mainPath, s);
  files << mainPath;
  return files;
}

bool isThere(const QByteArray& path) {
  struct stat st {};
  return ::lstat(path.constData(), &st) == 0;
}
bool isThere(const QString& path) { return isThere(QFile::encodeName(path)); }

// What SQLite keeps beside a database file while programs have it open, and leaves there when
// one that wrote it was killed: each belongs to that file alone, and SQLite would take it as
// the record of any new file made under the same name.
struct Companion {
  const char* suffix;
  const char* what;
};
constexpr Companion kCompanions[] = {
    {"-wal", QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles", "o registro das gravações (write-ahead log)")},
    {"-shm", QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles", "o índice do registro das gravações")},
    {"-journal", QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles", "o diário de uma transação")},
};

// A file of the database at mainPath that is there (the main file first), if any.
QString anyFileThere(const QString& mainPath) {
  QStringList files = databaseFiles(mainPath);
  files.move(files.size() - 1, 0);
  for (const QString& f : std::as_const(files))
    if (isThere(f)) return f;
  return {};
}

// "O banco de dados já existe" or "O arquivo do esquema … já existe" for a file that is there.
QString existingText(const QString& mainPath, const QString& there) {
  for (const QString& s : schemaNames())
    if (there == schemaFile(mainPath, s))
      return filesText(QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles", "O arquivo do esquema %1 já existe: %2"))
          .arg(s, there);
  return filesText(QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles", "O banco de dados já existe: %1")).arg(mainPath);
}

[[noreturn]] void refuseExisting(const QString& mainPath, const QString& there) {
  throw DatabaseError(existingText(mainPath, there));
}

// With the main file not there: the files of the database that are (schema files), and what
// SQLite left beside the files, one line each, saying what it is. Empty when
// nothing of the database is there.
QStringList remainsWithoutMain(const QString& mainPath) {
  QStringList lines;
  for (const QString& f : databaseFiles(mainPath)) {
    const bool there = isThere(f);
    if (there) lines << existingText(mainPath, f);
    for (const Companion& c : kCompanions)
      if (const QString beside = f + QLatin1String(c.suffix); isThere(beside))
        lines << (there ? filesText(QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles", "%1 é %2 do arquivo %3."))
                        : filesText(QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles",
                                                      "%1 é %2 do arquivo %3, que não existe.")))
                     .arg(beside, filesText(c.what), f);
  }
  return lines;
}

// No database is made over what remains of one: schema files without their main file (the
// main file deleted) or what SQLite left beside files that were deleted. All of it stays as it
// is, named in the refusal with what the user may do.
[[noreturn]] void refuseRemains(const QString& mainPath, const QStringList& remains) {
  const bool schemaFiles = std::any_of(schemaNames().begin(), schemaNames().end(),
                                       [&](const QString& s) { return isThere(schemaFile(mainPath, s)); });
  const QString list = remains.join(QLatin1Char('\n'));
  if (schemaFiles)
    throw DatabaseError(
        filesText(QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles",
                                    "O arquivo principal %1 do banco de dados não existe, mas restam outros arquivos "
                                    "do banco, que ficam como estão:\n%2\nRestaure o arquivo principal de uma cópia "
                                    "de segurança; ou, para começar um banco novo sem os dados desses arquivos, "
                                    "mova-os ou apague-os, com os arquivos -wal e -shm ao lado deles."))
            .arg(mainPath, list));
  throw DatabaseError(
      filesText(QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles",
                                  "Não foi possível criar o banco de dados %1: restam ao lado dele arquivos de um "
                                  "banco apagado, que ficam como estão:\n%2\nUm banco novo não é criado ao lado "
                                  "deles, porque o SQLite tomaria o que eles registram como do arquivo novo. Se os "
                                  "dados do banco apagado não são mais necessários, mova ou apague esses arquivos; "
                                  "senão, restaure de uma cópia de segurança os arquivos que faltam."))
          .arg(mainPath, list));
}

// Moves `from` to `to` unless something is at `to` already (then errno is EEXIST). Where the
// file system cannot rename without replacing, a hard link does the same; where it has no
// links either, a plain rename (the writers' lock keeps other creations out meanwhile).
bool moveIntoPlace(const QByteArray& from, const QByteArray& to) {
  if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (::link(from.constData(), to.constData()) == 0) {
    ::unlink(from.constData());
    return true;
  }
  if (errno != EPERM && errno != EOPNOTSUPP) return false;
  if (isThere(to)) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.constData(), to.constData()) == 0;
}

// Writes to the disk what is in the folder's list of names (files made, moved or removed in
// it); errno says why not.
bool syncFolder(const QString& folder) {
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  const int error = errno;
  ::close(fd);
  errno = error;
  return synced;
}

// A file as the record of a creation's moves knows it: the same file (device and inode) stays
// the same through a rename, and no session changes it (its size and modification time) before
// the main file is in place, since none opens a database without its main file.
struct FileIdentity {
  qulonglong device = 0;
  qulonglong inode = 0;
  qlonglong size = 0;
  qlonglong modifiedNs = 0;
  bool operator==(const FileIdentity&) const = default;
};

FileIdentity identityOf(const struct stat& st) {
  return FileIdentity{static_cast<qulonglong>(st.st_dev), static_cast<qulonglong>(st.st_ino),
                      static_cast<qlonglong>(st.st_size),
                      static_cast<qlonglong>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

std::optional<FileIdentity> identityOf(const QString& path) {
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return identityOf(st);
}

// The same file, whatever was written into it since: sessions may write into the files once the
// main file is in place.
bool sameFile(const std::optional<FileIdentity>& a, const std::optional<FileIdentity>& b) {
  return a && b && a->device == b->device && a->inode == b->inode;
}

// Removes `path` only while it is still the file `made`, unchanged (a name that now holds
// another file keeps it: its size and modification time tell it from one that was given the
// number of a deleted file); true when it went or was not there.
bool removeIfStill(const QString& path, const std::optional<FileIdentity>& made) {
  const std::optional<FileIdentity> now = identityOf(path);
  if (!now) return !isThere(path);
  return now == made && ::unlink(QFile::encodeName(path).constData()) == 0;
}

// The file of a creation's folder whose lock (an open-file-description lock on its first byte)
// the creation holds from the moment it makes the folder until it has removed it. The kernel
// lets the lock go when its holder dies, so a session that can take it knows that no creator
// runs there any more, whatever became of the database's lock file; a session that finishes a
// creation holds it too, so two never finish one together.
constexpr char kCreatorFile[] = "/creator";

struct flock firstByte(short type) {
  struct flock l {};
  l.l_type = type;
  l.l_whence = SEEK_SET;
  l.l_len = 1;
  return l;
}

// A creation's folder's creator lock, held by this session while the object lives.
class CreatorLock {
 public:
  CreatorLock() = default;
  explicit CreatorLock(int fd) : fd_(fd) {}
  CreatorLock(CreatorLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  CreatorLock& operator=(CreatorLock&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~CreatorLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the description lets its lock go
  }
  bool held() const { return fd_ >= 0; }
  // The creator file held, as the kernel knows it.
  std::optional<FileIdentity> identity() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return std::nullopt;
    return identityOf(st);
  }

 private:
  int fd_ = -1;
};

// The creator file of a new creation's folder, made and locked; errno says why not.
CreatorLock makeCreatorFile(const QString& folder) {
  const int fd = ::open(QFile::encodeName(folder + QLatin1String(kCreatorFile)).constData(),
                        O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) return {};
  if (struct flock l = firstByte(F_WRLCK); ::fcntl(fd, F_OFD_SETLK, &l) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return {};
  }
  return CreatorLock(fd);
}

// The creator lock of the creation in `folder`, taken once its creator is gone: waited for
// while it runs until `deadline`. Not held when the folder has no creator file (no creation of
// this program's made it, or its creation was killed before it made it), or its creator still
// runs at the deadline (then `running`).
CreatorLock lockCreator(const QString& folder, WriteLock::Clock::time_point deadline, bool& running) {
  running = false;
  // Opened, never made: a file of a folder this session did not make is not created in it.
  const int fd = ::open(QFile::encodeName(folder + QLatin1String(kCreatorFile)).constData(),
                        O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return {};
  CreatorLock lock(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return {};
  for (;;) {
    if (struct flock l = firstByte(F_WRLCK); ::fcntl(fd, F_OFD_SETLK, &l) == 0) return lock;
    if (errno != EAGAIN && errno != EACCES) return {};
    if (WriteLock::Clock::now() >= deadline) {
      running = true;
      return {};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// The record a creation leaves in its folder before its first move: its creator file, then the
// files it moves, in their order, so that the next creation can tell its moves from anything
// else and finish them.
constexpr char kMovesRecord[] = "/moves";
constexpr char kMovesHead[] = "kevra-database-moves 2";

QByteArray recordLine(const FileIdentity& id) {
  return QByteArray::number(id.device) + ' ' + QByteArray::number(id.inode) + ' ' + QByteArray::number(id.size) +
         ' ' + QByteArray::number(id.modifiedNs) + '\n';
}

// Writes the record of the moves of `files` into `folder`, whole or not at all: a record is
// only ever there complete, and on the disk before the first move. errno says why not.
bool writeMovesRecord(const QString& folder, const FileIdentity& creator, const std::vector<FileIdentity>& files) {
  QByteArray text = QByteArray(kMovesHead) + '\n' + recordLine(creator);
  for (const FileIdentity& id : files) text += recordLine(id);
  const QByteArray part = QFile::encodeName(folder + QLatin1String(kMovesRecord)) + ".part";
  const int fd = ::open(part.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  int error = 0;
  if (::write(fd, text.constData(), static_cast<size_t>(text.size())) != text.size())
    error = errno != 0 ? errno : EIO;  // a short write: the disk is full
  else if (::fsync(fd) != 0)
    error = errno;
  ::close(fd);
  if (error == 0 && ::rename(part.constData(), QFile::encodeName(folder + QLatin1String(kMovesRecord)).constData()) != 0)
    error = errno;
  if (error == 0 && !syncFolder(folder)) error = errno;
  if (error != 0) {
    ::unlink(part.constData());
    errno = error;
  }
  return error == 0;
}

struct MovesRecord {
  FileIdentity creator;
  std::vector<FileIdentity> files;
  FileIdentity record;  // the record's own file, as it was read
};

// The record of the moves in `folder`, for `count` files; none when there is no record or it
// is not one (a folder of a creation killed before it moved anything, or not a creation's).
std::optional<MovesRecord> readMovesRecord(const QString& folder, qsizetype count) {
  const int fd = ::open(QFile::encodeName(folder + QLatin1String(kMovesRecord)).constData(),
                        O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  const bool plain = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  QByteArray text(4096, '\0');
  const ssize_t n = plain ? ::read(fd, text.data(), static_cast<size_t>(text.size())) : -1;
  ::close(fd);
  if (n <= 0 || n == text.size()) return std::nullopt;
  const QList<QByteArray> lines = text.left(n).split('\n');
  if (lines.size() != count + 3 || lines.front() != kMovesHead || !lines.back().isEmpty()) return std::nullopt;
  std::vector<FileIdentity> ids;
  for (qsizetype i = 1; i <= count + 1; ++i) {
    const QList<QByteArray> f = lines[i].split(' ');
    bool ok[4] = {};
    if (f.size() != 4) return std::nullopt;
    ids.push_back({f[0].toULongLong(&ok[0]), f[1].toULongLong(&ok[1]), f[2].toLongLong(&ok[2]), f[3].toLongLong(&ok[3])});
    if (!(ok[0] && ok[1] && ok[2] && ok[3])) return std::nullopt;
  }
  return MovesRecord{ids.front(), std::vector<FileIdentity>(ids.begin() + 1, ids.end()), identityOf(st)};
}

// Removes a creation's folder that a session other than its creator finished: the record and
// the creator file, each only while it is still the one read and held, then the folder, when
// nothing else is in it.
void removeFinishedFolder(const QString& folder, const MovesRecord& record, const CreatorLock& creator) {
  removeIfStill(folder + QLatin1String(kMovesRecord), record.record);
  removeIfStill(folder + QLatin1String(kCreatorFile), creator.identity());
  ::rmdir(QFile::encodeName(folder).constData());
}

// Moves the files `from[first…]` into place at `to[first…]`, in their order, the main file
// last: the folder is synced before the main file's move, so that after a power cut the main
// file is never there without the schema files, and after it. Each file moved is appended to
// `moved`. A file that is there already stops it ("já existe").
void moveInOrder(const QString& mainPath, const QStringList& from, const QStringList& to, qsizetype first,
                 QStringList& moved) {
  const QString folder = QFileInfo(mainPath).absolutePath();
  auto fail = [&](const QString& file, int error) {
    if (error == EEXIST) refuseExisting(mainPath, file);
    throw DatabaseError(filesText(QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles",
                                                    "Não foi possível criar o banco de dados %1: o arquivo %2 não "
                                                    "pôde ser posto no lugar (%3)."))
                            .arg(mainPath, file, systemReason(error)));
  };
  for (qsizetype i = first; i < from.size(); ++i) {
    if (i + 1 == from.size() && !syncFolder(folder)) {
      const QString reason = systemReason(errno);
      throw DatabaseError(filesText(QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles",
                                                      "Não foi possível criar o banco de dados %1: a lista de "
                                                      "arquivos da pasta %2 não pôde ser gravada no disco (%3)."))
                              .arg(mainPath, folder, reason));
    }
    if (!moveIntoPlace(QFile::encodeName(from[i]), QFile::encodeName(to[i]))) fail(to[i], errno);
    moved << to[i];
  }
  // The main file is in place and sessions may have opened it: a sync that fails now cannot
  // take the database back, and the next write to the disk reports its fault.
  syncFolder(folder);
}

// The files of the database at mainPath as a creation's folder holds them, in the order of
// databaseFiles.
QStringList stagedFiles(const QString& folder, const QString& mainPath) {
  QStringList files;
  for (const QString& f : databaseFiles(mainPath)) files << folder + QLatin1Char('/') + QFileInfo(f).fileName();
  return files;
}

// The folders of creations of the database at mainPath beside it (".NAME.creating-XXXXXX").
QStringList creationFolders(const QString& mainPath) {
  const QFileInfo main(mainPath);
  const QString prefix = QLatin1Char('.') + main.fileName() + QStringLiteral(".creating-");
  const QDir dir(main.absolutePath());
  QStringList folders;
  for (const QString& name : dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot))
    if (name.startsWith(prefix)) folders << dir.filePath(name);
  return folders;
}

// Where a file of a creation's record is: still in its folder, in place, or under both names
// (moved by a link whose unlink did not come: the same file, device and inode, under both).
enum class Place { Staged, InPlace, Linked };

// Where each of the record's files is, when the files match the record: the files in place
// come first (they were moved in order), then at most one under both names (the move under
// way), then those still to move. `written`: sessions may have written into the files in place
// since (the main file is there), so they are known by device and inode alone.
std::optional<std::vector<Place>> placesOf(const MovesRecord& record, const QStringList& from, const QStringList& to,
                                           bool written) {
  std::vector<Place> places;
  for (qsizetype i = 0; i < to.size(); ++i) {
    const FileIdentity& recorded = record.files[static_cast<size_t>(i)];
    const std::optional<FileIdentity> there = identityOf(to[i]), staged = identityOf(from[i]);
    const bool inPlace = written ? sameFile(there, recorded) : there == recorded;
    const bool moving = places.empty() || places.back() == Place::InPlace;
    if (moving && inPlace && !isThere(from[i]))
      places.push_back(Place::InPlace);
    else if (moving && inPlace && sameFile(staged, there))
      places.push_back(Place::Linked);
    else if (staged == recorded && !isThere(to[i]))
      places.push_back(Place::Staged);
    else
      return std::nullopt;
  }
  return places;
}

[[noreturn]] void refuseStillCreating(const QString& mainPath, WriteLock::Clock::duration waited) {
  throw DatabaseError(busyHead() +
                      QCoreApplication::translate("kevra::erpdb::OracleDialect",
                                                  "O banco de dados %1 está sendo criado por outra sessão: a espera "
                                                  "de %2 s terminou antes que ela o terminasse.")
                          .arg(mainPath, waitText(busyLocale(), waited)));
}

// What creations of the database at mainPath left when they were killed while they moved
// their files into place (their folders with the record of their moves), finished by a session
// that is not their creator, and only once their creator is gone (its creator lock free). A
// folder without a record (its creation was killed while it made or seeded the files and moved
// nothing), whose record the files do not match, or without its creator file, is left as it is.
//
// With the main file not there (under the writers' lock, after the check for what SQLite left
// beside the files): a creation that is gone has its moves finished in their order (a file
// under both names first loses its name in the folder) and its folder removed. With the main
// file there: a creation killed once it had moved its main file (by a link, it may still be
// under both names) has its folder removed. A folder whose creator still runs is left to it:
// its path is returned, to be waited for.
QString finishInterrupted(const QString& mainPath, bool mainThere) {
  const QStringList to = databaseFiles(mainPath);
  QString running;
  for (const QString& folder : creationFolders(mainPath)) {
    bool runs = false;
    const CreatorLock creator = lockCreator(folder, WriteLock::Clock::now(), runs);
    if (runs) running = folder;
    if (!creator.held()) continue;
    const std::optional<MovesRecord> record = readMovesRecord(folder, to.size());
    if (!record || !sameFile(creator.identity(), record->creator)) continue;
    const QStringList from = stagedFiles(folder, mainPath);
    const std::optional<std::vector<Place>> places = placesOf(*record, from, to, mainThere);
    if (!places) continue;
    // The main file's place is Staged only when nothing is at its path, and in place only when
    // the main file the record names is there: all moved exactly when the main file is there.
    const bool allMoved = places->back() != Place::Staged;
    qsizetype first = 0;
    for (; first < to.size() && (*places)[static_cast<size_t>(first)] != Place::Staged; ++first)
      if ((*places)[static_cast<size_t>(first)] == Place::Linked &&
          !removeIfStill(from[first], identityOf(to[first])))
        return running;  // the folder's name of the file is no longer a second name of it: left as it is
    if (!allMoved) {
      QStringList moved;
      moveInOrder(mainPath, from, to, first, moved);
    }
    removeFinishedFolder(folder, *record, creator);
    if (!mainThere) return {};  // the database is there
  }
  return running;
}

// A database made in a folder of its own beside its place (".NAME.creating-XXXXXX", its files
// under their own names there) and moved into place once whole: the schema files first, the
// main file last, so that a session that finds the main file finds every file whole. The
// creation holds its folder's creator lock from the folder's making to its removal. Before the
// first move, the folder gets the record of the moves (finishInterrupted). What is left of it
// when it goes (a failure on the way) is removed: its folder and the files in it, and the files
// it had moved into place before the failure, which no session can have opened without the
// main file, each only while the name still holds the file it made. Nothing else is ever
// removed.
class Staging {
 public:
  explicit Staging(const QString& mainPath) : target_(mainPath) {
    const QFileInfo fi(mainPath);
    QByteArray pattern = QFile::encodeName(fi.path() + QStringLiteral("/.") + fi.fileName()) + ".creating-XXXXXX";
    const bool made = ::mkdtemp(pattern.data()) != nullptr;
    if (made) creator_ = makeCreatorFile(QFile::decodeName(pattern));
    if (!creator_.held()) {
      const QString reason = systemReason(errno);
      if (made) {
        ::unlink(QFile::encodeName(QFile::decodeName(pattern) + QLatin1String(kCreatorFile)).constData());
        ::rmdir(pattern.constData());
      }
      throw DatabaseError(filesText(QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles",
                                                      "Não foi possível criar o banco de dados %1: a pasta em que "
                                                      "ele é feito antes de ser posto no lugar não pôde ser criada "
                                                      "em %2 (%3)."))
                              .arg(mainPath, fi.absolutePath(), reason));
    }
    folder_ = QFile::decodeName(pattern);
    main_ = folder_ + QLatin1Char('/') + fi.fileName();
  }
  ~Staging() {
    QFile::remove(folder_ + QLatin1String(kMovesRecord));  // first: what is left is no longer to be finished
    takeBack();
    for (const QString& f : databaseFiles(main_))
      for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(f + QLatin1String(suffix));
    QFile::remove(writeLockFile(main_));
    QFile::remove(folder_ + QLatin1String(kMovesRecord) + QStringLiteral(".part"));
    QFile::remove(folder_ + QLatin1String(kCreatorFile));
    ::rmdir(QFile::encodeName(folder_).constData());  // only when nothing else is in it
  }  // the creator lock goes last, with the folder gone
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;

  // Where the database is made.
  const QString& main() const { return main_; }

  // A failure while the files were made or seeded, told of the database, not of the files in
  // this folder, which are removed with it.
  DatabaseError failure(const DatabaseError& e) const {
    QString reason = e.message();
    reason.replace(folder_, QFileInfo(target_).absolutePath());
    return DatabaseError(filesText(QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles",
                                                     "Não foi possível criar o banco de dados %1: %2\nO que foi feito "
                                                     "dele até aí, numa pasta à parte, foi apagado; nenhum outro "
                                                     "arquivo foi alterado."))
                             .arg(target_, reason));
  }

  // Moves the files into place, the main file last; every connection to them is closed. A
  // file that is there already stops it ("já existe"), and what it had moved goes again.
  void publish() {
    const QStringList from = databaseFiles(main_), to = databaseFiles(target_);
    for (qsizetype i = 0; i < from.size(); ++i) {
      // A clean close folds the log into its file and deletes it; one that stayed holds
      // committed pages that the file alone would lack.
      if (isThere(from[i] + QStringLiteral("-wal")))
        throw DatabaseError(filesText(QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles",
                                                        "Não foi possível criar o banco de dados %1: o registro das "
                                                        "gravações de %2 não foi incorporado ao arquivo."))
                                .arg(target_, QFileInfo(to[i]).fileName()));
    }
    QFile::remove(writeLockFile(main_));  // the seeding session's, closed: the folder holds the files alone
    made_.clear();
    for (const QString& f : from)
      if (const std::optional<FileIdentity> id = identityOf(f)) made_.push_back(*id);
    const std::optional<FileIdentity> creator = creator_.identity();
    if (made_.size() != static_cast<size_t>(from.size()) || !creator || !writeMovesRecord(folder_, *creator, made_)) {
      const QString reason = systemReason(errno);
      throw DatabaseError(filesText(QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles",
                                                      "Não foi possível criar o banco de dados %1: o registro das "
                                                      "mudanças dos arquivos para o lugar não pôde ser gravado (%2)."))
                              .arg(target_, reason));
    }
    try {
      moveInOrder(target_, from, to, 0, moved_);
    } catch (const DatabaseError& e) {
      QString told = e.message();
      for (const QString& kept : takeBack())
        told += QLatin1Char('\n') + filesText(QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles",
                                                                "%1 não foi apagado: não é mais o arquivo que esta "
                                                                "criação pôs no lugar, e fica como está."))
                                        .arg(kept);
      throw DatabaseError(told);
    }
    moved_.clear();  // in place: the database's now, no longer this creation's
  }

 private:
  // Removes the files this creation moved into place, each only while its name still holds the
  // file it made; the names that hold another file now, which stay as they are.
  QStringList takeBack() {
    QStringList kept;
    for (qsizetype i = 0; i < moved_.size(); ++i)
      if (!removeIfStill(moved_[i], made_[static_cast<size_t>(i)])) kept << moved_[i];
    moved_.clear();
    return kept;
  }

  QString target_;
  QString folder_;
  QString main_;
  CreatorLock creator_;
  std::vector<FileIdentity> made_;  // the files made, as the record knows them
  QStringList moved_;
};

// How long a creation waits for another session that is creating the same database: the busy
// timeout, and never less than a minute (making and seeding the files takes a few seconds on a
// slow disk).
std::chrono::milliseconds creationWait() {
  return std::chrono::milliseconds(std::max(busyTimeoutSetting(), 60000));
}

// With the main file not there: what SQLite keeps beside a file of the database (its log, the
// log's index, a transaction's journal), beside any of them, there or not. No session of the
// database has a file open without its main file, and no creation opens the files it has moved,
// so each is another database's, or one of files whose main file was deleted: SQLite would take
// it for the file's own. Nothing is finished or made beside one.
bool companionsThere(const QString& mainPath) {
  for (const QString& f : databaseFiles(mainPath))
    for (const Companion& c : kCompanions)
      if (isThere(f + QLatin1String(c.suffix))) return true;
  return false;
}

// What remains of a database whose main file is not there, refused before the writers' lock is
// taken, so that the refusal makes nothing (not even the lock file): what SQLite left beside
// the files, and schema files with no creation beside them that could be moving them into
// place. What is looked at comes in the order that keeps a creation from passing unseen: the
// schema files, then the creations' folders (a creation moves its schema files after it made
// its folder and removes the folder after the main file's move), then the main file.
void refuseRemainsAtOnce(const QString& mainPath) {
  const bool companions = companionsThere(mainPath);
  const bool schemaFiles = std::any_of(schemaNames().begin(), schemaNames().end(),
                                       [&](const QString& s) { return isThere(schemaFile(mainPath, s)); });
  if (!companions && !(schemaFiles && creationFolders(mainPath).isEmpty())) return;
  if (isThere(mainPath)) return;
  refuseRemains(mainPath, remainsWithoutMain(mainPath));
}

// Creates the database at mainPath (seeded as `seedUser` when there is one). Sessions that
// create it at the same moment take turns at its writers' lock, which no session of a database
// that is not there yet holds otherwise; the one that comes after the one that made it finds it
// there: false when `mayExist`, else "já existe". Under the lock, a creation killed while it
// moved its files is finished first; what remains of a database whose main file is gone is
// refused, named, and left as it is.
bool create(const QString& mainPath, const std::optional<QString>& seedUser, bool mayExist) {
  auto existing = [&] {
    finishInterrupted(mainPath, true);
    if (!mayExist) refuseExisting(mainPath, mainPath);
    return false;
  };
  if (isThere(mainPath)) return existing();
  // Schema files without the main file may be another session's creation on its way into
  // place: that one is waited for below, where what is there stands still.
  if (!mayExist)
    if (const QString there = anyFileThere(mainPath); !there.isEmpty()) refuseExisting(mainPath, there);
  refuseRemainsAtOnce(mainPath);
  const QString folder = QFileInfo(mainPath).absolutePath();
  if (::access(QFile::encodeName(folder).constData(), W_OK) != 0) {
    const QString reason = systemReason(errno);
    throw DatabaseError(filesText(QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles",
                                                    "Não foi possível criar o banco de dados %1: a pasta %2 não "
                                                    "permite gravação (%3)."))
                            .arg(mainPath, folder, reason));
  }
  WriteLock lock(writeLockFile(mainPath));
  const auto start = WriteLock::Clock::now(), deadline = start + creationWait();
  for (;;) {
    if (!lock.acquire(deadline)) refuseStillCreating(mainPath, WriteLock::Clock::now() - start);
    if (isThere(mainPath)) return existing();
    // Nothing is finished beside what SQLite would take for a file's own.
    if (companionsThere(mainPath)) refuseRemains(mainPath, remainsWithoutMain(mainPath));
    const QString running = finishInterrupted(mainPath, false);
    if (running.isEmpty()) break;
    // A creation whose creator runs, beside a lock file that is not the one it holds (the one
    // it took was deleted): waited for (its creator lets its lock go once it has removed its
    // folder, before any session of its opens the database), then looked at again.
    bool runs = false;
    lockCreator(running, deadline, runs);
    if (runs) refuseStillCreating(mainPath, WriteLock::Clock::now() - start);
  }
  if (isThere(mainPath)) return existing();
  if (const QStringList remains = remainsWithoutMain(mainPath); !remains.isEmpty()) refuseRemains(mainPath, remains);
  Staging staging(mainPath);
  try {
    makeFiles(staging.main());
    if (seedUser) {
      auto session = ErpSession::open(staging.main(), *seedUser);
      seedDemoData(*session);
    }
  } catch (const DatabaseError& e) {
    throw staging.failure(e);
  }
  staging.publish();
  return true;
}

}  // namespace

QString detail::filesText(const char* source) {
  return QCoreApplication::translate("kevra::erpdb::DatabaseFiles", source);
}

void createDatabase(const QString& mainPath) { create(mainPath, std::nullopt, false); }

void createDemoDatabase(const QString& mainPath, const QString& user) { create(mainPath, user, false); }

bool createDemoDatabaseIfMissing(const QString& mainPath, const QString& user) { return create(mainPath, user, true); }

QStringList abandonedCreations(const QString& mainPath) {
  QStringList told;
  for (const QString& folder : creationFolders(mainPath)) {
    bool runs = false;
    if (lockCreator(folder, WriteLock::Clock::now(), runs); runs) continue;
    told << filesText(QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles",
                                        "A pasta %1 é o que restou de uma criação do banco de dados %2 que foi "
                                        "interrompida antes de terminar: o banco não usa essa pasta nem nada do que "
                                        "há nela, que fica como está. Se não precisar do que há nela, apague-a, com "
                                        "tudo o que ela contém."))
                .arg(folder, mainPath);
  }
  return told;
}

}  // namespace kevra::erpdb
