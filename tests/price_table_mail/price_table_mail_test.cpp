// The price-table dialog as the host opens it: the clock check of the export, the selection
// loaded into the work table, the shared payment-condition list and the report's column and
// price rules over the demo price tables.
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "core/lookup/TF_PesquisaGlobal5.h"
#include "core/price_export/Ex_F_RTabelaPrecoEmail.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/report/Document.h"
#include "platform/report/PreviewWidget.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal_test.h"
#include "price_table_mail/TF_RTabelaPrecoEmail.h"
#include "support/erp_fixture.h"
#include "ui_TF_PesquisaGlobal5.h"
#include "ui_TF_RTabelaPrecoEmail.h"

using kevra::ui::MessageBox;
using kevra::ui::ScriptedMessageBoxes;

namespace {

class PriceTableTest : public ::testing::Test {
 protected:
  PriceTableTest() { erp.adopt(db); }
  ~PriceTableTest() override { kevra::core::definirRelogios({}, {}); }
  kevra::test::ErpFixture erp;
  kevra::db::Database db{"Data_Base"};
};

void saveShot(QWidget& w, const QString& name) {
  const QString dir = qEnvironmentVariable("KEVRA_TEST_OUTPUT");
  if (dir.isEmpty()) return;
  QDir().mkpath(dir);
  w.grab().save(QDir(dir).filePath(name));
}

TEST_F(PriceTableTest, ModalRunChecksTheClocksStrictlyAtThreeHours) {
  const QDateTime local(QDate(2026, 12, 15), QTime(10, 0));
  struct Case {
    qint64 offsetMs;
    bool opens;
  } cases[] = {{3LL * 3600 * 1000, true},      {-3LL * 3600 * 1000, true},      {0, true},
               {3LL * 3600 * 1000 + 1, false}, {-3LL * 3600 * 1000 - 1, false}, {5LL * 3600 * 1000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offsetMs);
    kevra::core::definirRelogios([&] { return local.addMSecs(c.offsetMs); }, [&] { return local; });
    ScriptedMessageBoxes boxes;
    bool shown = false;
    if (c.opens)
      kevra::ui::whenModal([&](QWidget* w) {
        shown = w->objectName() == QLatin1String("F_RTabelaPrecoEmail");
        static_cast<QDialog*>(w)->reject();
      });
    kevra::core::abrirTabelaPrecoEmailExport(true);
    EXPECT_EQ(shown, c.opens);
    if (c.opens) {
      EXPECT_TRUE(boxes.empty());
    } else {
      ASSERT_EQ(boxes.count(), 1);
      EXPECT_EQ(boxes.last().text, "Data/hora do servidor é muito diferente do computador local.");
      EXPECT_EQ(boxes.last().icon, MessageBox::Icon::Warning);
    }
  }
  // Not modal: no comparison even 5 hours off, but the server clock is still read.
  int reads = 0;
  kevra::core::definirRelogios([&] { ++reads; return local.addSecs(5 * 3600); }, [&] { return local; });
  ScriptedMessageBoxes boxes;
  kevra::core::abrirTabelaPrecoEmailExport(false);
  EXPECT_EQ(reads, 1);
  EXPECT_TRUE(boxes.empty());
  QWidget* open = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("F_RTabelaPrecoEmail") && w->isVisible()) open = w;
  ASSERT_NE(open, nullptr);
  delete open;
}

TEST_F(PriceTableTest, SelectionGoesIntoTheWorkTableWithItsSummaries) {
  TF_RTabelaPrecoEmail f;
  f.show();
  f.ui()->MemoAgente->setPlainText("101\n\n  103 \n");
  f.ui()->MemoLinha->setPlainText("");
  f.ui()->MemoTabela->setPlainText("102");
  f.CarregaFiltrosClausulaIn();
  EXPECT_EQ(f.Representante, "101, 103");
  EXPECT_EQ(f.Linha, "< Todas >");
  EXPECT_EQ(f.Tabela, "102");
  EXPECT_EQ(f.CondicaoPagamento, "001, 014, 028");
  EXPECT_EQ(erp.count("KEVRA.CLAUSULA_IN", "CHAVE = 0"), 2);
  EXPECT_EQ(erp.count("KEVRA.CLAUSULA_IN", "CHAVE = 1"), 3);
  // A table of type "CA" chooses and locks the price type; no table unlocks it.
  EXPECT_TRUE(f.ui()->rgTipoPreco1->isChecked());
  EXPECT_FALSE(f.ui()->rgTipoPreco->isEnabled());
  f.ui()->MemoTabela->clear();
  f.CarregaFiltrosClausulaIn();
  EXPECT_TRUE(f.ui()->rgTipoPreco->isEnabled());
  EXPECT_TRUE(f.ui()->rgTipoPreco1->isChecked());
}

