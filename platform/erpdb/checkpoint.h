#pragma once
// The checkpoint: SQLite's own, in the session whose commit has grown a file's log to 1,000
// pages, and the bound of a log's file when its log begins again (checkpoint.cpp).
struct sqlite3;

namespace kevra::erpdb {

// The length a log's file is brought back to when its log begins again from its start
// (journal_size_limit): 4 MiB, the 1,000 pages of a log copied back at once.
inline constexpr long long kLogFileLimit = 4 * 1024 * 1024;

// SQLite's WAL hook of every session (`data` is its ConnectionState): notes the file whose log
// the commit wrote, for the commit's flush (commit_flush.h), and copies a log that the commit has
// grown to 1,000 pages back into its file.
int checkpointAfterCommit(void* data, sqlite3* h, const char* file, int pages);

}  // namespace kevra::erpdb
