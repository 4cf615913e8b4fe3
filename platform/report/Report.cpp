/*
 * Holds the working parts of a report's building blocks (texts, images, rows of cells, bands and
 * groups) and turns field values into the text that is shown. Lookups by name go from the report
 * through its bands and group headers. formatValue() picks the route by the value's type: dates go
 * through qtDateFormat(), numbers under a numeric mask through formatNumber(), and the rest
 * through plain conversion.
 */
#include "platform/report/Report.h"

#include "platform/report/TextMetrics.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#include "platform/db/query.h"

namespace kevra::report {

Text::Text(QString name, QRectF geometry, QString text, Font font, Qt::Alignment alignment)
    : Element(std::move(name)), text_(std::move(text)), font_(std::move(font)),
      alignment_(alignment) {
  setGeometry(geometry);
}

bool Image::loadFromData(const QByteArray& data) {
  QImage img;
  if (data.isEmpty() || !img.loadFromData(data)) {
    // A failed load also drops the earlier picture, so an image never shows the data of a previous
    // record.
    image_ = QImage();
    return false;
  }
  image_ = std::move(img);
  return true;
}

CellRow::CellRow(QString name, QPointF topLeft, double height) : Element(std::move(name)) {
  // The width in the geometry is 0; the real one comes from the cells, through visibleWidth().
  setGeometry(QRectF(topLeft, QSizeF(0, height)));
}

Cell& CellRow::addCell(QString name, double width) {
  Cell c;
  c.name = std::move(name);
  c.width = width;
  cells_.push_back(std::move(c));
  return cells_.back();
}

// Returns null for an unknown name, where cell() throws; if names repeat, the first cell in the
// row's order wins.
Cell* CellRow::findCell(const QString& name) {
  for (Cell& c : cells_)
    if (c.name == name) return &c;
  return nullptr;
}

Cell& CellRow::cell(const QString& name) {
  if (Cell* c = findCell(name)) return *c;
  throw ReportError(QStringLiteral("Célula de relatório inexistente: %1").arg(name));
}

void CellRow::moveCell(const QString& name, int position) {
  auto it = std::find_if(cells_.begin(), cells_.end(), [&](const Cell& c) { return c.name == name; });
  if (it == cells_.end()) throw ReportError(QStringLiteral("Célula de relatório inexistente: %1").arg(name));
  Cell moved = std::move(*it);
  cells_.erase(it);
  // The position counts the row without the moved cell: moving A to 2 in A B C D leaves B C D and
  // gives B C A D. Positions outside the row go to the nearest end.
  position = std::clamp(position, 0, int(cells_.size()));
  cells_.insert(cells_.begin() + position, std::move(moved));
}

double CellRow::visibleWidth() const {
  double w = 0;
  for (const Cell& c : cells_)
    if (c.visible) w += c.width;
  return w;
}

Element* Band::find(const QString& name) const {
  for (const auto& e : elements_)
    if (e->name() == name) return e.get();
  return nullptr;
}

Report::Report() = default;
Report::~Report() = default;

TextMetrics& Report::textMetrics() {
  // Created at the first request and then kept for the report's life.
  if (!metrics_) metrics_ = std::make_unique<TextMetrics>();
  return *metrics_;
}

QSizeF Report::printableSize() const {
  return {pageSize_.width() - margins_.left() - margins_.right(),
          pageSize_.height() - margins_.top() - margins_.bottom()};
}

QChar Report::decimalSeparator() const {
  // A null character means that none was set, and the database layer's display format decides.
  return decimalSeparator_.isNull() ? db::displayFormat().decimalSeparator : decimalSeparator_;
}

double Report::columnWidth() const {
  // An explicit width wins; otherwise the printable width is shared evenly, so 190 mm in 2 columns
  // gives 95 each. The division needs columns_ above 0.
  return columnWidth_ > 0 ? columnWidth_ : printableSize().width() / columns_;
}

Group& Report::addGroup(QString breakField) {
  groups_.push_back(std::make_unique<Group>(std::move(breakField)));
  return *groups_.back();
}

Element* Report::find(const QString& name) const {
  // The fixed bands are searched before the group headers, and the first match is returned.
  for (const Band* b : {&pageHeader_, &pageFooter_, &detail_, &columnFooter_})
    if (Element* e = b->find(name)) return e;
  for (const auto& g : groups_)
    if (Element* e = g->header().find(name)) return e;
  return nullptr;
}

namespace {

// Delphi-style date mask ("dd/mm/yyyy hh:nn") to a Qt date-time format.
QString qtDateFormat(const QString& mask) {
  QString out;
  // After an hour, a run of one or two m means minutes and clears the flag, so "hh:mm dd/mm"
  // becomes "hh:mm dd/MM".
  bool afterHour = false;
  for (int i = 0; i < mask.size();) {
    const QChar c = mask[i].toLower();
    int n = 1;
    while (i + n < mask.size() && mask[i + n].toLower() == c) ++n;
    if (c == '\'' || c == '"') {
      // A literal ends at the same kind of quote that opened it, or at the end of the mask if none
      // follows. Quotes inside it are doubled, as Qt's format requires.
      const int end = mask.indexOf(mask[i], i + 1);
      const QString lit = mask.mid(i + 1, (end < 0 ? mask.size() : end) - i - 1);
      out += '\'' + QString(lit).replace('\'', "''") + '\'';
      i = end < 0 ? int(mask.size()) : end + 1;
      continue;
    }
    if (c == 'y') {
      out += n >= 3 ? "yyyy" : "yy";
    } else if (c == 'm') {
      out += afterHour && n <= 2 ? QString(n, 'm') : QString(std::min(n, 4), 'M');
      afterHour = false;
    } else if (c == 'n') {
      out += QString(std::min(n, 2), 'm');
    } else if (c == 'd') {
      out += QString(std::min(n, 4), 'd');
    } else if (c == 'h') {
      out += QString(std::min(n, 2), 'h');
      afterHour = true;
    } else if (c == 's') {
      out += QString(std::min(n, 2), 's');
    } else if (c == 'z') {
      out += "zzz";
    } else if (c.isLetter()) {
      // Other letters are quoted so that Qt does not read them as format codes: "yyyy-mm-ddThh:nn"
      // becomes "yyyy-MM-dd'T'hh:mm".
      out += '\'' + mask.mid(i, n) + '\'';
    } else {
      out += mask.mid(i, n);
    }
    i += n;
  }
  return out;
}

bool isNumeric(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Short: case QMetaType::UShort:
      return true;
    default:
      return false;
  }
}

bool isNumericMask(const QString& mask) {
  // These letters, in either case, mark a date mask. A unit such as kg has none of them, so "0.00
  // kg" still counts as numeric.
  static const QRegularExpression dateLetters(QStringLiteral("[dDyYhHnN]"));
  return !mask.isEmpty() && (mask.contains('0') || mask.contains('#')) && !mask.contains(dateLetters);
}

// Number under a mask of '0' (digit always shown), '#' (digit when present), '.' (decimal
// point), ',' (thousands separators); text before and after the placeholders is kept.
QString formatNumber(double value, QString mask, QChar decimal) {
  const int semi = mask.indexOf(';');
  // Only the section before the first semicolon is used, for negative values and zero too.
  if (semi >= 0) mask = mask.left(semi);
  static const QString placeholders = QStringLiteral("0#.,");
  int first = -1, last = -1;
  for (int i = 0; i < mask.size(); ++i)
    if (placeholders.contains(mask[i])) {
      if (first < 0) first = i;
      last = i;
    }
  const QString prefix = mask.left(first);
  const QString suffix = mask.mid(last + 1);
  // Everything from the first placeholder to the last is the number's pattern. In it '.' is always
  // the decimal point and ',' asks for thousands separators, whatever separator the output uses.
  const QString body = mask.mid(first, last - first + 1);
  const int point = body.indexOf('.');
  const QString intPart = point < 0 ? body : body.left(point);
  const QString decPart = point < 0 ? QString() : body.mid(point + 1);
  const int minDec = int(decPart.count('0'));
  const int maxDec = minDec + int(decPart.count('#'));
  const int minInt = int(intPart.count('0'));
  const bool thousands = intPart.contains(',');

  // Rounds to the most decimals the mask allows; the optional zeros are cut afterwards. Under
  // "0.0#", 2.5 is first "2.50" and ends with one decimal.
  QString digits = QString::number(std::fabs(value), 'f', maxDec);
  QString ip = digits, dp;
  if (const int dot = digits.indexOf('.'); dot >= 0) {
    ip = digits.left(dot);
    dp = digits.mid(dot + 1);
  }
  while (dp.size() > minDec && dp.endsWith('0')) dp.chop(1);
  // Without a '0' before the point a zero integer part vanishes: 0.5 under "#.##" with a decimal
  // comma gives ",5", and 0 under "#" gives an empty text.
  if (ip == "0" && minInt == 0) ip.clear();
  while (ip.size() < minInt) ip.prepend('0');
  if (thousands) {
    const QChar sep = decimal == ',' ? QChar('.') : QChar(',');
    // Works from the right so that earlier insertions do not shift later positions: 1234567 is cut
    // at 4, then at 1, giving 1.234.567. Stopping above 0 avoids a leading separator.
    for (int i = int(ip.size()) - 3; i > 0; i -= 3) ip.insert(i, sep);
  }
  QString number = ip;
  if (!dp.isEmpty()) number += decimal + dp;
  // The sign depends on the digits left after rounding: -0.001 under "0.00" shows no minus. It
  // stands between the prefix and the number.
  const bool negative = value < 0 && std::any_of(number.begin(), number.end(), [](QChar c) { return c >= '1' && c <= '9'; });
  return prefix + (negative ? QStringLiteral("-") : QString()) + number + suffix;
}

}  // namespace

