/*
 * Shows a query's rows to Qt views, a batch at a time. rows_ is the count the views have been told
 * of; it can lag behind the query's own count, since other code may fetch through the same query.
 * Views ask canFetchMore, then fetchMore announces the new rows, while cell values are read
 * straight from the query.
 */
#include "platform/db/query_model.h"

namespace kevra::db {

QueryModel::QueryModel(Query* query, QObject* parent) : QAbstractTableModel(parent), query_(query) {
  reset();
}

void QueryModel::reset() {
  beginResetModel();
  rows_ = query_ && query_->active() ? query_->fetchedCount() : 0;
  endResetModel();
}

void QueryModel::setFields(std::vector<int> fields) {
  beginResetModel();
  fields_ = std::move(fields);
  endResetModel();
}

int QueryModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int QueryModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid() || !query_) return 0;
  return fields_.empty() ? query_->fieldCount() : int(fields_.size());
}

QVariant QueryModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !query_) return {};
  const QVariant v = query_->valueAt(index.row(), fieldOf(index.column()));
  if (role == Qt::DisplayRole) return formatValue(v);
  if (role == Qt::EditRole) return v;
  if (role == Qt::TextAlignmentRole) {
    const int t = v.typeId();
    // As int, which Qt's views take as well: a Qt::Alignment would put this module's copy of
    // that type into Qt's meta-type registry, left there dangling when a plug-in unloads.
    if (t == QMetaType::Double || t == QMetaType::LongLong || t == QMetaType::Int)
      return int(Qt::AlignRight | Qt::AlignVCenter);
  }
  return {};
}

QVariant QueryModel::headerData(int section, Qt::Orientation o, int role) const {
  if (role != Qt::DisplayRole || !query_) return {};
  if (o == Qt::Horizontal && section < columnCount()) return query_->field(fieldOf(section)).name();
  if (o == Qt::Vertical) return section + 1;
  return {};
}

bool QueryModel::canFetchMore(const QModelIndex& parent) const {
  if (parent.isValid() || !query_ || !query_->active()) return false;
  // Rows the query already holds but the views don't know of count as more, even after its cursor
  // is gone.
  return rows_ < query_->fetchedCount() || !query_->fetchedAll();
}

void QueryModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  // With rows_ at 256 and 300 rows already fetched, this is skipped and rows 256 to 299 are
  // announced.
  if (rows_ >= query_->fetchedCount()) query_->fetchMore(batch_);
  const int now = query_->fetchedCount();
  // A fetch at the end of the result may bring nothing, and an empty insert range is invalid.
  if (now <= rows_) return;
  beginInsertRows({}, rows_, now - 1);
  // Changed only after beginInsertRows, so that rowCount gives the old count until then.
  rows_ = now;
  endInsertRows();
}

}  // namespace kevra::db
