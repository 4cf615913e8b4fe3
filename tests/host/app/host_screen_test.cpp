// The host as a user sees it on a real X server with a window manager: its own boxes in the
// language asked for with --language, and its window in that language with the CTRC list's
// money as the printed page writes it. The environment gives Brazilian numbers (LC_NUMERIC), as
// kevra_host hands them over. One plug-in life per process: the window opens once.
#include "host/app/HostOptions.h"
#include "host/app/HostProgram.h"
#include "host/app/MainWindow.h"
#include "ctrc_printing/U_Fretes_CTRC.h"
#include "platform/db/query_model.h"
#include "support/modal_test.h"
#include "support/window_fit_check.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(HostScreen, TheUnknownCompanyBoxIsInTheChosenLanguage) {
  QTemporaryDir dir;
  kevra::host::HostOptions options;
  options.databasePath = dir.filePath("erp.db");
  options.pluginPath = dir.filePath("missing.so");  // the company's verdict comes first
  options.company = 99;
  const struct {
    int language;
    const char* sufixo;
    const char* starts;
  } cases[] = {{1, "pt", "A empresa 99 não existe no banco de dados "},
               {2, "es", "La empresa 99 no existe en la base de datos "},
               {3, "en", "Company 99 does not exist in the database "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sufixo);
    options.language = c.language;
    QString text, title;
    kevra::ui::whenModal([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr) << w->metaObject()->className();
      text = box->text();
      title = box->windowTitle();
      kevra::test::saveScreenshot(box, QStringLiteral("host_unknown_company_%1.png").arg(c.sufixo));
      box->accept();
    });
    EXPECT_EQ(kevra::host::runHost(options, [](kevra::host::MainWindow&) { ADD_FAILURE() << "the window opened"; }),
              2);
    EXPECT_EQ(title, "KEVRA ERP");
    EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.starts))) << text.toStdString();
  }
  kevra::host::useHostLanguage(1);
}

// The list's cell of CTRC `numero` in the column of `campo`, as the grid shows it.
QString cell(TF_Fretes_CTRC* form, const QString& numero, const QString& campo) {
  while (form->DS_Fretes->canFetchMore({})) form->DS_Fretes->fetchMore({});
  for (int r = 0; r < form->Q_Fretes.recordCount(); ++r) {
    form->Q_Fretes.moveTo(r);
    if (form->Q_Fretes.fieldByName(QStringLiteral("NUMERO_CTRC")).asString() != numero) continue;
    for (int c = 0; c < form->DS_Fretes->columnCount(); ++c)
      if (form->Q_Fretes.field(form->DS_Fretes->fieldOf(c)).name() == campo)
        return form->DBGrid1->model()->index(r, c).data().toString();
  }
  return QStringLiteral("<no cell>");
}

TEST(HostScreen, TheWindowSpeaksTheLanguageAndTheListsMoneyHasTwoDecimals) {
  QTemporaryDir dir;
  kevra::host::HostOptions options;
  options.databasePath = dir.filePath("erp.db");
  options.pluginPath = QStringLiteral(KEVRA_PLUGIN_PATH);
  options.language = 2;
  kevra::ui::ScriptedMessageBoxes boxes;
  bool started = false;
  const int rc = kevra::host::runHost(options, [&](kevra::host::MainWindow& window) {
    started = true;
    EXPECT_EQ(window.tabelaPrecoModalButton()->text(), "Enviar tabla de precios…");
    EXPECT_EQ(window.findChild<QGroupBox*>("G_FretesCTRC")->title(), "Fletes CTRC");
    TF_Fretes_CTRC* form = window.fretesCtrc();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->B_ImprimeVarnisco->text(), "Imprimir CTRC (&36 líneas)");
    // CTRC 5101's page prints its total as 2406,10 and its weight as 21000,00; 5105's 726,00.
    EXPECT_EQ(cell(form, "5101", "VALOR_TOTAL"), "2406,10");
    EXPECT_EQ(cell(form, "5101", "PESO_FRETE"), "21000,00");
    form->cbCancelados->setChecked(true);  // 5105 is cancelled
    form->AtualizarConsultaCTRC();
    EXPECT_EQ(cell(form, "5105", "VALOR_TOTAL"), "726,00");
    // The picture shows the money columns.
    window.resize(1340, 640);
    for (int c = 0; c < form->DS_Fretes->columnCount(); ++c)
      if (form->Q_Fretes.field(form->DS_Fretes->fieldOf(c)).name() == "VALOR_TOTAL")
        form->DBGrid1->scrollTo(form->DBGrid1->model()->index(0, c));
    QTest::qWait(100);
    kevra::test::saveScreenshot(&window, QStringLiteral("host_window_es.png"));
    window.close();
  });
  EXPECT_TRUE(started);
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(boxes.empty()) << boxes.last().text.toStdString();
  kevra::host::useHostLanguage(1);
}

}  // namespace
