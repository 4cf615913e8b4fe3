// The host under the C locale (ctest runs this program with LANG=C and no LC_ALL or
// LC_NUMERIC): it starts as kevra_host does, handing the plug-in Brazilian regional settings,
// and the plug-in's 36-line CTRC page then prints its values with a decimal comma, as the
// pre-printed "0,00" beside them.
#include "host/app/PluginLibrary.h"
#include "host/app/RegionalSettings.h"
#include "platform/ui/message_box.h"
#include "support/modal_test.h"
#include "print_first_ctrc.h"

#include <QApplication>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

bool handedOver = false;

TEST(HostRegionalSettings, UnderTheCLocaleThePageHasDecimalCommas) {
  ASSERT_EQ(qgetenv("LANG"), "C") << "run this test with LANG=C";
  EXPECT_TRUE(handedOver);
  EXPECT_EQ(QLocale::system().decimalPoint(), ",");
  char printed[16];
  std::snprintf(printed, sizeof printed, "%.2f", 2.5);
  EXPECT_STREQ(printed, "2.50");  // the C library's numbers are left as they were

  QTemporaryDir dir;
  kevra::host::HostDatabase database(dir.filePath("erp.db"));
  database.writeHandOver(1, 1);
  kevra::host::PluginLibrary plugin(QStringLiteral(KEVRA_PLUGIN_PATH));
  plugin.DBSync(database.session());
  {
    kevra::ui::ScriptedMessageBoxes boxes;
    const QList<kevra::textprint::Page> pages = printFirstCtrc(plugin, database);  // CTRC 5101
    ASSERT_TRUE(boxes.empty()) << boxes.last().text.toStdString();
    ASSERT_EQ(pages.size(), 1);
    QStringList line20;
    for (const auto& run : pages[0].runsInPageOrder())
      if (run.line == 20) line20 << run.text;
    // Weight, subtotal, the two fixed texts, expenses, others, total, base, rate, ICMS.
    EXPECT_EQ(line20, (QStringList{"21000,00", "2406,10", "0,00", "0,00", "35,00", "0,00",
                                   "2406,10", "2406,10", "12,0", "288,73"}));
  }
  {
    // The host's own list writes numbers with the same comma (CTRC 5102's operation code), and
    // weight and freight value as the page has them (CTRC 5101's line 20 above).
    kevra::host::MainWindow window(plugin, database.description());
    window.abrirFretesCtrcDoMes(database.session(), 1);
    TF_Fretes_CTRC* form = window.fretesCtrc();
    while (form->DS_Fretes->canFetchMore({})) form->DS_Fretes->fetchMore({});
    const auto cell = [form](const QString& ctrc, const QString& field) {
      for (int r = 0; r < form->Q_Fretes.recordCount(); ++r) {
        form->Q_Fretes.moveTo(r);
        if (form->Q_Fretes.fieldByName("NUMERO_CTRC").asString() != ctrc) continue;
        for (int c = 0; c < form->DS_Fretes->columnCount(); ++c)
          if (form->Q_Fretes.field(form->DS_Fretes->fieldOf(c)).name() == field)
            return form->DS_Fretes->index(r, c).data().toString();
      }
      return QStringLiteral("<no cell>");
    };
    EXPECT_EQ(cell("5102", "CODIGO_NATUREZA_OPERACAO"), "5352,1");
    EXPECT_EQ(cell("5101", "VALOR_TOTAL"), "2406,10");
    EXPECT_EQ(cell("5101", "PESO_FRETE"), "21000,00");
  }
  plugin.LibExit();
}

}  // namespace

int main(int argc, char** argv) {
  handedOver = kevra::host::handOverBrazilianSettings();  // as kevra_host starts
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                  : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  kevra::host::keepCLibraryNumbers();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
