// The host's CTRC form with its own list and property queries on the embedded ERP database's
// demo rows, printed through both layouts.
#include "ctrc_printing/U_Fretes_CTRC.h"
#include "ctrc_printing/U_Impressao_Frete_CTRC_Dornefa.h"
#include "ctrc_printing/U_Impressao_Frete_CTRC_Varnisco.h"
#include "platform/db/database.h"
#include "platform/db/query_model.h"
#include "platform/ui/message_box.h"
#include "support/modal_test.h"
#include "support/erp_fixture.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// The text of the run that starts at line and column of a page, or "(none)".
QString runAt(const kevra::textprint::Page& page, int line, int column) {
  for (const auto& run : page.runs)
    if (run.line == line && run.column == column) return run.text;
  return QStringLiteral("(none)");
}

class CtrcDemo : public ::testing::Test {
 protected:
  void SetUp() override {
    erp.adopt(database);
    form.cbImpressos->setChecked(true);
    form.cbCancelados->setChecked(true);
    // The demo CTRCs are dated in the month the database was made in.
    const QDate primeiro =
        erp.value("SELECT MIN(DATA_EMISSAO) FROM KEVRA_PEC.FRETE_CTRC").toDateTime().date();
    ASSERT_TRUE(primeiro.isValid());
    inicio = QDate(primeiro.year(), primeiro.month(), 1);
    form.Abrir(1, inicio, QDate(inicio.year(), inicio.month(), inicio.daysInMonth()));
    form.RDprint1.setOutput(kevra::textprint::Output::Hold);
    selectAll();
  }

  void selectAll() {
    while (form.DS_Fretes->canFetchMore({})) form.DS_Fretes->fetchMore({});
    form.DBGrid1->selectAll();
  }

  kevra::test::ErpFixture erp;
  kevra::db::Database database{QStringLiteral("Data_Base")};
  kevra::ui::ScriptedMessageBoxes boxes;
  TF_Fretes_CTRC form;
  TF_Fretes_CTRC* variavel = &form;
  QDate inicio;  // the first day of the demo CTRCs' month
};

}  // namespace

TEST_F(CtrcDemo, TheListShowsTheCompanysCtrcsOfThePeriodBySituation) {
  EXPECT_EQ(form.Q_Fretes.recordCount(), 5);
  form.cbPendentes->setChecked(false);
  form.cbCancelados->setChecked(false);
  form.AtualizarConsultaCTRC();
  form.Q_Fretes.first();
  ASSERT_EQ(form.Q_Fretes.recordCount(), 1);
  EXPECT_EQ(form.Q_Fretes.fieldByName("SITUACAO").asString(), "I");
}

TEST_F(CtrcDemo, EveryListedRowPrintsOnItsPageInBothLayouts) {
  kevra::ctrc::ImprimeCTRCVarnisco(&variavel);
  ASSERT_EQ(form.RDprint1.pages().size(), 5);
  const auto& first = form.RDprint1.pages()[0];
  EXPECT_EQ(runAt(first, 3, 120), "005101");
  EXPECT_EQ(runAt(first, 9, 12), "Fazenda Santa Clara");  // a rural sender
  EXPECT_EQ(runAt(first, 25, 3), "088123");
  EXPECT_EQ(runAt(form.RDprint1.pages()[2], 9, 81), "Av. Presidente Vargas, 1500");

  EXPECT_FALSE(form.DBGrid1->selectionModel()->hasSelection());  // the list was refreshed
  selectAll();
  kevra::ctrc::ImprimeCTRCDornefa(&variavel);
  ASSERT_EQ(form.RDprint1.pages().size(), 5);
  const auto& dornefa = form.RDprint1.pages()[0];
  EXPECT_EQ(runAt(dornefa, 8, 83), "01");
  EXPECT_EQ(runAt(dornefa, 8, 90), inicio.toString("MM"));
  EXPECT_EQ(runAt(dornefa, 8, 97), inicio.toString("yyyy"));
  EXPECT_EQ(runAt(dornefa, 32, 9), "21000.00");  // 17 cpi, right-aligned at 16: 7 columns
  EXPECT_NE(runAt(dornefa, 36, 10), "(none)");  // the carrier
  EXPECT_NE(runAt(dornefa, 36, 78), "(none)");  // the driver
  EXPECT_TRUE(boxes.empty()) << boxes.last().text.toStdString();
}
