#pragma once
// The connections of the process and their waits for one another (connections.cpp): the
// registry of every connection the sessions opened, the wait of a statement for another
// session's lock up to its deadline, and the texts of a wait that ran out.
#include <QString>

#include <chrono>

struct sqlite3;

namespace kevra::erpdb {
struct ConnectionState;
}

namespace kevra::erpdb::detail {

// Every connection the sessions of this process opened, for statementsInProgress().
void registerConnection(sqlite3* h);
void unregisterConnection(sqlite3* h);

// Whether SQLite's result says another connection holds what the statement needed.
bool isBusy(int rc);

// A wait for another session's lock ran out: Oracle's code (db::kBusyCode), then in the user's
// language that the database is busy, how long it waited and the statement that waited.
QString busyMessage(const ConnectionState& state, const QString& sql);
// The text of a statement that failed on another session's lock or write: a stale snapshot
// inside a transaction says so; anything else busy says how long it waited.
QString lockFailureMessage(int rc, const ConnectionState& state, const QString& sql);

// The writers' lock, taken before a writing transaction begins: it waits for the session that
// holds it, up to the statement's deadline, but leaves the database files unlocked until the
// transaction touches them. SQLITE_OK once held, SQLITE_BUSY when the wait ran out.
int takeWriteLock(ConnectionState& state);
void releaseWriteLock(ConnectionState& state);
bool writeLockHeld(const ConnectionState& state);

// The statement that starts now may wait for other sessions until the busy timeout has passed.
void armWait(ConnectionState& state);
// Sleeps up to `pause` (never past the deadline), counting the time as waited.
void pauseWaiting(ConnectionState& state, std::chrono::steady_clock::duration pause);
// SQLite's busy handler of every session (`data` is its ConnectionState).
int waitForLock(void* data, int attempt);

}  // namespace kevra::erpdb::detail
