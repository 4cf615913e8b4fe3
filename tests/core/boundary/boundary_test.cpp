// Load, DBSync and LibExit of the plug-in, driven in-process: the main block's instances and
// their release order, the nine steps of the hand-over, and the login of Database1's own with
// its after-connect sequence.
#include "core/boundary/FormatSettings.h"
#include "core/boundary/HostHooks.h"
#include "core/boundary/Lifecycle.h"
#include "core/boundary/SharedInstances.h"
#include "core/datamodule/OwnLogin.h"
#include "core/datamodule/U_Datamodule_Library.h"
#include "core/erro/TF_Erro.h"
#include "core/lookup/TF_PesquisaGlobal.h"
#include "core/lookup/TF_PesquisaGlobal2.h"
#include "core/lookup/TF_PesquisaGlobal5.h"
#include "core/lookup/TF_PesquisaGlobal5Report.h"
#include "core/routines/U_KEVRA.h"
#include "platform/db/errors.h"
#include "platform/ui/application.h"
#include "platform/ui/guard.h"
#include "support/modal_test.h"
#include "support/qt_printers.h"
#include "support/scripted_dialect.h"

#include <QWidget>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

using kevra::test::ScriptedDialect;
using kevra::test::ScriptedRule;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

namespace {

// In the like pattern only % is a wildcard; the asterisks are part of the stored names. The order
// by n_value decides the order of the parameter list built from the rows.
const QString kSelectSession =
    "select * from kevra.kevra_session where name like '*BDE*%' order by n_value";
// Has the same condition as the select, so the rows deleted are those the select asks for. Both
// texts are compared literally with the statements sent.
const QString kDeleteSession = "delete kevra.kevra_session where name like '*BDE*%'";
const QString kRolePassword = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012";  // 29 characters

// Answers the select with the given rows. The key is a piece of its text that the delete, which
// has no "from", does not contain. The last field is an error text, empty for a statement that
// succeeds.
ScriptedRule sessionRows(std::vector<QVariantList> rows) {
  return {"from kevra.kevra_session", {"NAME", "C_VALUE", "N_VALUE"}, std::move(rows), {}};
}

// Runs the library's whole life around each test: the main block in SetUp, LibExit in TearDown.
// The shared instances are globals, so a test must not keep pointers to them beyond its LibExit.
class BoundaryTest : public ::testing::Test {
protected:
  // Only loads the library and prepares a session. Nothing is connected yet: a test either hands
  // the session over with DBSync or adoptHandle, or lets Database1 log in by itself.
  void SetUp() override {
    kevra::core::InicializaBiblioteca();
    session = kevra::test::scriptedSession(dialect);
  }
  void TearDown() override {
    // Many tests have called LibExit themselves; a repeated call frees nothing more.
    kevra::core::LibExit();
    // Deleting null does nothing, so these two lines also fit when LibExit has already freed the
    // dialog and nulled its variable.
    delete F_PesquisaGlobal5Report;
    F_PesquisaGlobal5Report = nullptr;
    // The exception handler and the format settings belong to the process, not to the fixture.
    // Left as they are, the decimal separator set by one test would change how the next one reads
    // numbers.
    kevra::ui::Application::instance().clearExceptionHandler();
    kevra::core::resetFormatSettings();
  }

  // Lets Database1 log in by itself on the scripted dialect, with the given settings.
  void allowOwnLogin(kevra::db::LoginSettings settings) {
    DataModule_Library->Database1().setLoginSettings(std::move(settings));
    // The connector captures the fixture and counts its calls. Database1 keeps it, but goes with
    // the data module in TearDown, while the fixture still exists.
    DataModule_Library->Database1().setConnector([this](const kevra::db::Database&) {
      ++logins;
      return kevra::test::scriptedSession(dialect);
    });
  }
  // All four settings are filled, so a test can take away a single one and know which the error is
  // about.
  static kevra::db::LoginSettings completeSettings() {
    kevra::db::LoginSettings s;
    s.serverName = "demo.db";
    s.adminUser = "admin";
    s.adminPassword = "secret";
    s.rolePassword = kRolePassword;
    return s;
  }

