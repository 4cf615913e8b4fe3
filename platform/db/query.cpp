/*
 * Runs a statement through the session's dialect and buffers its rows as navigation asks for them,
 * or holds rows made in memory without a database. rows_ is the buffer, current_ the position in
 * it, and cursor_ feeds it until the result ends. Fields hold no value of their own: they read the
 * edit buffer during an edit or insert and the current row otherwise, and write to the edit buffer
 * alone. post() moves that buffer into rows_ with a status, from which applyUpdates() later
 * chooses the statement to send.
 */
#include "platform/db/query.h"

#include <QCoreApplication>
#include <QLocale>
#include <cmath>

#include "platform/db/database.h"
#include "platform/db/session.h"
#include "platform/db/sql_text.h"

namespace kevra::db {
namespace {

DisplayFormat& formatStorage() {
  static DisplayFormat f;
  return f;
}

// A type not listed gives Unknown, which leaves the field open to be typed by a later row.
FieldType typeOf(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
      return FieldType::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
      return FieldType::Float;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
      return FieldType::DateTime;
    case QMetaType::QByteArray:
      return FieldType::Blob;
    case QMetaType::Bool:
      return FieldType::Boolean;
    case QMetaType::QString:
      return FieldType::String;
    default:
      return FieldType::Unknown;
  }
}

// Brings an assigned value to the field's type, so that edited rows hold the same kinds of value
// as fetched ones. A null of whatever type becomes an untyped null, and 2.5 given to an integer
// field becomes 3.
QVariant coerce(const QVariant& v, FieldType t) {
  if (v.isNull()) return QVariant();
  switch (t) {
    case FieldType::Integer:
      return v.typeId() == QMetaType::Double ? QVariant(qlonglong(std::llround(v.toDouble())))
                                             : QVariant(v.toLongLong());
    case FieldType::Float:
      return v.toDouble();
    case FieldType::DateTime:
      return v.typeId() == QMetaType::QDate ? QVariant(v.toDate().startOfDay())
                                            : QVariant(v.toDateTime());
    case FieldType::String:
      // Numbers and dates take the display format here: with a comma as separator, 1.5 is stored
      // as "1,5".
      return v.typeId() == QMetaType::QString ? v : QVariant(formatValue(v));
    default:
      return v;
  }
}

}  // namespace

const DisplayFormat& displayFormat() { return formatStorage(); }
void setDisplayFormat(const DisplayFormat& format) { formatStorage() = format; }

QString formatValue(const QVariant& value) {
  if (value.isNull() || !value.isValid()) return {};
  const DisplayFormat& f = displayFormat();
  switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
      const double d = value.toDouble();
      // Whole numbers print without a fraction, 1200.0 as "1200". Others get at most 15
      // significant digits, which hides binary rounding: 0.1 + 0.2 prints as 0.3.
      QString s = (std::floor(d) == d && std::fabs(d) < 1e15)
                      ? QString::number(static_cast<qlonglong>(d))
                      : QString::number(d, 'g', 15);
      if (f.decimalSeparator != QLatin1Char('.')) s.replace(QLatin1Char('.'), f.decimalSeparator);
      return s;
    }
    case QMetaType::QDate:
      return value.toDate().toString(f.dateFormat);
    case QMetaType::QDateTime: {
      const QDateTime dt = value.toDateTime();
      QString s = dt.date().toString(f.dateFormat);
      // Midnight counts as a date without a time, so only the date is shown.
      if (dt.time() != QTime(0, 0)) s += QLatin1Char(' ') + dt.time().toString(f.timeFormat);
      return s;
    }
    case QMetaType::QByteArray:
      return QString::fromUtf8(value.toByteArray());
    case QMetaType::Bool:
      return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
      return value.toString();
  }
}

// ---- Field --------------------------------------------------------------------------------

namespace {

// A field's value that does not convert, in the session's language.
QString conversionError(const char* text, const QString& value) {
  return QCoreApplication::translate("kevra::db::Field", text).arg(value);
}

}  // namespace

