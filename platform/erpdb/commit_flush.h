#pragma once
// The flush of a commit's log to the disk, made by the call that committed once it has let the
// writers' lock go (commit_flush.cpp).
#include <QString>

struct sqlite3;
struct sqlite3_file;

namespace kevra::erpdb {
struct ConnectionState;
}

namespace kevra::erpdb::detail {

// The file of `schema` that SQLite's file control `which` names on the connection, as SQLite has
// it open (SQLITE_FCNTL_FILE_POINTER: the database file; SQLITE_FCNTL_JOURNAL_POINTER: its log);
// null when it has no such file open.
sqlite3_file* fileOf(sqlite3* h, const char* schema, int which);
// Flushes that file to the disk through SQLite's own opening of it; SQLITE_OK when the
// connection has no such file open.
int flushFile(sqlite3* h, const char* schema, int which);
// Flushes every log that the connection's commits wrote (ConnectionState::unflushed); the text
// of the first flush that failed, or empty.
QString flushCommits(sqlite3* h, ConnectionState& state);

}  // namespace kevra::erpdb::detail
