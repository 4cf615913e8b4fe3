#pragma once
// A banded report: page header and footer, nested group headers that break on a field, a detail
// band printed in one or more columns, and a column footer. Bands hold elements placed in
// millimetres from the band's top left corner. Laying out (Layout.h) runs the before-print events,
// walks the data source once and yields pages of device-independent drawing.
//
// Declaring a report:
//   Report r;
//   r.setPage({297, 210}, QMarginsF(6.35, 6.35, 6.35, 6.35));
//   r.setColumns(2, 142.081);
//   r.pageHeader().setHeight(32.8);
//   r.pageHeader().add<Text>("titulo", QRectF(150, 9.6, 132, 7), "Relatório", Font{16, true});
//   Group& g = r.addGroup("DESCR_TAB_FP");
//   g.header().add<Text>("grupo", QRectF(2.6, 3.2, 133, 5)).setField("DESCR_TAB_FP");
//   CellRow& row = r.detail().add<CellRow>("linha", QPointF(1.7, 0), 6.6);
//   row.addCell("codigo", 10.1).setField("CODIGO_PRODUTO");
//   g.header().setBeforePrint([&](const DataSource& row) { ... change elements ... });
//   r.setDataSource(&source);
//   Document d = layout(r);
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/report/DataSource.h"

namespace kevra::report {

// A report failure (a file that could not be written, a printer that would not start); what()
// holds the message for the user in UTF-8, message() the same as a QString, and cause() tells
// a full disk from the rest.
class ReportError : public std::runtime_error {
 public:
  enum class Cause { Other, DiskFull };
  explicit ReportError(const QString& message, Cause cause = Cause::Other)
      : std::runtime_error(message.toStdString()), message_(message), cause_(cause) {}
  QString message() const { return message_; }
  Cause cause() const { return cause_; }

 private:
  QString message_;
  Cause cause_;
};

struct Font {
  double size = 8;  // points
  bool bold = false;
  bool italic = false;
  QColor color = Qt::black;
  QString family = QStringLiteral("Arial");
  bool operator==(const Font&) const = default;
};

class Report;
class Band;

class Element {
 public:
  explicit Element(QString name) : name_(std::move(name)) {}
  virtual ~Element() = default;
  const QString& name() const { return name_; }
  bool visible() const { return visible_; }
  void setVisible(bool v) { visible_ = v; }
  QRectF geometry() const { return geometry_; }
  void setGeometry(const QRectF& g) { geometry_ = g; }
  void setLeft(double left) { geometry_.moveLeft(left); }
  void setTop(double top) { geometry_.moveTop(top); }
  void setWidth(double width) { geometry_.setWidth(width); }
  double width() const { return geometry_.width(); }

 private:
  QString name_;
  QRectF geometry_;
  bool visible_ = true;
};

// Text from a fixed caption, a data field or a system value; one line, or wrapped in its width.
class Text : public Element {
 public:
  enum class System { None, Date, DateTime, PageNumber };
  Text(QString name, QRectF geometry, QString text = {}, Font font = {},
       Qt::Alignment alignment = Qt::AlignLeft);

  const QString& text() const { return text_; }
  Text& setText(QString t) { text_ = std::move(t); return *this; }
  const QString& field() const { return field_; }
  Text& setField(QString f) { field_ = std::move(f); return *this; }
  System system() const { return system_; }
  Text& setSystem(System s) { system_ = s; return *this; }
  // Display mask: "0.00", "#,0.00", "0" for numbers, "dd/mm/yyyy hh:nn" for dates.
  const QString& format() const { return format_; }
  Text& setFormat(QString f) { format_ = std::move(f); return *this; }
  Font& font() { return font_; }
  const Font& font() const { return font_; }
  Text& setFont(Font f) { font_ = std::move(f); return *this; }
  Qt::Alignment alignment() const { return alignment_; }
  Text& setAlignment(Qt::Alignment a) { alignment_ = a; return *this; }
  bool wordWrap() const { return wordWrap_; }
  Text& setWordWrap(bool w) { wordWrap_ = w; return *this; }
  // A stretching text wraps and makes its band grow to hold every line (a memo).
  bool stretch() const { return stretch_; }
  Text& setStretch(bool s) { stretch_ = s; if (s) wordWrap_ = true; return *this; }
  QColor background() const { return background_; }
  Text& setBackground(QColor c) { background_ = c; return *this; }