QVariant Field::value() const { return owner_->currentValue(index_); }
bool Field::isNull() const { return value().isNull(); }
QString Field::asString() const { return formatValue(value()); }

qlonglong Field::asInteger() const {
  const QVariant v = value();
  if (v.isNull()) return 0;
  // Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
  if (v.typeId() == QMetaType::Double) return std::llround(v.toDouble());
  if (v.typeId() == QMetaType::QString) {
    bool ok = false;
    const qlonglong n = v.toString().trimmed().toLongLong(&ok);
    if (!ok)
      throw DatabaseError(conversionError(
          QT_TRANSLATE_NOOP("kevra::db::Field", "'%1' não é um valor inteiro válido"), v.toString()));
    return n;
  }
  return v.toLongLong();
}

double Field::asFloat() const {
  const QVariant v = value();
  if (v.isNull()) return 0.0;
  if (v.typeId() == QMetaType::QString) {
    QString s = v.toString().trimmed();
    s.replace(displayFormat().decimalSeparator, QLatin1Char('.'));
    bool ok = false;
    const double d = s.toDouble(&ok);
    if (!ok)
      throw DatabaseError(conversionError(
          QT_TRANSLATE_NOOP("kevra::db::Field", "'%1' não é um valor de ponto flutuante válido"),
          v.toString()));
    return d;
  }
  return v.toDouble();
}

QDateTime Field::asDateTime() const {
  const QVariant v = value();
  if (v.isNull()) return {};
  if (v.typeId() == QMetaType::QDate) return v.toDate().startOfDay();
  if (v.typeId() == QMetaType::QString) {
    const QString s = v.toString().trimmed();
    // Each format must match the whole text, so "05/03/2024" fails the first three and is read by
    // the last as 5 March, at midnight.
    for (const char* fmt : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd", "dd/MM/yyyy HH:mm:ss",
                            "dd/MM/yyyy"}) {
      const QDateTime dt = QDateTime::fromString(s, QLatin1String(fmt));
      if (dt.isValid()) return dt;
    }
    throw DatabaseError(conversionError(
        QT_TRANSLATE_NOOP("kevra::db::Field", "'%1' não é uma data e hora válida"), s));
  }
  return v.toDateTime();
}

QByteArray Field::asBytes() const {
  const QVariant v = value();
  if (v.typeId() == QMetaType::QString) return v.toString().toUtf8();
  return v.toByteArray();
}

bool Field::asBoolean() const {
  const QVariant v = value();
  if (v.typeId() == QMetaType::QString) {
    const QString s = v.toString().trimmed().toUpper();
    // Other texts count as false without an error; "True", as formatValue() writes it, is read
    // back as true.
    return s == QLatin1String("TRUE") || s == QLatin1String("T") || s == QLatin1String("1");
  }
  return v.toBool();
}

// The value is converted before it is stored, and setCurrentValue() throws unless the dataset is
// in edit or insert mode.
void Field::setValue(const QVariant& v) { owner_->setCurrentValue(index_, coerce(v, type_)); }
void Field::clear() { owner_->setCurrentValue(index_, QVariant()); }

// ---- Query: text and parameters -----------------------------------------------------------

Query::Query(QString databaseName) : databaseName_(std::move(databaseName)) {}

// close() detaches the query, so the database is not left with a pointer to a destroyed one.
Query::~Query() { close(); }

// The empty database name is not looked up: open() only builds the fields, execSql() throws and
// applyUpdates() returns early.
std::unique_ptr<Query> Query::inMemory() {
  auto q = std::make_unique<Query>(QString());
  q->memory_ = true;
  return q;
}

void Query::setSql(const QStringList& lines) {
  // The open result belongs to the old text, so it goes before the text changes.
  close();
  sql_ = lines;
  rebuildParams();
}

