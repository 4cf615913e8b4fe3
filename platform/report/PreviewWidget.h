#pragma once
// The page viewer: shows one page of a laid-out report at a zoom, on a grey desk with 30 pixels
// of dead space around the page, with scroll bars when the page is larger than the view.
#include <QScrollArea>

#include "platform/report/Document.h"

namespace kevra::report {

class PreviewWidget : public QScrollArea {
  Q_OBJECT
 public:
  enum class ZoomSetting { PageWidth, WholePage, Percentage };
  static constexpr int kDeadSpace = 30;

  explicit PreviewWidget(QWidget* parent = nullptr);
  ~PreviewWidget() override;

  void setDocument(Document document);  // shows the first page
  const Document& document() const { return document_; }
  int pageCount() const { return document_.pageCount(); }
  int currentPage() const { return page_; }  // from 1; 0 without pages

  void firstPage() { gotoPage(1); }
  void priorPage() { gotoPage(page_ - 1); }
  void nextPage() { gotoPage(page_ + 1); }
  void lastPage() { gotoPage(pageCount()); }
  // Shows page n (from 1); a number outside the document leaves the current page.
  void gotoPage(int n);

  void setZoomSetting(ZoomSetting z);
  ZoomSetting zoomSetting() const { return zoom_; }
  void setZoomPercentage(int percent);  // also sets the zoom setting to Percentage
  int zoomPercentage() const { return percent_; }
  double pixelsPerMm() const;  // the scale the page is drawn at now

  QString statusText() const { return status_; }
  // Prints the document through the print dialog; false when the user cancels it.
  bool print();

 signals:
  void pageChanged(int page);
  void statusChanged(const QString& text);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Canvas;
  void relayout();
  void setStatus(const QString& text);
  Document document_;
  Canvas* canvas_;
  int page_ = 0;
  ZoomSetting zoom_ = ZoomSetting::PageWidth;
  int percent_ = 100;
  QString status_;
};

}  // namespace kevra::report
