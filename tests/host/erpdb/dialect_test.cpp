// The Oracle dialect adapter on the embedded ERP database, driven by the statement forms that
// the plug-in writes, including those the adapter must refuse.
#include <gtest/gtest.h>

#include <QDateTime>

#include "erp_fixture.h"
#include "host/erpdb/oracle_sql.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"

using kevra::db::DatabaseError;
using kevra::test::ErpFixture;

namespace {

// One row of the table below. A row either expects a value or an error: when `error` is set,
// `expected` is never looked at, so such rows leave it as `{}`.
struct Case {
  const char* what;
  const char* sql;
  ErpFixture::Params params;
  // Its type also picks the comparison: a double is compared within a tolerance, everything else
  // for equality.
  QVariant expected;         // first column of the first row (invalid: no row)
  const char* error = nullptr;  // when set: the text the error must contain
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `Case`. Without it a failing row would be shown as raw bytes instead of its description.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class Statements : public ::testing::TestWithParam<Case> {
protected:
  // Built on the first call and shared by the rows that run in one process. A row that changed
  // data or package state would be seen by the rows after it, so statements that write belong in
  // the tests with a fixture of their own.
  static ErpFixture& erp() {
    static ErpFixture f;
    return f;
  }
};

TEST_P(Statements, RunOrFailAsOracleWould) {
  const Case& c = GetParam();
  // The error path returns before any value is compared. A statement that runs without an error is
  // reported inside the try block; GoogleTest's non-fatal failure lets the test go on to the
  // return.
  if (c.error) {
    try {
      erp().rows(QString::fromUtf8(c.sql), c.params);
      ADD_FAILURE() << "no error for " << c.sql;
    } catch (const DatabaseError& e) {
      // Only a part of the message has to match, so a row can name just the code, such as
      // ORA-00904, and leave the wording free.
      EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.error))) << e.what();
    }
    return;
  }
  QVariant v;
  try {
    v = erp().value(QString::fromUtf8(c.sql), c.params);
  } catch (const DatabaseError& e) {
    // FAIL leaves the test function, so an unset `v` is not compared after an unexpected error.
    FAIL() << e.what() << "\n" << c.sql;
  }
  // Fractions need the tolerance: -2.78 from TRUNC may differ in its last binary digits. It is
  // still tight enough to tell 7 / 2 = 3.5 from an integer division's 3. In the other branch Qt 6
  // compares numbers of different types by value, but text never equals a number.
  if (c.expected.typeId() == QMetaType::Double)
    EXPECT_NEAR(v.toDouble(), c.expected.toDouble(), 1e-9) << c.sql;
  else
    EXPECT_EQ(v, c.expected) << c.sql << " gave " << v.toString().toStdString();
}

// An invalid QVariant equals only another invalid one in Qt 6, so a row expecting it does not
// accept an empty text.
const QVariant kNull;
QVariant str(const char* s) { return QString::fromUtf8(s); }
QVariant num(qlonglong n) { return n; }

// Rows are numbered by position in the test names, so inserting one in the middle renumbers those
// after it. Some expected values tell two readings apart: `1 + 1 || ' Un.'` goes left to right, 2
// first and then "2 Un."; TRUNC cuts -2.789 towards zero to -2.78, where rounding would give
// -2.79; and 0.5 joined to text loses its leading zero, giving "x.5".
INSTANTIATE_TEST_SUITE_P(
    Oracle, Statements,
    ::testing::Values(
        Case{"DUAL and a quoted alias", "select user \"USER\" from dual", {}, str("MLIMA")},
        Case{"package function without parentheses",
             "select KEVRA.PKG_KEVRA.Get_Empresa EMPRESA from dual", {}, kNull},
        Case{"bare SYSDATE", "select count(*) from dual where sysdate > to_date('01/01/2020', 'DD/MM/YYYY')",
             {}, num(1)},
        Case{"NVL", "select nvl(null, 'PE') from dual", {}, str("PE")},
        Case{"DECODE matches NULL with NULL", "select decode(null, null, 'nulo', 'outro') from dual",
             {}, str("nulo")},
        Case{"DECODE default", "select decode('CA','UN',1,0) from dual", {}, num(0)},
        Case{"|| takes NULL as empty", "select 'a' || null || 'b' from dual", {}, str("ab")},
        Case{"|| has the precedence of +", "select 1 + 1 || ' Un.' from dual", {}, str("2 Un.")},
        Case{"|| of a fraction", "select 'x' || 0.5 from dual", {}, str("x.5")},
        Case{"exact division", "select 7 / 2 from dual", {}, QVariant(3.5)},
        Case{"TRUNC of a number", "select trunc(-2.789, 2) from dual", {}, QVariant(-2.78)},
        Case{"Unicode UPPER", "select upper('açaí') from dual", {}, str("AÇAÍ")},
        Case{"LIKE is case-sensitive", "select count(*) from dual where 'ABC' like 'a%'", {}, num(0)},
        Case{"named parameter", "select :valor * 2 from dual", {{"VALOR", 21}}, num(42)},
        Case{"unknown sequence", "SELECT KEVRA.SQ_NAO_EXISTE.NEXTVAL SEQUENCIAL FROM DUAL", {}, {},
             "ORA-02289"},
        Case{"unknown quoted column", "select \"NAO_EXISTE\" from dual", {}, {}, "ORA-00904"},
        Case{"text in double quotes is no string", "select * from dual where dummy = \"X\"", {}, {},
             "ORA-00904"},
        Case{"unterminated block", "BEGIN KEVRA.SET_NLS_PARAMETERS;", {}, {}, "END;"},
        Case{"block without END's semicolon", "BEGIN KEVRA.SET_NLS_PARAMETERS; END", {}, {}, "END;"},
        Case{"unknown procedure", "BEGIN KEVRA.PKG_NADA.FAZ; END;", {}, {}, "PLS-00201"},
        Case{"one statement per text", "select 1 from dual; select 2 from dual", {}, {}, "ORA-00911"},
        Case{"unsupported statement", "MERGE INTO X USING Y ON (1=1)", {}, {}, "ORA-00900"},
        Case{"ROWNUM with ORDER BY refused",
             "select dummy from dual where rownum = 1 order by 1", {}, {}, "ROWNUM"}));

