// The host program's window with its CTRC form over the demo database: the print buttons go
// through the plug-in's exports (resolved by the host with dlsym).
#include "ctrc_printing/U_Fretes_CTRC.h"
#include "host/app/HostDatabase.h"
#include "host/app/MainWindow.h"
#include "host/app/PluginLibrary.h"
#include "platform/db/query_model.h"
#include "platform/ui/message_box.h"

#include <QDir>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(CtrcHostWindow, PrintButtonsPrintTheSelectedRowThroughThePlugin) {
  QTemporaryDir dir;
  kevra::host::HostDatabase database(dir.filePath("erp.db"));
  database.writeHandOver(1, 1);
  kevra::host::PluginLibrary plugin(QStringLiteral(KEVRA_PLUGIN_PATH));
  plugin.DBSync(database.session());

  kevra::ui::ScriptedMessageBoxes boxes;
  kevra::host::MainWindow window(plugin, database.description());
  window.abrirFretesCtrc(database.session(), 1, QDate(2026, 12, 1), QDate(2026, 12, 31));
  TF_Fretes_CTRC* form = window.fretesCtrc();
  ASSERT_NE(form, nullptr);
  window.show();
  EXPECT_EQ(form->Q_Fretes.recordCount(), 3);  // the pending CTRCs of the month

  form->RDprint1.setOutput(kevra::textprint::Output::Hold);
  struct Button { QPushButton* button; int lines; int numberLine; int numberColumn; QString number; };
  const Button buttons[] = {{form->B_ImprimeVarnisco, 36, 3, 120, "005101"},
                            {form->B_ImprimeDornefa, 48, 8, 97, "2026"}};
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

  const QString out = qEnvironmentVariable("KEVRA_TEST_OUTPUT", QDir::tempPath());
  QDir().mkpath(out);
  EXPECT_TRUE(window.grab().save(out + "/host_window_fretes_ctrc.png"));
  plugin.LibExit();
}
