// TF_Erro and the CTB_ONLINE path with TF_ProcessarContabilizacaoInconsistencia, on a scripted
// database that records every statement in order.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/boundary/Lifecycle.h"
#include "core/boundary/SharedInstances.h"
#include "core/erro/TF_Erro.h"
#include "core/erro/TF_ProcessarContabilizacaoInconsistencia.h"
#include "core/lookup/TF_PesquisaGlobal5Report.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/ui/application.h"
#include "platform/ui/guard.h"
#include "platform/ui/message_box.h"
#include "support/modal_test.h"
#include "support/scripted_dialect.h"

using kevra::test::ScriptedDialect;
using kevra::test::ScriptedRule;

namespace {

// Runs TF_Erro on a scripted session whose rules answer statements by a fragment of their text,
// and checks both what the user sees and which SQL ran in which order. Without the CTB_ONLINE
// marker, Translate has the server translate the message and shows the error dialog. With it,
// inconsistencies are recorded, shown if there are rows, and reset; the error dialog follows when
// there were none. Translate blocks while a window is open, so the whenModal() callback that
// closes it is registered beforehand. The last test takes the same road from a button click,
// through the library's exception handler.
const QStringList kColunasInconsistencia{"CODIGO_EMPRESA", "DATA",           "CHAVE",    "ESPECIE",
                                         "DOCUMENTO",      "DESCRICAO_ERRO", "DESCRICAO"};

// Each row must follow the order of kColunasInconsistencia. The fragment runs from "from" to the
// alias "i", so it does not match the reset block, which deletes from the same table.
ScriptedRule inconsistencias(std::vector<QVariantList> rows) {
  return {"from kevra_fis.inconsistencia_contabilizacao i", kColunasInconsistencia, std::move(rows), {}};
}

ScriptedRule traducao(const QString& mensagem) {
  return {"kevra.pkg_erro.mensagem_erro", {"MENSAGEM"}, {{mensagem}}, {}};
}

// Both rows carry 15/12/2026, the day the scripted SYSDATE gives too, so the period expected in
// the form starts and ends on that day.
std::vector<QVariantList> duasInconsistencias() {
  return {{1, QDateTime(QDate(2026, 12, 15), QTime()), "4711", "NF SAÍDA", "000123",
           "Conta contábil não cadastrada para o CFOP 5101", "Conta contábil não cadastrada"},
          {1, QDateTime(QDate(2026, 12, 15), QTime()), "4712", "NF ENTRADA", "000456",
           "Centro de custo inativo", "Centro de custo inativo"}};
}

class ErroTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dialect.rules = {{"RAZAO_SOCIAL", {"NOME"}, {{"Frigorífico Modelo Ltda"}}, {}},
                     {"Get_Empresa", {"EMPRESA"}, {{1}}, {}},
                     {"SYSDATE", {"Data"}, {{QDateTime(QDate(2026, 12, 15), QTime(9, 30))}}, {}}};
    session = kevra::test::scriptedSession(dialect);
    // The database borrows the session, which the unique_ptr goes on owning; TearDown takes the
    // handle back before the session is destroyed.
    database.adoptHandle(session.get());
    erro = std::make_unique<TF_Erro>();
  }
  void TearDown() override {
    // Runs the pending deleteLater() calls while the forms' database still has its session.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    database.dropHandle();
  }
  // Index of the first recorded statement that contains `text`, or -1.
  int indice(const QString& text) const {
    const QStringList s = dialect.statements();
    for (int i = 0; i < s.size(); ++i)
      if (s[i].contains(text, Qt::CaseInsensitive)) return i;
    return -1;
  }
  int quantas(const QString& text) const {
    return static_cast<int>(dialect.statements().filter(text, Qt::CaseInsensitive).size());
  }

  // Declared first and so destroyed last: the session is built on this dialect and must not
  // outlive it.
  ScriptedDialect dialect;
  std::unique_ptr<kevra::db::Session> session;
  kevra::db::Database database{"Data_Base"};
  std::unique_ptr<TF_Erro> erro;
};

// What the user saw of one modal window.
struct Visto {
  QString titulo;
  QString texto;
  bool visivel = false;
  QString nome;
};

}  // namespace