 private:
  QString text_, field_, format_;
  System system_ = System::None;
  Font font_;
  Qt::Alignment alignment_;
  bool wordWrap_ = false, stretch_ = false;
  QColor background_ = Qt::transparent;
};

// A picture drawn stretched into its box: set in code, or read from a blob field of the row.
class Image : public Element {
 public:
  Image(QString name, QRectF geometry) : Element(std::move(name)) { setGeometry(geometry); }
  const QImage& image() const { return image_; }
  void setImage(QImage image) { image_ = std::move(image); }
  // Decodes an encoded picture (BMP, PNG, JPEG); false, and no picture, when it does not decode.
  bool loadFromData(const QByteArray& data);
  const QString& field() const { return field_; }
  void setField(QString f) { field_ = std::move(f); }

 private:
  QImage image_;
  QString field_;
};

// A rule along the top edge of its box (or the left edge when vertical).
class Line : public Element {
 public:
  Line(QString name, QRectF geometry, double weightPt = 0.75, bool vertical = false)
      : Element(std::move(name)), weightPt_(weightPt), vertical_(vertical) {
    setGeometry(geometry);
  }
  double weight() const { return weightPt_; }
  bool vertical() const { return vertical_; }

 private:
  double weightPt_;
  bool vertical_;
};

// A rectangle filled with a colour, with an optional outline.
class Shape : public Element {
 public:
  Shape(QString name, QRectF geometry, QColor fill, QColor outline = Qt::transparent)
      : Element(std::move(name)), fill_(fill), outline_(outline) {
    setGeometry(geometry);
  }
  QColor fill() const { return fill_; }
  void setFill(QColor c) { fill_ = c; }
  QColor outline() const { return outline_; }

 private:
  QColor fill_, outline_;
};

// One cell of a cell row: bordered on every side, filled, its text from a caption or a field.
struct Cell {
  QString name;
  double width = 10;
  QString text, field, format;
  Font font;
  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
  bool wordWrap = false;
  QColor fill = Qt::white;
  QColor border = Qt::black;
  bool visible = true;

  Cell& setField(QString f) { field = std::move(f); return *this; }
  Cell& setText(QString t) { text = std::move(t); return *this; }
  Cell& setFormat(QString f) { format = std::move(f); return *this; }
  Cell& setFont(Font f) { font = std::move(f); return *this; }
  Cell& setAlignment(Qt::Alignment a) { alignment = a; return *this; }
  Cell& setWordWrap(bool w) { wordWrap = w; return *this; }
  Cell& setFill(QColor c) { fill = c; return *this; }
};

// A row of bordered cells laid side by side from the row's left edge. Hidden cells take no
// room: the visible ones close up. Cells can be moved to another position in the row.
class CellRow : public Element {
 public:
  CellRow(QString name, QPointF topLeft, double height);
  Cell& addCell(QString name, double width);
  Cell& cell(const QString& name);  // throws ReportError for an unknown cell
  Cell* findCell(const QString& name);
  std::vector<Cell>& cells() { return cells_; }
  const std::vector<Cell>& cells() const { return cells_; }
  void setCellVisible(const QString& name, bool visible) { cell(name).visible = visible; }
  // Moves a cell to index `position` (counted from 0, hidden cells included).
  void moveCell(const QString& name, int position);
  double visibleWidth() const;

 private:
  std::vector<Cell> cells_;
};

// A band: a strip of the page of a given height holding elements. Its before-print event runs
// each time the band is about to be printed, with the data source on the current row.
class Band {
 public:
  using Event = std::function<void(const DataSource& row)>;
  double height() const { return height_; }
  void setHeight(double h) { height_ = h; }
  bool visible() const { return visible_; }
  void setVisible(bool v) { visible_ = v; }

  template <class T, class... Args>
  T& add(Args&&... args) {
    auto e = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *e;
    elements_.push_back(std::move(e));
    return ref;
  }
  const std::vector<std::unique_ptr<Element>>& elements() const { return elements_; }
  Element* find(const QString& name) const;
  void setBeforePrint(Event e) { beforePrint_ = std::move(e); }
  const Event& beforePrint() const { return beforePrint_; }

