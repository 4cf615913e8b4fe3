#include "platform/erpdb/cursor.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/erpdb/connection_state.h"
#include "platform/erpdb/sqlite_support.h"

namespace kevra::erpdb::detail {

namespace {

QString bindError(sqlite3_stmt* st, int index, const QVariant& v) {
  int rc = SQLITE_OK;
  if (v.isNull() || !v.isValid()) {
    rc = sqlite3_bind_null(st, index);
  } else {
    switch (v.typeId()) {
      case QMetaType::Bool:
        rc = sqlite3_bind_int(st, index, v.toBool() ? 1 : 0);
        break;
      case QMetaType::Int:
      case QMetaType::UInt:
      case QMetaType::LongLong:
      case QMetaType::ULongLong:
      case QMetaType::Short:
      case QMetaType::UShort:
      case QMetaType::UChar:
      case QMetaType::SChar:
      case QMetaType::Char:
        rc = sqlite3_bind_int64(st, index, v.toLongLong());
        break;
      case QMetaType::Double:
      case QMetaType::Float:
        rc = sqlite3_bind_double(st, index, v.toDouble());
        break;
      case QMetaType::QDate:
        rc = sqlite3_bind_text(st, index, canonicalDate(v.toDate().startOfDay()).toUtf8().constData(), -1,
                               SQLITE_TRANSIENT);
        break;
      case QMetaType::QDateTime:
        rc = sqlite3_bind_text(st, index, canonicalDate(v.toDateTime()).toUtf8().constData(), -1,
                               SQLITE_TRANSIENT);
        break;
      case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        rc = sqlite3_bind_blob64(st, index, b.constData(), static_cast<sqlite3_uint64>(b.size()),
                                 SQLITE_TRANSIENT);
        break;
      }
      default: {
        // Oracle holds an empty text as NULL; a text goes in whole, with its length (a NUL
        // inside it is a character like any other).
        const QByteArray s = v.toString().toUtf8();
        rc = s.isEmpty() ? sqlite3_bind_null(st, index)
                         : sqlite3_bind_text64(st, index, s.constData(), static_cast<sqlite3_uint64>(s.size()),
                                               SQLITE_TRANSIENT, SQLITE_UTF8);
      }
    }
  }
  return rc == SQLITE_OK ? QString() : QStringLiteral("ORA-01008: cannot bind variable %1").arg(index);
}

// The field type of a column read straight from a table: NUMBER as floating point (as the ERP's
// engine reads NUMBER without integer mapping), text, DATE and large objects.
db::FieldType declaredType(sqlite3_stmt* st, int i) {
  const char* d = sqlite3_column_decltype(st, i);
  if (!d) return db::FieldType::Unknown;
  const QString t = QString::fromUtf8(d).toUpper();
  if (t.startsWith(QLatin1String("NUMBER")) || t.startsWith(QLatin1String("FLOAT"))) return db::FieldType::Float;
  if (t.startsWith(QLatin1String("INTEGER"))) return db::FieldType::Integer;
  if (t == QLatin1String("DATE")) return db::FieldType::DateTime;
  if (t == QLatin1String("BLOB")) return db::FieldType::Blob;
  if (t.contains(QLatin1String("CHAR")) || t == QLatin1String("CLOB")) return db::FieldType::String;
  return db::FieldType::Unknown;
}

// Memory for the rows that cursors keep, in chunks of one size. Chunks given back are kept
// (up to a few megabytes) for the next query: fresh memory costs a page fault per page on its
// first write, which is most of the time a large lookup takes to read its rows. The kept chunks
// go with the module (its unload, or the end of the process): a cursor that outlives that gives
// its chunk straight back to the heap. The pool is plain data, valid before and after its end.
class RowChunks {
 public:
  static constexpr size_t kSize = 72 * 1024;
  struct Back {
    void operator()(char* chunk) const { RowChunks::giveBack(chunk); }
  };
  using Chunk = std::unique_ptr<char[], Back>;
  static Chunk take() {
    {
      std::lock_guard lock(mutex_);
      if (count_ > 0) return Chunk(kept_[--count_]);
    }
    return Chunk(new char[kSize]);
  }

