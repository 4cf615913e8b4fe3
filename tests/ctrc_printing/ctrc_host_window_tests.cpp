// The host program's window with its CTRC form over the demo database: the print buttons go
// through the plug-in's exports (resolved by the host with dlsym).
#include "ctrc_printing/U_Fretes_CTRC.h"
#include "host/app/HostDatabase.h"
#include "host/app/MainWindow.h"
#include "host/app/PluginLibrary.h"
#include "platform/db/query_model.h"
#include "platform/ui/message_box.h"
#include "support/modal_test.h"
#include "support/window_fit_check.h"

#include <QDir>
#include <QHeaderView>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLocale>
#include <QPushButton>
#include <QGuiApplication>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A demo database made now, handed to the plug-in (loaded once: LibExit ends it for the
// process), and for each test the host's window with its CTRC form opened as the host opens it
// at start (over the current month).
class HostWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new QTemporaryDir;
    database = new kevra::host::HostDatabase(dir->filePath("erp.db"));
    database->writeHandOver(1, 1);
    plugin = new kevra::host::PluginLibrary(QStringLiteral(KEVRA_PLUGIN_PATH));
    plugin->DBSync(database->session());
  }
  static void TearDownTestSuite() {
    plugin->LibExit();
    delete plugin;
    delete database;
    delete dir;
  }

  void SetUp() override {
    window.abrirFretesCtrcDoMes(database->session(), 1);
    form = window.fretesCtrc();
    ASSERT_NE(form, nullptr);
    form->RDprint1.setOutput(kevra::textprint::Output::Hold);
    window.resize(1200, 650);
    window.show();
    while (form->DS_Fretes->canFetchMore({})) form->DS_Fretes->fetchMore({});
  }

  void screenshot(const QString& name) {
    const QString out = qEnvironmentVariable("KEVRA_TEST_OUTPUT", QDir::tempPath());
    QDir().mkpath(out);
    EXPECT_TRUE(window.grab().save(out + "/" + name));
  }

  static inline QTemporaryDir* dir = nullptr;
  static inline kevra::host::HostDatabase* database = nullptr;
  static inline kevra::host::PluginLibrary* plugin = nullptr;
  kevra::ui::ScriptedMessageBoxes boxes;
  kevra::host::MainWindow window{*plugin, database->description()};
  TF_Fretes_CTRC* form = nullptr;
};

}  // namespace

TEST_F(HostWindow, PrintButtonsPrintTheSelectedRowThroughThePlugin) {
  EXPECT_EQ(form->Q_Fretes.recordCount(), 3);  // the pending CTRCs of this month
  const QString ano = QString::number(QDate::currentDate().year());
  struct Button { QPushButton* button; int lines; int numberLine; int numberColumn; QString number; };
  const Button buttons[] = {{form->B_ImprimeVarnisco, 36, 3, 120, "005101"},
                            {form->B_ImprimeDornefa, 48, 8, 97, ano}};
  for (const Button& b : buttons) {
    while (form->DS_Fretes->canFetchMore({})) form->DS_Fretes->fetchMore({});
    form->DBGrid1->selectRow(0);
    b.button->click();
    EXPECT_TRUE(boxes.empty()) << boxes.last().text.toStdString();
    ASSERT_EQ(form->RDprint1.pages().size(), 1);
    EXPECT_EQ(form->RDprint1.settings().lines, b.lines);
    bool found = false;
    for (const auto& run : form->RDprint1.pages()[0].runs)
      found = found || (run.line == b.numberLine && run.column == b.numberColumn && run.text == b.number);
    EXPECT_TRUE(found) << b.lines;
  }
}

TEST_F(HostWindow, WithNothingSelectedThePrintButtonsSaySoAndPrintNothing) {
  form->DBGrid1->clearSelection();
  for (QPushButton* button : {form->B_ImprimeVarnisco, form->B_ImprimeDornefa}) {
    SCOPED_TRACE(button->text().toStdString());
    boxes.clear();
    button->click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().icon, kevra::ui::MessageBox::Icon::Warning);
    EXPECT_EQ(boxes.last().text,
              "Nenhum CTRC selecionado. Selecione na lista os CTRC a imprimir.");
    EXPECT_EQ(window.statusBar()->currentMessage(), boxes.last().text);
    EXPECT_TRUE(form->RDprint1.pages().isEmpty());  // no job was opened
  }
}

TEST_F(HostWindow, TheGridShowsCaptionedColumnsThatFitTheirTexts) {
  QTableView* grid = form->DBGrid1;
  QHeaderView* header = grid->horizontalHeader();
  const QAbstractItemModel* model = grid->model();
  QStringList shown;
  for (int c = 0; c < model->columnCount(); ++c) {
    if (grid->isColumnHidden(c)) continue;
    const QString caption = model->headerData(c, Qt::Horizontal).toString();
    shown << caption;
    // No raw field names: a caption is words, not an upper-case name with underscores.
    EXPECT_FALSE(caption.contains('_')) << caption.toStdString();
    // The caption and every value of the column fit its width.
    const QFontMetrics captionMetrics(header->font());
    EXPECT_GE(header->sectionSize(c), captionMetrics.horizontalAdvance(caption) + 8)
        << caption.toStdString();
    for (int r = 0; r < model->rowCount(); ++r) {
      const QString value = model->index(r, c).data().toString();
      EXPECT_GE(grid->columnWidth(c), grid->fontMetrics().horizontalAdvance(value) + 6)
          << caption.toStdString() << ": " << value.toStdString();
    }
  }
  EXPECT_EQ(shown.mid(0, 4), (QStringList{"Nº CTRC", "Situação", "Emissão", "Nat. operação"}));
  EXPECT_TRUE(shown.contains("Remetente") && shown.contains("Destinatário")) << shown.join(", ").toStdString();
  form->DBGrid1->selectRow(0);
  screenshot("host_window_fretes_ctrc.png");
}

