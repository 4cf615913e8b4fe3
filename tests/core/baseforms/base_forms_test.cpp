// The base forms driven offscreen: Enter navigation, Esc through B_Sair, the search button and
// title clicks on a grid over a real query.
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

#include "core/baseforms/TF_Consult_Form5.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/query_model.h"
#include "platform/ui/application.h"
#include "platform/ui/message_box.h"
#include "support/modal_test.h"

namespace {

// A consultation form with two edits, a memo and a grid, like the forms built on it.
class ConsultaTeste : public TF_Consult_Form5 {
 public:
  // The layout gives the controls the client area as parent, so the form frees them although the
  // member initializers create them without one. The Enter test expects the focus to pass through
  // them in this order: edt1, edt2, memo.
  ConsultaTeste() {
    auto* layout = clientArea()->layout();
    for (QWidget* w : std::initializer_list<QWidget*>{edt1, edt2, memo, grid}) layout->addWidget(w);
    edt1->setObjectName("edt1");
    edt2->setObjectName("edt2");
    auto* model = new QStandardItemModel(2, 3, this);
    // Two rows by three columns: the Enter test can step from column 1 to the last column, 2, wrap
    // to 0, and see that row 1 is kept.
    grid->setModel(model);
    // A table view by default opens an editor on any key. The editor would take the focus, which
    // the Key_A step of the Enter test expects to stay on the grid.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FormCreate();
  }
  // Counts the call before handing it on to the base, so the form still closes. The count lets the
  // Esc test tell a close through this handler from a window that merely went away.
  void B_SairClick() override {
    ++sairClicks;
    TF_Consult_Form5::B_SairClick();
  }
  QLineEdit* edt1 = new QLineEdit;
  QLineEdit* edt2 = new QLineEdit;
  QPlainTextEdit* memo = new QPlainTextEdit;
  QTableView* grid = new QTableView;
  int sairClicks = 0;
};

// Keyboard focus exists only in the active window, so tests that type or check the focus call this
// first. A failing ASSERT leaves just this helper: the failure is recorded and the calling test
// runs on.
void showActive(QWidget* w) {
  w->show();
  QApplication::setActiveWindow(w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
}

// Needs showActive first, since the check asks for the focus widget of the whole application.
// Pending events are processed before the check, so that what the focus change set off is done
// when typing starts.
void focus(QWidget* w) {
  w->setFocus(Qt::OtherFocusReason);
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), w);
}

}  // namespace

TEST(BaseForms, DesignsCarryTheirToolBarButtonsInOrder) {
  ConsultaTeste form;
  EXPECT_EQ(form.windowTitle(), "<Inserir um Título>");
  EXPECT_EQ(form.B_Sair()->text(), "&Sair");
  EXPECT_EQ(form.B_Sair()->toolTip(), "Fechar a janela");
  EXPECT_EQ(form.B_Localiza()->text(), "&Localizar");
  // The form is never shown here, so isVisible would be false for both buttons. isHidden tells a
  // button that was hidden on purpose from one that only waits for its window.
  EXPECT_TRUE(form.b_grafico()->isHidden());
  EXPECT_FALSE(form.b_imprime()->isHidden());
  auto* layout = form.ToolBar1()->layout();
  QStringList order;
  // Goes by layout position, which is what the user sees, and passes over layout items that hold
  // no widget, such as spacers.
  for (int i = 0; i < layout->count(); ++i)
    if (QWidget* w = layout->itemAt(i)->widget()) order << w->objectName();
  EXPECT_EQ(order, QStringList({"Panel_Separator_1", "B_Sair", "ToolButton_Divider1", "B_Localiza",
                                "b_detalhe", "b_imprime", "b_grafico"}));
  // Esc belongs to the action, not to a key handler of the window; the action also stands in the
  // popup menu.
  EXPECT_EQ(form.Sair1()->shortcut(), QKeySequence(Qt::Key_Escape));
  EXPECT_TRUE(form.PopupMenu3()->actions().contains(form.Sair1()));
  TF_Single_Form5 single;
  EXPECT_EQ(single.B_Sair()->toolTip(), "Fechar a tela");
}