  // Records the release of the instance in `variable` into `freed`, and that the variable was
  // already null then.
  template <class T>
  void watch(T*& variable, const char* name) {
    // The variable is captured by reference, so the check reads the global at the moment of
    // destruction and not its value now. With watches as the context object the connection ends
    // when watches is destroyed, which happens before freed goes, since watches is declared later.
    QObject::connect(variable, &QObject::destroyed, &watches, [this, name, &variable] {
      freed.push_back(name);
      EXPECT_EQ(variable, nullptr) << name << " still set while it is freed";
    });
  }

  // Declared before session, which is built on it, so it is destroyed after it.
  ScriptedDialect dialect;
  std::unique_ptr<kevra::db::Session> session;
  // Calls of the connector set by allowOwnLogin. After DBSync this must stay 0, as the host's
  // session is used.
  int logins = 0;
  std::vector<std::string> freed;
  QObject watches;  // the watches end with the test
};

TEST_F(BoundaryTest, MainBlockCreatesHiddenInstancesOwnedByTheApplicationObject) {
  auto& app = kevra::ui::Application::instance();
  const std::vector<QWidget*> dialogs{F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5,
                                      F_PesquisaGlobal5Report, F_Erro};
  for (QWidget* w : dialogs) {
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(app.owns(w));
    EXPECT_FALSE(w->isVisible());
  }
  ASSERT_NE(DataModule_Library, nullptr);
  EXPECT_TRUE(app.owns(DataModule_Library));
  // Loading must not touch the database; a connection comes with DBSync or with the first query
  // that needs one.
  EXPECT_FALSE(DataModule_Library->Database1().connected());
  // Database1 can be found by its name as soon as the library is loaded, before it has any
  // connection.
  EXPECT_EQ(kevra::db::Database::find("DATA_BASE"), &DataModule_Library->Database1());
  EXPECT_EQ(kevra::core::formatSettings().ShortDateFormat, "dd/mm/yyyy");
  // Language 1 holds until a session's parameters name another.
  EXPECT_EQ(DataModule_Library->siLangDispatcher_Main().activeLanguage(), 1);
  EXPECT_EQ(kevra::core::estadoBiblioteca(), kevra::core::EstadoBiblioteca::Carregada);
}

// The five shared instances in their order; then, on the QApplication's thread, the windows the
// application object still holds, hidden (the report lookup among them): an unload, which may run
// on any thread, finds none of them left.
TEST_F(BoundaryTest, LibExitFreesInItsOrderNullingEachVariableFirstThenTheHiddenWindows) {
  // The order of these calls does not matter: freed is filled by the destructions themselves and
  // so shows the order of release.
  watch(F_PesquisaGlobal, "F_PesquisaGlobal");
  watch(F_PesquisaGlobal2, "F_PesquisaGlobal2");
  watch(F_PesquisaGlobal5, "F_PesquisaGlobal5");
  watch(F_Erro, "F_Erro");
  watch(DataModule_Library, "DataModule_Library");
  watch(F_PesquisaGlobal5Report, "F_PesquisaGlobal5Report");

  kevra::core::LibExit();
  // The report lookup comes last because it is not among the five shared instances and goes with
  // the hidden windows of the application object.
  EXPECT_THAT(freed, ElementsAre("F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5",
                                 "F_Erro", "DataModule_Library", "F_PesquisaGlobal5Report"));
  EXPECT_EQ(kevra::ui::Application::instance().ownedCount(), 0);

  // A second LibExit frees nothing.
  kevra::core::LibExit();
  // The count is still the six entries of the first call; an instance freed twice would add a
  // seventh.
  EXPECT_EQ(freed.size(), 6u);
  EXPECT_EQ(kevra::core::estadoBiblioteca(), kevra::core::EstadoBiblioteca::Liberada);
}

TEST_F(BoundaryTest, LibExitTakesOutOfTheHostsProcessAllButWhatAWindowLeftOpenNeeds) {
  const QString windows = "windows of the application object";
  const QString postRoutine = "post routine that releases the library when the QApplication ends";
  dialect.rules.push_back(sessionRows({{"*BDE*LANGUAGE", "2", 1}}));
  kevra::core::DBSync(session.get());
  // The matcher wants the complete list in any order, so a hook added to or dropped from the
  // library needs its entry changed here.
  EXPECT_THAT(kevra::core::hostHooksInPlace(),
              UnorderedElementsAre(postRoutine, windows, "window placement filter on the application",
                                   "file dialog guard on the application",
                                   "shared instances (lookup dialogs, error dialog, data module)",
                                   "error dialog as the exception handler", "translators of the session's language",
                                   "protected files source (the session's database files)"));
  // A non-modal dialog of the library's that the user keeps open: it stays, and its windows.
  auto* open = kevra::ui::Application::instance().create<QWidget>();
  // Being visible is what keeps this window: LibExit frees the hidden ones and leaves an open one
  // to the user.
  open->show();
  // An open window without a running loop does not make LibExit refuse. It reports success and
  // keeps only what the window needs.
  EXPECT_EQ(kevra::core::LibExit(), kevra::core::LibExitLiberada);
  EXPECT_THAT(kevra::core::hostHooksInPlace(), ElementsAre(postRoutine, windows));
  // Closed, it goes with the next LibExit, the windows with it.
  open->close();
  // Closing has only hidden the window; the next LibExit frees it. The post routine stays, as it
  // waits for the end of the QApplication.
  EXPECT_EQ(kevra::core::LibExit(), kevra::core::LibExitLiberada);
  EXPECT_THAT(kevra::core::hostHooksInPlace(), ElementsAre(postRoutine));
}

// The library's warnings ("kevra: ...") while it lives.
class Warnings {
 public:
  // Qt takes a plain function pointer as message handler, so the lambda cannot capture and writes
  // to a static list. The list is emptied first, because it still holds the texts of an earlier
  // test.
  Warnings() {
    texts().clear();
    previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
      if (m.startsWith(QLatin1String("kevra:"))) texts().push_back(m.toStdString());
    });
  }
  // Puts back the handler found at construction, so two of these objects have to be destroyed in
  // the reverse order of their creation.
  ~Warnings() { qInstallMessageHandler(previous_); }
  // One list for the process, without a lock. A test that warns from a second thread has to join
  // it before reading.
  static std::vector<std::string>& texts() {
    static std::vector<std::string> t;
    return t;
  }

 private:
  // May be null, which Qt takes as a request for its default handler.
  QtMessageHandler previous_;
};