void Query::setSqlText(const QString& text) {
  QString t = text;
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  setSql(t.split(QLatin1Char('\n')));
}

void Query::addSql(const QString& line) {
  close();
  sql_ << line;
  rebuildParams();
}

void Query::clearSql() { setSql({}); }

// Parameters whose names are still in the text keep their values, so SQL can be added line by line
// after some are set. clearSql() leaves no names and so loses them all. The list is replaced as a
// whole, which makes references from paramByName() invalid after a change of text.
void Query::rebuildParams() {
  std::vector<Param> fresh;
  for (const QString& name : paramNames(sqlText())) {
    Param p(name);
    if (Param* old = findParam(name)) p.setValue(old->value());
    fresh.push_back(std::move(p));
  }
  params_ = std::move(fresh);
}

Param* Query::findParam(const QString& name) {
  for (Param& p : params_)
    if (p.name().compare(name, Qt::CaseInsensitive) == 0) return &p;
  return nullptr;
}

Param& Query::paramByName(const QString& name) {
  if (Param* p = findParam(name)) return *p;
  throw DatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}

std::vector<BoundValue> Query::boundValues() const {
  std::vector<BoundValue> out;
  out.reserve(params_.size());
  for (const Param& p : params_) out.push_back({p.name(), p.value()});
  return out;
}

Database& Query::resolveDatabase() {
  Database* db = Database::find(databaseName_);
  if (!db)
    throw DatabaseError(QStringLiteral("Banco de dados \"%1\" não encontrado.").arg(databaseName_));
  return *db;
}

// ---- Query: running -----------------------------------------------------------------------

void Query::open() {
  if (active()) return;
  if (memory_) {
    createDataSet();
    return;
  }
  Database& db = resolveDatabase();
  Session& session = db.session();
  ExecResult r = session.dialect()->execute(session.database(), sqlText(), boundValues());
  // Nothing of the query has changed yet, so after a failed statement it is still closed and can
  // be opened again.
  if (!r.ok()) throw DatabaseError(r.error);
  cursor_ = std::move(r.cursor);
  rowsAffected_ = cursor_->rowsAffected();
  setupFields(cursor_->columns());
  attachedTo_ = &db;
  // From here the database can close this query before its session ends.
  db.attach(this);
  state_ = DataSetState::Browse;
  resetNavigation();
}

void Query::execSql() {
  if (memory_) throw DatabaseError(QStringLiteral("An in-memory dataset has no SQL to execute"));
  close();
  Database& db = resolveDatabase();
  Session& session = db.session();
  ExecResult r = session.dialect()->execute(session.database(), sqlText(), boundValues());
  if (!r.ok()) throw DatabaseError(r.error);
  // Only the count is kept; a result set, if the statement gave one, is dropped with r.
  rowsAffected_ = r.cursor->rowsAffected();
}

// Drops the rows, unapplied changes and Field objects, so pointers from findField() end here.
// nextId_ keeps counting, so a bookmark from an earlier opening matches no row of the next one.
void Query::close() {
  cursor_.reset();
  rows_.clear();
  deleted_.clear();
  if (!memory_) fields_.clear();
  state_ = DataSetState::Inactive;
  current_ = -1;
  editRow_ = -1;
  eof_ = bof_ = true;
  if (attachedTo_) {
    attachedTo_->detach(this);  // a database closes its datasets before it goes
    attachedTo_ = nullptr;
  }
  if (memory_) fields_.clear();
}

void Query::setupFields(const std::vector<ColumnInfo>& columns) {
  fields_.clear();
  for (int i = 0; i < static_cast<int>(columns.size()); ++i)
    fields_.push_back(std::make_unique<Field>(this, i, columns[i].name, columns[i].type));
}

