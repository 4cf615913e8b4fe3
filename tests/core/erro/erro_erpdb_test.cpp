// The error dialog on the embedded ERP database: the server's translation of an error and the
// whole CTB_ONLINE road (pending inconsistencies recorded, shown, reset).
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTableView>
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/erro/TF_Erro.h"
#include "core/erro/TF_ProcessarContabilizacaoInconsistencia.h"
#include "erp_fixture.h"
#include "support/modal_test.h"

namespace {
// Sends errors through TF_Erro::Translate with the embedded database behind it, so the translated
// text and the table contents come from SQL that really runs. Translate returns after its window
// has closed; each test therefore registers a whenModal() callback first, which reads the window
// and then closes it. What the callback read is compared after Translate returns.
class ErroNoBanco : public ::testing::Test {
 protected:
  void SetUp() override { erp.adopt(database); }
  void TearDown() override {
    // Forms released with deleteLater() wait for this event. It is delivered while the database
    // still has its handle, so that they are not destroyed after the connection is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    database.dropHandle();
  }
  // Members are destroyed in reverse order: erro first, then database, and erp last, so the
  // handle's source outlives its user.
  kevra::test::ErpFixture erp;
  kevra::db::Database database{"Data_Base"};
  TF_Erro erro;
};
}  // namespace

TEST_F(ErroNoBanco, TheServerTranslatesTheMessage) {
  struct Case {
    const char* erro;
    const char* mostrado;
  };
  // A constraint error gets a text of its own, an ORA-20001 loses its code and the ORA-06512 line
  // after it, and a text without a code comes back as it was.
  const Case cases[] = {
      {"ORA-00001: unique constraint (KEVRA.PK_NOTIFICACAO) violated", "Registro já cadastrado."},
      {"ORA-20001: Limite de crédito excedido\nORA-06512: at line 1", "Limite de crédito excedido"},
      {"Tipo de dado inválido!", "Tipo de dado inválido!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.erro);
    QString mostrado;
    kevra::ui::whenModal([&](QWidget*) {
      mostrado = erro.Memo1()->toPlainText();
      erro.SpeedButton1Click();
    });
    erro.Translate(std::runtime_error(c.erro));
    EXPECT_EQ(mostrado, QString::fromUtf8(c.mostrado));
    // The raw text is kept beside the translation, with code and stack line.
    EXPECT_EQ(erro.sMensagemTecnica(), QString::fromUtf8(c.erro));
  }
}

TEST_F(ErroNoBanco, CtbOnlineRecordsShowsAndResetsThePendingInconsistencies) {
  // The row goes into the pending table, not the one the window shows, so it can reach the grid
  // through the recording step alone.
  erp.exec("INSERT INTO KEVRA_FIS.INCONSISTENCIA_PENDENTE "
           "(CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) "
           "VALUES (1, SYSDATE, '1001', 'NF SAÍDA', '000777', 'Conta contábil não cadastrada')");
  // No grid has -1 rows, so a callback that never ran fails the check below.
  int linhas = -1;
  QString especie;
  kevra::ui::whenModal([&](QWidget* w) {
    auto* form = qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(w);
    ASSERT_NE(form, nullptr);
    linhas = form->cxGrid1()->model()->rowCount();
    especie = form->cxGrid1()->model()->index(0, 3).data().toString();
    form->B_Sair()->click();
  });
  erro.Translate(std::runtime_error("ORA-20100: CTB_ONLINE - lançamento inconsistente"));
  EXPECT_EQ(linhas, 1);
  EXPECT_EQ(especie, QString::fromUtf8("NF SAÍDA"));
  // The window did show the row, so two empty tables here mean that it was moved and then reset.
  EXPECT_EQ(erp.count("KEVRA_FIS.INCONSISTENCIA_CONTABILIZACAO"), 0);
  EXPECT_EQ(erp.count("KEVRA_FIS.INCONSISTENCIA_PENDENTE"), 0);
}

TEST_F(ErroNoBanco, CtbOnlineWithNothingPendingShowsTheTranslatedError) {
  QStringList janelas;
  QString mostrado;
  kevra::ui::whenModal([&](QWidget* w) {
    janelas << w->objectName();
    mostrado = erro.Memo1()->toPlainText();
    erro.SpeedButton1Click();
  });
  erro.Translate(std::runtime_error("ORA-20100: CTB_ONLINE - lançamento inconsistente"));
  // The list holds each modal window that opened, so an empty inconsistency window before the
  // error dialog would show up here.
  EXPECT_EQ(janelas, QStringList{"F_Erro"});
  EXPECT_EQ(mostrado, QString::fromUtf8("CTB_ONLINE - lançamento inconsistente"));
}