TEST_F(BoundaryTest, LibExitWhileALoopOfTheLibraryRunsIsRefusedByItsResultAndFreesNothing) {
  Warnings warnings;
  QWidget outer;
  outer.setWindowTitle(QStringLiteral("Envio"));
  {
    // The objects need names: an unnamed temporary would end with its own statement, and nothing
    // would be running at the call of LibExit.
    const kevra::ui::Running export_;  // an export, no window of its own
    const kevra::ui::Running dialog(&outer);
    // The blanks around the title show that the warning trims it: the text expected below is
    // "Pesquisa" directly inside the quotes.
    F_PesquisaGlobal5->setWindowTitle(QStringLiteral(" Pesquisa "));
    const kevra::ui::Running lookup(F_PesquisaGlobal5);
    EXPECT_EQ(kevra::core::LibExit(), kevra::core::LibExitEmUso);
    // Three loops are running but there is one warning, and it names the window of the innermost,
    // the lookup, not "Envio".
    ASSERT_EQ(Warnings::texts().size(), 1u);
    EXPECT_THAT(Warnings::texts().back(), HasSubstr("a janela \"Pesquisa\" está aberta"));
    EXPECT_NE(F_PesquisaGlobal5, nullptr);
    EXPECT_NE(DataModule_Library, nullptr);
    EXPECT_EQ(kevra::core::estadoBiblioteca(), kevra::core::EstadoBiblioteca::Carregada);
  }
  {
    // With no window to name, the warning falls back to a general wording.
    const kevra::ui::Running task;  // a long task without a window
    EXPECT_EQ(kevra::core::LibExit(), kevra::core::LibExitEmUso);
    EXPECT_THAT(Warnings::texts().back(), HasSubstr("uma de suas janelas ou tarefas"));
  }
  // An event handler of the library's runs under its guard: the same.
  kevra::ui::runGuarded([] { EXPECT_EQ(kevra::core::LibExit(), kevra::core::LibExitEmUso); });
  EXPECT_NE(F_Erro, nullptr);
  // The same call succeeds once nothing runs any more, so a refusal leaves no state behind that
  // would block a later release.
  EXPECT_EQ(kevra::core::LibExit(), kevra::core::LibExitLiberada);
  EXPECT_EQ(F_PesquisaGlobal5, nullptr);
}