 private:
  static void giveBack(char* chunk) {
    {
      std::lock_guard lock(mutex_);
      if (!ended_ && count_ < kKept) {
        kept_[count_++] = chunk;
        return;
      }
    }
    delete[] chunk;
  }
  // Frees what is kept and keeps nothing more.
  struct End {
    ~End() {
      std::lock_guard lock(mutex_);
      ended_ = true;
      while (count_ > 0) delete[] kept_[--count_];
    }
  };
  static constexpr size_t kKept = 128;
  static inline constinit std::mutex mutex_{};
  static inline constinit char* kept_[kKept] = {};
  static inline constinit size_t count_ = 0;
  static inline constinit bool ended_ = false;
  static End end_;
};
RowChunks::End RowChunks::end_;

// The rows of a statement, read whole when it runs, so that no statement stays in the middle
// of its rows once the code that ran it returns: a statement in progress keeps its read
// transaction, and with it a snapshot of every file it read; a later write of this session to
// one of those files could not wait for the others (SQLite answers "busy" at once on a stale
// snapshot), and the rollback could not end the read. The rows are kept as SQLite gave them
// (numbers, and the bytes of texts and blobs in one buffer) and become values only as they are
// read, so a 100,000-row lookup costs one pass of the statement and a copy of its bytes.
class BufferedCursor : public StatementRows {
public:
  // Reads the statement's rows after its first step (rc is that step's result); the statement
  // is done with afterwards (reset it or finalize it).
  BufferedCursor(sqlite3* h, sqlite3_stmt* st, int rc, int changes = -1) : changes_(changes) {
    const int n = sqlite3_column_count(st);
    for (int i = 0; i < n; ++i)
      columns_.push_back({QString::fromUtf8(sqlite3_column_name(st, i)), declaredType(st, i)});
    size_t cell = 0;
    while (rc == SQLITE_ROW) {
      for (int i = 0; i < n; ++i, ++cell) {
        if (cell % kCellsPerBlock == 0) blocks_.push_back(RowChunks::take());
        CellBlock& block = *reinterpret_cast<CellBlock*>(blocks_.back().get());
        const size_t at = cell % kCellsPerBlock;
        const int type = sqlite3_column_type(st, i);
        block.type[at] = static_cast<unsigned char>(type);
        switch (type) {
          case SQLITE_INTEGER:
            block.payload[at].i = sqlite3_column_int64(st, i);
            break;
          case SQLITE_FLOAT:
            block.payload[at].d = sqlite3_column_double(st, i);
            break;
          case SQLITE_TEXT:
          case SQLITE_BLOB: {
            const void* p = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(st, i))
                                                : sqlite3_column_blob(st, i);
            const int len = sqlite3_column_bytes(st, i);
            char* copy = store(len);
            if (len > 0) std::memcpy(copy, p, static_cast<size_t>(len));
            block.payload[at].bytes = {copy, len};
            break;
          }
          default:
            break;
        }
      }
      rc = sqlite3_step(st);
    }
    if (rc != SQLITE_DONE) {
      errorCode_ = rc;
      error_ = oracleMessage(h);
    }
    rows_ = n > 0 ? cell / static_cast<size_t>(n) : 0;
  }
  const std::vector<db::ColumnInfo>& columns() const override { return columns_; }
  bool next() override {
    if (next_ >= rows_) return false;
    at_ = next_++;
    return true;
  }
  QVariant value(int column) const override {
    if (at_ >= rows_ || column < 0 || column >= static_cast<int>(columns_.size())) return {};
    const size_t cell = at_ * columns_.size() + static_cast<size_t>(column);
    const CellBlock& block = *reinterpret_cast<const CellBlock*>(blocks_[cell / kCellsPerBlock].get());
    const Payload& v = block.payload[cell % kCellsPerBlock];
    switch (block.type[cell % kCellsPerBlock]) {
      case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(v.i));
      case SQLITE_FLOAT:
        return QVariant(v.d);
      case SQLITE_BLOB:
        return QVariant(QByteArray(v.bytes.data, v.bytes.length));
      case SQLITE_TEXT: {
        const QString s = QString::fromUtf8(v.bytes.data, v.bytes.length);
        // DATE values are stored as "YYYY-MM-DD HH24:MI:SS" and come back as dates.
        if (isCanonicalDate(s)) return QVariant(parseCanonicalDate(s));
        return QVariant(s);
      }
      default:
        return QVariant();
    }
  }
  QString error() const override { return next_ >= rows_ ? error_ : QString(); }
  int rowsAffected() const override { return changes_; }
  int errorCode() const override { return errorCode_; }
  void setError(const QString& message) override { error_ = message; }

