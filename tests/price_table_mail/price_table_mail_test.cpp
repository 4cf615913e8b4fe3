// The price-table dialog as the host opens it: the clock check of the export, the selection
// loaded into the work table, the shared payment-condition list and the report's column and
// price rules over the demo price tables.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QPrintDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "core/lookup/TF_PesquisaGlobal5.h"
#include "price_table_mail/Ex_F_RTabelaPrecoEmail.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/erpdb/erp_database.h"
#include "platform/i18n/language_dispatcher.h"
#include "platform/report/Document.h"
#include "platform/report/PreviewWidget.h"
#include "platform/ui/application.h"
#include "platform/ui/message_box.h"
#include "support/modal_test.h"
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
  ~PriceTableTest() override { kevra::price::definirRelogios({}, {}); }
  // The program is idle again: no statement of the dialog still runs.
  void TearDown() override { EXPECT_EQ(kevra::erpdb::statementsInProgress(), QStringList()); }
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
    kevra::price::definirRelogios([&] { return local.addMSecs(c.offsetMs); }, [&] { return local; });
    ScriptedMessageBoxes boxes;
    bool shown = false;
    if (c.opens)
      kevra::ui::whenModal([&](QWidget* w) {
        shown = w->objectName() == QLatin1String("F_RTabelaPrecoEmail");
        static_cast<QDialog*>(w)->reject();
      });
    kevra::price::abrirTabelaPrecoEmailExport(true);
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
  kevra::price::definirRelogios([&] { ++reads; return local.addSecs(5 * 3600); }, [&] { return local; });
  ScriptedMessageBoxes boxes;
  kevra::price::abrirTabelaPrecoEmailExport(false);
  EXPECT_EQ(reads, 1);
  EXPECT_TRUE(boxes.empty());
  QWidget* open = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("F_RTabelaPrecoEmail") && w->isVisible()) open = w;
  ASSERT_NE(open, nullptr);
  delete open;
}

// The server clock cannot be read in a modal run: the error reaches the host, and the dialog
// made for the run is the application object's, so the unload leaves no window behind.
TEST_F(PriceTableTest, FailingClockLeavesNoWindowAfterUnload) {
  auto dialogs = [] {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QLatin1String("F_RTabelaPrecoEmail")) ++n;
    return n;
  };
  ASSERT_EQ(dialogs(), 0);
  kevra::price::definirRelogios([]() -> QDateTime { throw std::runtime_error("ORA-03113: end-of-file on channel"); },
                                [] { return QDateTime::currentDateTime(); });
  EXPECT_THROW(kevra::price::abrirTabelaPrecoEmailExport(true), std::runtime_error);
  EXPECT_EQ(dialogs(), 1);  // not shown, kept by the application object
  kevra::ui::Application::instance().freeOwned();  // what the unload does
  EXPECT_EQ(dialogs(), 0);
}