TEST_F(BoundaryTest, ACallFromAnotherThreadIsRefusedAndChangesNothing) {
  Warnings warnings;
  std::int32_t result = -1;
  std::string exportError;
  std::thread other([&] {
    // LibExit reports the wrong thread by its result, while the check used for exports throws.
    // Both are tried in the one thread.
    result = kevra::core::LibExit();
    try {
      kevra::core::exigeBibliotecaAtiva("DBSync");
    } catch (const std::exception& e) {
      // The exception has to be caught inside the thread; one that leaves the thread function ends
      // the process.
      exportError = e.what();
    }
  });
  // Joined before the checks: only then may result and exportError be read here.
  other.join();
  EXPECT_EQ(result, kevra::core::LibExitOutraThread);
  ASSERT_FALSE(Warnings::texts().empty());
  EXPECT_THAT(Warnings::texts().back(), HasSubstr("LibExit: chamada fora da thread da QApplication"));
  EXPECT_THAT(exportError, HasSubstr("DBSync: chamada fora da thread da QApplication"));
  // A refused call must leave the instances and the state as they were, so the library can still
  // be used from the right thread.
  EXPECT_NE(F_PesquisaGlobal, nullptr);
  EXPECT_NE(DataModule_Library, nullptr);
  EXPECT_EQ(kevra::core::estadoBiblioteca(), kevra::core::EstadoBiblioteca::Carregada);
}

TEST_F(BoundaryTest, TheEndOfTheQApplicationReleasesEachInstanceOnceWithItsVariableNullFirst) {
  watch(F_PesquisaGlobal, "F_PesquisaGlobal");
  watch(F_PesquisaGlobal5, "F_PesquisaGlobal5");
  watch(F_PesquisaGlobal5Report, "F_PesquisaGlobal5Report");
  watch(DataModule_Library, "DataModule_Library");

  // Called directly because the real moment, the end of the QApplication, would leave no
  // application to test with.
  kevra::core::encerraComAAplicacao();  // what the QApplication's post routine runs
  // Only four instances are watched, so four names are expected. The data module again comes
  // before the report lookup, as in LibExit.
  EXPECT_THAT(freed, ElementsAre("F_PesquisaGlobal", "F_PesquisaGlobal5", "DataModule_Library",
                                 "F_PesquisaGlobal5Report"));
  // A state of its own, apart from Liberada, so that the error of a late export can say that the
  // application ended and not that LibExit was called.
  EXPECT_EQ(kevra::core::estadoBiblioteca(), kevra::core::EstadoBiblioteca::AplicacaoEncerrada);
  // Unlike after LibExit, not even the post routine remains.
  EXPECT_THAT(kevra::core::hostHooksInPlace(), ::testing::IsEmpty());
  try {
    kevra::core::exigeBibliotecaAtiva("Ex_F_RTabelaPrecoEmail");
    ADD_FAILURE() << "an export ran after the end of the QApplication";
  } catch (const std::exception& e) {
    EXPECT_THAT(e.what(), HasSubstr("Ex_F_RTabelaPrecoEmail: a QApplication do host terminou"));
  }
  // LibExit afterwards frees nothing more, and says it is done.
  EXPECT_EQ(kevra::core::LibExit(), kevra::core::LibExitLiberada);
  EXPECT_EQ(freed.size(), 4u);
}

TEST_F(BoundaryTest, AWindowLeftOpenAfterLibExitSaysTheLibraryIsFinished) {
  kevra::ui::ScriptedMessageBoxes boxes;
  // ASSERT, because the rest makes sense only if the library was really released.
  ASSERT_EQ(kevra::core::LibExit(), kevra::core::LibExitLiberada);
  // A handler of a dialog still open fails as any does once the data module is gone.
  kevra::ui::runGuarded([] { throw std::runtime_error("Banco de dados \"Data_Base\" não encontrado."); });
  ASSERT_EQ(boxes.count(), 1);
  // After LibExit the box gives the cause, the finished library, in place of the error's own text,
  // which would only name a database that is gone.
  EXPECT_THAT(boxes.last().text.toStdString(), HasSubstr("finalizada por LibExit"));
  EXPECT_THAT(boxes.last().text.toStdString(), ::testing::Not(HasSubstr("Data_Base")));
  // The main block, run again (a library loaded anew in a process that links it), starts afresh.
  kevra::core::InicializaBiblioteca();
  // Running the main block again ends that replacement: the error's own text is shown once more.
  kevra::ui::runGuarded([] { throw std::runtime_error("outro erro"); });
  EXPECT_EQ(boxes.last().text, QStringLiteral("outro erro"));
}

