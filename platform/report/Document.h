#pragma once
// A laid-out report: pages of drawing operations in millimetres, measured from the top left
// corner of the printable area (inside the margins). Any device renders it (Render.h).
#include <QColor>
#include <QImage>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <vector>

#include "platform/report/Report.h"

namespace kevra::report {

struct DrawOp {
  enum class Kind { Text, Rect, Line, Image };
  Kind kind = Kind::Text;
  QRectF rect;              // mm
  QString text;             // Kind::Text: one line, already broken to fit
  Font font;                // Kind::Text
  Qt::Alignment alignment;  // Kind::Text, horizontal and vertical within rect
  QColor fill = Qt::transparent;  // Kind::Rect
  QColor pen = Qt::transparent;   // Kind::Rect outline, Kind::Line colour
  double penWidthPt = 0.75;       // Kind::Rect outline, Kind::Line
  QImage image;                   // Kind::Image (shared, not copied)
};

struct Page {
  std::vector<DrawOp> ops;
  // The texts of the page in drawing order: what tests and searches read.
  QStringList texts() const;
  // The text ops whose text equals `text`.
  std::vector<const DrawOp*> find(const QString& text) const;
};

struct Document {
  QSizeF pageSize;   // mm
  QMarginsF margins; // mm
  QString documentName, pdfTitle;
  std::vector<Page> pages;
  int pageCount() const { return int(pages.size()); }
};

// Runs the report's before-print event and lays it out over its data source (which may be
// null: a report of no rows still prints its page header and footer once).
Document layout(Report& report);

}  // namespace kevra::report
