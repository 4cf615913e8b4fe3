// Laying a report out into pages, in two passes. The first walks the data once, runs the
// before-print events and turns every printed band into a block of drawing of known height
// (so the events see the rows in order and their changes hold for the bands that follow). The
// second flows the blocks into columns and pages, adds page header, page footer and column
// footers, and balances the columns of the last page.
#include <QDateTime>

#include <algorithm>
#include <cmath>

#include "platform/report/Document.h"
#include "platform/report/TextMetrics.h"

namespace kevra::report {

QStringList Page::texts() const {
  QStringList out;
  for (const DrawOp& op : ops)
    if (op.kind == DrawOp::Kind::Text) out << op.text;
  return out;
}

std::vector<const DrawOp*> Page::find(const QString& text) const {
  std::vector<const DrawOp*> out;
  for (const DrawOp& op : ops)
    if (op.kind == DrawOp::Kind::Text && op.text == text) out.push_back(&op);
  return out;
}

namespace {

constexpr double kEpsilon = 1e-6;
constexpr double kMmPerPoint = 25.4 / 72.0;
constexpr double kCellPadding = 0.4;  // mm between a cell's border and its text

struct Block {
  enum class Kind { GroupHeader, Detail, Other };
  Kind kind = Kind::Other;
  int level = 0;      // group level of a group header
  size_t groupEnd = 0;  // group header: index after the last block of its group
  double height = 0;
  std::vector<DrawOp> ops;  // relative to the band's top left
  std::vector<std::pair<size_t, QString>> pageNumbers;  // ops that print the page number (mask)
};

class BandMaker {
 public:
  BandMaker(Report& report, TextMetrics& metrics) : report_(report), metrics_(metrics) {
    now_ = report.printDateTime().isValid() ? report.printDateTime() : QDateTime::currentDateTime();
  }

  // The band as printed on the current row; false when the band does not print.
  bool make(const Band& band, const DataSource* row, Block& out) {
    if (band.beforePrint()) band.beforePrint()(row ? *row : empty_);
    if (!band.visible()) return false;
    out.ops.clear();
    out.pageNumbers.clear();
    double height = band.height();
    for (const auto& e : band.elements()) {
      if (!e->visible()) continue;
      if (auto* t = dynamic_cast<const Text*>(e.get()))
        height = std::max(height, addText(*t, row, out));
      else if (auto* c = dynamic_cast<const CellRow*>(e.get()))
        addCells(*c, row, out);
      else if (auto* l = dynamic_cast<const Line*>(e.get()))
        addLine(*l, out);
      else if (auto* s = dynamic_cast<const Shape*>(e.get()))
        addShape(*s, out);
      else if (auto* i = dynamic_cast<const Image*>(e.get()))
        addImage(*i, row, out);
    }
    out.height = height;
    return true;
  }

 private:
  QString valueText(const QString& text, const QString& field, const QString& format,
                    const DataSource* row) const {
    if (field.isEmpty()) return text;
    if (!row || row->eof()) return {};
    return formatValue(row->value(field), format, report_.decimalSeparator());
  }