// The demo price tables read as an ERP's: every item prints as many bands as it declares, each
// with its title and price, and the products of one table share one band structure.
TEST_F(PriceTableTest, DemoPriceTablesHaveConsistentBands) {
  const auto rows = erp.rows(
      "SELECT V.NUMERO_TABELA, V.CODIGO_PRODUTO, NVL(V.QUANTIDADE_FAIXA, 1) Q, V.QUANTIDADE_MINIMA, V.FAIXA1, V.FAIXA2, "
      "V.FAIXA3, V.FAIXA4, V.FAIXA5, V.FAIXA6 FROM KEVRA_VEN.V_TABELA_PRECO_VARIACAO V WHERE V.CANCELADO = 0");
  ASSERT_GE(rows.size(), 10u);
  std::map<QString, QString> estrutura;  // table: its bands
  for (const QVariantMap& r : rows) {
    const QString item = r["NUMERO_TABELA"].toString() + "/" + r["CODIGO_PRODUTO"].toString();
    SCOPED_TRACE(item.toStdString());
    int preenchidas = 0;  // bands with a bound: the last bound opens the last band
    for (int n = 1; n <= 6; ++n)
      if (!r[QStringLiteral("FAIXA%1").arg(n)].isNull()) preenchidas = n;
    EXPECT_EQ(std::max(1, preenchidas), r["Q"].toInt());
    QString bandas = r["Q"].toString() + ":" + r["QUANTIDADE_MINIMA"].toString();
    for (int n = 1; n < r["Q"].toInt(); ++n) bandas += "," + r[QStringLiteral("FAIXA%1").arg(n)].toString();
    auto [it, novo] = estrutura.emplace(r["NUMERO_TABELA"].toString(), bandas);
    EXPECT_EQ(it->second, bandas) << "differs from the table's other products";
  }
  // And in the report: a title and a price in every declared band, none beyond.
  TF_RTabelaPrecoEmail f;
  f.show();
  f.SpeedButton1Click();  // every condition
  f.CarregaFiltrosClausulaIn();
  for (const char* tipo : {"UN", "CA"}) {
    auto& q = f.Q_RelatorioAux();
    q.close();
    q.paramByName("TIPO_PRECO").setAsString(tipo);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
      SCOPED_TRACE((q.fieldByName("NomeTabela").asString() + q.fieldByName("CODIGO_PRODUTO").asString()).toStdString());
      const int bandas = q.fieldByName("QUANTIDADE_FAIXA").asInteger();
      for (int n = 1; n <= 6; ++n) {
        EXPECT_EQ(!q.fieldByName(QStringLiteral("TITULO_FAIXA%1").arg(n)).asString().isEmpty(), n <= bandas) << n;
        if (n <= bandas) {
          EXPECT_GT(q.fieldByName(QStringLiteral("PRECO_FAIXA%1").arg(n)).asFloat(), 0) << n;
        }
      }
    }
  }
}

// Qt's own texts in the plug-in's languages: the buttons of a button box, and the print dialog
// that "Imprime" opens, in Portuguese.
TEST_F(PriceTableTest, QtsOwnDialogsSpeakTheSessionsLanguage) {
  kevra::i18n::LanguageDispatcher idioma;
  struct Case {
    int language;
    const char* cancel;
    const char* close;
  } cases[] = {{1, "Cancelar", "Fechar"}, {2, "Cancelar", "Cerrar"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    idioma.setActiveLanguage(c.language);
    QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Close);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove('&'), c.cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Close)->text().remove('&'), c.close);
  }
  idioma.setActiveLanguage(1);
  TF_RTabelaPrecoEmail f;
  f.show();
  f.ui()->MemoTabela->setPlainText("102");
  QStringList botoes;
  bool impressao = false;
  kevra::ui::whenModal([&](QWidget* w) {
    impressao = qobject_cast<QPrintDialog*>(w) != nullptr;
    for (auto* b : w->findChildren<QPushButton*>())
      if (b->isVisible()) botoes << b->text().remove('&');
    saveShot(*w, "price_table_print_dialog_pt.png");
    static_cast<QDialog*>(w)->reject();
  });
  f.B_Imprime()->click();
  EXPECT_TRUE(impressao);
  EXPECT_TRUE(botoes.contains("Imprimir")) << botoes.join(", ").toStdString();
  EXPECT_TRUE(botoes.contains("Cancelar")) << botoes.join(", ").toStdString();
}

// The agent lookup as the user sees it: every column as wide as its contents ("Nome" on one
// line), and the sort indicator on the title clicked.
TEST_F(PriceTableTest, LookupColumnsFitTheirContentsAndShowTheSortOrder) {
  TF_RTabelaPrecoEmail f;
  f.show();
  bool checked = false;
  kevra::ui::whenModal([&](QWidget* w) {
    auto* p = qobject_cast<TF_PesquisaGlobal5*>(w);
    ASSERT_NE(p, nullptr);
    auto* grade = p->ui()->DBGrid1;
    QHeaderView* titulos = grade->horizontalHeader();
    QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {},
                      QPoint(titulos->sectionViewportPosition(1) + titulos->sectionSize(1) / 2, titulos->height() / 2));
    QCoreApplication::processEvents();
    EXPECT_TRUE(titulos->isSortIndicatorShown());
    EXPECT_EQ(titulos->sortIndicatorSection(), 1);
    EXPECT_EQ(grade->model()->headerData(1, Qt::Horizontal).toString(), "Nome");
    EXPECT_FALSE(grade->wordWrap());
    const QFontMetrics fm(grade->font());
    for (int r = 0; r < grade->model()->rowCount(); ++r)
      for (int c = 0; c < grade->model()->columnCount(); ++c) {
        const QString text = grade->model()->index(r, c).data().toString();
        EXPECT_GE(titulos->sectionSize(c), fm.horizontalAdvance(text)) << text.toStdString();
      }
    EXPECT_GE(titulos->sectionSize(1), QFontMetrics(titulos->font()).horizontalAdvance("Nome"));
    EXPECT_LT(titulos->sectionSize(0), titulos->sectionSize(1));  // the short code column stays short
    saveShot(*p, "price_table_lookup.png");
    checked = true;
    p->reject();
  });
  f.b_pesquisaUnidadesClick();
  EXPECT_TRUE(checked);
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

