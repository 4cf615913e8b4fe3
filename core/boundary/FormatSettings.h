#pragma once
// The plug-in's run-time format settings: one object, set up at load and read by every routine
// that formats or parses dates and numbers with the default settings. Tests may change it.
#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace kevra::core {

struct FormatSettings {
  // Short date pattern in the run time's notation: d, m, y (m is the month here).
  QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
  QString LongTimeFormat = QStringLiteral("hh:nn:ss");
  QChar DecimalSeparator = QLatin1Char('.');
};

// The one instance. Its ShortDateFormat is "dd/mm/yyyy" once the main block has run; the decimal
// separator is the system locale's.
FormatSettings& formatSettings();
// Sets the instance to its load-time state (what the main block does).
void resetFormatSettings();
// Hands the settings to the database layer, which prints field values with them.
void publishFormatSettings();

// Date as text in the short date format.
QString DateToStr(const QDate& date);
// Date and time as text: the date, then the time only when it is not midnight.
QString DateTimeToStr(const QDateTime& value);
// Parses a date in the short date format; nullopt when the text is no such date.
std::optional<QDate> TryStrToDate(const QString& text);
// Floating-point number as text with the decimal separator (shortest exact form, no grouping).
QString FloatToStr(double value);
// Parses a number written with the decimal separator (surrounding blanks allowed); nullopt when
// the text is not one.
std::optional<double> TryStrToFloat(const QString& text);
// Parses a decimal integer (surrounding blanks allowed); nullopt when the text is not one.
std::optional<int> TryStrToInt(const QString& text);

}  // namespace kevra::core
