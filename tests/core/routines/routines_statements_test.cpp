// The global routines' statements and bindings, on a session that records them: the exact
// texts, the kinds of value InsereClausulaIn takes and refuses, the identifier checks, and the
// errors each routine raises.
#include "core/boundary/FormatSettings.h"
#include "core/boundary/Lifecycle.h"
#include "core/boundary/SharedInstances.h"
#include "core/datamodule/U_Datamodule_Library.h"
#include "core/lookup/TF_PesquisaGlobal5Report.h"
#include "core/routines/U_KEVRA.h"
#include "platform/db/errors.h"
#include "support/qt_printers.h"
#include "support/scripted_dialect.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace kevra::core;
using kevra::test::ScriptedDialect;
using ::testing::HasSubstr;

namespace {

// Runs the global routines against a session whose dialect keeps each statement with its bound
// values and answers from the rules a test sets up. A test fills dialect.rules, calls a routine,
// then compares its result or error with what dialect.log holds. Statements are compared as whole
// texts, so a changed blank or line break in a routine fails here.
class RoutinesStatementsTest : public ::testing::Test {
protected:
  void SetUp() override {
    InicializaBiblioteca();
    session = kevra::test::scriptedSession(dialect);
    // The database gets a raw pointer; the fixture keeps ownership of the session, which therefore
    // has to outlive the library's use of it.
    DataModule_Library->Database1().adoptHandle(session.get());
  }
  // Runs before the members are destroyed, so LibExit still finds the session and dialect alive.
  // The report pointer is a global: it is set to null after the delete so that the next test does
  // not meet a dangling one.
  void TearDown() override {
    LibExit();
    delete F_PesquisaGlobal5Report;
    F_PesquisaGlobal5Report = nullptr;
    resetFormatSettings();
  }
  // The size check does not stop the test; with several statements logged, the last one is
  // returned. The reference points into dialect.log, so it must not be used after the log is
  // cleared or grows.
  const kevra::test::RecordedStatement& only() {
    EXPECT_EQ(dialect.log.size(), 1u);
    return dialect.log.back();
  }

  // Declared before the session, which holds a pointer to it: members are destroyed in reverse
  // order, so the session goes first.
  ScriptedDialect dialect;
  std::unique_ptr<kevra::db::Session> session;
};

TEST_F(RoutinesStatementsTest, InsereClausulaInPutsEachKindOfValueInItsColumn) {
  // Set here so that 2.5 is bound as "2,5" whatever the default separator is; TearDown restores
  // the settings.
  formatSettings().DecimalSeparator = ',';
  const struct {
    const char* kind;
    QVariant value;
    QString column;  // the second line of the statement, as the work table's writer spells it
    QString text;    // DADOS as bound
  } cases[] = {
      {"int", QVariant(int(42)), "NUMERO ) ", "42"},
      {"short", QVariant::fromValue<short>(-7), "NUMERO ) ", "-7"},
      {"uchar", QVariant::fromValue<uchar>(200), "NUMERO ) ", "200"},
      {"float", QVariant::fromValue<float>(2.5f), "NUMERO ) ", "2,5"},
      {"double", QVariant(1234.75), "NUMERO ) ", "1234,75"},
      {"QDate", QVariant(QDate(2026, 3, 7)), "DATA )", "07/03/2026"},
      {"QDateTime midnight", QVariant(QDateTime(QDate(2026, 3, 7), QTime(0, 0))), "DATA )", "07/03/2026"},
      {"QDateTime", QVariant(QDateTime(QDate(2026, 3, 7), QTime(8, 30, 5))), "DATA )", "07/03/2026 08:30:05"},
      {"QString", QVariant(QString("Maçã")), "CARACTER ) ", "Maçã"},
      {"empty QString", QVariant(QString()), "CARACTER ) ", ""},
  };
  for (const auto& c : cases) {
    // only() expects a single statement, so the previous case's must go first.
    dialect.log.clear();
    InsereClausulaIn(3, c.value);
    const auto& s = only();
    EXPECT_EQ(s.sql, "INSERT INTO KEVRA.CLAUSULA_IN ( CHAVE , \n" + c.column + "\nVALUES ( :CHAVE , :DADOS )")
        << c.kind;
    EXPECT_EQ(s.param("CHAVE"), QVariant(qlonglong(3))) << c.kind;
    // DADOS is bound as text for numbers and dates too. A QDateTime at midnight loses its time
    // part and reads like a QDate, while 08:30:05 is kept.
    EXPECT_EQ(s.param("DADOS"), QVariant(c.text)) << c.kind;
  }
}

// The type decides, not the value: a qlonglong 1 is refused although it would fit the accepted
// int.
TEST_F(RoutinesStatementsTest, InsereClausulaInRefusesEveryOtherKindAndInsertsNothing) {
  const struct {
    const char* kind;
    QVariant value;
  } cases[] = {
      {"bool", QVariant(true)},
      {"qlonglong", QVariant(qlonglong(1))},
      {"qulonglong", QVariant(qulonglong(1))},
      {"uint", QVariant(uint(1))},
      {"ushort", QVariant::fromValue<ushort>(1)},
      {"signed char", QVariant::fromValue<signed char>(1)},
      {"null", QVariant::fromValue(nullptr)},
      {"invalid", QVariant()},
      {"QByteArray", QVariant(QByteArray("1"))},
      {"QStringList", QVariant(QStringList{"1"})},
      {"QTime", QVariant(QTime(1, 0))},
  };
  for (const auto& c : cases) {
    try {
      InsereClausulaIn(0, c.value);
      ADD_FAILURE() << c.kind << " accepted";
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), "Tipo de dado inválido!") << c.kind;
    }
  }
  // Checked once after the loop: the refusal has to come before any statement is sent.
  EXPECT_TRUE(dialect.log.empty());
}