TEST(BaseForms, EnterMovesFocusAndWrapsGridColumns) {
  ConsultaTeste form;
  showActive(&form);
  focus(form.edt1);
  // A line edit emits returnPressed when it gets the key itself. A count of 0 while the focus
  // moves on therefore shows that the form took the key first.
  QSignalSpy returned(form.edt1, &QLineEdit::returnPressed);
  QTest::keyClick(form.edt1, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), form.edt2);
  EXPECT_EQ(returned.count(), 0) << "Enter is swallowed by the form";
  QTest::keyClick(form.edt2, Qt::Key_Enter);  // the keypad Enter too
  EXPECT_EQ(QApplication::focusWidget(), form.memo);

  // In the memo Enter is text: the focus stays and one line break is added, so the form has to let
  // the key through here.
  QTest::keyClick(form.memo, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), form.memo);
  EXPECT_EQ(form.memo->toPlainText(), "\n") << "a memo handles Enter itself";

  focus(form.grid);
  // Starts at row 1, column 1. The first Enter goes to column 2, the last; the second wraps to
  // column 0 of the same row and does not go down to the next.
  form.grid->setCurrentIndex(form.grid->model()->index(1, 1));
  QSignalSpy activated(form.grid, &QAbstractItemView::activated);
  QTest::keyClick(form.grid, Qt::Key_Return);
  EXPECT_EQ(form.grid->currentIndex().column(), 2);
  EXPECT_EQ(form.grid->currentIndex().row(), 1);
  QTest::keyClick(form.grid, Qt::Key_Return);
  EXPECT_EQ(form.grid->currentIndex().column(), 0) << "from the last column back to the first";
  EXPECT_EQ(QApplication::focusWidget(), form.grid);
  EXPECT_EQ(activated.count(), 2) << "the key reaches the grid as well";

  // With the property set the form leaves Enter to the control. The current cell was in column 0
  // and stays there; the form's own handling would have moved it to column 1.
  form.grid->setProperty(TF_Single_Form5::kSelfHandlesEnter, true);
  QTest::keyClick(form.grid, Qt::Key_Return);
  EXPECT_EQ(form.grid->currentIndex().column(), 0);

  QTest::keyClick(form.grid, Qt::Key_A);  // other keys are left alone
  EXPECT_EQ(QApplication::focusWidget(), form.grid);
}

TEST(BaseForms, EscClosesThroughB_Sair) {
  ConsultaTeste form;
  showActive(&form);
  focus(form.edt2);
  QTest::keyClick(form.edt2, Qt::Key_Escape);
  EXPECT_EQ(form.sairClicks, 1);
  EXPECT_FALSE(form.isVisible());

  // No control is given the focus here and the key goes to the window itself, so closing by Esc
  // does not depend on a focused edit.
  TF_Single_Form5 single;
  showActive(&single);
  QTest::keyClick(&single, Qt::Key_Escape);
  EXPECT_FALSE(single.isVisible());
}

TEST(BaseForms, HandlerExceptionGoesToTheApplicationHandler) {
  struct Falha : TF_Single_Form5 {
    void B_SairClick() override { throw std::runtime_error("ORA-20001: falhou"); }
  } form;
  // Stands ready for the second click. The count of 1 after both clicks also proves that the first
  // one, taken by the handler, showed no box.
  kevra::ui::ScriptedMessageBoxes boxes;
  QString seen;
  // The handler holds a reference to the local seen and is kept by the application singleton, so
  // it has to be cleared before this test ends.
  kevra::ui::Application::instance().setExceptionHandler(
      [&](const std::exception& e) { seen = QString::fromUtf8(e.what()); });
  form.B_Sair()->click();
  kevra::ui::Application::instance().clearExceptionHandler();
  EXPECT_EQ(seen, "ORA-20001: falhou");
  // The same error with no handler set: now its text appears in a message box.
  form.B_Sair()->click();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().text, "ORA-20001: falhou");
}

TEST(BaseForms, LocalizarTakesTheFocusAwayAndRunsTheExitHandling) {
  ConsultaTeste form;
  showActive(&form);
  focus(form.edt1);
  QTest::keyClicks(form.edt1, "12");
  QSignalSpy finished(form.edt1, &QLineEdit::editingFinished);
  // click() on a button does not move the focus by itself, so the lost focus and the
  // editingFinished signal come from the button's handler. An edit still being typed in is thereby
  // finished before the search.
  form.B_Localiza()->click();
  EXPECT_EQ(finished.count(), 1);
  // Asks the form, not the application: the form must not even remember a control that would get
  // the focus back.
  EXPECT_EQ(form.focusWidget(), nullptr);
}

