#include "platform/erpdb/commit_flush.h"

#include <sqlite3.h>

#include "platform/erpdb/connection_state.h"
#include "platform/erpdb/sqlite_support.h"

namespace kevra::erpdb::detail {

// The file of `schema` that SQLite's file control `which` names on the connection, as SQLite has
// it open (SQLITE_FCNTL_FILE_POINTER: the database file; SQLITE_FCNTL_JOURNAL_POINTER: its log);
// null when it has no such file open.
sqlite3_file* fileOf(sqlite3* h, const char* schema, int which) {
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(h, schema, which, &file) != SQLITE_OK || file == nullptr || file->pMethods == nullptr)
    return nullptr;
  return file;
}

// Flushes to the disk the file of `schema` that SQLite's file control `which` names on the
// connection (SQLITE_FCNTL_FILE_POINTER: the database file; SQLITE_FCNTL_JOURNAL_POINTER: its
// log), through SQLite's own opening of it; SQLITE_OK when the connection has no such file open.
int flushFile(sqlite3* h, const char* schema, int which) {
  sqlite3_file* file = fileOf(h, schema, which);
  return file == nullptr ? SQLITE_OK : file->pMethods->xSync(file, SQLITE_SYNC_NORMAL);
}

// A commit writes its file's log and SQLite leaves the flush of the log to the disk to the session
// (every file runs `synchronous = NORMAL`): the call that committed flushes each log it wrote
// once it has let the writers' lock go, before it returns, so that the next session's
// transaction runs while this one's flush waits for the disk. A call is not done before what it
// committed is on the disk, as with a flush inside the commit; what a power cut can take is only
// a commit whose call had not returned yet, and SQLite keeps every file whole through it.
// The text of the first flush that failed, or empty.
QString flushCommits(sqlite3* h, ConnectionState& state) {
  QString failed;
  for (const std::string& file : state.unflushed) {
    const int rc = flushFile(h, file.c_str(), SQLITE_FCNTL_JOURNAL_POINTER);
    if (rc != SQLITE_OK && failed.isEmpty())
      failed = filesText(QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles",
                                           "A gravação no arquivo %1 não pôde ser confirmada no disco (%2): o que "
                                           "foi gravado pode se perder se o computador desligar. Verifique o disco "
                                           "antes de continuar."))
                   .arg(QString::fromUtf8(sqlite3_db_filename(h, file.c_str())),
                        QString::fromUtf8(sqlite3_errstr(rc)));
  }
  state.unflushed.clear();
  return failed;
}

}  // namespace kevra::erpdb::detail
