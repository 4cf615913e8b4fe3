/*
 * Converts dates and numbers to text and back by one set of format settings shared by the whole
 * process. The date and floating-point conversions read the settings at the moment of the call, so
 * a change takes effect here at once, while the database layer is given a copy through
 * publishFormatSettings, to be called again after a change. The TryStrTo functions return no value
 * for text that does not convert.
 */
#include "core/boundary/FormatSettings.h"

#include "platform/db/query.h"

#include <QLocale>
#include <QTime>

namespace kevra::core {
namespace {

FormatSettings initialSettings() {
  FormatSettings s;
  const QString point = QLocale::system().decimalPoint();
  // A system separator of more than one character does not fit in a QChar, so the default stays.
  if (point.size() == 1) s.DecimalSeparator = point.front();
  return s;
}

// The run time writes minutes as "n" and months as "m"; Qt writes them "m" and "M".
QString qtPattern(const QString& pattern) {
  // One pass over the characters keeps the two replacements apart: "dd/mm/yyyy" gives
  // "dd/MM/yyyy", and "hh:nn" gives "hh:mm", whose new m is not turned into M.
  QString out;
  out.reserve(pattern.size());
  for (QChar c : pattern) {
    if (c == QLatin1Char('m')) out += QLatin1Char('M');
    else if (c == QLatin1Char('n')) out += QLatin1Char('m');
    else out += c;
  }
  return out;
}

}  // namespace

FormatSettings& formatSettings() {
  static FormatSettings settings = initialSettings();
  return settings;
}

void resetFormatSettings() { formatSettings() = initialSettings(); }

void publishFormatSettings() {
  kevra::db::DisplayFormat f;
  f.decimalSeparator = formatSettings().DecimalSeparator;
  f.dateFormat = qtPattern(formatSettings().ShortDateFormat);
  f.timeFormat = qtPattern(formatSettings().LongTimeFormat);
  kevra::db::setDisplayFormat(f);
}

QString DateToStr(const QDate& date) {
  return date.toString(qtPattern(formatSettings().ShortDateFormat));
}

QString DateTimeToStr(const QDateTime& value) {
  QString text = DateToStr(value.date());
  // Midnight is left out, so a value at 00:00 reads as a date alone.
  if (value.time() != QTime(0, 0)) {
    text += QLatin1Char(' ');
    text += value.time().toString(qtPattern(formatSettings().LongTimeFormat));
  }
  return text;
}

std::optional<QDate> TryStrToDate(const QString& text) {
  const QDate date = QDate::fromString(text.trimmed(), qtPattern(formatSettings().ShortDateFormat));
  if (!date.isValid()) return std::nullopt;
  return date;
}

QString FloatToStr(double value) {
  // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives 0.3.
  QString text = QString::number(value, 'g', 15);
  if (formatSettings().DecimalSeparator != QLatin1Char('.'))
    text.replace(QLatin1Char('.'), formatSettings().DecimalSeparator);
  return text;
}

std::optional<double> TryStrToFloat(const QString& text) {
  QString t = text.trimmed();
  const QChar sep = formatSettings().DecimalSeparator;
  // Only the configured separator counts as one: "1.5" does not convert where it is a comma.
  if (sep != QLatin1Char('.')) {
    if (t.contains(QLatin1Char('.'))) return std::nullopt;
    // With a comma as the separator, "1,5" becomes "1.5" and converts to 1.5.
    t.replace(sep, QLatin1Char('.'));
  }
  if (t.isEmpty()) return std::nullopt;
  bool ok = false;
  const double v = QLocale::c().toDouble(t, &ok);
  if (!ok) return std::nullopt;
  return v;
}

std::optional<int> TryStrToInt(const QString& text) {
  bool ok = false;
  // The conversion also fails on a number outside the range of int.
  const int v = text.trimmed().toInt(&ok, 10);
  if (!ok) return std::nullopt;
  return v;
}

}  // namespace kevra::core