// Once the library is finished (LibExit), the dialog still open opens no lookup of its own in
// place of the shared one that went: each picker's button, and F3 in its field, answer with the
// box that says the library is finished.
TEST_F(PriceTableTest, AfterTheLibraryIsFinishedNoPickerOpensALookup) {
  TF_RTabelaPrecoEmail f;
  f.show();
  ScriptedMessageBoxes boxes;
  // Any window that opens modally is recorded and closed (this test's own watch, gone with it).
  QStringList opened;
  QTimer watch;
  watch.setInterval(10);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      opened << QString::fromLatin1(w->metaObject()->className());
      w->close();
    }
  });
  watch.start();
  const QString finished = QStringLiteral("A biblioteca já foi finalizada por LibExit.");
  kevra::ui::Application::instance().setFinishedText(finished);
  for (QToolButton* b : {f.ui()->b_pesquisaEquipe, f.ui()->b_pesquisaUnidades, f.ui()->b_pesquisaLinha,
                         f.ui()->b_pesquisaTabela})
    b->click();
  QTest::keyClick(f.ui()->MemoTabela, Qt::Key_F3);
  kevra::ui::Application::instance().setFinishedText(QString());
  EXPECT_TRUE(opened.isEmpty()) << opened.join(", ").toStdString();
  EXPECT_TRUE(f.findChildren<TF_PesquisaGlobal5*>().isEmpty());
  ASSERT_EQ(boxes.count(), 5);
  EXPECT_EQ(boxes.last().text, finished);
}

// The payment-condition grid driven as a user does: cells clicked, codes typed into the cell
// editor, F3 and the editor's button for the picker, the focus moved to another control.
class PaymentConditionGrid : public PriceTableTest {
 protected:
  void SetUp() override {
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    g = f.ui()->cxGrid3;
  }
  void click(int row) {
    active();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(row, 0)).center());
  }
  // Opens the code cell's editor on `row` and types `text` and Enter (which posts the row and
  // leaves the grid); without Enter the code is taken by a click on the row's description, and
  // the row waits to be posted.
  void type(int row, const QString& text, bool enter = true) {
    QLineEdit* editor = open(row);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    if (enter)
      QTest::keyClick(editor, Qt::Key_Return);
    else
      QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(row, 1)).center());
    QCoreApplication::processEvents();
  }
  // The code cell's editor on `row`, open and focused.
  QLineEdit* open(int row) {
    click(row);
    g->editItem(g->item(row, 0));
    return qobject_cast<QLineEdit*>(QApplication::focusWidget());
  }
  bool inGrid(QWidget* w) const { return w && (w == g || g->isAncestorOf(w)); }
  // The next picker: the payment condition whose name contains `word`.
  static void pick(const QString& word) {
    kevra::ui::whenModal([word](QWidget* w) {
      auto* p = qobject_cast<TF_PesquisaGlobal5*>(w);
      ASSERT_NE(p, nullptr);
      p->ui()->Word_Search->setText(word);
      p->B_LocalizaClick();
    });
  }
  // The dialog is the active window again (after a lookup over it closed).
  void active() {
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  }
  // The focus goes from the grid (where a closed lookup hands it back, maybe a moment later) to
  // another control of the dialog.
  void leave() {
    active();
    for (int i = 0; i < 100 && !(QApplication::focusWidget() && (QApplication::focusWidget() == g ||
                                                                    g->isAncestorOf(QApplication::focusWidget())));
         ++i)
      QTest::qWait(10);
    f.ui()->MemoAgente->setFocus();
    QCoreApplication::processEvents();
  }
  QStringList listed() {
    QStringList out;
    for (const QVariantMap& r : erp.rows("SELECT CODIGO_CONDICAO_PAGAMENTO C FROM KEVRA_VEN.PARAM_REL_TABELA_PRECO ORDER BY 1"))
      out << r["C"].toString();
    return out;
  }
  QStringList shown(int column) {
    QStringList out;
    for (int r = 0; r + 1 < g->rowCount(); ++r) out << g->item(r, column)->text();
    return out;
  }
  TF_RTabelaPrecoEmail f;
  QTableWidget* g = nullptr;
  ScriptedMessageBoxes boxes;
};

