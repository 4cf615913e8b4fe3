// The four lookup dialogs driven offscreen over a real database: each modal Open is answered from
// inside its own loop through kevra::ui::whenModal.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QKeySequence>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

#include "core/lookup/ModeloPesquisaRelatorio.h"
#include "core/lookup/TF_PesquisaGlobal.h"
#include "core/lookup/TF_PesquisaGlobal2.h"
#include "core/lookup/TF_PesquisaGlobal5.h"
#include "core/lookup/TF_PesquisaGlobal5Report.h"
#include "lookup_fixture.h"
#include "platform/db/query.h"
#include "platform/db/query_model.h"
#include "platform/erpdb/erp_database.h"
#include "platform/ui/application.h"
#include "platform/ui/message_box.h"
#include "support/modal_test.h"
#include "qt_print.h"
#include "ui_TF_PesquisaGlobal.h"
#include "ui_TF_PesquisaGlobal2.h"
#include "ui_TF_PesquisaGlobal5.h"
#include "ui_TF_PesquisaGlobal5Report.h"

using lookup_test::BancoPesquisa;

namespace {

const QString kClientes = QStringLiteral("SELECT CODIGO, NOME, CIDADE FROM CLIENTE");

// Answers the next modal dialog with `acao`; when the dialog is still open afterwards, cancels it.
template <class Dialogo>
void noDialogo(Dialogo& d, std::function<void()> acao) {
  kevra::ui::whenModal([&d, acao](QWidget*) {
    acao();
    if (d.isVisible()) d.reject();
  });
}

// Every value of a column, fetching the whole list first.
QStringList coluna(QAbstractItemModel* m, int c) {
  while (m->canFetchMore({})) m->fetchMore({});
  QStringList v;
  for (int r = 0; r < m->rowCount(); ++r) v << m->data(m->index(r, c)).toString();
  return v;
}

void salvaTela(QWidget* w, const QString& nome) {
  const QString pasta = qEnvironmentVariable("KEVRA_TEST_OUTPUT");
  if (pasta.isEmpty()) return;
  QDir().mkpath(pasta);
  EXPECT_TRUE(w->grab().save(pasta + QLatin1Char('/') + nome + QStringLiteral(".png")));
}

// Collects what reaches the error dialog.
struct Erros {
  QStringList mensagens;
  Erros() {
    kevra::ui::Application::instance().setExceptionHandler(
        [this](const std::exception& e) { mensagens << QString::fromUtf8(e.what()); });
  }
  ~Erros() { kevra::ui::Application::instance().clearExceptionHandler(); }
};

class Pesquisa : public ::testing::Test {
 protected:
  void SetUp() override { BancoPesquisa::instancia(); }
  // The program is idle again: no statement of the dialogs still runs.
  void TearDown() override { EXPECT_EQ(kevra::erpdb::statementsInProgress(), QStringList()); }
  Erros erros;
  kevra::ui::ScriptedMessageBoxes caixas;
};

enum class Op { Iniciado = 1, Finalizado, Contendo, Igual, Menor, MenorIgual, Maior, MaiorIgual, Diferente };

}  // namespace

struct CasoBusca {
  const char* campo;
  Op operador;
  const char* caixa;  // M, m, I
  const char* texto;
  QStringList codigos;  // one code: accepted at once
};

// Runs each search in its own Open: one row must be accepted at once, any other count listed.
void verificaBuscas(const QString& sql, std::initializer_list<CasoBusca> casos) {
  TF_PesquisaGlobal5 d;
  for (const CasoBusca& c : casos) {
    QStringList lista;
    noDialogo(d, [&] {
      auto* ui = d.ui();
      ui->ComboBox1->setCurrentText(QString::fromLatin1(c.campo));
      ui->ComboBox2->setCurrentIndex(int(c.operador) - 1);
      const QString caixa = QString::fromLatin1(c.caixa);
      (caixa == "M" ? ui->RadioMaiuscula : caixa == "m" ? ui->RadioMinuscula : ui->RadioIdentico)
          ->setChecked(true);
      ui->Word_Search->setText(QString::fromUtf8(c.texto));
      QTest::keyClick(ui->Word_Search, Qt::Key_F3);
      if (d.isVisible()) lista = coluna(d.modelo(), 0);
    });
    const QVariant r = d.Open(sql, 1, 2, 1, pgWordSearch, QString());
    const std::string rotulo = QStringLiteral("%1 %2 %3 '%4'").arg(c.campo).arg(int(c.operador))
                                   .arg(c.caixa, QString::fromUtf8(c.texto)).toStdString();
    if (c.codigos.size() == 1) {
      EXPECT_EQ(r.toString(), c.codigos.first()) << rotulo;
    } else {
      EXPECT_TRUE(r.isNull()) << rotulo;
      EXPECT_EQ(lista, c.codigos) << rotulo;
    }
  }
}

