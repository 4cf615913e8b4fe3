#pragma once
// Device-independent text measurement in millimetres, and the QFont that draws a report font at
// a given scale on a given device. Text is measured unhinted on a 72 dpi reference at ten times
// its size, so the layout does not depend on the screen or printer it is later drawn on.
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QStringList>

#include <memory>
#include <vector>

#include "platform/report/Report.h"

class QPaintDevice;

namespace kevra::report {

class TextMetrics {
 public:
  double width(const Font& font, const QString& text);
  double lineHeight(const Font& font);
  // Breaks text into lines no wider than `width` mm: at blanks, or inside a word too long for
  // a line; line breaks in the text are kept.
  QStringList wrap(const Font& font, const QString& text, double width);

 private:
  struct Entry {
    Font font;
    std::unique_ptr<QFontMetricsF> metrics;
    QHash<QString, double> widths;  // texts measured before, in mm
  };
  Entry& entry(const Font& font);
  std::vector<Entry> cache_;  // a report uses a handful of fonts
  size_t last_ = 0;
};

// The QFont for `font` drawn at `pxPerMm` device pixels per millimetre on `device`.
QFont deviceFont(const Font& font, double pxPerMm, const QPaintDevice& device);

}  // namespace kevra::report