private:
  // Values are kept row by row, column by column, in blocks that never move once filled (no
  // copy as a large result grows), and the bytes of texts and blobs in blocks of their own.
  static constexpr size_t kCellsPerBlock = 4096;
  static constexpr size_t kBytesPerBlock = RowChunks::kSize;
  union Payload {
    qint64 i;
    double d;
    struct {
      const char* data;
      int length;
    } bytes;
  };
  struct CellBlock {
    Payload payload[kCellsPerBlock];
    unsigned char type[kCellsPerBlock];
  };
  static_assert(sizeof(CellBlock) <= RowChunks::kSize);
  // Room for `len` bytes that stays where it is: in the current block, a new one, or (a large
  // text or blob) an allocation of its own.
  char* store(int len) {
    const size_t need = static_cast<size_t>(std::max(len, 0));
    if (need > kBytesPerBlock / 4) {
      large_.emplace_back(new char[need]);
      return large_.back().get();
    }
    if (bytes_.empty() || free_ < need) {
      bytes_.push_back(RowChunks::take());
      used_ = bytes_.back().get();
      free_ = kBytesPerBlock;
    }
    char* at = used_;
    used_ += need;
    free_ -= need;
    return at;
  }
  std::vector<db::ColumnInfo> columns_;
  std::vector<RowChunks::Chunk> blocks_;
  std::vector<RowChunks::Chunk> bytes_;
  std::vector<std::unique_ptr<char[]>> large_;
  char* used_ = nullptr;
  size_t free_ = 0;
  size_t rows_ = 0;
  size_t next_ = 0;
  size_t at_ = static_cast<size_t>(-1);
  QString error_;
  int errorCode_ = SQLITE_OK;
  int changes_ = -1;
};

}  // namespace

// Prepares and binds one step; returns the statement or sets error.
// A statement prepared before (kept) is reset and bound again.
sqlite3_stmt* prepare(sqlite3* h, const Step& step, const std::vector<db::BoundValue>& params,
                      QString& error, sqlite3_stmt* kept) {
  sqlite3_stmt* st = kept;
  if (st) {
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
  } else {
    const QByteArray sql = step.sql.toUtf8();
    if (sqlite3_prepare_v2(h, sql.constData(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK) {
      error = oracleMessage(h);
      return nullptr;
    }
  }
  for (int i = 0; i < step.params.size(); ++i) {
    const db::BoundValue* found = nullptr;
    for (const db::BoundValue& b : params)
      if (b.name.compare(step.params[i], Qt::CaseInsensitive) == 0) found = &b;
    if (!found) {
      sqlite3_finalize(st);
      error = QStringLiteral("ORA-01008: not all variables bound (%1)").arg(step.params[i]);
      return nullptr;
    }
    error = bindError(st, i + 1, found->value);
    if (!error.isEmpty()) {
      sqlite3_finalize(st);
      return nullptr;
    }
  }
  return st;
}

namespace {

class EmptyCursor : public db::Cursor {
public:
  explicit EmptyCursor(int changes) : changes_(changes) {}
  const std::vector<db::ColumnInfo>& columns() const override { return columns_; }
  bool next() override { return false; }
  QVariant value(int) const override { return {}; }
  QString error() const override { return {}; }
  int rowsAffected() const override { return changes_; }

private:
  std::vector<db::ColumnInfo> columns_;
  int changes_;
};

}  // namespace

std::unique_ptr<StatementRows> readRows(sqlite3* h, sqlite3_stmt* st, int rc) {
  return std::make_unique<BufferedCursor>(h, st, rc);
}

std::unique_ptr<db::Cursor> noRows(int changes) { return std::make_unique<EmptyCursor>(changes); }

}  // namespace kevra::erpdb::detail