TEST_F(Pesquisa, WordSearchEachOperatorAndCaseOption) {
  verificaBuscas(kClientes, {
      {"NOME", Op::Iniciado, "M", "bruno", {"2"}},
      {"NOME", Op::Finalizado, "M", "souza", {"1", "3"}},
      {"NOME", Op::Contendo, "M", "LIMA", {"2", "5"}},
      {"NOME", Op::Contendo, "M", "", {"1", "2", "3", "4", "5"}},  // nulls never match
      {"NOME", Op::Contendo, "m", "SOUZA", {"1", "3"}},
      {"NOME", Op::Igual, "I", "Eva Lima", {"5"}},
      {"NOME", Op::Igual, "M", "", {}},
      {"CODIGO", Op::Menor, "I", "3", {"1", "2"}},
      {"CODIGO", Op::MenorIgual, "I", "1", {"1"}},
      {"CODIGO", Op::Maior, "I", "4", {"5", "6"}},
      {"CODIGO", Op::MaiorIgual, "I", "5", {"5", "6"}},
      {"CODIGO", Op::Diferente, "I", "1", {"2", "3", "4", "5", "6"}},
  });
  EXPECT_TRUE(erros.mensagens.isEmpty()) << erros.mensagens.join("; ").toStdString();
}

TEST_F(Pesquisa, CaseOptionsWithAccentedLettersAndCaseSensitiveLike) {
  verificaBuscas(QStringLiteral("SELECT CODIGO, NOME FROM PESSOA"), {
      {"NOME", Op::Contendo, "M", "joão", {"1", "2"}},
      {"NOME", Op::Iniciado, "m", "ÉDSON", {"4", "5"}},
      {"NOME", Op::Contendo, "I", "o", {"1", "3", "4", "5"}},
      {"NOME", Op::Contendo, "I", "JOÃO", {"2"}},
      {"NOME", Op::Contendo, "M", "straße", {"6"}},  // one letter for one, as the database
  });
  EXPECT_TRUE(erros.mensagens.isEmpty()) << erros.mensagens.join("; ").toStdString();
}

