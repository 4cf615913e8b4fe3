#pragma once
// The seconds that a busy text (ORA-00054) says a statement waited.
#include <QLocale>
#include <QRegularExpression>
#include <QString>

namespace kevra::test {

// The wait that the busy text in Portuguese or English says, in seconds; -1 when it says none.
inline double waitedSeconds(const QString& busy) {
  static const QRegularExpression portuguese(QStringLiteral("a espera de ([0-9.,]+) s terminou"));
  static const QRegularExpression english(QStringLiteral("the wait of ([0-9.,]+) s ended"));
  if (const auto m = portuguese.match(busy); m.hasMatch())
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(m.captured(1));
  if (const auto m = english.match(busy); m.hasMatch()) return QLocale(QLocale::English).toDouble(m.captured(1));
  return -1;
}

}  // namespace kevra::test