TEST_F(PriceTableTest, AgentsArePickedThroughTheLookupOfTheChosenTeam) {
  TF_RTabelaPrecoEmail f;
  f.show();
  ScriptedMessageBoxes boxes;
  f.ui()->EdtEquipe->setText("10");
  f.EdtEquipeExit();
  EXPECT_EQ(f.ui()->lblEquipe->text(), "Vale do Taquari");
  f.ui()->MemoAgente->setPlainText("0");
  int rows = -1;
  kevra::ui::whenModal([&](QWidget* w) {
    auto* p = static_cast<TF_PesquisaGlobal5*>(w);
    rows = p->Query()->recordCount();
    p->ui()->Word_Search->setText("Paulo");
    p->B_LocalizaClick();
  });
  f.b_pesquisaUnidadesClick();
  EXPECT_EQ(rows, 2);  // 101 and 103 are the team's
  EXPECT_EQ(f.ui()->MemoAgente->toPlainText(), "103");
  f.ui()->EdtEquipe->setText("99");
  f.EdtEquipeExit();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().text, "Equipe não localizada");
  EXPECT_EQ(f.ui()->lblEquipe->text(), "Vale do Taquari");
}

TEST_F(PriceTableTest, PaymentConditionListRefusesDuplicatesAndUnknownCodesAndClears) {
  TF_RTabelaPrecoEmail f;
  f.show();
  ScriptedMessageBoxes boxes;
  EXPECT_EQ(f.ui()->cxGrid3->rowCount(), 4);  // three conditions and the new row
  struct Case {
    const char* code;
    const char* warning;
  } cases[] = {{"014", "Essa condição de pagamento já está cadastrada"},
               {"999", "Essa condição de pagamento não existe. Por favor, verifique!"},
               {"2835", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    boxes.clear();
    EXPECT_EQ(f.incluirCondicaoPagamento(c.code), c.warning == nullptr);
    if (c.warning) {
      ASSERT_EQ(boxes.count(), 1);
      EXPECT_EQ(boxes.last().text, c.warning);
    } else {
      EXPECT_TRUE(boxes.empty());
    }
  }
  EXPECT_EQ(erp.count("KEVRA_VEN.PARAM_REL_TABELA_PRECO"), 4);
  EXPECT_EQ(erp.count("KEVRA_VEN.PARAM_REL_TABELA_PRECO", "CODIGO_CONDICAO_PAGAMENTO = '999'"), 0);
  // Typing a code into the new row posts it the same way.
  auto* g = f.ui()->cxGrid3;
  ASSERT_EQ(g->rowCount(), 5);
  f.SpeedButton1Click();
  EXPECT_EQ(erp.count("KEVRA_VEN.PARAM_REL_TABELA_PRECO"), 0);
  EXPECT_EQ(g->rowCount(), 1);
  g->item(0, 0)->setText("007");
  EXPECT_EQ(erp.count("KEVRA_VEN.PARAM_REL_TABELA_PRECO", "CODIGO_CONDICAO_PAGAMENTO = '007'"), 1);
  EXPECT_EQ(g->rowCount(), 2);
  EXPECT_EQ(g->item(0, 1)->text(), "7 dias");
}

// The report's rows over the demo tables: the column count and the prices of both branches.
TEST_F(PriceTableTest, ColumnAndPriceRules) {
  TF_RTabelaPrecoEmail f;
  f.show();
  f.SpeedButton1Click();  // every condition
  struct Case {
    const char* tabela;
    const char* linha;
    bool pesoMedio;
    int colunas;
  } cases[] = {
      {"102", "4", false, 3},  // at most 2 bands
      {"102", "4", true, 3},   // 2 bands and the weight
      {"102", "2", true, 2},   // 3 bands and the weight
      {"102", "2", false, 3},  // 3 bands
      {"101", "1", false, 2},  // 4 bands
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QString("%1/%2/%3").arg(c.tabela, c.linha).arg(c.pesoMedio).toStdString());
    f.ui()->MemoTabela->setPlainText(c.tabela);
    f.ui()->MemoLinha->setPlainText(c.linha);
    f.ui()->cbPesoMedio->setChecked(c.pesoMedio);
    f.CarregaFiltrosClausulaIn();
    auto& q = f.Q_RelatorioAux();
    q.close();
    q.paramByName("TIPO_PRECO").setAsString(kevra::price::tipoPreco(f.ui()->rgTipoPreco1->isChecked()));
    q.open();
    ASSERT_FALSE(q.isEmpty());
    EXPECT_EQ(kevra::price::quantidadeColunas(q, c.pesoMedio), c.colunas);
  }
  // Prices: table 102, pork loin (bands up to 25 and 80) under 28 days has the fixed per-line surcharge; 14
  // days on the picanha the table-wide 1.5 % truncated to cents.
  f.ui()->MemoTabela->setPlainText("102");
  f.ui()->MemoLinha->clear();
  f.CarregaFiltrosClausulaIn();
  auto& q = f.Q_RelatorioAux();
  q.close();
  q.paramByName("TIPO_PRECO").setAsString("CA");
  q.open();
  bool lombo = false, picanha = false;
  for (q.first(); !q.eof(); q.next()) {
    const QString produto = q.fieldByName("CODIGO_PRODUTO").asString();
    const QString fp = q.fieldByName("FORMAPAGAMENTO").asString();
    if (produto == "20020" && fp == "28 dias ") {
      lombo = true;
      EXPECT_EQ(q.fieldByName("VALOR").asString(), "sql1");
      EXPECT_NEAR(q.fieldByName("PRECO_FAIXA1").asFloat(), 26.90 + 0.60, 1e-9);
      EXPECT_NEAR(q.fieldByName("PRECO_FAIXA2").asFloat(), 25.90 + 0.60, 1e-9);
      EXPECT_EQ(q.fieldByName("PRECO_FAIXA3").asFloat(), 0);  // FAIXA3 is empty
      EXPECT_EQ(q.fieldByName("PRECO_FAIXA4").asFloat(), 0);
      EXPECT_EQ(q.fieldByName("TITULO_FAIXA1").asString(), "1 a 25 Un.");
      EXPECT_EQ(q.fieldByName("TITULO_FAIXA2").asString(), "26 Un. ou +");
      EXPECT_EQ(q.fieldByName("TITULO_FAIXA3").asString(), "");
      EXPECT_EQ(q.fieldByName("DESCR_TAB_FP").asString(), "Tabela: 102 - Atacado RS por condição        28 dias ");
    }
    if (produto == "10010" && fp == "14 dias ") {
      picanha = true;
      EXPECT_NEAR(q.fieldByName("PRECO_FAIXA1").asFloat(), 64.90 + 0.97, 1e-9);
    }
  }
  EXPECT_TRUE(lombo);
  EXPECT_TRUE(picanha);
}

TEST_F(PriceTableTest, PreviewOfARealPriceTable) {
  TF_RTabelaPrecoEmail f;
  f.show();
  saveShot(f, "price_table_dialog.png");
  f.ui()->MemoTabela->setPlainText("101");
  int pages = 0;
  kevra::ui::whenModal([&](QWidget* w) {
    auto* viewer = w->findChild<kevra::report::PreviewWidget*>();
    if (viewer) pages = viewer->pageCount();
    saveShot(*w, "price_table_preview.png");
    static_cast<QDialog*>(w)->reject();
  });
  f.B_Visualiza()->click();
  EXPECT_GE(pages, 1);
  // No rows: the warning and nothing else.
  ScriptedMessageBoxes boxes;
  f.ui()->MemoTabela->setPlainText("090");
  f.B_Visualiza()->click();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().text, "Dados não encontrados, favor verificar os filtros !");
}

}  // namespace
