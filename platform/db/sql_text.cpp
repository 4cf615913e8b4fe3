/*
 * Finds ":name" markers in one left-to-right scan, findParams, from which paramNames and
 * toPositional both build their results, so the two agree on what counts as a marker. No state is
 * kept between calls.
 */
#include "platform/db/sql_text.h"

namespace kevra::db {
namespace {

bool isNameChar(QChar c) {
  return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') ||
         c == QLatin1Char('#');
}

}  // namespace

std::vector<ParamRef> findParams(const QString& sql) {
  std::vector<ParamRef> out;
  const qsizetype n = sql.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = sql[i];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      const QChar quote = c;
      ++i;
      while (i < n) {
        if (sql[i] == quote) {
          // A doubled quote is data and does not end the literal: in 'it''s :x' the scan steps
          // over both quotes and stays inside, so :x is no marker.
          if (i + 1 < n && sql[i + 1] == quote) {
            i += 2;
            continue;
          }
          break;
        }
        ++i;
      }
      ++i;
    } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
      while (i < n && sql[i] != QLatin1Char('\n')) ++i;
    } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
      const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
      i = end < 0 ? n : end + 2;
    } else if (c == QLatin1Char(':')) {
      if (i + 1 < n && (sql[i + 1] == QLatin1Char('=') || sql[i + 1] == QLatin1Char(':'))) {
        i += 2;
        continue;
      }
      qsizetype j = i + 1;
      while (j < n && isNameChar(sql[j])) ++j;
      // ":id" at index 10 gives position 10, length 3, name "id"; a lone colon gives nothing.
      if (j > i + 1) out.push_back({i, j - i, sql.mid(i + 1, j - i - 1)});
      i = j;
    } else {
      ++i;
    }
  }
  return out;
}

QStringList paramNames(const QString& sql) {
  QStringList names;
  for (const ParamRef& p : findParams(sql)) {
    bool seen = false;
    for (const QString& n : names) seen = seen || n.compare(p.name, Qt::CaseInsensitive) == 0;
    if (!seen) names << p.name;
  }
  return names;
}

QString toPositional(const QString& sql, QStringList* namesInOrder) {
  QString out;
  qsizetype last = 0;
  for (const ParamRef& p : findParams(sql)) {
    out += QStringView(sql).mid(last, p.position - last);
    out += QLatin1Char('?');
    last = p.position + p.length;
    // Repeats stay, one name per '?': ":x + :X" gives "? + ?" with x, X.
    if (namesInOrder) *namesInOrder << p.name;
  }
  out += QStringView(sql).mid(last);
  return out;
}

}  // namespace kevra::db