namespace {

// Gives the title tests a real SQLite table whose orders differ: by ID the names run c, a, b; by
// NOME the IDs run 2, 3, 1. A result in the wrong order cannot pass by chance.
class TitleClick : public ::testing::Test {
 protected:
  void SetUp() override {
    auto db = QSqlDatabase::addDatabase("QSQLITE", "baseforms");
    // The table lives in this one connection, which the session below takes up by its name,
    // "baseforms"; a second connection to :memory: would find an empty database.
    db.setDatabaseName(":memory:");
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("CREATE TABLE T (ID INTEGER, NOME TEXT)"));
    ASSERT_TRUE(q.exec("INSERT INTO T VALUES (1,'c'),(2,'a'),(3,'b')"));
    session_ = std::make_unique<kevra::db::Session>("baseforms", &dialect_);
    // The database gets a bare pointer while session_ keeps the ownership, hence the order in
    // TearDown.
    database_.adoptHandle(session_.get());
  }
  // Lets go from the outside in: the database drops the handle, then the session dies, and only
  // then is the connection removed, because Qt wants no user of a connection left by that time.
  void TearDown() override {
    database_.close();
    session_.reset();
    QSqlDatabase::removeDatabase("baseforms");
  }
  // Declared before session_, which holds its address, so it is destroyed after it.
  kevra::db::NativeDialect dialect_;
  std::unique_ptr<kevra::db::Session> session_;
  kevra::db::Database database_{"Data_Base"};
};

// Loads the remaining rows first: rowCount of a model that fetches in portions covers only the
// rows fetched so far.
QStringList column(QTableView* grid, int c) {
  while (grid->model()->canFetchMore({})) grid->model()->fetchMore({});
  QStringList values;
  for (int r = 0; r < grid->model()->rowCount(); ++r)
    values << grid->model()->index(r, c).data().toString();
  return values;
}

}  // namespace

TEST_F(TitleClick, HeaderClickReordersTheGridsQuery) {
  ConsultaTeste form;
  kevra::db::Query query;
  // Has a WHERE marker but no ORDER BY marker, so the first click finds no place for the ordering
  // and appends both markers, although one of them is there already.
  query.setSql({"SELECT ID, NOME", "  FROM T", "/* Clausula WHERE */", "WHERE ID > :minimo"});
  query.paramByName("minimo").setAsInteger(1);
  query.open();
  kevra::db::QueryModel model(&query);
  form.grid->setModel(&model);
  form.ligaCliqueTitulo(form.grid);
  showActive(&form);
  EXPECT_EQ(TF_Consult_Form5::queryOf(form.grid), &query);

  // A real mouse click on the header, so the connection made by ligaCliqueTitulo is tested too. It
  // lands 5 pixels inside the section, away from the edge where a header is resized.
  auto clickTitle = [&](int c) {
    QHeaderView* header = form.grid->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(c) + 5, header->height() / 2));
  };
  clickTitle(1);
  EXPECT_EQ(query.sql(), QStringList({"SELECT ID, NOME", "  FROM T", "/* Clausula WHERE */",
                                      "WHERE ID > :minimo", "/* Clausula WHERE */",
                                      "/* Clausula ORDER BY */", "ORDER BY \"NOME\""}));
  // With :minimo still 1 the rows 2/a and 3/b remain. A parameter lost in the rewrite would not
  // give these two.
  EXPECT_EQ(column(form.grid, 1), QStringList({"a", "b"})) << "the filter's parameter is kept";
  clickTitle(0);
  // mid(4) skips the four original lines. The second click finds the marker left by the first and
  // replaces from there on, so the markers do not pile up.
  EXPECT_EQ(query.sql().mid(4), QStringList({"/* Clausula WHERE */", "/* Clausula ORDER BY */",
                                             "ORDER BY \"ID\""}));
  EXPECT_EQ(column(form.grid, 0), QStringList({"2", "3"}));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(TitleClick, AFailingReopenRestoresTheCursorAndReachesTheHandler) {
  ConsultaTeste form;
  kevra::db::Query query;
  query.setSql({"SELECT ID, NOME FROM T LIMIT 2"});  // no ordering may follow a LIMIT here
  query.open();
  kevra::db::QueryModel model(&query);
  form.grid->setModel(&model);
  QString seen;
  kevra::ui::Application::instance().setExceptionHandler(
      [&](const std::exception& e) { seen = QString::fromUtf8(e.what()); });
  // Calls the handler directly, without a header click. The error has to leave CliqueTitulo for
  // runGuarded to pass it to the handler set above.
  kevra::ui::runGuarded([&] { form.CliqueTitulo(form.grid, 0); });
  kevra::ui::Application::instance().clearExceptionHandler();
  EXPECT_FALSE(seen.isEmpty());
  // The rewritten text stays in the query after the failed open; only the cursor is put back.
  EXPECT_EQ(query.sql().last(), "ORDER BY \"ID\"");
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
