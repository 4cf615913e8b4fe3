/*
 * Runs a statement through Qt SQL and wraps the executed query in a cursor. execute() puts
 * positional placeholders in place of the names, binds the values in that order and returns either
 * the cursor or the driver's message.
 */
#include "platform/db/dialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "platform/db/sql_text.h"

namespace kevra::db {
namespace {

class QtCursor : public Cursor {
public:
  explicit QtCursor(QSqlQuery q) : q_(std::move(q)) {
    const QSqlRecord rec = q_.record();
    // The type stays Unknown, so Query takes it from the first value that is not null.
    for (int i = 0; i < rec.count(); ++i) columns_.push_back({rec.fieldName(i)});
    rowsAffected_ = q_.isSelect() ? -1 : q_.numRowsAffected();
  }
  const std::vector<ColumnInfo>& columns() const override { return columns_; }
  bool next() override {
    // A statement without a result set ends at once, with no error.
    if (!q_.isSelect()) return false;
    if (q_.next()) return true;
    if (q_.lastError().isValid()) error_ = q_.lastError().text();
    return false;
  }
  QVariant value(int column) const override { return q_.value(column); }
  QString error() const override { return error_; }
  int rowsAffected() const override { return rowsAffected_; }

private:
  QSqlQuery q_;
  std::vector<ColumnInfo> columns_;
  QString error_;
  int rowsAffected_ = -1;
};

}  // namespace

QString NativeDialect::name() const { return QStringLiteral("native"); }

ExecResult NativeDialect::execute(const QSqlDatabase& db, const QString& sql,
                                  const std::vector<BoundValue>& params) const {
  ExecResult r;
  QStringList names;
  const QString text = toPositional(sql, &names);
  QSqlQuery q(db);
  // Set before the statement runs, so the driver need not keep rows already read.
  q.setForwardOnly(true);
  if (!q.prepare(text)) {
    r.error = q.lastError().text();
    return r;
  }
  for (const QString& name : names) {
    QVariant v;
    // The last entry of that name wins; a name with no entry is bound as a null value.
    for (const BoundValue& b : params)
      if (b.name.compare(name, Qt::CaseInsensitive) == 0) v = b.value;
    q.addBindValue(v);
  }
  if (!q.exec()) {
    r.error = q.lastError().text();
    return r;
  }
  r.cursor = std::make_unique<QtCursor>(std::move(q));
  return r;
}

}  // namespace kevra::db
