#pragma once
// A table model over a Query that fetches rows as the view asks for them (canFetchMore /
// fetchMore), so a view shows the first rows of a large result without reading it all.
#include <QAbstractTableModel>

#include <vector>

#include "platform/db/query.h"

namespace kevra::db {

class QueryModel : public QAbstractTableModel {
  Q_OBJECT
public:
  // The query must be open and outlive the model; call reset() after reopening it.
  explicit QueryModel(Query* query, QObject* parent = nullptr);
  void setBatchSize(int rows) { batch_ = rows > 0 ? rows : 1; }
  Query* query() const { return query_; }
  void reset();
  // Shows only these fields of the query (by index), in this order; an empty list shows every
  // field in the query's order. A view then sizes and draws only the columns it shows.
  void setFields(std::vector<int> fields);
  // The query's field shown in a column.
  int fieldOf(int column) const { return fields_.empty() ? column : fields_.at(size_t(column)); }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

private:
  Query* query_;
  int rows_ = 0;
  int batch_ = 256;
  std::vector<int> fields_;
};

}  // namespace kevra::db
