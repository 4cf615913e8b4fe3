/*
 * Lets gtest failure messages show Qt values as readable text: gtest finds PrintTo through
 * argument-dependent lookup, so the overloads have to sit in the namespace of the Qt types.
 */
#pragma once
// Readable gtest output for Qt strings and lists.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
  *os << '[' << l.join(QStringLiteral(" | ")).toStdString() << ']';
}
inline void PrintTo(const QVariant& v, std::ostream* os) {
  *os << (v.isNull() ? std::string("Null") : v.toString().toStdString()) << " ("
      << v.typeName() << ')';
}
QT_END_NAMESPACE