namespace {

// The grid's cell of a column (by caption) in the row whose CTRC number is `numero`.
QModelIndex indexOf(const QTableView* grid, const QString& caption, const QString& numero) {
  const QAbstractItemModel* model = grid->model();
  int column = -1, numberColumn = -1;
  for (int c = 0; c < model->columnCount(); ++c) {
    if (grid->isColumnHidden(c)) continue;
    const QString h = model->headerData(c, Qt::Horizontal).toString();
    if (h == caption) column = c;
    if (h == QStringLiteral("Nº CTRC")) numberColumn = c;
  }
  for (int r = 0; r < model->rowCount() && column >= 0; ++r)
    if (model->index(r, numberColumn).data().toString() == numero) return model->index(r, column);
  return {};
}

// The grid's text of that cell.
QString cellOf(const QTableView* grid, const QString& caption, const QString& numero) {
  const QModelIndex index = indexOf(grid, caption, numero);
  if (index.isValid()) return index.data().toString();
  const QAbstractItemModel* model = grid->model();
  QStringList headers;
  for (int c = 0; c < model->columnCount(); ++c)
    if (!grid->isColumnHidden(c)) headers << model->headerData(c, Qt::Horizontal).toString();
  return QStringLiteral("<no %1 for CTRC %2 in %3 rows of %4>")
      .arg(caption, numero).arg(model->rowCount()).arg(headers.join(", "));
}

}  // namespace

TEST_F(HostWindow, WhoPaysShowsInWordsAndTheOperationCodeAsThePageHasIt) {
  form->cbImpressos->setChecked(true);  // CTRC 5103, paid by a third party, is printed already
  form->AtualizarConsultaCTRC();
  while (form->DS_Fretes->canFetchMore({})) form->DS_Fretes->fetchMore({});
  QTableView* grid = form->DBGrid1;
  const struct { const char* numero; const char* quemPaga; } payers[] = {
      {"5101", "Pago"}, {"5104", "A Pagar"}, {"5103", "Pago por"}};
  for (const auto& p : payers)
    EXPECT_EQ(cellOf(grid, "Frete", p.numero).toStdString(), p.quemPaga) << p.numero;

  // CTRC 5102's operation code 5352.1, in the list and on its printed page (line 2, column 120
  // of the 36-line layout): one text, with the regional decimal separator.
  const QString decimal = QLocale::system().decimalPoint();
  const QString inList = cellOf(grid, "Nat. operação", "5102");
  EXPECT_EQ(inList.toStdString(), ("5352" + decimal + "1").toStdString());
  // A code, not a quantity: aligned as text is.
  const auto alignment = indexOf(grid, "Nat. operação", "5102").data(Qt::TextAlignmentRole);
  EXPECT_FALSE(alignment.isValid() && (alignment.value<Qt::Alignment>() & Qt::AlignRight));
  int row = -1;
  for (int r = 0; r < form->Q_Fretes.recordCount() && row < 0; ++r) {
    form->Q_Fretes.moveTo(r);
    if (form->Q_Fretes.fieldByName("NUMERO_CTRC").asString() == "5102") row = r;
  }
  ASSERT_GE(row, 0);
  grid->selectRow(row);
  form->B_ImprimeVarnisco->click();
  ASSERT_TRUE(boxes.empty()) << boxes.last().text.toStdString();
  ASSERT_EQ(form->RDprint1.pages().size(), 1);
  QString onPage;
  for (const auto& run : form->RDprint1.pages()[0].runs)
    if (run.line == 2 && run.column == 120) onPage = run.text;
  EXPECT_EQ(onPage.toStdString(), inList.toStdString());
  // The list after the print (refreshed), scrolled to who pays.
  while (form->DS_Fretes->canFetchMore({})) form->DS_Fretes->fetchMore({});
  for (int c = 0; c < grid->model()->columnCount(); ++c)
    if (grid->model()->headerData(c, Qt::Horizontal).toString() == QLatin1String("Frete"))
      grid->scrollTo(grid->model()->index(0, c));
  screenshot("host_window_fretes_ctrc_quem_paga.png");
  form->cbImpressos->setChecked(false);
}

TEST_F(HostWindow, TheFortyEightLinePreviewOpensWithinTheScreenWithItsButtons) {
  form->RDprint1.setOutput(kevra::textprint::Output::Preview);
  form->DBGrid1->selectRow(0);
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  QRect frame;
  QStringList offScreen;
  kevra::ui::whenModal([&](QWidget* preview) {
    frame = kevra::test::frameOf(preview);
    for (const char* name : {"B_Anterior", "B_Proxima", "CB_Zoom", "B_Imprimir", "B_Salvar", "B_Fechar"}) {
      const QWidget* w = preview->findChild<QWidget*>(name);
      if (!w || !available.contains(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()))) offScreen << name;
    }
    kevra::test::saveScreenshot(preview, "host_ctrc_preview_48_lines.png");
    preview->findChild<QPushButton*>("B_Fechar")->click();
  });
  form->B_ImprimeDornefa->click();
  EXPECT_TRUE(boxes.empty()) << boxes.last().text.toStdString();
  EXPECT_TRUE(frame.isValid());
  EXPECT_TRUE(available.contains(frame));
  EXPECT_TRUE(offScreen.isEmpty()) << offScreen.join(", ").toStdString();
}