TEST_F(ErroTest, TranslatesOnTheServerShowsModallyAndEnterCloses) {
  dialect.rules.push_back(traducao("Registro duplicado."));
  Visto visto;
  kevra::ui::whenModal([&](QWidget* w) {
    // Read inside the callback, because the window is hidden again by the time Translate returns.
    visto = {w->windowTitle(), erro->Memo1()->toPlainText(), w->isVisible(), w->objectName()};
    // With the focus in the memo, Return reaches a text field, and the dialog has to take it as
    // closing.
    EXPECT_EQ(QApplication::focusWidget(), erro->Memo1());
    QTest::keyClick(erro->Memo1(), Qt::Key_Return);
  });
  erro->Translate(std::runtime_error("ORA-00001: unique constraint (KEVRA.PK_X) violated"));
  EXPECT_EQ(visto.nome, "F_Erro");
  EXPECT_EQ(visto.titulo, "Mensagem");
  EXPECT_EQ(visto.texto, "Registro duplicado.");
  EXPECT_FALSE(erro->isVisible());
  EXPECT_EQ(erro->result(), QDialog::Accepted);
  // One statement in the log means that creating and showing the dialog runs no SQL of its own.
  ASSERT_EQ(dialect.log.size(), 1u);
  EXPECT_EQ(dialect.log[0].sql, "select kevra.pkg_erro.mensagem_erro(:1) mensagem from dual");
  // The message travels as a bound parameter, so quotes within it cannot break the statement.
  EXPECT_EQ(dialect.log[0].param("1").toString(), "ORA-00001: unique constraint (KEVRA.PK_X) violated");
  EXPECT_EQ(erro->sMensagemTecnica(), "ORA-00001: unique constraint (KEVRA.PK_X) violated");
}

TEST_F(ErroTest, EscDoesNotCloseTheDialogButOkDoes) {
  dialect.rules.push_back(traducao("Falha."));
  bool aindaVisivel = false;
  kevra::ui::whenModal([&](QWidget* w) {
    // A QDialog closes on Esc by default, so the dialog has to hold this key back.
    QTest::keyClick(erro->Memo1(), Qt::Key_Escape);
    // Lets a close that was merely queued take effect before the visibility is read.
    QApplication::processEvents();
    aindaVisivel = w->isVisible();
    erro->SpeedButton1()->click();
  });
  erro->Translate(std::runtime_error("x"));
  EXPECT_TRUE(aindaVisivel);
  EXPECT_FALSE(erro->isVisible());
}

TEST_F(ErroTest, CopiesTheShownAndTheTechnicalMessageUnderTheirHeadings) {
  dialect.rules.push_back(traducao("Não foi possível gravar.\r\nVerifique o cadastro."));
  kevra::ui::whenModal([&](QWidget*) {
    // Copying happens while the dialog is open; the second action then closes it, or Translate
    // would not return.
    erro->Copiarinformaestcnicas1()->trigger();
    erro->Fechar1()->trigger();
  });
  erro->Translate(std::runtime_error("ORA-02291: integrity constraint violated"));
  // The CR LF of the translation counts as one line break: two blocks, not three.
  EXPECT_EQ(erro->Memo1()->document()->blockCount(), 2);
  // The memo's plain text separates lines with LF, so the copy has to put CR LF back between them.
  const QString esperado =
      "****** Mensagem Exibida ******\r\n"
      "Não foi possível gravar.\r\n"
      "Verifique o cadastro.\r\n"
      "\r\n"
      "****** Mensagem Técnica ******\r\n"
      "ORA-02291: integrity constraint violated\r\n";
  EXPECT_EQ(QGuiApplication::clipboard()->text(), esperado);
  EXPECT_EQ(erro->informacoesTecnicas(), esperado);
}

