/*
 * Shows one page of a Document on a canvas widget inside a scroll area and keeps scale, status
 * text and signals in step with it. A new document, a new zoom or, in the fitting modes, a new
 * view size goes through relayout(), which takes the scale from pixelsPerMm() and sizes the
 * canvas; the canvas asks for the scale again when it paints. page_ counts from 1, with 0 for no
 * pages, while the page list is indexed from 0.
 */
#include "platform/report/PreviewWidget.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

#include "platform/report/Render.h"

namespace kevra::report {

class PreviewWidget::Canvas : public QWidget {
 public:
  explicit Canvas(PreviewWidget* owner) : QWidget(owner), owner_(owner) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const Document& d = owner_->document_;
    // An empty document keeps page_ at 0, which has no entry in the page list, so no sheet is
    // drawn.
    if (owner_->page_ < 1) return;
    const double s = owner_->pixelsPerMm();
    const QRectF sheet(kDeadSpace, kDeadSpace, d.pageSize.width() * s, d.pageSize.height() * s);
    painter.fillRect(sheet.translated(3, 3), palette().color(QPalette::Shadow));
    painter.fillRect(sheet, palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(sheet);
    // Page contents are placed from the inner corner of the margins, not from the sheet's corner;
    // printers and PDF files get this shift from their page layout instead.
    painter.translate(sheet.left() + d.margins.left() * s, sheet.top() + d.margins.top() * s);
    paintPage(painter, d.pages[size_t(owner_->page_ - 1)], s);
  }

 private:
  PreviewWidget* owner_;
};

PreviewWidget::PreviewWidget(QWidget* parent) : QScrollArea(parent), canvas_(new Canvas(this)) {
  setFrameShape(QFrame::NoFrame);
  setBackgroundRole(QPalette::Dark);  // the desk in the button-shadow colour
  setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  setWidget(canvas_);
  setWidgetResizable(false);
}

PreviewWidget::~PreviewWidget() = default;

void PreviewWidget::setDocument(Document document) {
  document_ = std::move(document);
  page_ = document_.pages.empty() ? 0 : 1;
  relayout();
  emit pageChanged(page_);
  setStatus(tr("Página %1 de %2").arg(page_).arg(pageCount()));
}

void PreviewWidget::gotoPage(int n) {
  // Also stops priorPage() on the first page and nextPage() on the last, without a signal.
  if (n < 1 || n > pageCount() || n == page_) return;
  page_ = n;
  verticalScrollBar()->setValue(0);
  canvas_->update();
  emit pageChanged(page_);
  setStatus(tr("Página %1 de %2").arg(page_).arg(pageCount()));
}

void PreviewWidget::setZoomSetting(ZoomSetting z) {
  zoom_ = z;
  relayout();
}

void PreviewWidget::setZoomPercentage(int percent) {
  percent_ = std::max(1, percent);
  zoom_ = ZoomSetting::Percentage;
  relayout();
}

double PreviewWidget::pixelsPerMm() const {
  const QSizeF page = document_.pageSize.isEmpty() ? QSizeF(210, 297) : document_.pageSize;
  const QSize view = viewport()->size();
  // A view 900 pixels wide and a page of 210 mm give (900 - 60) / 210 = 4 pixels per mm; the floor
  // of 1 keeps the scale positive in a tiny view.
  const double byWidth = std::max(1, view.width() - 2 * kDeadSpace) / page.width();
  const double byHeight = std::max(1, view.height() - 2 * kDeadSpace) / page.height();
  switch (zoom_) {
    case ZoomSetting::PageWidth: return byWidth;
    case ZoomSetting::WholePage: return std::min(byWidth, byHeight);
    case ZoomSetting::Percentage: break;
  }
  return percent_ / 100.0 * logicalDpiX() / 25.4;
}

void PreviewWidget::relayout() {
  const QSizeF page = document_.pageSize.isEmpty() ? QSizeF(210, 297) : document_.pageSize;
  const double s = pixelsPerMm();
  canvas_->resize(int(page.width() * s) + 2 * kDeadSpace + 4, int(page.height() * s) + 2 * kDeadSpace + 4);
  canvas_->update();
}

void PreviewWidget::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  // A percentage scale does not depend on the view, so only the fitting modes are worked out
  // again.
  if (zoom_ != ZoomSetting::Percentage) relayout();
}

void PreviewWidget::setStatus(const QString& text) {
  if (text == status_) return;
  status_ = text;
  emit statusChanged(status_);
}

bool PreviewWidget::print() {
  PrintOptions options;
  options.dialogParent = this;
  setStatus(tr("Imprimindo..."));
  bool printed = false;
  try {
    printed = report::print(document_, options);
  } catch (...) {
    // Without this the status would stay on the printing message after a failure.
    setStatus(tr("Página %1 de %2").arg(page_).arg(pageCount()));
    throw;
  }
  setStatus(tr("Página %1 de %2").arg(page_).arg(pageCount()));
  return printed;
}

}  // namespace kevra::report