TEST_F(PaymentConditionGrid, PickerAndF3ReplaceTheCurrentRowsCode) {
  ASSERT_EQ(shown(0), QStringList({"001", "014", "028"}));
  // F3 on the current row "001": its code becomes 007 and, on leaving the grid, the table too.
  click(0);
  pick("7 dias");
  QTest::keyClick(g, Qt::Key_F3);
  EXPECT_EQ(g->item(0, 0)->text(), "007");
  EXPECT_EQ(g->item(0, 1)->text(), "7 dias");
  EXPECT_EQ(g->rowCount(), 4);  // replaced, not appended
  leave();
  EXPECT_EQ(listed(), QStringList({"007", "014", "028"}));
  EXPECT_EQ(shown(1), QStringList({"7 dias", "14 dias", "28 dias"}));
  // The editor's button on row "028": 2835 replaces it; another row becoming current posts it.
  click(2);
  g->editItem(g->item(2, 0));
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  QAction* button = editor->findChild<QAction*>("DTVCodicaoPagamentoCODIGOButton");
  ASSERT_NE(button, nullptr);
  pick("28/35");
  button->trigger();
  EXPECT_EQ(g->item(2, 0)->text(), "2835");
  click(1);
  QCoreApplication::processEvents();
  EXPECT_EQ(listed(), QStringList({"007", "014", "2835"}));
  // F3 on the new-item row adds a row.
  click(g->rowCount() - 1);
  pick("vista");
  QTest::keyClick(g, Qt::Key_F3);
  leave();
  EXPECT_EQ(listed(), QStringList({"001", "007", "014", "2835"}));
  EXPECT_TRUE(boxes.empty()) << boxes.last().text.toStdString();
}

