#pragma once
// The dataset class: SQL text as lines, named parameters, a cursor that fetches as it is
// read, navigation, fields by name, bookmarks, cached updates through an update object, and
// an in-memory mode for client-side datasets.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/db/dialect.h"
#include "platform/db/errors.h"

namespace kevra::db {

class Database;
class Query;

// How values print as text (Field::asString, QueryModel). Set once by the code that owns the
// run time's format settings.
struct DisplayFormat {
  QChar decimalSeparator = QLatin1Char('.');
  QString dateFormat = QStringLiteral("dd/MM/yyyy");
  QString timeFormat = QStringLiteral("hh:mm:ss");
};
const DisplayFormat& displayFormat();
void setDisplayFormat(const DisplayFormat& format);
// A value as Field::asString prints it.
QString formatValue(const QVariant& value);

// A named parameter of a query.
class Param {
public:
  explicit Param(QString name) : name_(std::move(name)) {}
  const QString& name() const { return name_; }
  const QVariant& value() const { return value_; }
  bool isNull() const { return value_.isNull(); }
  void setValue(const QVariant& v) { value_ = v; }
  void setAsString(const QString& v) { value_ = v; }
  void setAsInteger(qlonglong v) { value_ = v; }
  void setAsFloat(double v) { value_ = v; }
  void setAsDateTime(const QDateTime& v) { value_ = v; }
  void setAsDate(const QDate& v) { value_ = v; }
  void setAsBlob(const QByteArray& v) { value_ = v; }
  void clear() { value_ = QVariant(); }

private:
  QString name_;
  QVariant value_;
};

// A column of the open dataset, read at the current row.
class Field {
public:
  Field(Query* owner, int index, QString name, FieldType type)
      : owner_(owner), index_(index), name_(std::move(name)), type_(type) {}
  const QString& name() const { return name_; }
  int index() const { return index_; }
  FieldType dataType() const { return type_; }
  QVariant value() const;
  bool isNull() const;
  QString asString() const;
  qlonglong asInteger() const;
  double asFloat() const;
  QDateTime asDateTime() const;
  QByteArray asBytes() const;
  bool asBoolean() const;
  // Only while the dataset is being edited or inserted.
  void setValue(const QVariant& v);
  void setAsString(const QString& v) { setValue(v); }
  void setAsInteger(qlonglong v) { setValue(v); }
  void setAsFloat(double v) { setValue(v); }
  void setAsDateTime(const QDateTime& v) { setValue(v); }
  void clear();

private:
  friend class Query;
  Query* owner_;
  int index_;
  QString name_;
  FieldType type_;
};

// A position in a dataset that survives navigation; 0 is no bookmark.
struct Bookmark {
  std::uint64_t id = 0;
  bool valid() const { return id != 0; }
  friend bool operator==(Bookmark a, Bookmark b) { return a.id == b.id; }
  friend bool operator<(Bookmark a, Bookmark b) { return a.id < b.id; }
};

// Statements that write cached changes back: fields by their names, original values as
// OLD_<name>.
class UpdateSql {
public:
  QStringList insertSql;
  QStringList modifySql;
  QStringList deleteSql;
};

enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };
enum class DataSetState { Inactive, Browse, Edit, Insert };

class Query {
public:
  // The database is looked up by alias (case-insensitive) when the query runs.
  explicit Query(QString databaseName = QStringLiteral("Data_Base"));
  ~Query();
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  // In-memory mode: no database; define fields, createDataSet(), then append and edit rows.
  static std::unique_ptr<Query> inMemory();
  void addFieldDef(const QString& name, FieldType type);
  void createDataSet();  // also what open() does in this mode; close() keeps the field definitions
  void emptyDataSet();   // removes every row
  // Copies fields and all rows of another open dataset into this in-memory one.
  void copyFrom(Query& source);

  const QString& databaseName() const { return databaseName_; }
  void setDatabaseName(const QString& alias) { databaseName_ = alias; }

  // SQL text as lines; changing it closes the query and re-reads the parameters
  // (values of parameters that keep their name are kept).
  const QStringList& sql() const { return sql_; }
  void setSql(const QStringList& lines);
  void setSqlText(const QString& text);
  void addSql(const QString& line);
  void clearSql();
  QString sqlText() const { return sql_.join(QLatin1Char('\n')); }

