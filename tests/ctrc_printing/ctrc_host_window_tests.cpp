// The host program's window with its CTRC form over the demo database: the print buttons go
// through the plug-in's exports (resolved by the host with dlsym).
#include "ctrc_printing/U_Fretes_CTRC.h"
#include "host/app/HostDatabase.h"
#include "host/app/MainWindow.h"
#include "host/app/PluginLibrary.h"
#include "platform/db/query_model.h"
#include "platform/ui/message_box.h"

#include <QDir>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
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