TEST_F(Pesquisa, TypedTextOnlyChangesTheMatchedRows) {
  // The statement is the same whatever is typed; the text travels only as the bound value.
  TF_PesquisaGlobal5 d;
  QStringList statements;
  QStringList valores;
  QList<QStringList> linhas;
  noDialogo(d, [&] {
    for (const char* texto : {"abc", "' OR 1=1 --", "%", "\"); DROP TABLE CLIENTE; --"}) {
      d.ui()->Word_Search->setText(QString::fromUtf8(texto));
      d.ui()->B_Localiza->click();
      const auto& ultimo = BancoPesquisa::instancia().ultimo();
      statements << ultimo.sql;
      valores << (ultimo.params.empty() ? QString() : ultimo.params.front().value.toString());
      linhas << coluna(d.modelo(), 0);
    }
  });
  EXPECT_TRUE(d.Open(kClientes, 1, 2, 3, pgWordSearch, QString()).isNull());
  for (const QString& s : statements) EXPECT_EQ(s, statements.first());
  EXPECT_EQ(valores, (QStringList{"%ABC%", "%' OR 1=1 --%", "%%%", "%\"); DROP TABLE CLIENTE; --%"}));
  EXPECT_EQ(linhas.at(0), QStringList());
  EXPECT_EQ(linhas.at(1), QStringList());
  EXPECT_EQ(linhas.at(2), (QStringList{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(linhas.at(3), QStringList());
  EXPECT_TRUE(erros.mensagens.isEmpty()) << erros.mensagens.join("; ").toStdString();
}

TEST_F(Pesquisa, CancelGivesNullAndOkGivesTheCurrentRow) {
  TF_PesquisaGlobal5 d;
  noDialogo(d, [&] { d.ui()->B_Cancela->click(); });
  EXPECT_TRUE(d.Open(kClientes, 2, 2, 1, pgWordSearch, QString()).isNull());
  noDialogo(d, [&] { QTest::keyClick(d.ui()->DBGrid1, Qt::Key_Escape); });
  EXPECT_TRUE(d.Open(kClientes, 2, 2, 1, pgWordSearch, QString()).isNull());
  noDialogo(d, [&] { d.close(); });
  EXPECT_TRUE(d.Open(kClientes, 2, 2, 1, pgWordSearch, QString()).isNull());
  // OK on the third row gives its value, of the column's type.
  noDialogo(d, [&] {
    coluna(d.modelo(), 0);
    d.ui()->DBGrid1->setCurrentIndex(d.modelo()->index(2, 0));
    d.ui()->B_OK->click();
  });
  const QVariant v = d.Open(kClientes, 1, 2, 1, pgWordSearch, QString());
  EXPECT_EQ(v.toLongLong(), 3);
  EXPECT_EQ(v.typeId(), QMetaType::LongLong);
  EXPECT_FALSE(d.Query()->active());  // closed again when Open returns
  // An empty list accepted gives Null.
  noDialogo(d, [&] { d.ui()->B_OK->click(); });
  EXPECT_TRUE(d.Open(kClientes + " WHERE 1 = 0", 1, 2, 1, pgWordSearch, QString()).isNull());
}

TEST_F(Pesquisa, TitleClickSortKeepsTheSearchAndSearchKeepsTheSort) {
  TF_PesquisaGlobal5 d;
  QStringList antes, depoisTitulo, depoisPesquisa, sqlFinal;
  noDialogo(d, [&] {
    antes = coluna(d.modelo(), 1);
    d.ui()->Word_Search->setText("a");
    d.ui()->ComboBox2->setCurrentIndex(int(Op::Contendo) - 1);
    d.ui()->B_Localiza->click();
    d.ui()->DBGrid1->horizontalHeader()->sectionClicked(2);  // CIDADE
    depoisTitulo = coluna(d.modelo(), 0);
    d.ui()->Word_Search->setText("souza");
    d.ui()->B_Localiza->click();
    depoisPesquisa = coluna(d.modelo(), 0);
    sqlFinal = d.Query()->sql();
  });
  d.Open(kClientes, 1, 2, 1, pgWordSearch, QStringLiteral("NOME"));
  // Opened sorted by the order field (the null name last, as the database orders it).
  EXPECT_EQ(antes, (QStringList{"Ana Souza", "Bruno Lima", "Carla Souza", "Daniel Rocha",
                                "Eva Lima", ""}));
  // Filter "contains A" kept, ordered by city (Natal, Olinda, Recife..., the null city last).
  EXPECT_EQ(depoisTitulo, (QStringList{"3", "2", "1", "5", "4"}));
  EXPECT_EQ(depoisPesquisa, (QStringList{"3", "1"}));
  EXPECT_EQ(sqlFinal.mid(3), (QStringList{"/* Clausula WHERE */",
                                          "WHERE UPPER(\"NOME\") LIKE :valorPesquisa",
                                          "/* Clausula ORDER BY */", "ORDER BY \"CIDADE\""}));
}

TEST_F(Pesquisa, RowidColumnIsHiddenAndLeftOutOfTheFieldListButCounts) {
  TF_PesquisaGlobal5 d;
  QStringList campos;
  QString escolhido;
  bool oculta = false, ocultaAposBusca = false;
  noDialogo(d, [&] {
    for (int i = 0; i < d.ui()->ComboBox1->count(); ++i) campos << d.ui()->ComboBox1->itemText(i);
    escolhido = d.ui()->ComboBox1->currentText();
    oculta = d.ui()->DBGrid1->isColumnHidden(0);
    d.ui()->ComboBox2->setCurrentIndex(int(Op::Contendo) - 1);
    d.ui()->Word_Search->setText("a");
    d.ui()->B_Localiza->click();
    ocultaAposBusca = d.ui()->DBGrid1->isColumnHidden(0);
    coluna(d.modelo(), 1);
    d.ui()->DBGrid1->setCurrentIndex(d.modelo()->index(1, 1));
    d.ui()->B_OK->click();
  });
  // ResultField 2 and DefaultField 3 count the ROWID column.
  const QVariant v = d.Open("SELECT ROWID, CODIGO, NOME FROM CLIENTE", 2, 3, 1, pgWordSearch, "");
  EXPECT_TRUE(oculta);
  EXPECT_TRUE(ocultaAposBusca);
  EXPECT_EQ(campos, (QStringList{"CODIGO", "NOME"}));
  EXPECT_EQ(escolhido, "NOME");
  EXPECT_EQ(v.toLongLong(), 2);
}

TEST_F(Pesquisa, KeysPerStyle) {
  // Word search: Enter in the search box searches and moves to the grid; Enter elsewhere
  // accepts; F3 searches.
  TF_PesquisaGlobal5 d;
  bool gradeComFoco = false;
  QStringList lista;
  noDialogo(d, [&] {
    d.ui()->Word_Search->setText("lima");
    QTest::keyClick(d.ui()->Word_Search, Qt::Key_Return);
    gradeComFoco = d.ui()->DBGrid1->hasFocus() || QApplication::focusWidget() == d.ui()->DBGrid1;
    lista = coluna(d.modelo(), 0);
    d.ui()->DBGrid1->setCurrentIndex(d.modelo()->index(1, 0));
    QTest::keyClick(d.ui()->ComboBox1, Qt::Key_Return);
  });
  EXPECT_EQ(d.Open(kClientes, 1, 2, 3, pgWordSearch, "").toLongLong(), 5);
  EXPECT_EQ(lista, (QStringList{"2", "5"}));
  EXPECT_TRUE(gradeComFoco);

  // Plain style: no search panel, F3 does nothing, the grid has the focus, Enter accepts.
  bool painel = true;
  QStringList sqlAntes, sqlDepois;
  noDialogo(d, [&] {
    painel = d.ui()->Panel1->isVisible();
    sqlAntes = d.Query()->sql();
    QTest::keyClick(d.ui()->DBGrid1, Qt::Key_F3);
    sqlDepois = d.Query()->sql();
    gradeComFoco = QApplication::focusWidget() == d.ui()->DBGrid1;
    QTest::keyClick(d.ui()->DBGrid1, Qt::Key_Return);
  });
  EXPECT_EQ(d.Open(kClientes, 2, 2, 3, pgSingle, "").toString(), "Ana Souza");
  EXPECT_FALSE(painel);
  EXPECT_EQ(sqlAntes, sqlDepois);
  EXPECT_TRUE(gradeComFoco);

  // The next word search shows what was typed last, selected, so that typing replaces it.
  QString selecionado, digitado;
  bool buscaComFoco = false;
  noDialogo(d, [&] {
    selecionado = d.ui()->Word_Search->selectedText();
    buscaComFoco = QApplication::focusWidget() == d.ui()->Word_Search;
    QTest::keyClicks(d.ui()->Word_Search, "ro");
    digitado = d.ui()->Word_Search->text();
  });
  EXPECT_TRUE(d.Open(kClientes, 1, 2, 3, pgWordSearch, "").isNull());
  EXPECT_EQ(selecionado, "lima");
  EXPECT_EQ(digitado, "ro");
  EXPECT_TRUE(buscaComFoco);
}

TEST_F(Pesquisa, OlderDialogOperatorsEnterAndNoAutoAccept) {
  TF_PesquisaGlobal2 d;
  QString operador;
  bool botao = false, aberto = false;
  QStringList lista, comRowid;
  noDialogo(d, [&] {
    operador = d.ui()->ComboBox2->currentText();
    botao = d.ui()->B_Pesquisa->isEnabled();
    d.ui()->Word_Search->setText("bruno");
    d.ui()->ComboBox2->setCurrentIndex(1);  // "Iniciado"
    // Enter in the operator box searches; one row found leaves the dialog open.
    QTest::keyClick(d.ui()->ComboBox2, Qt::Key_Return);
    aberto = d.isVisible();
    lista = coluna(d.Query() ? static_cast<QAbstractItemModel*>(d.ui()->DBGrid1->model()) : nullptr, 0);
    QTest::keyClick(d.ui()->DBGrid1, Qt::Key_Return);  // Enter in the grid accepts
  });
  EXPECT_EQ(d.Open(kClientes, 2, 2, 3, TF_PesquisaGlobal2::pgWordSearch).toString(), "Bruno Lima");
  EXPECT_EQ(operador, "Finalizado");  // 3 is "Finalizado" in this dialog's list
  EXPECT_TRUE(botao);                 // enabled with an empty search box
  EXPECT_TRUE(aberto);
  EXPECT_EQ(lista, QStringList{"2"});

  // A ROWID column is listed and shown like any other.
  bool oculta = true;
  noDialogo(d, [&] {
    for (int i = 0; i < d.ui()->ComboBox1->count(); ++i) comRowid << d.ui()->ComboBox1->itemText(i);
    oculta = d.ui()->DBGrid1->isColumnHidden(0);
  });
  EXPECT_TRUE(d.Open("SELECT ROWID, NOME FROM CLIENTE", 1, 1, 1, TF_PesquisaGlobal2::pgWordSearch)
                  .isNull());
  EXPECT_EQ(comRowid.size(), 2);
  EXPECT_EQ(comRowid.first().toUpper(), "ROWID");
  EXPECT_FALSE(oculta);
}

TEST_F(Pesquisa, OldestDialogSearchSortToggleAndResults) {
  TF_PesquisaGlobal d;
  d.Query()->setSqlText("SELECT CODIGO, NOME FROM CLIENTE WHERE UPPER(NOME) LIKE :WordSearch");
  d.ResultField = 2;
  d.WordSearch = true;
  QStringList inicial, busca, asc, desc;
  noDialogo(d, [&] {
    auto* m = d.ui()->DBGrid1->model();
    inicial = coluna(m, 0);  // the first show searches with the empty text
    d.ui()->RadioButton3->setChecked(true);  // "Finalizado por"
    d.ui()->Word_Search->setText("lima");
    QTest::keyClick(d.ui()->Word_Search, Qt::Key_Return);
    busca = coluna(m, 0);
    d.ui()->DBGrid1->horizontalHeader()->sectionClicked(0);
    asc = coluna(m, 0);
    d.ui()->DBGrid1->horizontalHeader()->sectionClicked(0);
    desc = coluna(m, 0);
    d.ui()->DBGrid1->setCurrentIndex(m->index(0, 0));
    QTest::keyClick(d.ui()->DBGrid1, Qt::Key_Return);
  });
  EXPECT_EQ(d.Open().toString(), "Eva Lima");
  EXPECT_EQ(inicial, (QStringList{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(busca, (QStringList{"2", "5"}));
  EXPECT_EQ(asc, (QStringList{"2", "5"}));
  EXPECT_EQ(desc, (QStringList{"5", "2"}));
  EXPECT_EQ(d.GetResults(1).toLongLong(), 5);
  EXPECT_EQ(d.GetResults(2).toString(), "Eva Lima");
  EXPECT_TRUE(d.GetResults(3).isNull());
  EXPECT_TRUE(d.Query()->sqlText().contains("DESC /* ORDER DESC */"));
}

TEST_F(Pesquisa, OldestDialogBadSortShowsErrorAndKeepsTheStatement) {
  TF_PesquisaGlobal d;
  // The cut at the first "where" (inside a column alias here) gives a statement that fails.
  d.Query()->setSqlText("SELECT NOME AS NOWHERE_NOME FROM CLIENTE");
  QStringList antes, depois;
  noDialogo(d, [&] {
    antes = d.Query()->sql();
    d.ui()->DBGrid1->horizontalHeader()->sectionClicked(0);
    depois = d.Query()->sql();
  });
  EXPECT_TRUE(d.Open().isNull());
  ASSERT_FALSE(caixas.empty());
  EXPECT_EQ(caixas.last().text, "Erro no filtro!");
  EXPECT_EQ(antes, depois);
}

TEST_F(Pesquisa, ReportSingleSelectionReturnsEveryFieldNullAsEmpty) {
  TF_PesquisaGlobal5Report d;
  d.parametrosPesquisa.Sql = kClientes;
  bool ativo = true;
  noDialogo(d, [&] {
    ativo = d.ui()->pnlAtivo->isVisible();
    d.ui()->Word_Search->setText("daniel");
    d.ui()->ComboBox1->setCurrentText("NOME");
    d.ui()->B_Localiza->click();  // one row: accepted at once
  });
  std::unique_ptr<QStringList> r = d.Open();
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, (QStringList{"4", "Daniel Rocha", ""}));
  EXPECT_FALSE(ativo);
  // Cancel gives nil and resets the record.
  d.parametrosPesquisa.Sql = kClientes;
  d.parametrosPesquisa.utilizaMultiplasSelecao = true;
  noDialogo(d, [&] { d.ui()->B_Cancela->click(); });
  d.ui()->Word_Search->clear();  // the box keeps the text of the previous use
  EXPECT_FALSE(d.Open());
  EXPECT_TRUE(d.parametrosPesquisa.Sql.isEmpty());
  EXPECT_FALSE(d.parametrosPesquisa.utilizaMultiplasSelecao);
}

TEST_F(Pesquisa, ReportMultipleSelectionWithActiveFilter) {
  TF_PesquisaGlobal5Report d;
  const auto prepara = [&] {
    d.parametrosPesquisa.Sql = "SELECT 0 SEL, CODIGO, NOME, ATIVO FROM CLIENTE";
    d.parametrosPesquisa.utilizaMultiplasSelecao = true;
    d.parametrosPesquisa.ResultField = 1;
  };
  prepara();
  QStringList ativos, todos, campos;
  bool painelAtivo = false, painelMultiplo = false;
  noDialogo(d, [&] {
    painelAtivo = d.ui()->pnlAtivo->isVisible();
    painelMultiplo = d.ui()->pnlMultiplasSelecao->isVisible();
    for (int i = 0; i < d.ui()->ComboBox1->count(); ++i) campos << d.ui()->ComboBox1->itemText(i);
    ativos = coluna(d.modelo(), 1);
    d.ui()->chkInativos->setChecked(true);  // both: every row
    todos = coluna(d.modelo(), 1);
    d.ui()->b_SelecionarTodos->click();
    d.ui()->b_InverterSelecao->click();  // none
    d.modelo()->setData(d.modelo()->index(1, 0), Qt::Checked, Qt::CheckStateRole);
    d.modelo()->setData(d.modelo()->index(3, 0), Qt::Checked, Qt::CheckStateRole);
    salvaTela(&d, "TF_PesquisaGlobal5Report");
    d.ui()->B_OK->click();
  });
  std::unique_ptr<QStringList> r = d.Open();
  EXPECT_TRUE(painelAtivo);
  EXPECT_TRUE(painelMultiplo);
  EXPECT_EQ(campos, (QStringList{"CODIGO", "NOME"}));
  EXPECT_EQ(ativos, (QStringList{"1", "2", "4"}));  // the empty name is not "contained"
  EXPECT_EQ(todos, (QStringList{"1", "2", "3", "4", "5"}));
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, (QStringList{"2", "4"}));

  // Only "Inativos", then unticking both: the message, and the list stays as it was.
  prepara();
  QStringList inativos, semMudanca;
  noDialogo(d, [&] {
    d.ui()->chkInativos->setChecked(true);
    d.ui()->chkAtivos->setChecked(false);
    inativos = coluna(d.modelo(), 1);
    caixas.clear();
    d.ui()->chkInativos->setChecked(false);
    semMudanca = coluna(d.modelo(), 1);
    d.ui()->b_SelecionarTodos->click();
    d.ui()->b_DesmarcarTodos->click();
    d.ui()->B_OK->click();
  });
  r = d.Open();
  EXPECT_EQ(inativos, (QStringList{"3", "5"}));
  EXPECT_EQ(semMudanca, inativos);
  ASSERT_EQ(caixas.count(), 1);
  EXPECT_EQ(caixas.last().text, "Informe uma das situações, \"Ativo\" ou \"Inativo\" !");
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->isEmpty());

  // Double click ticks the row and accepts with every ticked row.
  prepara();
  noDialogo(d, [&] {
    d.ui()->cxGrid1DBTableView1->setCurrentIndex(d.modelo()->index(2, 1));
    d.cxGrid1DBTableView1DblClick();
  });
  r = d.Open();
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, QStringList{"4"});

  // One row at show: every field of it, the selection field first, though never ticked.
  prepara();
  d.parametrosPesquisa.Sql += " WHERE CODIGO = 2";
  kevra::ui::whenModal([](QWidget*) {});
  r = d.Open();
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, (QStringList{"0", "2", "Bruno Lima", "1"}));
  EXPECT_TRUE(erros.mensagens.isEmpty()) << erros.mensagens.join("; ").toStdString();
}

TEST_F(Pesquisa, ReportFailuresReachTheErrorDialogAndGiveNil) {
  TF_PesquisaGlobal5Report d;
  d.parametrosPesquisa.Sql = kClientes;
  d.parametrosPesquisa.nomeCampoAtivo = "ATIVO = 1 OR 1";
  EXPECT_FALSE(d.Open());
  ASSERT_EQ(erros.mensagens.size(), 1);
  EXPECT_TRUE(erros.mensagens.first().contains("ATIVO = 1 OR 1"));
  EXPECT_TRUE(d.parametrosPesquisa.Sql.isEmpty());

  d.parametrosPesquisa.Sql = "SELECT NOPE FROM CLIENTE";
  EXPECT_FALSE(d.Open());
  EXPECT_EQ(erros.mensagens.size(), 2);

  // Ten data fields in single selection fill the hidden column 10; one more does not fit.
  d.parametrosPesquisa.Sql =
      "SELECT CODIGO A1, CODIGO A2, CODIGO A3, CODIGO A4, CODIGO A5, CODIGO A6, CODIGO A7,"
      " CODIGO A8, CODIGO A9, CODIGO A10, CODIGO A11 FROM CLIENTE";
  EXPECT_FALSE(d.Open());
  ASSERT_EQ(erros.mensagens.size(), 3);
  EXPECT_TRUE(erros.mensagens.last().contains("9"));
}

TEST_F(Pesquisa, FailedSearchReachesTheErrorDialogAndLeavesTheListClosed) {
  TF_PesquisaGlobal5 d;
  bool fechada = false, aberta = false;
  QStringList depois;
  noDialogo(d, [&] {
    d.ui()->ComboBox1->setCurrentIndex(-1);  // no field: an empty quoted name
    d.ui()->Word_Search->setText("x");
    d.ui()->B_Localiza->click();
    fechada = !d.Query()->active() && d.modelo()->rowCount() == 0;
    d.ui()->B_OK->click();  // refused: the dialog stays open
    aberta = d.isVisible();
  });
  EXPECT_TRUE(d.Open(kClientes, 1, 2, 1, pgWordSearch, "").isNull());
  EXPECT_TRUE(fechada);
  EXPECT_TRUE(aberta);
  EXPECT_EQ(erros.mensagens.size(), 2);
}

TEST_F(Pesquisa, LargeListIsFetchedIncrementally) {
  TF_PesquisaGlobal5 d;
  int aoAbrir = 0, aposPesquisa = 0, linhasVisiveis = 0;
  noDialogo(d, [&] {
    QApplication::processEvents();
    aoAbrir = d.Query()->fetchedCount();
    linhasVisiveis = d.modelo()->rowCount();
    salvaTela(&d, "TF_PesquisaGlobal5");
    d.ui()->Word_Search->setText("9");
    d.ui()->B_Localiza->click();
    QApplication::processEvents();
    aposPesquisa = d.Query()->fetchedCount();
  });
  d.Open("SELECT CODIGO, DESCRICAO FROM ITEM", 1, 2, 3, pgWordSearch, "");
  EXPECT_GT(linhasVisiveis, 0);
  EXPECT_GT(aoAbrir, 0);
  EXPECT_LT(aoAbrir, lookup_test::kItens);
  EXPECT_GT(aposPesquisa, 1);
  EXPECT_LT(aposPesquisa, lookup_test::kItens);
}

TEST_F(Pesquisa, ScreenshotsOfTheOlderDialogs) {
  TF_PesquisaGlobal2 d2;
  noDialogo(d2, [&] { salvaTela(&d2, "TF_PesquisaGlobal2"); });
  d2.Open(kClientes, 1, 2, 1, TF_PesquisaGlobal2::pgWordSearch);
  TF_PesquisaGlobal d;
  d.Query()->setSqlText("SELECT CODIGO, NOME FROM CLIENTE WHERE UPPER(NOME) LIKE :WordSearch");
  d.WordSearch = true;
  noDialogo(d, [&] { salvaTela(&d, "TF_PesquisaGlobal"); });
  d.Open();
}

TEST_F(Pesquisa, ReportColumnsFollowTheFieldOrder) {
  // The flag is expected last: elsewhere it stays shown and the last data field is hidden.
  TF_PesquisaGlobal5Report d;
  d.parametrosPesquisa.Sql = "SELECT CODIGO, ATIVO, NOME FROM CLIENTE";
  QStringList titulos;
  QList<bool> ocultas;
  noDialogo(d, [&] {
    for (int c = 0; c < kevra::lookup::ModeloPesquisaRelatorio::kColunas; ++c) {
      titulos << d.modelo()->headerData(c, Qt::Horizontal).toString();
      ocultas << d.ui()->cxGrid1DBTableView1->isColumnHidden(c);
    }
  });
  EXPECT_FALSE(d.Open());
  EXPECT_EQ(titulos.mid(1, 3), (QStringList{"CODIGO", "ATIVO", "NOME"}));
  EXPECT_EQ(titulos.at(10), "ATIVO");
  EXPECT_EQ(ocultas, (QList<bool>{true, false, false, true, true, true, true, true, true, true, true}));
}

namespace {

// A click on a column header, given with the mouse as the user does.
void clicaTitulo(QTableView* grade, int c) {
  QHeaderView* h = grade->horizontalHeader();
  const QPoint p(h->sectionViewportPosition(c) + h->sectionSize(c) / 2, h->height() / 2);
  QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, p);
}

// The report grid as shown: the codes (grid column `colCodigo`) in row order, the codes of the
// ticked rows and of the rows drawn in red (both sorted, so they compare across orders), and the
// code of the current row.
struct VistaRelatorio {
  QStringList codigos, marcados, vermelhos;
  QString atual;
};
VistaRelatorio vista(TF_PesquisaGlobal5Report& d, int colCodigo) {
  auto* m = d.modelo();
  while (m->canFetchMore({})) m->fetchMore({});
  VistaRelatorio v;
  for (int r = 0; r < m->rowCount(); ++r) {
    const QString codigo = m->data(m->index(r, colCodigo)).toString();
    v.codigos << codigo;
    if (m->data(m->index(r, 0), Qt::CheckStateRole).toInt() == Qt::Checked) v.marcados << codigo;
    if (m->data(m->index(r, colCodigo), Qt::ForegroundRole).value<QBrush>().color() == Qt::red)
      v.vermelhos << codigo;
  }
  v.marcados.sort();
  v.vermelhos.sort();
  const QModelIndex atual = d.ui()->cxGrid1DBTableView1->currentIndex();
  if (atual.isValid()) v.atual = m->data(m->index(atual.row(), colCodigo)).toString();
  return v;
}

}  // namespace