  // Lines of text in a box; returns the bottom of the last line (for stretching bands).
  double addLines(const QString& text, const Font& font, Qt::Alignment alignment, QRectF box,
                  bool wrap, bool stretch, Block& out) {
    const double lineHeight = metrics_.lineHeight(font);
    QStringList lines;
    if (wrap) {
      lines = metrics_.wrap(font, text, box.width());
    } else {
      QString single = text;
      single.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace('\n', ' ').replace('\r', ' ');
      lines << single;
    }
    if (!stretch) {  // a fixed box shows the lines that fit, at least the first
      const int fit = std::max(1, int(std::floor(box.height() / lineHeight + kEpsilon)));
      while (lines.size() > fit) lines.removeLast();
    }
    const double total = lines.size() * lineHeight;
    if (stretch && total > box.height()) box.setHeight(total);
    double y = box.top();
    if (alignment & Qt::AlignVCenter) y += (box.height() - total) / 2;
    else if (alignment & Qt::AlignBottom) y += box.height() - total;
    for (const QString& line : lines) {
      DrawOp op;
      op.kind = DrawOp::Kind::Text;
      op.rect = QRectF(box.left(), y, box.width(), lineHeight);
      op.text = line;
      op.font = font;
      op.alignment = (alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
      if (!line.isEmpty()) out.ops.push_back(std::move(op));
      y += lineHeight;
    }
    return box.bottom();
  }

  double addText(const Text& t, const DataSource* row, Block& out) {
    const QRectF box = t.geometry();
    if (t.background().alpha() > 0) {
      DrawOp bg;
      bg.kind = DrawOp::Kind::Rect;
      bg.rect = box;
      bg.fill = t.background();
      out.ops.push_back(std::move(bg));
    }
    QString text;
    switch (t.system()) {
      case Text::System::Date:
        text = formatValue(now_.date(), t.format(), report_.decimalSeparator());
        break;
      case Text::System::DateTime:
        text = t.format().isEmpty() ? now_.toString("dd/MM/yyyy hh:mm:ss")
                                    : formatValue(now_, t.format(), report_.decimalSeparator());
        break;
      case Text::System::PageNumber: {
        DrawOp op;
        op.kind = DrawOp::Kind::Text;
        op.rect = box;
        op.font = t.font();
        op.alignment = (t.alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
        op.rect.setHeight(metrics_.lineHeight(t.font()));
        out.pageNumbers.emplace_back(out.ops.size(), t.format());
        out.ops.push_back(std::move(op));
        return box.bottom();
      }
      case Text::System::None:
        text = valueText(t.text(), t.field(), t.format(), row);
        break;
    }
    const double bottom = addLines(text, t.font(), t.alignment(), box, t.wordWrap(), t.stretch(), out);
    return t.stretch() ? bottom : 0;
  }

  void addCells(const CellRow& r, const DataSource* row, Block& out) {
    double x = r.geometry().left();
    const double top = r.geometry().top(), height = r.geometry().height();
    for (const Cell& c : r.cells()) {
      if (!c.visible) continue;
      const QRectF box(x, top, c.width, height);
      DrawOp frame;
      frame.kind = DrawOp::Kind::Rect;
      frame.rect = box;
      frame.fill = c.fill;
      frame.pen = c.border;
      frame.penWidthPt = 0.5;
      out.ops.push_back(std::move(frame));
      addLines(valueText(c.text, c.field, c.format, row), c.font, c.alignment,
               box.adjusted(kCellPadding, 0, -kCellPadding, 0), c.wordWrap, false, out);
      x += c.width;
    }
  }

  static void addLine(const Line& l, Block& out) {
    const QRectF g = l.geometry();
    const double half = l.weight() * kMmPerPoint / 2;
    DrawOp op;
    op.kind = DrawOp::Kind::Line;
    op.pen = Qt::black;
    op.penWidthPt = l.weight();
    op.rect = l.vertical() ? QRectF(g.left() + half, g.top(), 0, g.height())
                           : QRectF(g.left(), g.top() + half, g.width(), 0);
    out.ops.push_back(std::move(op));
  }

  static void addShape(const Shape& s, Block& out) {
    DrawOp op;
    op.kind = DrawOp::Kind::Rect;
    op.rect = s.geometry();
    op.fill = s.fill();
    op.pen = s.outline();
    out.ops.push_back(std::move(op));
  }

  static void addImage(const Image& i, const DataSource* row, Block& out) {
    QImage image = i.image();
    if (!i.field().isEmpty() && row && !row->eof()) {
      const QVariant v = row->value(i.field());
      image = v.isNull() ? QImage() : QImage::fromData(v.toByteArray());
    }
    if (image.isNull()) return;
    DrawOp op;
    op.kind = DrawOp::Kind::Image;
    op.rect = i.geometry();
    op.image = std::move(image);
    out.ops.push_back(std::move(op));
  }

  Report& report_;
  TextMetrics& metrics_;
  QDateTime now_;
  MemoryDataSource empty_;
};

// Flows blocks from `start` into `columns` columns of `capacity` mm; returns the index of the
// first block left for the next page. With `place`, records each block's column and top.
struct Placement {
  size_t block;
  int column;
  double top;
};

// Height that must fit for block i to start where it is: every group header that follows it
// directly (the outer header with the inner ones) and the first row after them, so that no
// header is left at the foot of a column without a row of its group.
double keepWithNext(const std::vector<Block>& blocks, size_t i) {
  double h = 0;
  size_t k = i;
  while (k < blocks.size() && blocks[k].kind == Block::Kind::GroupHeader) h += blocks[k++].height;
  return k < blocks.size() ? h + blocks[k].height : h;
}

// `keepLimit` is the height of a real column: a group kept together that fits one is never cut,
// also when the columns of the last page are tried shorter to balance them.
size_t fillPage(const std::vector<Block>& blocks, const Report& report, size_t start,
                double capacity, int columns, std::vector<Placement>* place, double keepLimit = 0) {
  keepLimit = std::max(keepLimit, capacity);
  int column = 0;
  double y = 0;
  size_t i = start;
  while (i < blocks.size()) {
    const Block& b = blocks[i];
    double need = b.height;
    if (b.kind == Block::Kind::GroupHeader) {
      double span = 0;
      for (size_t k = i; k < b.groupEnd; ++k) span += blocks[k].height;
      if (report.groups()[b.level]->keepTogether() && span <= keepLimit + kEpsilon)
        need = span;
      else if (const double chain = keepWithNext(blocks, i); chain <= capacity + kEpsilon)
        need = chain;  // a chain taller than a column is placed as it comes
    }
    if (y + need > capacity + kEpsilon && (y > 0 || need > b.height + kEpsilon)) {
      if (++column >= columns) break;
      y = 0;
      continue;
    }
    if (place) place->push_back({i, column, y});
    y += b.height;
    ++i;
  }
  return i;
}

// A band taller than a column is cut into pieces that each fit: a cut never goes through a line
// of text (it moves up to that line's top, unless the line starts the piece), texts and images go
// with the piece where they start, boxes and rules that cross a cut are drawn in each piece over
// their part of it.
std::vector<Block> splitTall(Block&& b, double capacity) {
  std::vector<Block> pieces;
  double from = 0;
  while (b.height - from > capacity + kEpsilon) {
    double cut = from + capacity;
    for (const DrawOp& op : b.ops)
      if (op.kind == DrawOp::Kind::Text && op.rect.top() > from + kEpsilon &&
          op.rect.top() < cut - kEpsilon && op.rect.bottom() > cut + kEpsilon)
        cut = std::min(cut, op.rect.top());
    Block piece;
    piece.kind = pieces.empty() ? b.kind : Block::Kind::Other;  // what follows a header is its group's
    piece.level = b.level;
    piece.height = cut - from;
    pieces.push_back(std::move(piece));
    from = cut;
  }
  Block last;
  last.kind = pieces.empty() ? b.kind : Block::Kind::Other;
  last.level = b.level;
  last.height = b.height - from;
  pieces.push_back(std::move(last));

  std::vector<double> tops;
  double t = 0;
  for (const Block& piece : pieces) {
    tops.push_back(t);
    t += piece.height;
  }
  auto pieceAt = [&](double y) {
    size_t k = 0;
    while (k + 1 < tops.size() && y >= tops[k + 1] - kEpsilon) ++k;
    return k;
  };
  for (size_t i = 0; i < b.ops.size(); ++i) {
    DrawOp& op = b.ops[i];
    const bool spans = op.kind == DrawOp::Kind::Rect || op.kind == DrawOp::Kind::Line;
    const size_t first = pieceAt(op.rect.top());
    const size_t lastPiece = spans ? pieceAt(std::max(op.rect.top(), op.rect.bottom() - kEpsilon)) : first;
    for (size_t k = first; k <= lastPiece; ++k) {
      DrawOp part = op;
      if (spans) {
        const double top = std::max(op.rect.top(), tops[k]);
        const double bottom = std::min(op.rect.bottom(), tops[k] + pieces[k].height);
        part.rect.setTop(top);
        part.rect.setBottom(std::max(top, bottom));
      }
      part.rect.translate(0, -tops[k]);
      for (const auto& [index, mask] : b.pageNumbers)
        if (index == i) pieces[k].pageNumbers.emplace_back(pieces[k].ops.size(), mask);
      pieces[k].ops.push_back(std::move(part));
    }
  }
  return pieces;
}

void append(Page& page, const Block& block, QPointF at, int pageNumber, QChar decimal) {
  const size_t first = page.ops.size();
  for (const DrawOp& op : block.ops) {
    page.ops.push_back(op);
    page.ops.back().rect.translate(at);
  }
  for (const auto& [index, mask] : block.pageNumbers)
    page.ops[first + index].text = mask.isEmpty() ? QString::number(pageNumber)
                                                 : formatValue(pageNumber, mask, decimal);
}

}  // namespace

Document layout(Report& report) {
  Document doc;
  doc.pageSize = report.pageSize();
  doc.margins = report.margins();
  doc.documentName = report.documentName();
  doc.pdfTitle = report.pdfTitle();

  BandMaker maker(report, report.textMetrics());
  if (report.beforePrint()) report.beforePrint()(report);

  // Pass 1: the bands that print, in order.
  std::vector<Block> blocks;
  const auto& groups = report.groups();
  if (DataSource* source = report.dataSource()) {
    std::vector<QVariant> previous(groups.size());
    bool firstRow = true;
    for (source->first(); !source->eof(); source->next()) {
      size_t breakLevel = groups.size();
      for (size_t g = 0; g < groups.size(); ++g) {
        const QVariant v = source->value(groups[g]->breakField());
        if (firstRow || v != previous[g]) {
          breakLevel = g;
          break;
        }
      }
      for (size_t g = breakLevel; g < groups.size(); ++g) {
        previous[g] = source->value(groups[g]->breakField());
        Block b;
        if (maker.make(groups[g]->header(), source, b)) {
          b.kind = Block::Kind::GroupHeader;
          b.level = int(g);
          blocks.push_back(std::move(b));
        }
      }
      Block d;
      if (maker.make(report.detail(), source, d)) {
        d.kind = Block::Kind::Detail;
        blocks.push_back(std::move(d));
      }
      firstRow = false;
    }
  }
  // Bands taller than a column go on in the next column or page. The page bands keep their
  // height from page to page, so the room for the body is known before the pages are made.
  {
    Block header, footer;
    const double top = maker.make(report.pageHeader(), report.dataSource(), header) ? header.height : 0;
    const double bottom = maker.make(report.pageFooter(), report.dataSource(), footer) ? footer.height : 0;
    const double columnFooter = report.columnFooter().visible() ? report.columnFooter().height() : 0;
    const double room = std::max(1.0, report.printableSize().height() - top - bottom - columnFooter);
    std::vector<Block> fitted;
    fitted.reserve(blocks.size());
    for (Block& b : blocks) {
      if (b.height <= room + kEpsilon) {
        fitted.push_back(std::move(b));
        continue;
      }
      for (Block& piece : splitTall(std::move(b), room)) fitted.push_back(std::move(piece));
    }
    blocks = std::move(fitted);
  }
  // Where each group ends: at the next header of the same or an outer level.
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (blocks[i].kind != Block::Kind::GroupHeader) continue;
    size_t k = i + 1;
    while (k < blocks.size() &&
           !(blocks[k].kind == Block::Kind::GroupHeader && blocks[k].level <= blocks[i].level))
      ++k;
    blocks[i].groupEnd = k;
  }

