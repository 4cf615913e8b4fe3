#pragma once
// A dialect that records every statement with its bound values and answers from a script:
// the first rule whose pattern occurs in the statement gives its rows or its error; other
// statements succeed with no rows. For tests of statement order and binding.
#include "platform/db/dialect.h"
#include "platform/db/session.h"

#include <QSqlDatabase>
#include <memory>
#include <vector>

namespace kevra::test {

struct ScriptedRule {
  QString pattern;                   // text the statement contains
  QStringList columns;
  std::vector<QVariantList> rows;
  QString error;                     // when set, the statement fails with it
};

struct RecordedStatement {
  QString sql;
  std::vector<kevra::db::BoundValue> params;
  QVariant param(const QString& name) const {
    for (const auto& p : params)
      if (p.name.compare(name, Qt::CaseInsensitive) == 0) return p.value;
    return {};
  }
};

class ScriptedDialect : public kevra::db::Dialect {
public:
  std::vector<ScriptedRule> rules;
  mutable std::vector<RecordedStatement> log;

  QString name() const override { return QStringLiteral("scripted"); }
  kevra::db::ExecResult execute(const QSqlDatabase&, const QString& sql,
                                const std::vector<kevra::db::BoundValue>& params) const override {
    log.push_back({sql, params});
    kevra::db::ExecResult result;
    for (const ScriptedRule& rule : rules) {
      if (!sql.contains(rule.pattern, Qt::CaseInsensitive)) continue;
      if (!rule.error.isEmpty()) {
        result.error = rule.error;
        return result;
      }
      result.cursor = std::make_unique<RowsCursor>(rule.columns, rule.rows);
      return result;
    }
    result.cursor = std::make_unique<RowsCursor>(QStringList{}, std::vector<QVariantList>{});
    return result;
  }

  QStringList statements() const {
    QStringList out;
    for (const auto& s : log) out << s.sql;
    return out;
  }

private:
  class RowsCursor : public kevra::db::Cursor {
  public:
    RowsCursor(const QStringList& columns, std::vector<QVariantList> rows) : rows_(std::move(rows)) {
      for (const QString& c : columns) columns_.push_back({c});
    }
    const std::vector<kevra::db::ColumnInfo>& columns() const override { return columns_; }
    bool next() override { return ++row_ < static_cast<int>(rows_.size()); }
    QVariant value(int column) const override { return rows_.at(row_).value(column); }
    QString error() const override { return {}; }
    int rowsAffected() const override { return 0; }

  private:
    std::vector<kevra::db::ColumnInfo> columns_;
    std::vector<QVariantList> rows_;
    int row_ = -1;
  };
};

// A session on the scripted dialect (no Qt SQL connection behind it).
inline std::unique_ptr<kevra::db::Session> scriptedSession(const ScriptedDialect& dialect) {
  return std::make_unique<kevra::db::Session>(QStringLiteral("scripted"), &dialect);
}

}  // namespace kevra::test