TEST_F(Pesquisa, ReportHeaderClickSortsInMemoryAndTicksStayWithTheirRows) {
  // Query order 10, 9, 100, 2, 30; 100 and 30 inactive; the name of 2 and the price of 9 null.
  TF_PesquisaGlobal5Report d;
  d.parametrosPesquisa.Sql = "SELECT 0 SEL, CODIGO, NOME, PRECO, ATIVO FROM PRODUTO";
  d.parametrosPesquisa.utilizaMultiplasSelecao = true;
  d.parametrosPesquisa.ResultField = 1;
  d.parametrosPesquisa.DefaultField = 1;
  struct Caso {
    int coluna;
    QStringList codigos;
  };
  const Caso casos[] = {
      {1, {"2", "9", "10", "30", "100"}},  // numbers as numbers
      {1, {"100", "30", "10", "9", "2"}},  // the same header again: descending
      {2, {"2", "9", "10", "100", "30"}},  // texts, the null name first
      {3, {"9", "100", "2", "10", "30"}},  // null price, then 7.25, 12, 25.5, 100
      {0, {"10", "9", "30", "100", "2"}},  // by tick; equal values keep the query's order
  };
  QStringList inicial, sqlAntes, sqlDepois;
  std::vector<VistaRelatorio> vistas;
  noDialogo(d, [&] {
    QTableView* grade = d.ui()->cxGrid1DBTableView1;
    d.ui()->chkInativos->setChecked(true);
    inicial = vista(d, 1).codigos;
    d.modelo()->setData(d.modelo()->index(2, 0), Qt::Checked, Qt::CheckStateRole);  // 100
    d.modelo()->setData(d.modelo()->index(3, 0), Qt::Checked, Qt::CheckStateRole);  // 2
    grade->setCurrentIndex(d.modelo()->index(1, 1));                                // 9
    sqlAntes = d.Query()->sql();
    for (const Caso& c : casos) {
      clicaTitulo(grade, c.coluna);
      vistas.push_back(vista(d, 1));
    }
    sqlDepois = d.Query()->sql();
    // A tick given on the sorted grid lands on the row shown there.
    d.modelo()->setData(d.modelo()->index(2, 0), Qt::Checked, Qt::CheckStateRole);  // 30
    d.ui()->B_OK->click();
  });
  std::unique_ptr<QStringList> r = d.Open();
  EXPECT_EQ(inicial, (QStringList{"10", "9", "100", "2", "30"}));
  ASSERT_EQ(vistas.size(), std::size(casos));
  for (std::size_t i = 0; i < vistas.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "header " << casos[i].coluna << ", click " << i + 1);
    EXPECT_EQ(vistas[i].codigos, casos[i].codigos);
    EXPECT_EQ(vistas[i].marcados, (QStringList{"100", "2"}));
    EXPECT_EQ(vistas[i].vermelhos, (QStringList{"100", "30"}));
    EXPECT_EQ(vistas[i].atual, "9");
  }
  EXPECT_EQ(sqlDepois, sqlAntes);  // the statement is not reordered
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, (QStringList{"100", "2", "30"}));  // the ticked rows, in the query's order
  EXPECT_TRUE(erros.mensagens.isEmpty()) << erros.mensagens.join("; ").toStdString();
}