  // Pass 2: pages.
  const QSizeF printable = report.printableSize();
  const int columns = report.columns();
  const double columnWidth = report.columnWidth();
  const DataSource* lastRow = report.dataSource();
  size_t next = 0;
  do {
    const int pageNumber = doc.pageCount() + 1;
    Page page;
    Block header, footer, columnFooter;
    const bool hasHeader = maker.make(report.pageHeader(), lastRow, header);
    const bool hasFooter = maker.make(report.pageFooter(), lastRow, footer);
    const double top = hasHeader ? header.height : 0;
    const double footerHeight = hasFooter ? footer.height : 0;
    const double columnFooterHeight = report.columnFooter().visible() ? report.columnFooter().height() : 0;
    const double capacity = std::max(1.0, printable.height() - top - footerHeight - columnFooterHeight);

    double pageCapacity = capacity;
    if (columns > 1 && fillPage(blocks, report, next, capacity, columns, nullptr) == blocks.size()) {
      // Last page: the shortest column height that still takes every remaining block.
      double total = 0;
      for (size_t k = next; k < blocks.size(); ++k) total += blocks[k].height;
      double lo = total / columns, hi = capacity;
      for (int iter = 0; iter < 30 && hi - lo > 0.01; ++iter) {
        const double mid = (lo + hi) / 2;
        (fillPage(blocks, report, next, mid, columns, nullptr, capacity) == blocks.size() ? hi : lo) = mid;
      }
      pageCapacity = hi;
    }
    std::vector<Placement> placed;
    next = fillPage(blocks, report, next, pageCapacity, columns, &placed, capacity);

    if (hasHeader) append(page, header, QPointF(0, 0), pageNumber, report.decimalSeparator());
    std::vector<double> columnBottom(columns, -1);
    for (const Placement& p : placed) {
      append(page, blocks[p.block], QPointF(p.column * columnWidth, top + p.top), pageNumber, report.decimalSeparator());
      columnBottom[p.column] = std::max(columnBottom[p.column], p.top + blocks[p.block].height);
    }
    for (int c = 0; c < columns; ++c)
      if (columnBottom[c] >= 0 && maker.make(report.columnFooter(), lastRow, columnFooter))
        append(page, columnFooter, QPointF(c * columnWidth, top + columnBottom[c]), pageNumber, report.decimalSeparator());
    if (hasFooter) append(page, footer, QPointF(0, printable.height() - footer.height), pageNumber, report.decimalSeparator());
    doc.pages.push_back(std::move(page));
  } while (next < blocks.size());
  return doc;
}

}  // namespace kevra::report
