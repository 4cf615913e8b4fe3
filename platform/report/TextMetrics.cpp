#include "platform/report/TextMetrics.h"

#include <QImage>
#include <QPaintDevice>

namespace kevra::report {

namespace {

constexpr double kReferenceScale = 10;  // points measured at ten times their size
constexpr double kMmPerPoint = 25.4 / 72.0;

QFont baseFont(const Font& f) {
  QFont q(f.family);
  q.setBold(f.bold);
  q.setItalic(f.italic);
  q.setHintingPreference(QFont::PreferNoHinting);
  q.setKerning(true);
  return q;
}

const QPaintDevice& referenceDevice() {
  static QImage image = [] {
    QImage img(1, 1, QImage::Format_ARGB32);
    img.setDotsPerMeterX(2835);  // 72 dpi: one point is one pixel
    img.setDotsPerMeterY(2835);
    return img;
  }();
  return image;
}

}  // namespace

TextMetrics::Entry& TextMetrics::entry(const Font& font) {
  auto same = [&](const Font& f) {
    return f.size == font.size && f.bold == font.bold && f.italic == font.italic && f.family == font.family;
  };
  if (last_ < cache_.size() && same(cache_[last_].font)) return cache_[last_];
  for (size_t i = 0; i < cache_.size(); ++i)
    if (same(cache_[i].font)) {
      last_ = i;
      return cache_[i];
    }
  QFont q = baseFont(font);
  q.setPointSizeF(font.size * kReferenceScale);
  cache_.push_back({font, std::make_unique<QFontMetricsF>(q, &referenceDevice()), {}});
  last_ = cache_.size() - 1;
  return cache_.back();
}

double TextMetrics::width(const Font& font, const QString& text) {
  Entry& e = entry(font);
  if (const auto known = e.widths.constFind(text); known != e.widths.constEnd()) return *known;
  if (e.widths.size() >= 8192) e.widths.clear();  // a long-lived report keeps no unbounded list
  const double w = e.metrics->horizontalAdvance(text) / kReferenceScale * kMmPerPoint;
  e.widths.insert(text, w);
  return w;
}

double TextMetrics::lineHeight(const Font& font) {
  return entry(font).metrics->height() / kReferenceScale * kMmPerPoint;
}

QStringList TextMetrics::wrap(const Font& font, const QString& text, double width) {
  QStringList lines;
  QString normalized = text;
  normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\r', '\n');
  for (const QString& paragraph : normalized.split('\n')) {
    QString line;
    int i = 0;
    const int n = int(paragraph.size());
    while (i < n) {
      // next token: blanks followed by one word
      int j = i;
      while (j < n && paragraph[j] == ' ') ++j;
      while (j < n && paragraph[j] != ' ') ++j;
      const QString token = paragraph.mid(i, j - i);
      i = j;
      if (this->width(font, line + token) <= width) {
        line += token;
        continue;
      }
      QString word = token;
      if (!line.isEmpty()) {  // the word goes to a new line, which starts without blanks
        lines << line;
        word = token.trimmed();
      }
      // a word wider than the line is cut where it stops fitting
      while (word.size() > 1 && this->width(font, word) > width) {
        int fit = 1;
        while (fit < word.size() && this->width(font, word.left(fit + 1)) <= width) ++fit;
        lines << word.left(fit);
        word = word.mid(fit);
      }
      line = word;
    }
    lines << line;
  }
  return lines;
}

QFont deviceFont(const Font& font, double pxPerMm, const QPaintDevice& device) {
  QFont q = baseFont(font);
  // pixels wanted = points in mm * pxPerMm; the device turns points into pixels at its dpi
  const double pixels = font.size * kMmPerPoint * pxPerMm;
  q.setPointSizeF(pixels * 72.0 / device.logicalDpiY());
  return q;
}

}  // namespace kevra::report