QString formatValue(const QVariant& value, const QString& mask, QChar decimal) {
  if (!value.isValid() || value.isNull()) return {};
  const int type = value.typeId();
  if (type == QMetaType::QDate || type == QMetaType::QDateTime) {
    const QDateTime dt = type == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
    if (!mask.isEmpty()) return dt.toString(qtDateFormat(mask));
    const db::DisplayFormat& f = db::displayFormat();
    // A date-time at exactly midnight is shown as a date alone.
    if (type == QMetaType::QDate || dt.time() == QTime(0, 0)) return dt.toString(f.dateFormat);
    return dt.toString(f.dateFormat + ' ' + f.timeFormat);
  }
  if (type == QMetaType::QByteArray) return {};
  // Text is tried as a number only under a numeric mask; if it does not parse, it falls through to
  // the end and is returned unchanged.
  if (isNumeric(value) || (isNumericMask(mask) && type == QMetaType::QString)) {
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (ok && isNumericMask(mask)) return formatNumber(d, mask, decimal);
    if (isNumeric(value)) {
      // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 shows as 0.3, not
      // 0.30000000000000004.
      if (type == QMetaType::Double || type == QMetaType::Float)
        return QString::number(d, 'g', 15).replace('.', decimal);
      return value.toString();
    }
  }
  return value.toString();
}

}  // namespace kevra::report