TEST(ErpDatabase, DemoDataAnswersThePluginsQueries) {
  // A fixture of its own: the sequence values 1 and 2 expected at the end hold only if nothing has
  // drawn from it before.
  ErpFixture erp;
  // The employee of the session's user and the sender of process 7 (ROWNUM and (+)).
  const auto rows = erp.rows(
      "SELECT USUARIO.EMAIL_REMETENTE,\nt.assunto,\nt.mensagem,\nUSUARIO.NOME USUARIO,\n"
      "PN.ID_PROCESSO_NOTIFICACAO\nfrom KEVRA.PROCESSO_NOTIFICACAO PN,\nKEVRA.AUTO_TEXTO T,\n"
      "(SELECT NVL(E.E_MAIL, EM.EMAIL) EMAIL_REMETENTE,\nF.USERNAME,\nE.NOME\n"
      "FROM KEVRA_RH.FUNCIONARIO F,\nKEVRA_VEN.ENTIDADE E,\nKEVRA_VEN.ENTIDADE_EMAIL EM\n"
      "WHERE F.ID_ENTIDADE = E.ID_ENTIDADE\nAND E.ID_ENTIDADE = EM.ID_ENTIDADE(+)\n"
      "AND ROWNUM        = 1\nAND F.USERNAME    = USER) USUARIO\n"
      "WHERE t.id_processo_notificacao = PN.ID_PROCESSO_NOTIFICACAO\n"
      "and PN.ID_PROCESSO_NOTIFICACAO = 7");
  // Fatal, because the next lines index the first row.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["EMAIL_REMETENTE"].toString(), QStringLiteral("marcos.lima@valedotaquari.com.br"));
  EXPECT_TRUE(rows[0]["MENSAGEM"].toString().contains("<LISTA_ANEXO>"));

  // Agents with and without a team, through two outer joins.
  const auto agents = erp.rows(
      "select rp.codigo_representante, EV.Descricao from kevra_fin.representante  RP,\n"
      "kevra_ven.equipe_venda_membro EVM,\nkevra_ven.equipe_venda EV\n"
      "where RP.codigo_representante = EVM.codigo_representante (+)\n"
      "AND EVM.id_equipe_venda     = EV.id_equipe_venda (+)\n ORDER BY 1 ");
  // Both joins must keep unmatched agents. The last agent by code has no team; an inner join would
  // drop that row and the count would fall below six.
  ASSERT_EQ(agents.size(), 6u);
  EXPECT_TRUE(agents.back()["DESCRICAO"].isNull());

  // Text bound to a NUMBER column converts; text that is no number is refused.
  erp.exec("DELETE KEVRA.CLAUSULA_IN WHERE CHAVE = :Chave", {{"Chave", 0}});
  erp.exec("INSERT INTO KEVRA.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )",
           {{"CHAVE", 0}, {"DADOS", QStringLiteral("101")}});
  // Day comes before month in this text: 15/12/2026 must be read back as 15 December at midnight.
  erp.exec("INSERT INTO KEVRA.CLAUSULA_IN ( CHAVE , \nDATA )\nVALUES ( :CHAVE , :DADOS )",
           {{"CHAVE", 1}, {"DADOS", QStringLiteral("15/12/2026")}});
  EXPECT_EQ(erp.value("SELECT NUMERO FROM KEVRA.CLAUSULA_IN WHERE CHAVE = 0"), QVariant(101LL));
  EXPECT_EQ(erp.value("SELECT DATA FROM KEVRA.CLAUSULA_IN WHERE CHAVE = 1").toDateTime(),
            QDateTime(QDate(2026, 12, 15), QTime(0, 0)));
  EXPECT_THROW(erp.exec("INSERT INTO KEVRA.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )",
                        {{"CHAVE", 2}, {"DADOS", QStringLiteral("abc")}}),
               DatabaseError);
  // The refused insert must not leave a row with an empty NUMERO.
  EXPECT_EQ(erp.count("KEVRA.CLAUSULA_IN", "CHAVE = 2"), 0);

  // Blocks: the package state, and a failing block leaves nothing behind.
  erp.exec("BEGIN KEVRA.PKG_KEVRA.SET_EMPRESA(:empresa); END;", {{"empresa", 2.0}});
  // The company was set by an earlier statement, so this shows that package state lasts between
  // statements of one session.
  EXPECT_EQ(erp.value("select KEVRA.PKG_KEVRA.Get_Empresa EMPRESA from dual"), QVariant(2LL));
  const double before = erp.count("KEVRA.NOTIFICACAO");
  // The second insert gives nothing but an id. If the first were kept when the second fails, the
  // count below would be one higher than `before`.
  EXPECT_THROW(erp.exec("BEGIN\n\ninsert into kevra.notificacao (id_notificacao, id_processo_notificacao, "
                        "data_criacao, usuario_criacao, tipo) values (1, 7, sysdate, trim(user), 'E');\n"
                        "insert into kevra.notificacao (id_notificacao) values (2);\nEND;"),
               DatabaseError);
  EXPECT_EQ(erp.count("KEVRA.NOTIFICACAO"), before);
  // The failed block used literal ids and drew nothing from the sequence, so it still starts at 1.
  EXPECT_EQ(erp.value("SELECT KEVRA.SQ_NOTIFICACAO.NEXTVAL SEQUENCIAL FROM DUAL"), QVariant(1LL));
  EXPECT_EQ(erp.value("SELECT KEVRA.SQ_NOTIFICACAO.NEXTVAL SEQUENCIAL FROM DUAL"), QVariant(2LL));
}

