#include "platform/erpdb/checkpoint.h"

#include <sqlite3.h>

#include <algorithm>

#include "platform/erpdb/connection_state.h"

namespace kevra::erpdb {

namespace {

// A log is copied back once a commit has grown it to this many pages: SQLite's own measure
// (wal_autocheckpoint's default).
constexpr int kCheckpointPages = 1000;

}  // namespace

// The hook replaces SQLite's own automatic checkpoint (a connection has one WAL hook), and does
// what that one does: a PASSIVE checkpoint, in the commit's own call, which copies what no reader
// still reads and waits for nobody (one that finds another session's checkpoint running returns
// at once). It runs before the session lets the writers' lock go, so the next writer finds the
// whole log copied and begins it again from its start, over the file as it is, which SQLite then
// brings back to kLogFileLimit (journal_size_limit). A reader that holds an earlier state stops
// the copy there; the log grows meanwhile, and the first commit after the reader has ended takes
// it all.
int checkpointAfterCommit(void* data, sqlite3* h, const char* file, int pages) {
  auto& state = *static_cast<ConnectionState*>(data);
  if (std::find(state.unflushed.begin(), state.unflushed.end(), file) == state.unflushed.end())
    state.unflushed.emplace_back(file);
  if (pages >= kCheckpointPages) sqlite3_wal_checkpoint_v2(h, file, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  return SQLITE_OK;
}

}  // namespace kevra::erpdb
