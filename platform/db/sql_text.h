#pragma once
// Small helpers over SQL text shared by the dataset and the dialects.
#include <QString>
#include <QStringList>
#include <vector>

namespace kevra::db {

// One ":name" parameter marker in a statement text.
struct ParamRef {
  qsizetype position = 0;  // index of the colon
  qsizetype length = 0;    // colon and name
  QString name;            // without the colon, as written
};

// The parameter markers of a statement, in order of appearance. Skips string literals,
// quoted identifiers, comments, PL/SQL ":=" and "::" casts. Names are letters, digits,
// '_', '$' and '#', and may start with a digit (":1").
std::vector<ParamRef> findParams(const QString& sql);

// Distinct parameter names in order of first appearance (case-insensitive).
QStringList paramNames(const QString& sql);

// The text with every marker replaced by '?', and the names in marker order.
QString toPositional(const QString& sql, QStringList* namesInOrder);

}  // namespace kevra::db