TEST_F(RoutinesStatementsTest, LimpaClausulaInDeletesTheKeyBoundAsInteger) {
  LimpaClausulaIn(2);
  const auto& s = only();
  EXPECT_EQ(s.sql, "DELETE KEVRA.CLAUSULA_IN WHERE CHAVE = :Chave");
  EXPECT_EQ(s.param("Chave"), QVariant(qlonglong(2)));
}

TEST_F(RoutinesStatementsTest, ConsultaValorCampoBindsTheValueAsTextAfterTheCondition) {
  dialect.rules.push_back({"FROM KEVRA.PROCESSO_NOTIFICACAO", {"DESCRICAO"}, {{"Tabela de preço"}}, {}});
  EXPECT_EQ(ConsultaValorCampo("KEVRA.PROCESSO_NOTIFICACAO", "DESCRICAO", "ID_PROCESSO_NOTIFICACAO",
                               "ATIVO = 1", QVariant(7)),
            QVariant("Tabela de preço"));
  const auto& s = only();
  // The parentheses keep a condition that contains OR from widening the match on the key.
  EXPECT_EQ(s.sql, "SELECT DESCRICAO FROM KEVRA.PROCESSO_NOTIFICACAO WHERE ID_PROCESSO_NOTIFICACAO = :1\n"
                   "AND (ATIVO = 1)");
  EXPECT_EQ(s.param("1"), QVariant("7"));

  // Without the rule the query succeeds with no rows, which must give a null result.
  dialect.log.clear();
  dialect.rules.clear();
  EXPECT_TRUE(ConsultaValorCampo("T", "F", "K", "", QVariant()).isNull());
  EXPECT_EQ(only().sql, "SELECT F FROM T WHERE K = :1");
  // An invalid key value is still bound, as empty text; the empty condition leaves out the AND
  // line.
  EXPECT_EQ(only().param("1"), QVariant(QString("")));
}

// Table, field and key names become part of the SQL text and cannot be bound, so they are checked
// before anything is sent. Each case has one bad name beside two good ones. One schema prefix is
// accepted, as in KEVRA.PROCESSO_NOTIFICACAO, but A.B.C is not.
TEST_F(RoutinesStatementsTest, ConsultaValorCampoRefusesWhatIsNoIdentifier) {
  const struct {
    QString tabela, campo, chave;
  } cases[] = {
      {"KEVRA.T; DROP TABLE X", "F", "K"},
      {"T", "F FROM DUAL --", "K"},
      {"T", "F", "K = K OR 1"},
      {"", "F", "K"},
      {"A.B.C", "F", "K"},
      {"T", "\"F\"", "K"},
  };
  for (const auto& c : cases)
    EXPECT_THROW(ConsultaValorCampo(c.tabela, c.campo, c.chave, "", QVariant(1)), std::invalid_argument)
        << c.tabela.toStdString() << " " << c.campo.toStdString() << " " << c.chave.toStdString();
  EXPECT_TRUE(dialect.log.empty());
}