TEST_F(ErroTest, CtbOnlineWithRowsShowsTheInconsistenciesThenResets) {
  dialect.rules.push_back(inconsistencias(duasInconsistencias()));
  // A mark to find again below: if it is still there, the error dialog's text was never replaced.
  erro->Memo1()->setPlainText("anterior");
  Visto visto;
  QString rodape;
  int linhas = -1;
  QString empresa, periodo;
  kevra::ui::whenModal([&](QWidget* w) {
    auto* form = qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(w);
    ASSERT_NE(form, nullptr);
    visto = {w->windowTitle(), {}, w->isVisible(), w->objectName()};
    linhas = form->cxGrid1()->model()->rowCount();
    rodape = form->cxGrid1Footer()->text();
    empresa = form->sEmpresaContabil;
    periodo = form->sPeriodoContabil;
    EXPECT_EQ(form->cxGrid1()->model()->index(0, 3).data().toString(), "NF SAÍDA");
    EXPECT_EQ(form->cxGrid1()->model()->headerData(5, Qt::Horizontal).toString(), "Descrição");
    QTest::keyClick(w, Qt::Key_Escape);  // closes through B_Sair
  });
  // Taken before the form exists, so that an equal count at the end proves its release.
  const int antes = kevra::ui::Application::instance().ownedCount();
  erro->Translate(std::runtime_error("ORA-20000: CTB_ONLINE: lançamento sem conta"));

  EXPECT_EQ(visto.titulo, "Inconsistências Contábeis");
  EXPECT_EQ(linhas, 2);
  EXPECT_EQ(rodape, "Total:2");
  // Upper-casing reaches ASCII letters alone: "Frigorífico Modelo Ltda" from the rule keeps its
  // small í.
  EXPECT_EQ(empresa, "FRIGORíFICO MODELO LTDA");
  EXPECT_EQ(periodo, "15/12/2026 a 15/12/2026");
  // Recording is the very first statement and the reset the very last, so the rows stay in place
  // for as long as the window reads them.
  EXPECT_EQ(dialect.log.front().sql,
            "BEGIN  KEVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
  EXPECT_EQ(dialect.log.back().sql,
            "BEGIN  KEVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;"
            "  DELETE KEVRA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;");
  EXPECT_EQ(quantas("from kevra_fis.inconsistencia_contabilizacao i"), 2)
      << "opened at creation, then closed and reopened";
  EXPECT_EQ(indice("mensagem_erro"), -1) << "the error dialog is not shown";
  EXPECT_EQ(erro->Memo1()->toPlainText(), "anterior");
  // This road ends before the message is stored for the error dialog.
  EXPECT_TRUE(erro->sMensagemTecnica().isEmpty());
  // The form is released with a deferred delete, so the count drops once that event is delivered.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(kevra::ui::Application::instance().ownedCount(), antes) << "the form is released";
}

TEST_F(ErroTest, CtbOnlineWithNothingRecordedResetsThenShowsTheErrorDialog) {
  // The query succeeds with no rows, which is what sends Translate on to the error dialog.
  dialect.rules.push_back(inconsistencias({}));
  dialect.rules.push_back(traducao("Erro na contabilização on-line."));
  QStringList janelas;
  kevra::ui::whenModal([&](QWidget* w) {
    janelas << w->objectName();
    erro->SpeedButton1()->click();
  });
  erro->Translate(std::runtime_error("CTB_ONLINE"));
  EXPECT_EQ(janelas, QStringList{"F_Erro"}) << "no inconsistency window, but the error shows";
  const int grava = indice("grava_inconsistencia");
  const int zera = indice("zera_inconsistencia");
  const int traduz = indice("mensagem_erro");
  EXPECT_EQ(grava, 0);
  // indice() gives -1 for a statement that never ran, so these two comparisons also fail if the
  // reset or the translation is missing.
  EXPECT_LT(grava, zera);
  EXPECT_LT(zera, traduz);
  // The index found in statements() is used on the log, which relies on both listing the same
  // calls in the same order.
  EXPECT_EQ(dialect.log[traduz].param("1").toString(), "CTB_ONLINE");
  EXPECT_EQ(erro->Memo1()->toPlainText(), "Erro na contabilização on-line.");
  EXPECT_EQ(erro->sMensagemTecnica(), "CTB_ONLINE");
}

TEST_F(ErroTest, TheMarkerIsCaseSensitive) {
  dialect.rules.push_back(traducao("Mensagem traduzida"));
  kevra::ui::whenModal([&](QWidget*) { erro->SpeedButton1()->click(); });
  erro->Translate(std::runtime_error("ctb_online: falhou"));
  EXPECT_EQ(indice("grava_inconsistencia"), -1);
  // Index 0 makes the translation the first statement: the lower-case marker started none of the
  // recording.
  EXPECT_EQ(indice("mensagem_erro"), 0);
}

TEST_F(ErroTest, AFailingRecordingBlockLeavesWithoutFormOrReset) {
  // The fourth field of a rule makes the matching statement fail with that text.
  dialect.rules.insert(dialect.rules.begin(), {"grava_inconsistencia", {}, {}, "ORA-06550: falhou"});
  const int antes = kevra::ui::Application::instance().ownedCount();
  // No callback is registered, since the error must leave Translate before a window opens.
  EXPECT_THROW(erro->Translate(std::runtime_error("CTB_ONLINE")), kevra::db::DatabaseError);
  EXPECT_EQ(indice("zera_inconsistencia"), -1);
  // The query belongs to the form, so its absence shows that the form was not created.
  EXPECT_EQ(indice("inconsistencia_contabilizacao i"), -1);
  EXPECT_EQ(kevra::ui::Application::instance().ownedCount(), antes);
}

TEST_F(ErroTest, AFailingInconsistencyQueryStillReleasesTheFormAndResets) {
  dialect.rules.insert(dialect.rules.begin(),
                       {"from kevra_fis.inconsistencia_contabilizacao i", {}, {}, "ORA-00942: tabela"});
  EXPECT_THROW(erro->Translate(std::runtime_error("CTB_ONLINE")), kevra::db::DatabaseError);
  // The last entry in the log is the reset: it runs although the query has thrown, and the error
  // reaches the caller after it.
  EXPECT_EQ(indice("zera_inconsistencia"), static_cast<int>(dialect.log.size()) - 1);
  // The database error takes the place of the original message, which is not translated any more.
  EXPECT_EQ(indice("mensagem_erro"), -1);
}

TEST_F(ErroTest, PrintGoesThroughTheReportHook) {
  dialect.rules.push_back(inconsistencias(duasInconsistencias()));
  TF_ProcessarContabilizacaoInconsistencia form;
  kevra::ui::ScriptedMessageBoxes boxes;
  form.B_Imprime()->click();  // no report code installed: a clear error, not a crash
  // The failure inside the click handler ends in a message box instead of leaving through the
  // click.
  ASSERT_EQ(boxes.count(), 1);
  // Static, because a lambda without captures can write to it but not to an ordinary local.
  static TF_ProcessarContabilizacaoInconsistencia* impresso = nullptr;
  TF_ProcessarContabilizacaoInconsistencia::setImprimeRelatorio(
      [](TF_ProcessarContabilizacaoInconsistencia& f) { impresso = &f; });
  form.B_Imprime()->click();
  // The hook belongs to the class, not to this form, so it would stay set for later tests and
  // other forms.
  TF_ProcessarContabilizacaoInconsistencia::setImprimeRelatorio(nullptr);
  EXPECT_EQ(impresso, &form);
  // Still the box of the first click: with the hook in place, printing adds none.
  EXPECT_EQ(boxes.count(), 1);
}

TEST_F(ErroTest, Screenshots) {
  // The pictures go to the folder named by the environment variable, or to the temporary folder
  // when it is not set.
  const QString pasta = qEnvironmentVariable("KEVRA_TEST_OUTPUT", QDir::tempPath());
  ASSERT_TRUE(QDir().mkpath(pasta));
  dialect.rules.push_back(inconsistencias(duasInconsistencias()));
  dialect.rules.push_back(traducao("Não foi possível gravar o pedido.\nO cliente está bloqueado."));
  kevra::ui::whenModal([&](QWidget* w) {
    EXPECT_TRUE(w->grab().save(pasta + "/TF_ProcessarContabilizacaoInconsistencia.png"));
    w->close();
  });
  // The marker and the two rows open the inconsistency window and not the error dialog, so each
  // picture needs its own call with its own callback.
  erro->Translate(std::runtime_error("CTB_ONLINE"));
  kevra::ui::whenModal([&](QWidget* w) {
    EXPECT_TRUE(w->grab().save(pasta + "/TF_Erro.png"));
    erro->SpeedButton1()->click();
  });
  erro->Translate(std::runtime_error("ORA-20010: cliente bloqueado"));
  EXPECT_TRUE(QFile::exists(pasta + "/TF_Erro.png"));
  EXPECT_TRUE(QFile::exists(pasta + "/TF_ProcessarContabilizacaoInconsistencia.png"));
}

// The whole road: a handler of a plug-in form fails; before DBSync a plain box shows it, after
// DBSync the error dialog translates and shows it.
TEST(ErroNaBiblioteca, AHandlerExceptionReachesAPlainBoxBeforeDBSyncAndF_ErroAfter) {
  kevra::core::InicializaBiblioteca();
  ScriptedDialect dialect;
  dialect.rules = {traducao("Mensagem para o usuário.")};
  auto session = kevra::test::scriptedSession(dialect);
  // A handler left by an earlier test would take the first click away from the plain box.
  kevra::ui::Application::instance().clearExceptionHandler();
  QPushButton botao;
  // guarded() catches what the handler throws; Qt does not support exceptions passing through its
  // signal delivery.
  QObject::connect(&botao, &QPushButton::clicked, &botao,
                   kevra::ui::guarded([] { throw std::runtime_error("ORA-01400: falhou"); }));
  {
    kevra::ui::ScriptedMessageBoxes boxes;
    botao.click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, "ORA-01400: falhou");
    EXPECT_EQ(boxes.last().icon, kevra::ui::MessageBox::Icon::Error);
  }
  // The same button and handler now lead to F_Erro: the road changes here, not in the form's code.
  kevra::core::DBSync(session.get());
  QString mostrado;
  kevra::ui::whenModal([&](QWidget* w) {
    mostrado = F_Erro->Memo1()->toPlainText();
    EXPECT_EQ(w, F_Erro);
    F_Erro->SpeedButton1()->click();
  });
  // Catches a plain box that would open beside the error dialog; there must be none.
  kevra::ui::ScriptedMessageBoxes boxes;
  botao.click();
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(mostrado, "Mensagem para o usuário.");
  EXPECT_EQ(F_Erro->sMensagemTecnica(), "ORA-01400: falhou");
  kevra::core::LibExit();
  // Deleted by hand and then set to null, so that nothing later follows a dangling pointer;
  // deleting null would do nothing.
  delete F_PesquisaGlobal5Report;
  F_PesquisaGlobal5Report = nullptr;
  // The application object is shared by the whole process, so its handler must not stay behind for
  // other tests.
  kevra::ui::Application::instance().clearExceptionHandler();
}