TEST_F(PaymentConditionGrid, TypedCodesAreCheckedWhenTheRowIsPosted) {
  struct Case {
    int row;  // -1: the new-item row
    const char* code;
    const char* warning;  // null: accepted
    QStringList after;
  } cases[] = {
      {1, "999", "Essa condição de pagamento não existe. Por favor, verifique!", {"001", "014", "028"}},
      {1, "028", "Essa condição de pagamento já está cadastrada", {"001", "014", "028"}},
      {-1, "001", "Essa condição de pagamento já está cadastrada", {"001", "014", "028"}},
      {-1, "ABC", "Essa condição de pagamento não existe. Por favor, verifique!", {"001", "014", "028"}},
      {1, "007", nullptr, {"001", "007", "028"}},
      {-1, "2835", nullptr, {"001", "007", "028", "2835"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    boxes.clear();
    const int row = c.row < 0 ? g->rowCount() - 1 : c.row;
    type(row, c.code);
    leave();
    EXPECT_EQ(listed(), c.after);
    if (c.warning) {
      ASSERT_EQ(boxes.count(), 1);
      EXPECT_EQ(boxes.last().text, c.warning);
      // The refused row stays as typed, current, to be corrected; nothing else was reopened.
      EXPECT_EQ(g->item(row, 0)->text(), c.code);
      EXPECT_EQ(g->currentRow(), row);
      f.Q_CondicaoPagamento().close();  // drop the refused row before the next case
      f.FormShow();
    } else {
      EXPECT_TRUE(boxes.empty());
      EXPECT_EQ(shown(0), c.after);
    }
  }
  // The name of a typed code shows while the row is edited (empty for an unknown code).
  type(0, "014", false);
  EXPECT_EQ(g->item(0, 1)->text(), "14 dias");
  type(0, "555", false);
  EXPECT_EQ(g->item(0, 1)->text(), "");
}

// Esc while agents are typed or a grid row is corrected: the dialog stays with every filter;
// in the code cell's editor Esc drops only what was typed there, and on a row whose code was
// taken but not posted it brings the row's stored values back.
TEST_F(PaymentConditionGrid, EscCancelsTheEditAndKeepsTheDialog) {
  f.ui()->MemoAgente->setFocus();
  QTest::keyClicks(f.ui()->MemoAgente, "101");
  QTest::keyClick(f.ui()->MemoAgente, Qt::Key_Escape);
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(f.ui()->MemoAgente->toPlainText(), "101");

  QLineEdit* editor = open(1);
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, "999");
  QTest::keyClick(editor, Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(QApplication::focusWidget(), g) << "the editor closed, the focus in the grid";
  EXPECT_EQ(g->item(1, 0)->text(), "014");

  const int nova = g->rowCount() - 1;
  editor = open(nova);
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, "2835");
  QTest::keyClick(editor, Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(g->item(nova, 0)->text(), "Clique aqui para incluir um novo registro");
  EXPECT_EQ(g->columnSpan(nova, 0), 2);

  type(1, "007", false);
  ASSERT_EQ(g->item(1, 1)->text(), "7 dias");
  QTest::keyClick(g, Qt::Key_Escape);
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(g->item(1, 0)->text(), "014");
  EXPECT_EQ(g->item(1, 1)->text(), "14 dias");
  saveShot(f, "price_table_grid_after_esc.png");
  leave();
  EXPECT_EQ(listed(), QStringList({"001", "014", "028"}));
  EXPECT_TRUE(boxes.empty()) << boxes.last().text.toStdString();
  EXPECT_EQ(f.ui()->MemoAgente->toPlainText(), "101");
}

// By keyboard: the code of a new row is typed beside its description (the editor covers the
// code cell only), and Enter, in the editor or on the row's last cell, posts the row and moves
// the focus on to the next control.
TEST_F(PaymentConditionGrid, EnterPostsTheRowAndMovesOn) {
  const int nova = g->rowCount() - 1;
  QLineEdit* editor = open(nova);
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, "2835");
  QCoreApplication::processEvents();
  EXPECT_EQ(g->columnSpan(nova, 0), 1);
  const QRect descricao = g->visualRect(g->model()->index(nova, 1));
  EXPECT_GT(descricao.width(), 100);
  EXPECT_FALSE(editor->geometry().intersects(descricao))
      << "editor " << editor->geometry().x() << "+" << editor->geometry().width() << ", description at "
      << descricao.x();
  EXPECT_LE(editor->geometry().right(), g->columnViewportPosition(1));
  saveShot(f, "price_table_grid_typing_new_row.png");
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(listed(), QStringList({"001", "014", "028", "2835"}));
  EXPECT_EQ(QApplication::focusWidget(), f.ui()->cbPesoMedio);
  EXPECT_EQ(shown(1).last(),
            erp.value("SELECT DESCRICAO FROM KEVRA_VEN.CONDICAO_PAGAMENTO WHERE CODIGO_CONDICAO_PAGAMENTO = '2835'").toString());

  // A listed row's code changed, then Enter on the row's description.
  type(1, "007", false);
  ASSERT_EQ(g->currentColumn(), 1);
  ASSERT_TRUE(inGrid(QApplication::focusWidget()));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(listed(), QStringList({"001", "007", "028", "2835"}));
  EXPECT_EQ(QApplication::focusWidget(), f.ui()->cbPesoMedio);
  EXPECT_TRUE(boxes.empty()) << boxes.last().text.toStdString();

  // A refused code: the warning, and the row stays to be corrected.
  type(g->rowCount() - 1, "999");
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().text, "Essa condição de pagamento não existe. Por favor, verifique!");
  EXPECT_EQ(g->item(g->rowCount() - 1, 0)->text(), "999");
  EXPECT_EQ(listed(), QStringList({"001", "007", "028", "2835"}));
}