TEST_F(BoundaryTest, ExportsAfterLibExitRaiseAClearError) {
  kevra::core::LibExit();
  try {
    kevra::core::exigeBibliotecaAtiva("DBSync");
    FAIL() << "no error after LibExit";
  } catch (const std::exception& e) {
    // The message has to name both the export that was called and LibExit as the reason.
    EXPECT_THAT(e.what(), HasSubstr("DBSync"));
    EXPECT_THAT(e.what(), HasSubstr("LibExit"));
  }
}

TEST_F(BoundaryTest, DBSyncTakesTheRowsAsParametersWithTheMarkerRemovedAndDeletesThem) {
  // Each marker within a name is removed, so "*BDE*A*BDE*B" becomes "AB". A null value gives
  // "EMPTY=" with nothing after the sign, and a marker in small letters is not recognised, so
  // "*bde*CASE" keeps it.
  dialect.rules.push_back(sessionRows({{"*BDE*DEFAULT COMPANY", "3", 1},
                                       {"*BDE*LANGUAGE", "2", 2},
                                       {"*BDE*A*BDE*B", "x", 3},
                                       {"*BDE*EMPTY", QVariant(), 4},
                                       {"*bde*CASE", "y", 5}}));
  kevra::core::DBSync(session.get());

  // ElementsAre fixes the order too: deleting first would lose the rows before they are read.
  EXPECT_THAT(dialect.statements(), ElementsAre(kSelectSession, kDeleteSession));
  kevra::db::Database& db = DataModule_Library->Database1();
  EXPECT_EQ(db.params(), (QStringList{"DEFAULT COMPANY=3", "LANGUAGE=2", "AB=x", "EMPTY=", "*bde*CASE=y"}));
  // The host's session itself is taken over, not a new one opened with its data.
  EXPECT_EQ(db.handle(), session.get());
  EXPECT_EQ(DataModule_Library->siLangDispatcher_Main().activeLanguage(), 2);
  EXPECT_TRUE(kevra::ui::Application::instance().hasExceptionHandler());
  EXPECT_EQ(logins, 0);
}

TEST_F(BoundaryTest, LeParametrosSessaoEndsEveryLineWithCrLf) {
  dialect.rules.push_back(sessionRows({{"*BDE*LANGUAGE", "3", 1}, {"*BDE*SERVER NAME", "db", 2}}));
  // Adopting the handle gives the read its session without DBSync, whose delete and language
  // change are not wanted here.
  DataModule_Library->Database1().adoptHandle(session.get());
  // The last line ends with CR LF as well; it is a terminator and not a separator between lines.
  EXPECT_EQ(kevra::core::LeParametrosSessao(), "LANGUAGE=3\r\nSERVER NAME=db\r\n");
}

TEST_F(BoundaryTest, DBSyncWithoutRowsEmptiesTheListAndResetsTheLanguage) {
  dialect.rules.push_back(sessionRows({{"*BDE*LANGUAGE", "3", 1}}));
  kevra::core::DBSync(session.get());
  EXPECT_EQ(DataModule_Library->siLangDispatcher_Main().activeLanguage(), 3);

  // The second call finds the rows gone.
  dialect.rules.clear();
  kevra::core::DBSync(session.get());
  // The list is replaced, not added to, so LANGUAGE=3 of the first call is gone and the language
  // falls back to 1.
  EXPECT_TRUE(DataModule_Library->Database1().params().isEmpty());
  EXPECT_EQ(DataModule_Library->siLangDispatcher_Main().activeLanguage(), 1);
}

TEST_F(BoundaryTest, LanguageDefaultsToPortuguese) {
  // Blanks around the number are accepted. Empty text, letters, "2.0" and the unknown number 9
  // give 1. As the cases share one library, " 3 " followed by "" also shows that the earlier
  // language does not stick.
  const struct {
    QString value;
    int language;
  } cases[] = {{"2", 2}, {"3", 3}, {" 3 ", 3}, {"", 1}, {"abc", 1}, {"2.0", 1}, {"9", 1}};
  for (const auto& c : cases) {
    // Assigned, not appended, so that the row of the previous case cannot answer first.
    dialect.rules = {sessionRows({{"*BDE*LANGUAGE", c.value, 1}})};
    kevra::core::DBSync(session.get());
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main().activeLanguage(), c.language)
        << c.value.toStdString();
  }
}

