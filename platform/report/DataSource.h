#pragma once
// Rows that a report reads: the engine walks a data source from its first row to its end and
// reads fields by name. Field names match without regard to case, as database column names do.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace kevra::report {

class DataSource {
 public:
  virtual ~DataSource() = default;
  virtual void first() = 0;
  virtual void next() = 0;
  virtual bool eof() const = 0;
  // Value of a field of the current row; an invalid QVariant for a field the source lacks.
  virtual QVariant value(const QString& field) const = 0;
  virtual bool hasField(const QString& field) const = 0;
};

// Rows held in memory: for tests, synthetic reports and small lists built in code.
class MemoryDataSource : public DataSource {
 public:
  MemoryDataSource() = default;
  explicit MemoryDataSource(QStringList fields);
  void setFields(QStringList fields);
  void addRow(QVariantList row);
  int rowCount() const { return int(rows_.size()); }
  int currentRow() const { return current_; }

  void first() override { current_ = 0; }
  void next() override {
    if (current_ < rowCount()) ++current_;
  }
  bool eof() const override { return current_ >= rowCount(); }
  QVariant value(const QString& field) const override;
  bool hasField(const QString& field) const override { return indexOf(field) >= 0; }

 private:
  int indexOf(const QString& field) const;
  QStringList fields_;
  QVector<QVariantList> rows_;
  int current_ = 0;
};

}  // namespace kevra::report