TEST_F(RoutinesStatementsTest, ProximoValorSequenciaTrimsTheNameAndReplacesEveryError) {
  dialect.rules.push_back({"KEVRA.SQ_NOTIFICACAO.NEXTVAL", {"SEQUENCIAL"}, {{qlonglong(41)}}, {}});
  EXPECT_EQ(ProximoValorSequencia(" \tKEVRA.SQ_NOTIFICACAO\r\n"), 41.0);
  EXPECT_EQ(only().sql, "SELECT KEVRA.SQ_NOTIFICACAO.NEXTVAL SEQUENCIAL FROM DUAL");

  dialect.rules = {{"NEXTVAL", {}, {}, "ORA-02289: sequence does not exist"}};
  // Both names must end in the same message, which quotes the trimmed name and drops the
  // database's own text.
  for (const QString& name : {QString("  KEVRA.SQ_NADA "), QString("X FROM DUAL; --")}) {
    try {
      ProximoValorSequencia(name);
      ADD_FAILURE() << name.toStdString();
    } catch (const std::exception& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()), "Sequence " + name.trimmed() + " não existe!");
    }
  }
}

TEST_F(RoutinesStatementsTest, RazaoSocialDaEmpresa) {
  // Zero and negative codes stand for all companies and are answered without a query.
  EXPECT_EQ(RazaoSocialDaEmpresa(0), "<Todas>");
  EXPECT_EQ(RazaoSocialDaEmpresa(-3), "<Todas>");
  EXPECT_TRUE(dialect.log.empty());

  dialect.rules.push_back({"KEVRA_FIS.EMPRESA", {"NOME"}, {{"frigorífico são joão ltda"}}, {}});
  // Only the ASCII letters are raised; í and ã stay lowercase.
  EXPECT_EQ(RazaoSocialDaEmpresa(2), "FRIGORíFICO SãO JOãO LTDA");
  EXPECT_EQ(only().sql, "select RAZAO_SOCIAL NOME from KEVRA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa");
  EXPECT_EQ(only().param("empresa"), QVariant(2.0));

  dialect.rules.clear();
  EXPECT_EQ(RazaoSocialDaEmpresa(99), "");
}

TEST_F(RoutinesStatementsTest, SmallLookupsReadTheirAliasedColumns) {
  dialect.rules = {{"user \"USER\"", {"USER"}, {{"KEVRA_DEMO"}}, {}},
                   {"Get_Empresa", {"EMPRESA"}, {{qlonglong(3)}}, {}},
                   {"SYSDATE", {"Data"}, {{QDateTime(QDate(2026, 12, 15), QTime(9, 1, 2))}}, {}}};
  EXPECT_EQ(UsuarioBanco(), "KEVRA_DEMO");
  const QVariant empresa = EmpresaAtual();
  // The column arrives as qlonglong and is narrowed to int, a kind InsereClausulaIn accepts,
  // unlike qlonglong.
  EXPECT_EQ(empresa.typeId(), QMetaType::Int);
  EXPECT_EQ(empresa.toInt(), 3);
  EXPECT_EQ(DataHoraServidor(), QDateTime(QDate(2026, 12, 15), QTime(9, 1, 2)));
  EXPECT_EQ(dialect.statements(),
            (QStringList{"select user \"USER\" from dual",
                         "select KEVRA.PKG_KEVRA.Get_Empresa EMPRESA from dual",
                         "SELECT SYSDATE \"Data\" FROM DUAL"}));
}

// Three failures give the same null image: a database error, bytes that are no picture, and a null
// column.
TEST_F(RoutinesStatementsTest, LogotipoEmpresaSwallowsEveryFailure) {
  dialect.rules = {{"LOGOTIPO", {}, {}, "ORA-03113: end-of-file on communication channel"}};
  EXPECT_TRUE(LogotipoEmpresa().isNull());
  EXPECT_EQ(dialect.log.back().sql,
            "SELECT LOGOTIPO FROM KEVRA_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = KEVRA.PKG_KEVRA.GET_EMPRESA");
  dialect.rules = {{"LOGOTIPO", {"LOGOTIPO"}, {{QByteArray("not a bitmap")}}, {}}};
  EXPECT_TRUE(LogotipoEmpresa().isNull());
  dialect.rules = {{"LOGOTIPO", {"LOGOTIPO"}, {{QVariant()}}, {}}};
  EXPECT_TRUE(LogotipoEmpresa().isNull());
}

TEST_F(RoutinesStatementsTest, DatabaseErrorsReachTheCallerUnchanged) {
  // The pattern occurs in both the DELETE and the INSERT, so one rule fails both routines.
  dialect.rules = {{"CLAUSULA_IN", {}, {}, "ORA-00942: table or view does not exist"}};
  EXPECT_THAT([] { LimpaClausulaIn(0); },
              ::testing::ThrowsMessage<kevra::db::DatabaseError>(HasSubstr("ORA-00942")));
  // The literal 1 becomes an int QVariant, which passes the kind check, so the error can only come
  // from the statement.
  EXPECT_THAT([] { InsereClausulaIn(0, 1); },
              ::testing::ThrowsMessage<kevra::db::DatabaseError>(HasSubstr("ORA-00942")));
}

}  // namespace