// Appends the cursor's next row to rows_ without moving current_. Returns false once the result
// has ended, and also for a dataset without a cursor, so callers can loop on it in either mode.
bool Query::fetchOne() {
  if (!cursor_) return false;
  if (!cursor_->next()) {
    const QString error = cursor_->error();
    // Dropped at the end or on an error alike, so a finished or failed cursor is not asked again.
    cursor_.reset();
    if (!error.isEmpty()) throw DatabaseError(error);
    return false;
  }
  Row row;
  row.id = nextId_++;
  row.values.reserve(fields_.size());
  for (int i = 0; i < static_cast<int>(fields_.size()); ++i) {
    QVariant v = cursor_->value(i);
    Field& f = *fields_[i];
    // A column of unknown type is settled by its first value that is not null; until then the
    // field stays Unknown.
    if (f.type_ == FieldType::Unknown && !v.isNull()) f.type_ = typeOf(v);
    row.values.push_back(std::move(v));
  }
  rows_.push_back(std::move(row));
  return true;
}

int Query::fetchMore(int n) {
  int got = 0;
  while (got < n && fetchOne()) ++got;
  return got;
}

QVariant Query::valueAt(int row, int column) const {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return {};
  const Row& r = rows_[row];
  if (column < 0 || column >= static_cast<int>(r.values.size())) return {};
  return r.values[column];
}

// Goes back to the first buffered row without running the statement again. On a result with rows
// bof_ is true and eof_ false; on an empty one both are true and current_ is -1.
void Query::resetNavigation() {
  if (rows_.empty()) fetchOne();
  current_ = rows_.empty() ? -1 : 0;
  bof_ = true;
  eof_ = rows_.empty();
}

// ---- Query: navigation --------------------------------------------------------------------

void Query::requireActive() const {
  if (!active()) throw DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

// Leaving a row posts its pending edit, so the navigation methods call this before they move;
// cancel() is the way to drop the edit instead.
void Query::checkBrowse() {
  if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) post();
}

bool Query::isEmpty() {
  requireActive();
  return rows_.empty() && !fetchOne();
}

void Query::first() {
  requireActive();
  checkBrowse();
  resetNavigation();
}

void Query::next() {
  requireActive();
  checkBrowse();
  bof_ = false;
  // eof_ is set only by a step past the last row, and current_ stays on that row. With two rows,
  // the first next() reaches index 1 with eof_ false, and the second leaves it at 1 with eof_
  // true.
  if (current_ + 1 < static_cast<int>(rows_.size()) || fetchOne()) {
    ++current_;
    eof_ = false;
  } else {
    eof_ = true;
  }
}

void Query::prior() {
  requireActive();
  checkBrowse();
  eof_ = false;
  if (current_ > 0) {
    --current_;
    bof_ = false;
  } else {
    bof_ = true;
  }
}

void Query::last() {
  requireActive();
  checkBrowse();
  // The end is known only when the cursor runs out, so the whole result is read into memory.
  while (fetchOne()) {
  }
  current_ = static_cast<int>(rows_.size()) - 1;
  eof_ = true;
  bof_ = rows_.empty();
}

// Counts by fetching all remaining rows, without moving the position. A new row counts only after
// post(), and a closed dataset gives 0.
int Query::recordCount() {
  if (!active()) return 0;
  while (fetchOne()) {
  }
  return static_cast<int>(rows_.size());
}

void Query::moveTo(int row) {
  requireActive();
  checkBrowse();
  // Rows are numbered from 0 and fetched only as far as the one asked for.
  while (row >= static_cast<int>(rows_.size()) && fetchOne()) {
  }
  if (row < 0 || row >= static_cast<int>(rows_.size()))
    throw DatabaseError(QStringLiteral("Record %1 not found").arg(row));
  current_ = row;
  eof_ = bof_ = false;
}

// ---- Query: fields ------------------------------------------------------------------------

Field* Query::findField(const QString& name) {
  for (auto& f : fields_)
    if (f->name().compare(name, Qt::CaseInsensitive) == 0) return f.get();
  return nullptr;
}

Field& Query::fieldByName(const QString& name) {
  if (Field* f = findField(name)) return *f;
  throw DatabaseError(QStringLiteral("Field '%1' not found").arg(name));
}