TEST_F(BoundaryTest, AFailingReadKeepsTheOldListAndLanguageAndTheAdoptedHandle) {
  dialect.rules.push_back(sessionRows({{"*BDE*LANGUAGE", "2", 1}, {"*BDE*X", "1", 2}}));
  kevra::core::DBSync(session.get());
  const QStringList before = DataModule_Library->Database1().params();

  ScriptedDialect broken;
  // The rule carries an error text in place of rows, so the select itself fails and no delete
  // follows from it.
  broken.rules.push_back({"kevra_session", {}, {}, "ORA-00942: table or view does not exist"});
  auto brokenSession = kevra::test::scriptedSession(broken);
  EXPECT_THROW(kevra::core::DBSync(brokenSession.get()), kevra::db::DatabaseError);
  EXPECT_EQ(DataModule_Library->Database1().params(), before);
  EXPECT_EQ(DataModule_Library->siLangDispatcher_Main().activeLanguage(), 2);
  // The handle is adopted before the rows are read and is not given back on failure. List and
  // language change only after a successful read.
  EXPECT_EQ(DataModule_Library->Database1().handle(), brokenSession.get());
  EXPECT_TRUE(kevra::ui::Application::instance().hasExceptionHandler());
}

TEST_F(BoundaryTest, DBSyncRefusesAMissingHandle) {
  // The null handle is refused before anything is adopted, as the unconnected database below
  // shows.
  EXPECT_THROW(kevra::core::DBSync(nullptr), std::invalid_argument);
  EXPECT_FALSE(DataModule_Library->Database1().connected());
}

TEST_F(BoundaryTest, OwnLoginRunsTheAfterConnectSequenceBeforeTheQuery) {
  allowOwnLogin(completeSettings());
  dialect.rules.push_back({"Get_Empresa", {"EMPRESA"}, {{1}}, {}});
  // No handle was adopted, so this first query makes Database1 log in through the connector.
  kevra::core::EmpresaAtual();
  EXPECT_EQ(logins, 1);
  const QStringList statements = dialect.statements();
  // Three statements of the after-connect sequence and then the query that caused the login.
  ASSERT_EQ(statements.size(), 4);
  // The password stands in the statement's text and not in a bound parameter, which is why a
  // malformed one must be stopped before this point.
  EXPECT_EQ(statements[0], "SET ROLE KEVRA_USER IDENTIFIED BY " + kRolePassword);
  EXPECT_EQ(statements[1], "BEGIN KEVRA.SET_NLS_PARAMETERS; END;");
  EXPECT_EQ(statements[2], "BEGIN KEVRA.PKG_KEVRA.SET_EMPRESA(:empresa); END;");
  // No default company was handed over, so company 1 is set. The value is bound as a double, since
  // a company may have a fractional part when read from text.
  EXPECT_EQ(dialect.log[2].param("empresa"), QVariant(1.0));
  EXPECT_EQ(statements[3], "select KEVRA.PKG_KEVRA.Get_Empresa EMPRESA from dual");
}

TEST_F(BoundaryTest, DBSyncIsNoLogin) {
  // Own login is made possible on purpose: the count of 0 then means that it was not needed, not
  // that it was out of reach.
  allowOwnLogin(completeSettings());
  dialect.rules.push_back({"Get_Empresa", {"EMPRESA"}, {{1}}, {}});
  kevra::core::DBSync(session.get());
  kevra::core::EmpresaAtual();
  EXPECT_EQ(logins, 0);
  // The after-connect sequence belongs to the own login alone; a session from the host must not
  // have its role changed.
  for (const QString& s : dialect.statements()) EXPECT_FALSE(s.contains("SET ROLE")) << s.toStdString();
}

