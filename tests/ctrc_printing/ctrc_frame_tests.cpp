// The print frame through the host's CTRC form: selected rows, page breaks, the payment-type
// query, closing and refreshing in every case, errors reaching the caller, the preview.
#include "ctrc_database.h"
#include "ctrc_golden.h"
#include "ctrc_printing/U_Fretes_CTRC.h"
#include "ctrc_printing/U_Impressao_Frete_CTRC_Dornefa.h"
#include "ctrc_printing/U_Impressao_Frete_CTRC_Varnisco.h"
#include "ctrc_printing/ctrc_exports.h"
#include "platform/db/query.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal_test.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>

#include <gtest/gtest.h>

using kevra::textprint::dumpPages;

namespace {

class CtrcForm : public ::testing::Test {
 protected:
  void SetUp() override { ctrc_fixture::prepareForm(form); }
  void select(std::initializer_list<int> rows) { ctrc_fixture::selectRows(form, rows); }
  int listedRows() { return form.Q_Fretes.recordCount(); }

  ctrc_fixture::CtrcDatabase database;
  kevra::ui::ScriptedMessageBoxes boxes;
  TF_Fretes_CTRC form;
  TF_Fretes_CTRC* variavel = &form;  // the host's form variable
};

}  // namespace

TEST_F(CtrcForm, ThreeSelectedRowsGiveThreePagesOfEachLayout) {
  ASSERT_EQ(listedRows(), 3);
  select({2, 0, 1});  // printed in the grid's order
  kevra::ctrc::imprimeFreteCtrcVarnisco(&variavel);
  EXPECT_FALSE(form.RDprint1.isOpen());
  ASSERT_EQ(form.RDprint1.pages().size(), 3);
  // The payment types come from the receivables: none for 501 and for no invoice ("AV"),
  // "BL" for 502; the pages equal the layout's golden over the same rows.
  expectGolden("varnisco.txt", dumpPages(form.RDprint1.pages()));
  EXPECT_EQ(form.RDprint1.settings().lines, 36);
  EXPECT_EQ(form.RDprint1.settings().columns, 140);
  EXPECT_EQ(form.RDprint1.settings().defaultPitch, 17);

  select({0, 1, 2});
  kevra::ctrc::imprimeFreteCtrcDornefa(&variavel);
  expectGolden("dornefa.txt", dumpPages(form.RDprint1.pages()));
  EXPECT_EQ(form.RDprint1.settings().lines, 48);
  EXPECT_TRUE(boxes.empty()) << boxes.last().text.toStdString();
}

TEST_F(CtrcForm, AnEmptySelectionOpensAndClosesAnEmptyJobAndRefreshes) {
  form.cbPendentes->setChecked(false);  // the refresh after printing shows only printed rows
  select({});
  kevra::ctrc::ImprimeCTRCDornefa(&variavel);
  EXPECT_FALSE(form.RDprint1.isOpen());
  ASSERT_EQ(form.RDprint1.pages().size(), 1);
  EXPECT_TRUE(form.RDprint1.pages()[0].runs.isEmpty());
  EXPECT_EQ(listedRows(), 1);
  EXPECT_EQ(form.Q_Fretes.paramByName("Pendentes").value().toString(), " ");
  EXPECT_EQ(form.Q_Fretes.paramByName("Impressos").value().toString(), "I");
  EXPECT_EQ(form.Q_Fretes.paramByName("Cancelados").value().toString(), " ");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(CtrcForm, AnErrorOnTheSecondRowClosesTheJobRefreshesAndReachesTheCaller) {
  // Only the second row reads a rural property, and that query now fails.
  form.Q_PropriedadeRural.setSql({"SELECT * FROM KEVRA_PEC.NAO_EXISTE WHERE ID = :Propriedade"});
  form.cbCancelados->setChecked(true);
  select({0, 1, 2});
  EXPECT_THROW(kevra::ctrc::ImprimeCTRCVarnisco(&variavel), kevra::db::DatabaseError);
  EXPECT_FALSE(form.RDprint1.isOpen());
  // The first page whole, the second started and empty, no third.
  ASSERT_EQ(form.RDprint1.pages().size(), 2);
  EXPECT_FALSE(form.RDprint1.pages()[0].runs.isEmpty());
  EXPECT_TRUE(form.RDprint1.pages()[1].runs.isEmpty());
  // Refreshed with the form's filters of now.
  EXPECT_TRUE(form.Q_Fretes.active());
  EXPECT_EQ(form.Q_Fretes.paramByName("Cancelados").value().toString(), "C");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(CtrcForm, WhenPrintAndRefreshFailThePrintErrorReachesTheCallerAndTheOtherIsShown) {
  form.Q_PropriedadeRural.setSql({"SELECT * FROM KEVRA_PEC.NAO_EXISTE WHERE ID = :Propriedade"});
  select({1});
  form.DBLookupComboBox1->setCurrentIndex(-1);  // no company: the refresh cannot convert it
  try {
    kevra::ctrc::ImprimeCTRCDornefa(&variavel);
    ADD_FAILURE() << "the print error should reach the caller";
  } catch (const kevra::db::DatabaseError& e) {
    EXPECT_NE(e.message().indexOf("NAO_EXISTE"), -1) << e.what();
  }
  EXPECT_FALSE(form.RDprint1.isOpen());
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().icon, kevra::ui::MessageBox::Icon::Error);
  EXPECT_EQ(boxes.last().text,
            "Além do erro da impressão, a lista de CTRC não pôde ser atualizada: '' não é um "
            "valor numérico válido.");
}

TEST_F(CtrcForm, ARefreshErrorAloneReachesTheCallerAfterTheJobClosed) {
  select({0});
  form.DBLookupComboBox1->setCurrentIndex(-1);
  EXPECT_THROW(kevra::ctrc::ImprimeCTRCVarnisco(&variavel), std::runtime_error);
  EXPECT_FALSE(form.RDprint1.isOpen());
  EXPECT_EQ(form.RDprint1.pages().size(), 1);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(CtrcForm, TheFormIsReadThroughTheHostsVariable) {
  select({0});
  TF_Fretes_CTRC* nenhum = nullptr;
  EXPECT_THROW(kevra::ctrc::ImprimeCTRCVarnisco(&nenhum), std::invalid_argument);
  EXPECT_THROW(kevra::ctrc::ImprimeCTRCVarnisco(nullptr), std::invalid_argument);
  EXPECT_EQ(TF_Fretes_CTRC::RemoverQuebrasLinha("fim\r\n"), "fim  ");
}

TEST_F(CtrcForm, PreviewOfAPrintedPageIsSavedAsAScreenshot) {
  form.RDprint1.setOutput(kevra::textprint::Output::Preview);
  select({0});
  QImage shot;
  kevra::ui::whenModal([&](QWidget* preview) {
    preview->resize(1000, 800);
    shot = preview->grab().toImage();
    preview->close();
  });
  kevra::ctrc::ImprimeCTRCDornefa(&variavel);
  ASSERT_FALSE(shot.isNull());
  const QString dir = qEnvironmentVariable("KEVRA_TEST_OUTPUT", QDir::tempPath());
  QDir().mkpath(dir);
  EXPECT_TRUE(shot.save(dir + "/ctrc_dornefa_preview.png"));
  EXPECT_FALSE(form.RDprint1.isOpen());
}