QStringList Query::fieldNames() const {
  QStringList names;
  for (const auto& f : fields_) names << f->name();
  return names;
}

// The returned reference points into the row or the edit buffer, so it holds only until either
// changes; Field::value() takes a copy.
const QVariant& Query::currentValue(int index) const {
  static const QVariant null;
  if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
    return index < static_cast<int>(editBuffer_.values.size()) ? editBuffer_.values[index] : null;
  if (current_ < 0 || current_ >= static_cast<int>(rows_.size())) return null;
  const Row& r = rows_[current_];
  return index < static_cast<int>(r.values.size()) ? r.values[index] : null;
}

void Query::setCurrentValue(int index, const QVariant& v) {
  if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
    throw DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
  editBuffer_.values.at(index) = v;
}

// ---- Query: bookmarks ---------------------------------------------------------------------

Bookmark Query::bookmark() const {
  // A row is marked by its id, not its index, so the bookmark still finds it after rows before it
  // are deleted.
  if (current_ < 0 || current_ >= static_cast<int>(rows_.size())) return {};
  return {rows_[current_].id};
}

bool Query::bookmarkValid(Bookmark b) const {
  for (const Row& r : rows_)
    if (r.id == b.id) return true;
  return false;
}

void Query::gotoBookmark(Bookmark b) {
  requireActive();
  checkBrowse();
  // Searches the buffered rows only, which is enough because bookmark() is taken from one of them.
  // A row deleted since then is not found and throws.
  for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
    if (rows_[i].id == b.id) {
      current_ = i;
      eof_ = bof_ = false;
      return;
    }
  }
  throw DatabaseError(QStringLiteral("Record not found"));
}

// ---- Query: in-memory mode ----------------------------------------------------------------

void Query::addFieldDef(const QString& name, FieldType type) {
  fieldDefNames_ << name;
  fieldDefs_.push_back(type);
}

// Starts over with no rows and builds the fields from the definitions, which close() leaves in
// place.
void Query::createDataSet() {
  if (!memory_) throw DatabaseError(QStringLiteral("Only an in-memory dataset can be created"));
  close();
  for (int i = 0; i < static_cast<int>(fieldDefs_.size()); ++i)
    fields_.push_back(std::make_unique<Field>(this, i, fieldDefNames_[i], fieldDefs_[i]));
  state_ = DataSetState::Browse;
  current_ = -1;
  eof_ = bof_ = true;
}

void Query::emptyDataSet() {
  requireActive();
  // An edit in progress refers to a row by index, so it is dropped before the rows go.
  cancel();
  rows_.clear();
  deleted_.clear();
  current_ = -1;
  eof_ = bof_ = true;
}

void Query::copyFrom(Query& source) {
  if (!memory_) throw DatabaseError(QStringLiteral("Only an in-memory dataset can copy rows"));
  // Fetches the rest of the source first: the copy needs its whole buffer, and unknown column
  // types are settled by the rows read. An edit not yet posted in the source is not copied.
  source.recordCount();
  fieldDefNames_.clear();
  fieldDefs_.clear();
  for (int i = 0; i < source.fieldCount(); ++i)
    addFieldDef(source.field(i).name(), source.field(i).dataType());
  createDataSet();
  for (const Row& r : source.rows_) {
    Row copy;
    copy.id = nextId_++;
    copy.values = r.values;
    rows_.push_back(std::move(copy));
  }
  resetNavigation();
}

// ---- Query: editing and cached updates ----------------------------------------------------

void Query::setCachedUpdates(bool on) {
  // Without cached updates the pending changes could not be applied, so switching them off
  // discards them.
  if (!on && updatesPending()) cancelUpdates();
  cachedUpdates_ = on;
}

void Query::requireEditable() const {
  requireActive();
  if (!memory_ && !cachedUpdates_)
    throw DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
}

