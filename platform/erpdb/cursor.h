#pragma once
// The rows of a statement, read whole when it runs, and the binding of its values
// (cursor.cpp).
#include <QString>

#include <memory>
#include <vector>

#include "platform/db/dialect.h"
#include "platform/erpdb/oracle_sql.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kevra::erpdb::detail {

// A statement's rows, all read when it ran (see cursor.cpp).
class StatementRows : public db::Cursor {
 public:
  // The SQLite result that ended the rows early (SQLITE_OK when they all came).
  virtual int errorCode() const = 0;
  virtual void setError(const QString& message) = 0;
};

// Reads the statement's rows after its first step (rc is that step's result); the statement is
// done with afterwards (reset it or finalize it).
std::unique_ptr<StatementRows> readRows(sqlite3* h, sqlite3_stmt* st, int rc);
// The cursor of a statement with no rows that changed `changes` rows (-1: unknown).
std::unique_ptr<db::Cursor> noRows(int changes);

// Prepares and binds one step; returns the statement or sets error.
// A statement prepared before (kept) is reset and bound again.
sqlite3_stmt* prepare(sqlite3* h, const Step& step, const std::vector<db::BoundValue>& params, QString& error,
                      sqlite3_stmt* kept = nullptr);

}  // namespace kevra::erpdb::detail