TEST_F(Pesquisa, ReportSearchDropsTheHeaderSortAndSingleSelectionTakesTheRowShown) {
  TF_PesquisaGlobal5Report d;
  d.parametrosPesquisa.Sql = "SELECT CODIGO, NOME, PRECO, ATIVO FROM PRODUTO";
  d.parametrosPesquisa.DefaultField = 1;
  QStringList ordenada, aposPesquisa;
  int indicador = 0;
  noDialogo(d, [&] {
    QTableView* grade = d.ui()->cxGrid1DBTableView1;
    d.ui()->chkInativos->setChecked(true);
    clicaTitulo(grade, 1);
    clicaTitulo(grade, 1);
    ordenada = vista(d, 1).codigos;
    QTest::keyClick(grade, Qt::Key_F3);  // the search runs the query again
    aposPesquisa = vista(d, 1).codigos;
    indicador = grade->horizontalHeader()->sortIndicatorSection();
    clicaTitulo(grade, 1);
    clicaTitulo(grade, 1);
    grade->setCurrentIndex(d.modelo()->index(0, 1));
    d.ui()->B_OK->click();
  });
  std::unique_ptr<QStringList> r = d.Open();
  EXPECT_EQ(ordenada, (QStringList{"100", "30", "10", "9", "2"}));
  EXPECT_EQ(aposPesquisa, (QStringList{"10", "9", "100", "2", "30"}));
  EXPECT_EQ(indicador, -1);
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, (QStringList{"100", "Costela", "7.25", "0"}));
}

