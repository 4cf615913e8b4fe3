// The creation of a database: its files made and seeded in a folder of their own beside the
// main file, then moved into place while the creation holds the database's writers' lock.
#include <sqlite3.h>

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QRegularExpression>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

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

QImage demoLogo(QColor primary, QColor secondary) {
  // A small bitmap logo: a band and a stylised ox head in two colours.
  QImage img(160, 64, QImage::Format_RGB32);
  img.fill(Qt::white);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 160; ++x) {
      if (y >= 52) img.setPixelColor(x, y, secondary);
      const int dx = x - 32, dy = y - 28;
      if (dx * dx + dy * dy < 400) img.setPixelColor(x, y, primary);
      if (y > 8 && y < 16 && ((x > 6 && x < 14) || (x > 50 && x < 58))) img.setPixelColor(x, y, primary);
      if (x > 64 && x < 150 && y > 18 && y < 40 && ((x / 8) % 2 == 0)) img.setPixelColor(x, y, primary);
    }
  return img;
}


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
  RawDb main(mainPath);
  exec(main.h, QStringLiteral(
      "BEGIN;\n"
      "CREATE TABLE DUAL (DUMMY VARCHAR2(1));\n"
      "INSERT INTO DUAL VALUES ('X');\n"
      "COMMIT;"));
}

// The files of a database, main file last: the order they are moved into place in.
QStringList databaseFiles(const QString& mainPath) {
  QStringList files;
  for (const QString& s : schemaNames()) files << schemaFile(mainPath, s);
  files << mainPath;
  return files;
}

// A file of the database at mainPath that is there (the main file first), if any.
QString anyFileThere(const QString& mainPath) {
  QStringList files = databaseFiles(mainPath);
  files.move(files.size() - 1, 0);
  for (const QString& f : std::as_const(files)) {
    struct stat st {};
    if (::lstat(QFile::encodeName(f).constData(), &st) == 0) return f;
  }
  return {};
}

