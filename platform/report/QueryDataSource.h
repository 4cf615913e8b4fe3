#pragma once
// A report's rows read straight from a dataset of the database layer: the report walks the
// query itself (as a report pipeline does), so the query stands on its last row afterwards.
#include "platform/db/query.h"
#include "platform/report/DataSource.h"

namespace kevra::report {

class QueryDataSource : public DataSource {
 public:
  explicit QueryDataSource(db::Query& query) : query_(query) {}
  void first() override { query_.first(); }
  void next() override { query_.next(); }
  bool eof() const override { return !query_.active() || query_.eof(); }
  QVariant value(const QString& field) const override {
    db::Field* f = query_.findField(field);
    return f && !eof() ? f->value() : QVariant();
  }
  bool hasField(const QString& field) const override { return query_.findField(field) != nullptr; }
  db::Query& query() const { return query_; }

 private:
  db::Query& query_;
};

}  // namespace kevra::report