 private:
  double height_ = 0;
  bool visible_ = true;
  std::vector<std::unique_ptr<Element>> elements_;
  Event beforePrint_;
};

// A group: its header prints before the first row and whenever the break field's value changes
// (or an outer group breaks). Kept together, a group starts a new column when it does not fit
// in what is left of the current one but would fit in an empty one.
class Group {
 public:
  explicit Group(QString breakField) : breakField_(std::move(breakField)) {}
  const QString& breakField() const { return breakField_; }
  Band& header() { return header_; }
  const Band& header() const { return header_; }
  bool keepTogether() const { return keepTogether_; }
  void setKeepTogether(bool k) { keepTogether_ = k; }

 private:
  QString breakField_;
  Band header_;
  bool keepTogether_ = false;
};

class TextMetrics;

class Report {
 public:
  Report();
  ~Report();
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  // Page size and margins in millimetres.
  void setPage(QSizeF sizeMm, QMarginsF marginsMm) { pageSize_ = sizeMm; margins_ = marginsMm; }
  QSizeF pageSize() const { return pageSize_; }
  QMarginsF margins() const { return margins_; }
  QSizeF printableSize() const;

  // Detail columns: count, and the width of each (0: the printable width divided evenly).
  void setColumns(int count, double widthMm = 0) { columns_ = count < 1 ? 1 : count; columnWidth_ = widthMm; }
  int columns() const { return columns_; }
  double columnWidth() const;

  // Name of the print job and title of the PDF document.
  QString documentName() const { return documentName_; }
  void setDocumentName(QString n) { documentName_ = std::move(n); }
  QString pdfTitle() const { return pdfTitle_.isEmpty() ? documentName_ : pdfTitle_; }
  void setPdfTitle(QString t) { pdfTitle_ = std::move(t); }

  Band& pageHeader() { return pageHeader_; }
  Band& pageFooter() { return pageFooter_; }
  Band& detail() { return detail_; }
  Band& columnFooter() { return columnFooter_; }
  const Band& pageHeader() const { return pageHeader_; }
  const Band& pageFooter() const { return pageFooter_; }
  const Band& detail() const { return detail_; }
  const Band& columnFooter() const { return columnFooter_; }
  Group& addGroup(QString breakField);
  std::vector<std::unique_ptr<Group>>& groups() { return groups_; }
  const std::vector<std::unique_ptr<Group>>& groups() const { return groups_; }

  void setDataSource(DataSource* source) { source_ = source; }
  DataSource* dataSource() const { return source_; }

  // Runs once before the report is laid out, before the first row is read.
  void setBeforePrint(std::function<void(Report&)> e) { beforePrint_ = std::move(e); }
  const std::function<void(Report&)>& beforePrint() const { return beforePrint_; }

  // Decimal separator of numbers; by default the one of the plug-in's run-time display format
  // (kevra::db::displayFormat()). The thousands separator is the other of "," and ".".
  QChar decimalSeparator() const;
  void setDecimalSeparator(QChar c) { decimalSeparator_ = c; }
  // The moment that the date and date-time system values print; invalid means "now".
  void setPrintDateTime(QDateTime t) { printDateTime_ = std::move(t); }
  QDateTime printDateTime() const { return printDateTime_; }

  // The text measurements of this report's layouts, kept from one layout to the next (a report
  // laid out again, for the next agent say, measures mostly the same texts).
  TextMetrics& textMetrics();

  // The element of that name in any band; find() gives nullptr, element<T>() throws.
  Element* find(const QString& name) const;
  template <class T>
  T& element(const QString& name) const {
    T* e = dynamic_cast<T*>(find(name));
    if (!e) throw ReportError(QStringLiteral("Elemento de relatório inexistente: %1").arg(name));
    return *e;
  }

 private:
  QSizeF pageSize_{210, 297};
  QMarginsF margins_{6.35, 6.35, 6.35, 6.35};
  int columns_ = 1;
  double columnWidth_ = 0;
  QString documentName_, pdfTitle_;
  Band pageHeader_, pageFooter_, detail_, columnFooter_;
  std::vector<std::unique_ptr<Group>> groups_;
  DataSource* source_ = nullptr;
  std::function<void(Report&)> beforePrint_;
  QChar decimalSeparator_;
  QDateTime printDateTime_;
  std::unique_ptr<TextMetrics> metrics_;
};

// Text of a value under a display mask, as the report prints it, with that decimal separator.
QString formatValue(const QVariant& value, const QString& mask, QChar decimalSeparator);

}  // namespace kevra::report
