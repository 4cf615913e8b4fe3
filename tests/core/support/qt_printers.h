#pragma once
// Readable gtest output for the Qt values the core tests compare.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
  *os << '[' << l.join(QStringLiteral("\", \"")).prepend('"').append('"').toStdString() << ']';
}
inline void PrintTo(const QVariant& v, std::ostream* os) {
  *os << "QVariant(" << (v.isValid() ? v.metaType().name() : "invalid") << ", "
      << v.toString().toStdString() << ')';
}
