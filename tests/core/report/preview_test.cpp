// TF_Preview driven offscreen inside its modal loop: navigation buttons, the page box and its
// keys, the nine zoom choices, printing through the print dialog, and a screenshot of a page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPrintDialog>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "core/numedit/TNumEdit.h"
#include "core/report/TF_Preview.h"
#include "platform/erpdb/erp_database.h"
#include "platform/report/PreviewWidget.h"
#include "support/modal_test.h"

using kevra::report::PreviewWidget;
using namespace kevra::report;

namespace {

// Three pages of a small price list with a header, groups, bordered cells and page numbers.
Document sampleDocument() {
  MemoryDataSource s({"LINHA", "COD", "NOME", "PRECO"});
  for (int i = 1; i <= 110; ++i)
    s.addRow({QStringLiteral("Linha %1").arg((i - 1) / 40 + 1), 100 + i, QStringLiteral("Produto %1").arg(i), 9.9 + i});
  Report r;
  r.setPage({210, 297}, QMarginsF(10, 10, 10, 10));
  r.setDecimalSeparator(',');
  r.pageHeader().setHeight(20);
  r.pageHeader().add<Text>("titulo", QRectF(0, 2, 190, 8), "Relatório de Teste", Font{16, true}, Qt::AlignRight);
  r.pageHeader().add<Line>("regua", QRectF(0, 14, 190, 1));
  r.pageFooter().setHeight(8);
  r.pageFooter().add<Text>("lbpag", QRectF(160, 2, 15, 4), "Pagina:", Font{9});
  r.pageFooter().add<Text>("pag", QRectF(176, 2, 10, 4), QString(), Font{9}).setSystem(Text::System::PageNumber);
  Group& g = r.addGroup("LINHA");
  g.header().setHeight(8);
  g.header().add<Text>("linha", QRectF(0, 2, 100, 5), QString(), Font{10, true}).setField("LINHA");
  r.detail().setHeight(5);
  CellRow& row = r.detail().add<CellRow>("celulas", QPointF(0, 0), 5);
  row.addCell("cod", 15).setField("COD").setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  row.addCell("nome", 60).setField("NOME");
  row.addCell("preco", 20).setField("PRECO").setFormat("0.00").setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  r.setDataSource(&s);
  return layout(r);
}

void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = {}) { QTest::keyClick(w, k, m); }

}  // namespace