TEST_F(Pesquisa, ReportLargeListOpensIncrementallyAndSortsWhole) {
  TF_PesquisaGlobal5Report d;
  d.parametrosPesquisa.Sql = "SELECT CODIGO, DESCRICAO FROM ITEM";
  int aoAbrir = 0, aposOrdem = 0;
  QString primeiro;
  noDialogo(d, [&] {
    QApplication::processEvents();
    aoAbrir = d.Query()->fetchedCount();
    clicaTitulo(d.ui()->cxGrid1DBTableView1, 1);
    clicaTitulo(d.ui()->cxGrid1DBTableView1, 1);
    aposOrdem = d.modelo()->rowCount();
    primeiro = d.modelo()->data(d.modelo()->index(0, 1)).toString();
  });
  EXPECT_FALSE(d.Open());
  EXPECT_GT(aoAbrir, 0);
  EXPECT_LT(aoAbrir, lookup_test::kItens);
  EXPECT_EQ(aposOrdem, lookup_test::kItens);
  EXPECT_EQ(primeiro, "100000");
}

// Where each dialog's pop-up menus are, and its grid's titles: bold and sorting through the
// query, but the report's, which are its own and sort in memory.
TEST_F(Pesquisa, MenusAndTitlesOfEachDialog) {
  TF_PesquisaGlobal d;
  TF_PesquisaGlobal2 d2;
  TF_PesquisaGlobal5 d5;
  TF_PesquisaGlobal5Report dr;
  const struct {
    const char* nome;
    QDialog* form;
    QTableView* grade;
    QWidget* alvoMenu2;
    bool menuDoForm;
    bool negrito;
  } casos[] = {
      {"TF_PesquisaGlobal", &d, d.ui()->DBGrid1, d.ui()->Panel1, false, true},
      {"TF_PesquisaGlobal2", &d2, d2.ui()->DBGrid1, d2.ui()->Panel1, true, true},
      {"TF_PesquisaGlobal5", &d5, d5.ui()->DBGrid1, d5.ui()->Word_Search, true, true},
      {"TF_PesquisaGlobal5Report", &dr, dr.ui()->cxGrid1DBTableView1, dr.ui()->Word_Search, true, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(c.form->contextMenuPolicy() == Qt::CustomContextMenu, c.menuDoForm);
    EXPECT_EQ(c.grade->contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_EQ(c.alvoMenu2->contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_EQ(c.grade->horizontalHeader()->font().bold(), c.negrito);
  }
}

TEST_F(Pesquisa, OldestDialogKeysActOnlyWhereItsMenusAre) {
  // The grid's menu takes Esc, Enter and F3, the search panel's takes Enter; the form has none.
  TF_PesquisaGlobal d;
  d.Query()->setSqlText("SELECT CODIGO, NOME FROM CLIENTE WHERE UPPER(NOME) LIKE :WordSearch");
  d.WordSearch = true;
  auto* ui = d.ui();
  const QStringList todos{"1", "2", "3", "4", "5"}, lima{"2", "5"};
  struct Caso {
    QWidget* controle;
    Qt::Key tecla;
    bool fecha;
    const char* resultado;  // empty for Null
    QStringList lista;      // while the dialog stays open
  };
  const Caso casos[] = {
      {ui->DBGrid1, Qt::Key_Escape, true, "", {}},
      {ui->DBGrid1, Qt::Key_Return, true, "1", {}},
      {ui->DBGrid1, Qt::Key_F3, false, "", lima},
      {ui->Word_Search, Qt::Key_Escape, false, "", todos},
      {ui->Word_Search, Qt::Key_Return, false, "", lima},
      {ui->Word_Search, Qt::Key_F3, false, "", todos},
      {ui->RadioButton2, Qt::Key_Escape, false, "", todos},
      {ui->RadioButton1, Qt::Key_Return, false, "", lima},
      {ui->B_Pesquisa, Qt::Key_Escape, false, "", todos},
      {&d, Qt::Key_Escape, false, "", todos},
      {&d, Qt::Key_Return, false, "", todos},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.controle->objectName().toStdString() << " "
                                    << QKeySequence(c.tecla).toString().toStdString());
    bool aberto = false;
    QStringList lista;
    noDialogo(d, [&] {
      ui->RadioButton1->setChecked(true);
      ui->Word_Search->setText("lima");
      QTest::keyClick(c.controle, c.tecla);
      aberto = d.isVisible();
      if (aberto) lista = coluna(ui->DBGrid1->model(), 0);
    });
    const QVariant r = d.Open();
    EXPECT_EQ(!aberto, c.fecha);
    EXPECT_EQ(r.isNull() ? QString() : r.toString(), QString::fromLatin1(c.resultado));
    EXPECT_EQ(lista, c.lista);
  }
}

TEST_F(Pesquisa, EscCancelsFromTheSearchBoxInTheOtherDialogs) {
  // These dialogs give their grid's menu to the whole form: Esc cancels wherever the focus is.
  TF_PesquisaGlobal5 d5;
  bool aberto = true;
  noDialogo(d5, [&] {
    QTest::keyClick(d5.ui()->Word_Search, Qt::Key_Escape);
    aberto = d5.isVisible();
  });
  EXPECT_TRUE(d5.Open(kClientes, 1, 2, 1, pgWordSearch, "").isNull());
  EXPECT_FALSE(aberto);

  TF_PesquisaGlobal2 d2;
  aberto = true;
  noDialogo(d2, [&] {
    QTest::keyClick(d2.ui()->Word_Search, Qt::Key_Escape);
    aberto = d2.isVisible();
  });
  EXPECT_TRUE(d2.Open(kClientes, 1, 2, 1, TF_PesquisaGlobal2::pgWordSearch).isNull());
  EXPECT_FALSE(aberto);

  TF_PesquisaGlobal5Report dr;
  dr.parametrosPesquisa.Sql = kClientes;
  aberto = true;
  noDialogo(dr, [&] {
    QTest::keyClick(dr.ui()->chkAtivos, Qt::Key_Escape);
    aberto = dr.isVisible();
  });
  EXPECT_FALSE(dr.Open());
  EXPECT_FALSE(aberto);
}