  std::vector<Param>& params() { return params_; }
  Param& paramByName(const QString& name);  // DatabaseError when there is none
  Param* findParam(const QString& name);

  // Runs the text and opens its rows (at the first row).
  void open();
  // Runs a statement that returns no rows.
  void execSql();
  void close();
  bool active() const { return state_ != DataSetState::Inactive; }
  DataSetState state() const { return state_; }
  int rowsAffected() const { return rowsAffected_; }

  // Navigation, as a grid sees it: next() past the last row sets eof(); prior() before the
  // first sets bof(); both stay on the row they reached.
  bool eof() const { return eof_; }
  bool bof() const { return bof_; }
  bool isEmpty();
  void first();
  void next();
  void prior();
  void last();  // fetches every row
  // Rows fetched so far and the whole count (fetches every row).
  int recordCount();
  int recNo() const { return current_; }  // 0-based, -1 when empty
  void moveTo(int row);                   // fetches up to row

  // Incremental fetching for views over large results.
  int fetchedCount() const { return static_cast<int>(rows_.size()); }
  bool fetchedAll() const { return cursor_ == nullptr; }
  // Fetches up to n more rows; returns how many came.
  int fetchMore(int n);
  QVariant valueAt(int row, int column) const;

  int fieldCount() const { return static_cast<int>(fields_.size()); }
  Field& field(int index) { return *fields_.at(index); }
  Field& fieldByName(const QString& name);  // DatabaseError when there is none
  Field* findField(const QString& name);
  QStringList fieldNames() const;

  Bookmark bookmark() const;
  void gotoBookmark(Bookmark b);  // DatabaseError when the row is gone
  bool bookmarkValid(Bookmark b) const;

  // Editing: in-memory datasets always; database queries only with cached updates.
  void setCachedUpdates(bool on);
  bool cachedUpdates() const { return cachedUpdates_; }
  void setUpdateObject(UpdateSql* update) { updateObject_ = update; }
  UpdateSql* updateObject() const { return updateObject_; }
  void edit();
  void append();  // a new row at the end, in Insert state
  void insert();  // same as append: new rows go to the end
  void post();
  void cancel();
  void deleteRecord();
  UpdateStatus updateStatus() const;
  bool updatesPending() const;
  // Runs the update object's statements for every pending change; on failure raises and
  // keeps the changes that did not get through pending.
  void applyUpdates();
  void commitUpdates();  // forgets the pending marks
  void cancelUpdates();  // restores the original rows

private:
  friend class Field;
  struct Row {
    std::uint64_t id = 0;
    std::vector<QVariant> values;
    std::vector<QVariant> original;
    UpdateStatus status = UpdateStatus::Unmodified;
  };

  Database& resolveDatabase();
  std::vector<BoundValue> boundValues() const;
  void rebuildParams();
  bool fetchOne();
  void setupFields(const std::vector<ColumnInfo>& columns);
  void requireActive() const;
  void requireEditable() const;
  void checkBrowse();
  const QVariant& currentValue(int index) const;
  void setCurrentValue(int index, const QVariant& v);
  void runUpdate(const QStringList& lines, const Row& row);
  void resetNavigation();

  QString databaseName_;
  QStringList sql_;
  std::vector<Param> params_;
  std::vector<std::unique_ptr<Field>> fields_;
  std::vector<FieldType> fieldDefs_;
  QStringList fieldDefNames_;
  std::vector<Row> rows_;
  std::vector<Row> deleted_;
  std::unique_ptr<Cursor> cursor_;
  Row editBuffer_;
  Database* attachedTo_ = nullptr;
  UpdateSql* updateObject_ = nullptr;
  DataSetState state_ = DataSetState::Inactive;
  int current_ = -1;
  int editRow_ = -1;
  int rowsAffected_ = -1;
  std::uint64_t nextId_ = 1;
  bool eof_ = true;
  bool bof_ = true;
  bool memory_ = false;
  bool cachedUpdates_ = false;
};

}  // namespace kevra::db