// "O banco de dados já existe" for the file that is there.
[[noreturn]] void refuseExisting(const QString& mainPath, const QString& there) {
  if (there == mainPath) throw DatabaseError(QStringLiteral("O banco de dados já existe: %1").arg(mainPath));
  for (const QString& s : schemaNames())
    if (there == schemaFile(mainPath, s))
      throw DatabaseError(QStringLiteral("O arquivo do esquema %1 já existe: %2").arg(s, there));
  throw DatabaseError(QStringLiteral("O banco de dados já existe: %1").arg(mainPath));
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
  struct stat st {};
  if (::lstat(to.constData(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.constData(), to.constData()) == 0;
}

// A database made in a folder of its own beside its place (".NAME.creating-XXXXXX", its files
// under their own names there) and moved into place once whole: the schema files first, the
// main file last, so that a session that finds the main file finds every file whole. What is
// left of it when it goes (a failure on the way) is removed: its folder and the files in it,
// and the files it had moved into place before the failure, which no session can have opened
// without the main file. Nothing else is ever removed.
class Staging {
 public:
  explicit Staging(const QString& mainPath) : target_(mainPath) {
    const QFileInfo fi(mainPath);
    QByteArray pattern = QFile::encodeName(fi.path() + QStringLiteral("/.") + fi.fileName()) + ".creating-XXXXXX";
    if (!::mkdtemp(pattern.data()))
      throw DatabaseError(QStringLiteral("Não foi possível criar %1: %2").arg(QFile::decodeName(pattern), systemReason(errno)));
    folder_ = QFile::decodeName(pattern);
    main_ = folder_ + QLatin1Char('/') + fi.fileName();
  }
  ~Staging() {
    for (const QString& f : std::as_const(moved_)) QFile::remove(f);
    for (const QString& f : databaseFiles(main_))
      for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(f + QLatin1String(suffix));
    QFile::remove(writeLockFile(main_));
    ::rmdir(QFile::encodeName(folder_).constData());  // only when nothing else is in it
  }
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;

  // Where the database is made.
  const QString& main() const { return main_; }

  // Moves the files into place, the main file last; every connection to them is closed. A
  // file that is there already stops it ("já existe"), and what it had moved goes again.
  void publish() {
    const QStringList from = databaseFiles(main_), to = databaseFiles(target_);
    for (qsizetype i = 0; i < from.size(); ++i) {
      // A clean close folds the log into its file and deletes it; one that stayed holds
      // committed pages that the file alone would lack.
      if (QFileInfo::exists(from[i] + QStringLiteral("-wal")))
        throw DatabaseError(QStringLiteral("Não foi possível criar %1: o registro %2 não foi incorporado ao arquivo")
                                .arg(to[i], from[i] + QStringLiteral("-wal")));
    }
    for (qsizetype i = 0; i < from.size(); ++i) {
      if (!moveIntoPlace(QFile::encodeName(from[i]), QFile::encodeName(to[i]))) {
        const int error = errno;
        if (error == EEXIST) refuseExisting(target_, to[i]);
        throw DatabaseError(QStringLiteral("Não foi possível criar %1: %2").arg(to[i], systemReason(error)));
      }
      moved_ << to[i];
    }
    moved_.clear();  // in place: the database's now, no longer this creation's
  }

 private:
  QString target_;
  QString folder_;
  QString main_;
  QStringList moved_;
};

// How long a creation waits for another session that is creating the same database: the busy
// timeout, and never less than a minute (making and seeding the files takes a few seconds on a
// slow disk).
std::chrono::milliseconds creationWait() {
  return std::chrono::milliseconds(std::max(busyTimeoutSetting(), 60000));
}

// Creates the database at mainPath (seeded as `seedUser` when there is one). Sessions that
// create it at the same moment take turns at its writers' lock, which no session of a database
// that is not there yet holds otherwise; the one that comes after the one that made it finds it
// there: false when `mayExist`, else "já existe".
bool create(const QString& mainPath, const std::optional<QString>& seedUser, bool mayExist) {
  // Schema files without the main file may be another session's creation on its way into
  // place: that one is waited for below.
  if (const QString there = anyFileThere(mainPath); !there.isEmpty()) {
    if (mayExist && QFileInfo::exists(mainPath)) return false;
    if (!mayExist) refuseExisting(mainPath, there);
  }
  WriteLock lock(writeLockFile(mainPath));
  if (!lock.acquire(WriteLock::Clock::now() + creationWait())) {
    const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    throw DatabaseError(busyHead() +
                        QStringLiteral("O banco de dados %1 está sendo criado por outra sessão: a espera de %2 s "
                                       "terminou antes que ela o terminasse.")
                            .arg(mainPath, waitText(locale, lock.lastWait())));
  }
  if (const QString there = anyFileThere(mainPath); !there.isEmpty()) {
    if (mayExist && QFileInfo::exists(mainPath)) return false;
    refuseExisting(mainPath, there);
  }
  Staging staging(mainPath);
  makeFiles(staging.main());
  if (seedUser) {
    auto session = ErpSession::open(staging.main(), *seedUser);
    seedDemoData(*session);
  }
  staging.publish();
  return true;
}

}  // namespace

void createDatabase(const QString& mainPath) { create(mainPath, std::nullopt, false); }

void seedDemoData(ErpSession& session) {
  session.runScript(QStringLiteral("BEGIN;\n") + readResource(QStringLiteral("demo.sql")) + QStringLiteral("\nCOMMIT;"));
  // The employee of the session's user, with an entity that has an e-mail.
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(session.handle(),
                     "INSERT INTO KEVRA_RH.FUNCIONARIO (ID_FUNCIONARIO, ID_ENTIDADE, USERNAME, CODIGO_EMPRESA) "
                     "VALUES (1, 10, ?1, 1)",
                     -1, &st, nullptr);
  const QByteArray user = session.user().toUtf8();
  sqlite3_bind_text(st, 1, user.constData(), -1, SQLITE_TRANSIENT);
  const int rc = sqlite3_step(st);
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) throw DatabaseError(oracleMessage(session.handle()));
  const std::pair<int, QImage> logos[] = {{1, demoLogo(QColor(0x8B, 0x1A, 0x1A), QColor(0x2E, 0x6B, 0x30))},
                                          {2, demoLogo(QColor(0x1F, 0x4E, 0x8C), QColor(0x8B, 0x1A, 0x1A))}};
  for (const auto& [company, image] : logos) {
    QByteArray bmp;
    QBuffer buf(&bmp);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, "BMP");
    sqlite3_prepare_v2(session.handle(), "UPDATE KEVRA_FIS.EMPRESA SET LOGOTIPO = ?1 WHERE CODIGO_EMPRESA = ?2",
                       -1, &st, nullptr);
    sqlite3_bind_blob(st, 1, bmp.constData(), static_cast<int>(bmp.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, company);
    sqlite3_step(st);
    sqlite3_finalize(st);
  }
}

void createDemoDatabase(const QString& mainPath, const QString& user) { create(mainPath, user, false); }

bool createDemoDatabaseIfMissing(const QString& mainPath, const QString& user) { return create(mainPath, user, true); }

}  // namespace kevra::erpdb