TEST(ErpDatabase, DatesComeBackAsDates) {
  ErpFixture erp;
  const QVariant v = erp.value("SELECT SYSDATE \"Data\" FROM DUAL");
  EXPECT_EQ(v.typeId(), QMetaType::QDateTime);
  // The clock moves on between the query and this check, hence a few seconds' leeway in either
  // direction.
  EXPECT_LE(std::abs(v.toDateTime().secsTo(QDateTime::currentDateTime())), 5);
  EXPECT_EQ(erp.value("SELECT TRUNC(DATA_EMISSAO) FROM KEVRA_PEC.FRETE_CTRC WHERE NUMERO_CTRC = 5101"),
            QVariant(QDateTime(QDate(2026, 12, 1), QTime(0, 0))));
  // BETWEEN includes both ends, and the bounds are bound as dates rather than as text.
  EXPECT_EQ(erp.value("SELECT COUNT(*) FROM KEVRA_PEC.FRETE_CTRC FR WHERE FR.DATA_EMISSAO BETWEEN "
                      ":DATA_INICIAL AND :DATA_FINAL",
                      {{"DATA_INICIAL", QDate(2026, 12, 1)}, {"DATA_FINAL", QDate(2026, 12, 3)}}),
            QVariant(2LL));
}

TEST(ErpDatabase, QueriesRunThroughTheDatabaseComponent) {
  ErpFixture erp;
  kevra::db::Database database(QStringLiteral("Data_Base"));
  // The component takes over the fixture's session before any query is opened through it.
  erp.adopt(database);
  // Spelled in another case than the component's name, so the lookup has to ignore case.
  kevra::db::Query q(QStringLiteral("data_base"));
  q.setSql({"select RAZAO_SOCIAL NOME from KEVRA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"});
  q.paramByName("empresa").setAsFloat(3);
  q.open();
  EXPECT_EQ(q.fieldByName("NOME").asString(), QStringLiteral("Distribuidora três Irmãos de Alimentos S.A."));
  q.close();
  q.setSql({"SELECT LOGOTIPO FROM KEVRA_FIS.EMPRESA", " WHERE CODIGO_EMPRESA = KEVRA.PKG_KEVRA.GET_EMPRESA"});
  // This query names no database, yet it must reach the same session as `q`, whose statement reads
  // the company set here. `q` already has its text but runs it only at open, so setting the
  // company in between is early enough.
  kevra::db::Query set;
  set.setSqlText("BEGIN KEVRA.PKG_KEVRA.SET_EMPRESA(:empresa); END;");
  set.paramByName("empresa").setAsFloat(1);
  set.execSql();
  q.open();
  // "BM" is the signature at the start of a Windows bitmap, so the logo has to arrive as raw
  // bytes.
  EXPECT_TRUE(q.fieldByName("LOGOTIPO").asBytes().startsWith("BM"));
}

}  // namespace