TEST_F(PaymentConditionGrid, ANewRowWithoutCodeDisappearsAndClearingEmptiesTheList) {
  const int rows = g->rowCount();
  type(rows - 1, "");
  click(rows - 1);
  leave();
  EXPECT_EQ(g->rowCount(), rows);
  EXPECT_EQ(g->item(rows - 1, 0)->text(), "Clique aqui para incluir um novo registro");
  EXPECT_EQ(g->columnSpan(rows - 1, 0), 2);  // the invitation spans the row
  EXPECT_EQ(listed().size(), 3);
  f.ui()->SpeedButton1->click();
  EXPECT_TRUE(listed().isEmpty());
  EXPECT_EQ(g->rowCount(), 1);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(PaymentConditionGrid, ShowsSixRowsAtTheDefaultSize) {
  for (const char* code : {"007", "2835"}) {
    type(g->rowCount() - 1, code);
    leave();
  }
  ASSERT_EQ(g->rowCount(), 6);  // five conditions and the new-item row
  QCoreApplication::processEvents();
  const QRect last = g->visualRect(g->model()->index(5, 0));
  EXPECT_LE(last.bottom(), g->viewport()->height()) << "the sixth row is cut";
  saveShot(f, "price_table_grid_six_rows.png");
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
      {"102", "4", false, 3},  // 2 bands
      {"102", "4", true, 3},   // 2 bands and the weight
      {"201", "", true, 2},    // 3 bands and the weight
      {"201", "", false, 3},   // 3 bands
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

// Two tables made for the block rules: the first row of a table and condition governs the
// block, its band count the title and price columns of every line, its "on request" flag the
// shading and weight of every row. Table 950 starts with an on-request product of two bands
// (the next product has three: its third price does not print); 951 starts with a plain
// one-band product and goes on with an on-request one of two bands.
TEST_F(PriceTableTest, PreviewBlocksFollowTheirFirstRow) {
  erp.exec("INSERT INTO KEVRA_VEN.TABELA_PRECO (SEQUENCIAL_TABELA_PRECO, CODIGO_EMPRESA, NUMERO_TABELA, DESCRICAO, "
           "TIPO_PRECO, CANCELADO, PERCENTUAL_MARGEM_TABELA) VALUES (950, 1, '950', 'Faixas A', 'UN', 0, 10)");
  erp.exec("INSERT INTO KEVRA_VEN.TABELA_PRECO (SEQUENCIAL_TABELA_PRECO, CODIGO_EMPRESA, NUMERO_TABELA, DESCRICAO, "
           "TIPO_PRECO, CANCELADO, PERCENTUAL_MARGEM_TABELA) VALUES (951, 1, '951', 'Faixas B', 'UN', 0, 10)");
  struct Item {
    int seq, tabela, material, sobConsulta, faixas;
    double preco;
    QVariant f1, f2, f3, d2, d3;
  } itens[] = {
      {9501, 950, 1003, 1, 2, 40.00, 10, 20, {}, -1.00, {}},    // *Alcatra: first row of 950
      {9502, 950, 1002, 0, 3, 50.00, 5, 15, 30, -2.00, -3.00},  // Contrafilé: 47.00 never prints
      {9511, 951, 1002, 0, 1, 55.00, {}, {}, {}, {}, {}},       // Contrafilé: first row of 951
      {9512, 951, 2001, 1, 2, 20.00, 10, 20, {}, -0.50, {}},    // *Pernil, in the next line
  };
  for (const Item& i : itens)
    erp.exec("INSERT INTO KEVRA_VEN.TABELA_PRECO_ITEM (SEQUENCIAL_ITEM_PRECO, SEQUENCIAL_TABELA_PRECO, CODIGO_MATERIAL, "
             "PRECO, CUSTO_PRECO_VENDA, PERCENTUAL_MARGEM, SOB_CONSULTA, QUANTIDADE_MINIMA, QUANTIDADE_FAIXA, FAIXA1, "
             "FAIXA2, FAIXA3, VLR_DESCONTO_FAIXA, VLR_DESCONTO_FAIXA2, VLR_DESCONTO_FAIXA3, FORMA_APURACAO, "
             "FATOR_APURACAO) VALUES (:s, :t, :m, :p, 10, 10, :sc, 1, :q, :f1, :f2, :f3, 0, :d2, :d3, 'P', 1)",
             {{"s", i.seq}, {"t", i.tabela}, {"m", i.material}, {"p", i.preco}, {"sc", i.sobConsulta},
              {"q", i.faixas}, {"f1", i.f1}, {"f2", i.f2}, {"f3", i.f3}, {"d2", i.d2}, {"d3", i.d3}});
  for (int t : {950, 951})
    erp.exec("INSERT INTO KEVRA_VEN.TABELA_PRECO_CONDICAO (SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_CONDICAO_PAGAMENTO, "
             "SEQUENCIAL_LINHA, TIPO_REGRA, ACRESCIMO, PRECISAO) VALUES (:t, 1, NULL, 'P', 0, 2)",
             {{"t", t}});

  struct Case {
    const char* tabela;
    QStringList titulos;  // the title rows of every line, in order
    int colunas;          // of the title and detail rows
    int linhas;           // detail rows
    QColor fundo;
    bool negrito;
    const char* ausente;  // a price that must not print
  } cases[] = {
      {"950", {"Código", "Descrição", "1 a 10 Un.", "11 Un. ou +"}, 4, 2, QColor(192, 192, 192), true, "47"},
      // the second line's titles are its own first row's, in the columns of the table's first row
      {"951", {"Código", "Descrição", "Un. ou mais", "Código", "Descrição", "1 a 10 Un."}, 3, 2, Qt::white, false, "19"},
  };
  TF_RTabelaPrecoEmail f;
  f.show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tabela);
    f.ui()->MemoTabela->setPlainText(c.tabela);
    kevra::report::Document doc;
    kevra::ui::whenModal([&](QWidget* w) {
      if (auto* viewer = w->findChild<kevra::report::PreviewWidget*>()) doc = viewer->document();
      static_cast<QDialog*>(w)->reject();
    });
    f.B_Visualiza()->click();
    ASSERT_EQ(doc.pageCount(), 1);
    const kevra::report::Page& page = doc.pages[0];
    const QStringList texts = page.texts();
    // Header values: the summaries of the selection.
    EXPECT_EQ(page.find("< Todos >").size(), 1u);  // Agente:
    EXPECT_EQ(page.find("< Todas >").size(), 1u);  // Linha:
    EXPECT_EQ(page.find(c.tabela).size(), 1u);     // Tabela:
    EXPECT_EQ(texts.filter(QRegularExpression(QStringLiteral("^Tabela: %1 - Faixas").arg(c.tabela))).size(), 1);
    // Title rows (white on blue): one per line, as many columns as the first row's bands.
    QStringList titulos;
    int azuis = 0;
    for (const auto& op : page.ops) {
      if (op.kind == kevra::report::DrawOp::Kind::Rect && op.fill == QColor(0, 100, 149)) ++azuis;
      if (op.kind == kevra::report::DrawOp::Kind::Text && op.font.color == Qt::white) titulos << op.text.trimmed();
    }
    EXPECT_EQ(azuis, c.titulos.size());
    EXPECT_EQ(titulos.join(' '), c.titulos.join(' '));
    // Detail cells: every row as the first row says.
    int celulas = 0;
    for (const auto& op : page.ops)
      if (op.kind == kevra::report::DrawOp::Kind::Rect && std::abs(op.rect.height() - 6.615) < 1e-6) {
        ++celulas;
        EXPECT_EQ(op.fill, c.fundo);
      }
    EXPECT_EQ(celulas, c.linhas * c.colunas);
    for (const char* produto : {"Contrafilé bovino resfriado", "*Alcatra completa resfriada", "*Pernil suíno sem osso"})
      for (const auto* op : page.find(produto)) EXPECT_EQ(op->font.bold, c.negrito) << produto;
    EXPECT_TRUE(texts.filter(QRegularExpression(QStringLiteral("^%1[.,]").arg(c.ausente))).isEmpty()) << c.ausente;
  }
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
  EXPECT_EQ(kevra::erpdb::statementsInProgress(), QStringList());  // the preview closed, the dialog shows
  // No rows: the warning and nothing else.
  ScriptedMessageBoxes boxes;
  f.ui()->MemoTabela->setPlainText("090");
  f.B_Visualiza()->click();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().text, "Dados não encontrados, favor verificar os filtros !");
}

}  // namespace
