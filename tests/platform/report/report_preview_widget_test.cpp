// The page viewer: navigation, zoom settings and the page it paints.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QScrollBar>

#include "platform/report/PreviewWidget.h"

using namespace kevra::report;

namespace {
// Lays out 120 rows of 6 mm on A4. The margins leave 277 mm of height, room for 46 rows, so the
// pages hold 46, 46 and 28. The source and report die on return; only the Document goes to the
// caller.
Document threePages() {
  MemoryDataSource s({"ITEM"});
  for (int i = 1; i <= 120; ++i) s.addRow({QStringLiteral("linha %1").arg(i)});
  Report r;
  r.setPage({210, 297}, QMarginsF(10, 10, 10, 10));
  r.detail().setHeight(6);
  r.detail().add<Text>("item", QRectF(0, 0, 80, 6), QString(), Font{12}).setField("ITEM");
  r.setDataSource(&s);
  return layout(r);
}
}  // namespace

TEST(PreviewWidget, NavigatesAndReportsEveryPageChange) {
  PreviewWidget w;
  w.resize(800, 600);
  QList<int> seen;
  // Connected before setDocument, so the change to page 1 that it reports is recorded too.
  QObject::connect(&w, &PreviewWidget::pageChanged, [&](int p) { seen << p; });
  w.setDocument(threePages());
  ASSERT_EQ(w.pageCount(), 3);
  EXPECT_EQ(w.currentPage(), 1);
  EXPECT_EQ(w.statusText(), "Página 1 de 3");
  w.lastPage();
  EXPECT_EQ(w.currentPage(), 3);
  w.priorPage();
  EXPECT_EQ(w.currentPage(), 2);
  w.firstPage();
  w.nextPage();
  EXPECT_EQ(w.currentPage(), 2);
  w.gotoPage(0);  // outside the document: stays
  w.gotoPage(4);
  EXPECT_EQ(w.currentPage(), 2);
  // One entry per real change: setDocument, lastPage, priorPage, firstPage, nextPage. The two
  // refused gotoPage calls add nothing.
  EXPECT_EQ(seen, QList<int>({1, 3, 2, 1, 2}));
  EXPECT_EQ(w.statusText(), "Página 2 de 3");
}

TEST(PreviewWidget, ZoomSettingsScaleThePage) {
  PreviewWidget w;
  w.resize(800, 600);
  w.show();
  w.setDocument(threePages());
  w.setZoomSetting(PreviewWidget::ZoomSetting::PageWidth);
  // Read after the zoom is set, because a vertical scroll bar narrows the viewport.
  const int viewWidth = w.viewport()->width();
  EXPECT_NEAR(w.pixelsPerMm() * 210, viewWidth - 60, 1);
  w.setZoomSetting(PreviewWidget::ZoomSetting::WholePage);
  EXPECT_NEAR(w.pixelsPerMm() * 297, w.viewport()->height() - 60, 1);
  w.setZoomPercentage(50);
  EXPECT_NEAR(w.pixelsPerMm(), 0.5 * w.logicalDpiX() / 25.4, 1e-9);
  w.setZoomPercentage(150);
  // At 96 dpi, 150 % is about 5.67 pixels per mm, so the page is some 1684 pixels high and cannot
  // fit the 600 pixel window.
  EXPECT_GT(w.widget()->height(), 297 * w.pixelsPerMm());
  EXPECT_GT(w.verticalScrollBar()->maximum(), 0);
}

TEST(PreviewWidget, PaintsThePageText) {
  PreviewWidget w;
  w.resize(700, 740);  // a window that fits the test screen (1366 x 768)
  w.show();
  w.setDocument(threePages());
  w.setZoomSetting(PreviewWidget::ZoomSetting::WholePage);
  QImage shot = w.grab().toImage();
  // some dark pixels inside the page: the text was drawn
  int dark = 0;
  // Each comparison adds 0 or 1, so dark ends up as a count of pixels.
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) dark += qGray(shot.pixel(x, y)) < 80;
  EXPECT_GT(dark, 200);
}