TEST(Preview, NavigationPageBoxKeysZoomAndPrint) {
  TF_Preview form;
  TNumEdit::setBeepHandler([] {});
  bool ran = false;
  kevra::ui::whenModal([&](QWidget* modal) {
    ASSERT_EQ(modal, &form);
    ran = true;
    PreviewWidget* viewer = form.ppViewer1();
    TNumEdit* box = form.NumEdit1();
    ASSERT_EQ(viewer->pageCount(), 3);
    EXPECT_EQ(form.AdrockComboBox1()->currentText(), "Largura da Página");
    EXPECT_EQ(form.AdrockComboBox1()->count(), 9);
    EXPECT_EQ(viewer->zoomSetting(), PreviewWidget::ZoomSetting::PageWidth);
    EXPECT_FALSE(form.executed());
    EXPECT_EQ(form.L_Status()->text(), "Página 1 de 3");

    // buttons: last, previous, first, next; the page box follows
    form.button("SpeedButton6")->click();
    EXPECT_EQ(viewer->currentPage(), 3);
    EXPECT_EQ(box->text(), "3");
    form.button("SpeedButton4")->click();
    EXPECT_EQ(viewer->currentPage(), 2);
    form.button("SpeedButton3")->click();
    form.button("SpeedButton5")->click();
    EXPECT_EQ(viewer->currentPage(), 2);
    EXPECT_EQ(form.L_Status()->text(), "Página 2 de 3");

    // the nine zoom choices; choosing one moves the focus to the page box
    const std::vector<std::pair<PreviewWidget::ZoomSetting, int>> zooms = {
        {PreviewWidget::ZoomSetting::PageWidth, 0}, {PreviewWidget::ZoomSetting::WholePage, 0},
        {PreviewWidget::ZoomSetting::Percentage, 100}, {PreviewWidget::ZoomSetting::Percentage, 10},
        {PreviewWidget::ZoomSetting::Percentage, 25}, {PreviewWidget::ZoomSetting::Percentage, 50},
        {PreviewWidget::ZoomSetting::Percentage, 75}, {PreviewWidget::ZoomSetting::Percentage, 100},
        {PreviewWidget::ZoomSetting::Percentage, 150}};
    for (int i = 0; i < 9; ++i) {
      form.AdrockComboBox1()->setCurrentIndex(i);
      emit form.AdrockComboBox1()->activated(i);
      EXPECT_EQ(viewer->zoomSetting(), zooms[size_t(i)].first) << i;
      if (zooms[size_t(i)].second) {
        EXPECT_EQ(viewer->zoomPercentage(), zooms[size_t(i)].second) << i;
      }
      QApplication::processEvents();
      EXPECT_TRUE(box->hasFocus()) << i;
    }
    EXPECT_TRUE(form.executed());

    // keys in the page box, at 150%: the page is taller than the view
    QScrollBar* v = viewer->verticalScrollBar();
    ASSERT_GT(v->maximum(), 0);
    key(box, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(viewer->currentPage(), 3);
    key(box, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(viewer->currentPage(), 1);
    key(box, Qt::Key_End);  // alone: scrolls only
    EXPECT_EQ(viewer->currentPage(), 1);
    EXPECT_EQ(v->value(), v->maximum());
    key(box, Qt::Key_PageDown);  // at the bottom: next page, at its top
    EXPECT_EQ(viewer->currentPage(), 2);
    EXPECT_EQ(v->value(), 0);
    key(box, Qt::Key_PageUp);  // at the top: previous page, at its bottom
    EXPECT_EQ(viewer->currentPage(), 1);
    EXPECT_EQ(v->value(), v->maximum());
    key(box, Qt::Key_PageUp);  // inside the page: ten steps up
    EXPECT_EQ(v->value(), std::max(0, v->maximum() - 10 * v->singleStep()));
    key(box, Qt::Key_Home);
    EXPECT_EQ(v->value(), 0);
    key(box, Qt::Key_Down);
    EXPECT_EQ(v->value(), v->singleStep());

    // typing a page number and Enter, or leaving the box, goes to that page
    box->selectAll();
    QTest::keyClicks(box, "3");
    key(box, Qt::Key_Return);
    EXPECT_EQ(viewer->currentPage(), 3);
    box->selectAll();
    QTest::keyClicks(box, "2");
    form.AdrockComboBox1()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(viewer->currentPage(), 2);
    box->setFocus();
    box->clear();  // an empty box asks for page 0: the viewer stays
    key(box, Qt::Key_Return);
    EXPECT_EQ(viewer->currentPage(), 2);

    // printing goes through the print dialog; cancelling it prints nothing
    bool dialogSeen = false;
    kevra::ui::whenModal([&](QWidget* dialog) {
      dialogSeen = qobject_cast<QPrintDialog*>(dialog) != nullptr;
      static_cast<QDialog*>(dialog)->reject();
    });
    form.button("B_Imprime")->click();
    EXPECT_TRUE(dialogSeen);

    form.button("B_Sair")->click();
  });
  form.Execute(sampleDocument());
  EXPECT_TRUE(ran);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(kevra::erpdb::statementsInProgress(), QStringList());  // a print abandoned keeps no statement
  TNumEdit::setBeepHandler(nullptr);
}

TEST(Preview, EscapeClosesAndAScreenshotShowsARealPage) {
  TF_Preview form;
  QImage shot;
  kevra::ui::whenModal([&](QWidget*) {
    form.resize(1000, 800);
    form.AdrockComboBox1()->setCurrentIndex(1);
    emit form.AdrockComboBox1()->activated(1);  // whole page
    QApplication::processEvents();
    shot = form.grab().toImage();
    key(form.NumEdit1(), Qt::Key_Escape);
  });
  form.Execute(sampleDocument());
  EXPECT_FALSE(form.isVisible());
  ASSERT_FALSE(shot.isNull());
  const QString out = qEnvironmentVariable("KEVRA_TEST_OUTPUT", QDir::tempPath());
  QDir().mkpath(out);
  EXPECT_TRUE(shot.save(out + "/preview_whole_page.png"));
  EXPECT_EQ(kevra::erpdb::statementsInProgress(), QStringList());
}
