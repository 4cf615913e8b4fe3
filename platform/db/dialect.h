#pragma once
// The SQL dialect that runs statements on one connection.
//
// The host creates the dialect object together with its connection and hands the plug-in a
// Session that points at it. Host and plug-in each link their own copy of this layer, so
// everything the plug-in needs from the dialect goes through virtual calls on the host's object,
// and no call reports failure by throwing across that boundary: results carry their error text.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace kevra::db {

// One bound parameter: its name as written after the colon, and its value.
// Dates travel as QDate/QDateTime, numbers as int/qlonglong/double, text as QString,
// blobs as QByteArray; a null QVariant of a type (QVariant(QMetaType(...))) is SQL NULL.
struct BoundValue {
  QString name;
  QVariant value;
};

enum class FieldType { Unknown, String, Integer, Float, DateTime, Blob, Boolean };

// A result column: its name as the statement labels it, and its type when the database knows
// it (a column of a table); Unknown leaves the type to the first value that is not null.
struct ColumnInfo {
  QString name;
  FieldType type = FieldType::Unknown;
};

// Rows of one executed statement, read forward only.
class Cursor {
public:
  virtual ~Cursor() = default;
  virtual const std::vector<ColumnInfo>& columns() const = 0;
  // Moves to the next row; false at the end or on error (see error()).
  virtual bool next() = 0;
  // Value of column i of the current row, converted to what the plug-in expects
  // (dates as QDateTime, numbers as qlonglong or double, text as QString, blobs as QByteArray).
  virtual QVariant value(int column) const = 0;
  // Empty while all is well; the database's message once a fetch failed.
  virtual QString error() const = 0;
  // Rows changed by a data-changing statement (-1 when not known).
  virtual int rowsAffected() const = 0;
};

// Outcome of running a statement: a cursor, or the database's message.
struct ExecResult {
  std::unique_ptr<Cursor> cursor;
  QString error;
  bool ok() const { return error.isEmpty() && cursor != nullptr; }
};

class Dialect {
public:
  virtual ~Dialect() = default;
  // A short name for logs and tests ("oracle-on-sqlite", "native").
  virtual QString name() const = 0;
  // Runs one statement text as the plug-in wrote it, with its parameters, on the connection.
  virtual ExecResult execute(const QSqlDatabase& db, const QString& sql,
                             const std::vector<BoundValue>& params) const = 0;
};

// Runs statements as they stand through Qt SQL with named binding: what a session on a
// server driver that speaks the statements' SQL uses.
class NativeDialect : public Dialect {
public:
  QString name() const override;
  ExecResult execute(const QSqlDatabase& db, const QString& sql,
                     const std::vector<BoundValue>& params) const override;
};

}  // namespace kevra::db
