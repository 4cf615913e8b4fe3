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

// The shortest wait the busy text can stand for: it rounds the wait to one figure below a second,
// to two below ten seconds and to whole seconds above, so "1,1 s" may be a wait of 1.05 s.
inline double waitedSecondsAtLeast(const QString& busy) {
  const double said = waitedSeconds(busy);
  return said - (said >= 10 ? 0.5 : 0.05);
}

}  // namespace kevra::test