TEST_F(BoundaryTest, DefaultCompanyOfTheParameterListWithDefaultOne) {
  // The separator decides what counts as a number: "2.5" gives 2.5 with a point but 1 with a
  // comma, where "2,5" is the valid form. Text that is no number, an empty value and a missing
  // name all give 1.
  const struct {
    std::optional<QString> value;
    QChar separator;
    QVariant empresa;
  } cases[] = {
      {"2", '.', 2.0},   {"", '.', 1.0},    {std::nullopt, '.', 1.0}, {"abc", '.', 1.0},
      {"2.5", ',', 1.0}, {"2,5", ',', 2.5}, {"2.5", '.', 2.5},
  };
  for (const auto& c : cases) {
    // Set before the open, because the text is converted during the after-connect sequence.
    kevra::core::formatSettings().DecimalSeparator = c.separator;
    allowOwnLogin(completeSettings());
    kevra::db::Database& db = DataModule_Library->Database1();
    // The database is still open from the previous case; closed first, open() below logs in again
    // and runs the sequence.
    db.close();
    db.setParams(c.value ? QStringList{"DEFAULT COMPANY=" + *c.value} : QStringList{"X=1"});
    // Emptied in each pass, so that index 2 is the company statement of this login and not of an
    // earlier one.
    dialect.log.clear();
    db.open();
    // Opened directly, without a query, so only the three statements of the sequence are logged.
    ASSERT_EQ(dialect.log.size(), 3u);
    EXPECT_EQ(dialect.log[2].param("empresa"), c.empresa) << c.value.value_or("<missing>").toStdString();
  }
}

TEST_F(BoundaryTest, AFailingStatementStopsTheSequenceAndReachesTheQuery) {
  allowOwnLogin(completeSettings());
  dialect.rules.push_back({"SET_NLS_PARAMETERS", {}, {}, "ORA-06550: NLS failed"});
  try {
    kevra::core::EmpresaAtual();
    FAIL() << "no error";
  } catch (const kevra::db::DatabaseError& e) {
    EXPECT_THAT(e.what(), HasSubstr("NLS failed"));
  }
  const QStringList statements = dialect.statements();
  // The role statement and the failing one. Neither the company statement nor the query itself may
  // follow a sequence that broke off.
  ASSERT_EQ(statements.size(), 2);
  EXPECT_TRUE(statements[1].contains("SET_NLS_PARAMETERS"));
}

TEST_F(BoundaryTest, OwnLoginNamesAMissingOrMalformedSettingButNeverItsValue) {
  const struct {
    const char* missing;
    void (*clear)(kevra::db::LoginSettings&);
  } cases[] = {
      {"KEVRA_DB_SERVER", [](kevra::db::LoginSettings& s) { s.serverName.reset(); }},
      {"KEVRA_DB_ADMIN_USER", [](kevra::db::LoginSettings& s) { s.adminUser.reset(); }},
      {"KEVRA_DB_ADMIN_PASSWORD", [](kevra::db::LoginSettings& s) { s.adminPassword.reset(); }},
      {"KEVRA_DB_ROLE_PASSWORD", [](kevra::db::LoginSettings& s) { s.rolePassword.reset(); }},
      {"KEVRA_DB_ROLE_PASSWORD", [](kevra::db::LoginSettings& s) { s.rolePassword = "abc' OR 1=1"; }},
  };
  for (const auto& c : cases) {
    // A fresh complete set in each pass, so that exactly one setting is wrong at a time.
    kevra::db::LoginSettings settings = completeSettings();
    c.clear(settings);
    DataModule_Library->Database1().setLoginSettings(settings);
    // The plug-in's own connector: it checks the settings before it opens anything.
    DataModule_Library->Database1().setConnector(
        c.missing == std::string("KEVRA_DB_ROLE_PASSWORD")
            ? kevra::db::Database::Connector([this](const kevra::db::Database&) {
                // For the role password the connection has to succeed: the setting is checked
                // after it, yet before the first statement. The other three are checked by the
                // plug-in's own connector.
                return kevra::test::scriptedSession(dialect);
              })
            : kevra::db::Database::Connector(&kevra::core::ownLoginSession));
    dialect.log.clear();
    try {
      // Any query would do; it is here to make Database1 log in.
      kevra::core::UsuarioBanco();
      ADD_FAILURE() << "no error without " << c.missing;
    } catch (const std::exception& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.missing));
      // The comparison minds the case, so the setting name KEVRA_DB_ADMIN_USER in a message does
      // not count as the value "admin".
      for (const char* secret : {"secret", "admin", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012", "OR 1=1"})
        EXPECT_THAT(e.what(), ::testing::Not(HasSubstr(secret)));
    }
    // Not even the first statement of the sequence may be sent, for the role password cases
    // included, although their connection was made.
    EXPECT_TRUE(dialect.log.empty()) << "a statement ran without " << c.missing;
  }
}

}  // namespace