void Query::edit() {
  requireEditable();
  if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) return;
  // With no current row to change, an edit starts a new one.
  if (current_ < 0) {
    append();
    return;
  }
  // Edits go to a copy, so cancel() only has to drop it.
  editBuffer_ = rows_[current_];
  editRow_ = current_;
  state_ = DataSetState::Edit;
}

// Starts a row of nulls, after posting an edit still open. current_ does not move until post(), so
// cancel() returns to the row that was current.
void Query::append() {
  requireEditable();
  checkBrowse();
  editBuffer_ = Row();
  editBuffer_.id = nextId_++;
  editBuffer_.values.assign(fields_.size(), QVariant());
  editBuffer_.status = UpdateStatus::Inserted;
  editRow_ = -1;
  state_ = DataSetState::Insert;
}

// The new row goes to the end, not before the current one.
void Query::insert() { append(); }

void Query::post() {
  if (state_ == DataSetState::Insert) {
    if (!cursor_) {
      rows_.push_back(std::move(editBuffer_));
    } else {
      // Rows not fetched yet stay behind the new one; fetch them first so order holds.
      while (fetchOne()) {
      }
      rows_.push_back(std::move(editBuffer_));
    }
    current_ = static_cast<int>(rows_.size()) - 1;
  } else if (state_ == DataSetState::Edit) {
    Row& target = rows_[editRow_];
    // The original values are saved on the first change only. A field posted as 12 and then 15
    // over a stored 10 keeps 10 as its original, which is what an OLD_ parameter must find in the
    // database. An inserted row stays Inserted, so one insert statement carries its final values.
    if (target.status == UpdateStatus::Unmodified) {
      editBuffer_.original = target.values;
      editBuffer_.status = UpdateStatus::Modified;
    }
    target = std::move(editBuffer_);
    current_ = editRow_;
  } else {
    return;
  }
  editBuffer_ = Row();
  editRow_ = -1;
  state_ = DataSetState::Browse;
  eof_ = bof_ = false;
}

void Query::cancel() {
  if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
  editBuffer_ = Row();
  editRow_ = -1;
  state_ = DataSetState::Browse;
  if (current_ >= static_cast<int>(rows_.size())) current_ = static_cast<int>(rows_.size()) - 1;
}

void Query::deleteRecord() {
  requireEditable();
  // A row not yet posted exists only in the edit buffer, so cancelling it is enough.
  if (state_ == DataSetState::Insert) {
    cancel();
    return;
  }
  cancel();
  if (current_ < 0 || current_ >= static_cast<int>(rows_.size()))
    throw DatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
  Row row = std::move(rows_[current_]);
  rows_.erase(rows_.begin() + current_);
  // A row the database does not have yet needs no delete statement, and in-memory rows have no
  // database, so neither is remembered.
  if (row.status != UpdateStatus::Inserted && !memory_) {
    // A modified row already holds its original values, and these must stay: the delete statement
    // and cancelUpdates() both use them.
    if (row.status == UpdateStatus::Unmodified) row.original = row.values;
    row.status = UpdateStatus::Deleted;
    deleted_.push_back(std::move(row));
  }
  // The next row slides into the deleted one's index. When the last buffered row goes, one more is
  // fetched to take its place; with none left, current_ steps back, for instance from 2 to 1, or
  // to -1 when no row remains.
  if (current_ >= static_cast<int>(rows_.size()) && !fetchOne()) current_ = static_cast<int>(rows_.size()) - 1;
  eof_ = rows_.empty();
  bof_ = rows_.empty();
}

UpdateStatus Query::updateStatus() const {
  if (state_ == DataSetState::Insert) return UpdateStatus::Inserted;
  if (current_ < 0 || current_ >= static_cast<int>(rows_.size())) return UpdateStatus::Unmodified;
  // An edit in progress does not show here; the status changes when it is posted.
  return rows_[current_].status;
}

