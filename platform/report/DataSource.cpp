/*
 * Stores report rows by field position and looks them up by name; an unknown field or a position
 * past the last row gives an invalid QVariant.
 */
#include "platform/report/DataSource.h"

namespace kevra::report {

MemoryDataSource::MemoryDataSource(QStringList fields) : fields_(std::move(fields)) {}

void MemoryDataSource::setFields(QStringList fields) { fields_ = std::move(fields); }

void MemoryDataSource::addRow(QVariantList row) {
  // With three fields, a row of two values gains an invalid one and a row of five loses two.
  row.resize(fields_.size());
  rows_.push_back(std::move(row));
}

int MemoryDataSource::indexOf(const QString& field) const {
  for (int i = 0; i < fields_.size(); ++i)
    if (fields_[i].compare(field, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QVariant MemoryDataSource::value(const QString& field) const {
  const int i = indexOf(field);
  if (i < 0 || eof()) return {};
  return rows_[current_][i];
}

}  // namespace kevra::report