bool Query::updatesPending() const {
  if (!deleted_.empty()) return true;
  for (const Row& r : rows_)
    if (r.status != UpdateStatus::Unmodified) return true;
  return false;
}

void Query::runUpdate(const QStringList& lines, const Row& row) {
  if (lines.isEmpty())
    throw DatabaseError(QStringLiteral("No SQL statement available for this update"));
  const QString text = lines.join(QLatin1Char('\n'));
  std::vector<BoundValue> bound;
  for (const QString& name : paramNames(text)) {
    QVariant v;
    // OLD_ asks for the value before the change: over a price changed from 10 to 12, :PRECO binds
    // 12 and :OLD_PRECO binds 10. A row without saved originals, such as an inserted one, gives
    // its present value for both.
    const bool old = name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
    const QString fieldName = old ? name.mid(4) : name;
    bool found = false;
    for (int i = 0; i < static_cast<int>(fields_.size()); ++i) {
      if (fields_[i]->name().compare(fieldName, Qt::CaseInsensitive) != 0) continue;
      const std::vector<QVariant>& src =
          old && !row.original.empty() ? row.original : row.values;
      v = i < static_cast<int>(src.size()) ? src[i] : QVariant();
      found = true;
      break;
    }
    // Thrown before the statement is sent, so an unknown name changes nothing in the database.
    if (!found) throw DatabaseError(QStringLiteral("Field '%1' not found").arg(fieldName));
    bound.push_back({name, v});
  }
  Database& db = resolveDatabase();
  Session& session = db.session();
  ExecResult r = session.dialect()->execute(session.database(), text, bound);
  if (!r.ok()) throw DatabaseError(r.error);
}

void Query::applyUpdates() {
  requireActive();
  checkBrowse();
  if (memory_) return;
  if (!updateObject_)
    throw DatabaseError(QStringLiteral("No update object for the cached updates"));
  // Deletes go first, so an inserted row can take the key of a deleted one. Each leaves the list
  // only after its statement succeeded; when one throws, it and those after it stay pending.
  while (!deleted_.empty()) {
    runUpdate(updateObject_->deleteSql, deleted_.front());
    deleted_.erase(deleted_.begin());
  }
  for (Row& r : rows_) {
    if (r.status == UpdateStatus::Modified) runUpdate(updateObject_->modifySql, r);
    else if (r.status == UpdateStatus::Inserted) runUpdate(updateObject_->insertSql, r);
    else continue;
    r.status = UpdateStatus::Unmodified;
    r.original.clear();
  }
}

// Sends nothing to the database: it takes the present values as the stored ones and forgets the
// originals, after which cancelUpdates() cannot bring them back.
void Query::commitUpdates() {
  deleted_.clear();
  for (Row& r : rows_) {
    r.status = UpdateStatus::Unmodified;
    r.original.clear();
  }
}

// Undoes posted changes as well as an open edit: inserted rows go, modified rows get their
// originals back and deleted rows return.
void Query::cancelUpdates() {
  cancel();
  std::vector<Row> kept;
  for (Row& r : rows_) {
    if (r.status == UpdateStatus::Inserted) continue;
    if (r.status == UpdateStatus::Modified) r.values = r.original;
    r.status = UpdateStatus::Unmodified;
    r.original.clear();
    kept.push_back(std::move(r));
  }
  for (Row& r : deleted_) {
    r.values = r.original;
    r.original.clear();
    r.status = UpdateStatus::Unmodified;
    kept.push_back(std::move(r));
  }
  deleted_.clear();
  // Ids grow in fetch order, so sorting by id puts each restored row back in its old place: with
  // rows 1 and 3 kept and 2 deleted, the result is 1, 2, 3.
  std::sort(kept.begin(), kept.end(), [](const Row& a, const Row& b) { return a.id < b.id; });
  rows_ = std::move(kept);
  current_ = rows_.empty() ? -1 : 0;
  eof_ = bof_ = rows_.empty();
}

}  // namespace kevra::db
