// The Oracle dialect adapter on the embedded ERP database, driven by the statement forms that
// the plug-in writes, including those the adapter must refuse.
#include <gtest/gtest.h>

#include <QDateTime>
#include <sqlite3.h>
#include <string>

#include "erp_fixture.h"
#include "platform/erpdb/oracle_sql.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "price_table_mail/RelatorioTabelaPreco.h"

using kevra::db::DatabaseError;
using kevra::test::ErpFixture;

namespace {

// One row of the parameterised tables below. The statement either fails with a DatabaseError whose
// message contains error, or succeeds with expected. A case that leaves out the last member keeps
// error at nullptr and so takes the success path. The text in what goes into the failure messages,
// so it should tell the cases apart.
struct Case {
  const char* what;
  std::string sql;  // std::string: a NUL stays in the text
  ErpFixture::Params params;
  // An invalid value also stands for a first column that is NULL, as in the cases that pass kNull.
  QVariant expected;         // first column of the first row (invalid: no row)
  const char* error = nullptr;  // when set: the text the error must contain
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of Case. Without it a failing parameter would be printed as a dump of the object's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class Statements : public ::testing::TestWithParam<Case> {
protected:
  // One fixture serves the cases of all three tables: it is built on first use and nothing here
  // resets it in between. A case that writes therefore needs a key that the others don't use. The
  // insert with key 90 leaves its row behind, and the SUM case is not disturbed by it because it
  // filters on process 7.
  static ErpFixture& erp() {
    static ErpFixture f;
    return f;
  }
};

// Passes the length explicitly. Conversion from a bare char pointer would stop at the first NUL
// and cut the very texts that test how a NUL is handled.
QString sqlOf(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

TEST_P(Statements, RunOrFailAsOracleWould) {
  const Case& c = GetParam();
  // For a refusal the rows don't matter, and expected is not looked at. The message is compared by
  // substring, so a case may give just the error code or a longer part of the text.
  if (c.error) {
    try {
      erp().rows(sqlOf(c.sql), c.params);
      ADD_FAILURE() << "no error for " << c.what;
    } catch (const DatabaseError& e) {
      EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.error))) << e.what();
    }
    // Without this return the refused statement would run a second time through the success path
    // below and fail there.
    return;
  }
  QVariant v;
  // Turns an unexpected refusal into a failure that names the case. FAIL leaves the test body, so
  // the comparison below doesn't run on a value that was not read.
  try {
    v = erp().value(sqlOf(c.sql), c.params);
  } catch (const DatabaseError& e) {
    FAIL() << e.what() << "\n" << c.what;
  }
  // Fractions are compared with a tolerance, because a result such as -2.78 for TRUNC(-2.789, 2)
  // may differ from the literal in its last binary digits. Other types must match exactly.
  if (c.expected.typeId() == QMetaType::Double)
    EXPECT_NEAR(v.toDouble(), c.expected.toDouble(), 1e-9) << c.what;
  else
    EXPECT_EQ(v, c.expected) << c.what << " gave " << v.toString().toStdString();
}

// A default-constructed QVariant is invalid, which is how a NULL result is expected here.
const QVariant kNull;
QVariant str(const char* s) { return QString::fromUtf8(s); }
// Integers are held as 64-bit values, the width of SQLite's integers, and so take the exact
// comparison in the test body, not the one with a tolerance.
QVariant num(qlonglong n) { return n; }

// Conditions are tested through count(*) from DUAL: 1 means true, 0 means false or unknown.
// Several cases pin an answer that SQLite alone would give differently. SQLite divides 7 / 2 as
// integers and gives 3, where 3.5 is expected. Its || binds tighter than +, so 1 + 1 || ' Un.'
// would be 1 + '1 Un.', which is 2, while Oracle reads (1 + 1) || ' Un.' and gives "2 Un.". SQLite
// also keeps '' apart from NULL and by default ignores the case of ASCII letters in LIKE.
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
        Case{"an empty text is NULL", "select count(*) from dual where decode(1, 1, '') is null", {}, num(1)},
        Case{"DECODE default", "select decode('CA','UN',1,0) from dual", {}, num(0)},
        Case{"|| takes NULL as empty", "select 'a' || null || 'b' from dual", {}, str("ab")},
        Case{"|| has the precedence of +", "select 1 + 1 || ' Un.' from dual", {}, str("2 Un.")},
        Case{"|| of a fraction", "select 'x' || 0.5 from dual", {}, str("x.5")},
        Case{"exact division", "select 7 / 2 from dual", {}, QVariant(3.5)},
        Case{"TRUNC of a number", "select trunc(-2.789, 2) from dual", {}, QVariant(-2.78)},
        Case{"TRUNC of a date to its month",
             "select trunc(to_date('15/12/2026 10:30:00', 'DD/MM/YYYY HH24:MI:SS'), 'MM') from dual", {},
             QDateTime(QDate(2026, 12, 1), QTime(0, 0))},
        Case{"SET ROLE is accepted and does nothing", "SET ROLE KEVRA_USER IDENTIFIED BY X", {}, {}},
        Case{"Unicode UPPER", "select upper('açaí') from dual", {}, str("AÇAÍ")},
        Case{"UPPER maps one character to one", "select upper('straße') from dual", {}, str("STRAßE")},
        Case{"LIKE with wildcards", "select count(*) from dual where 'João Dias' like 'Jo_o%s'", {}, num(1)},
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

// Where SQLite and Oracle part ways: NUL characters, column lengths, NULL ordering, nesting
// and text in arithmetic; each case as Oracle answers it.
std::string withNul(const char* before, const char* after) { return std::string(before) + '\0' + after; }
// The counterpart of withNul for bound values: nul("a", "b") has three characters, the middle one
// NUL. It is put together from parts because a single literal read as a C string would end at the
// NUL.
QString nul(const char* before, const char* after) {
  return QString::fromUtf8(before) + QChar(0) + QString::fromUtf8(after);
}
// nested(2) gives SELECT ((1)) FROM DUAL. The depths used below, 40 and 20,000, lie on either side
// of the adapter's limit without pinning its exact value.
std::string nested(int depth) { return "SELECT " + std::string(depth, '(') + "1" + std::string(depth, ')') + " FROM DUAL"; }
// The argument counts the operands, not the operators: the first 'a' is already in the text, so
// the loop starts at 1 and joined(3) gives 'a' || 'a' || 'a'. That is why 90 terms must come back
// as 90 letters.
std::string joined(int terms) {
  std::string s = "SELECT 'a'";
  for (int i = 1; i < terms; ++i) s += " || 'a'";
  return s + " FROM DUAL";
}
// Counts repetitions of the piece, not bytes. One hundred "ã" are 100 characters but 200 bytes in
// UTF-8, so a column of length 100 takes them only if its length is checked in characters.
QString repeated(const char* piece, int times) { return QString::fromUtf8(piece).repeated(times); }
// The rows stand in the order 2, NULL, 1 on purpose for these cases: an ORDER BY that was ignored
// would give 2 first, which none of them expects. SQLite itself sorts NULL as the smallest value,
// so ascending order would bring it first where Oracle puts it last.
const char* kNullable = "(SELECT 2 X FROM DUAL UNION ALL SELECT NULL FROM DUAL UNION ALL SELECT 1 FROM DUAL)";

// The refused NUL stands before "AND 1 = 0": a text cut at that point would lose the condition and
// count 1 instead of 0. In the case of the two sort keys, the constant 'k' ties on all rows, so X
// DESC decides and NULL comes first. SQLite reads 'abc' as 0 in arithmetic and would answer 1 for
// 'abc' + 1, where Oracle raises ORA-01722. The insert at exactly the column's length expects an
// invalid value because it returns no row.
INSTANTIATE_TEST_SUITE_P(
    OracleDifferences, Statements,
    ::testing::Values(
        Case{"a bound text keeps its NUL", "SELECT LENGTH(:t) FROM DUAL", {{"t", nul("a", "b")}}, num(3)},
        Case{"a literal keeps its NUL", withNul("SELECT LENGTH('a", "b') FROM DUAL"), {}, num(3)},
        Case{"a search text with a NUL finds only what matches it whole",
                   "SELECT COUNT(*) FROM KEVRA_FIN.REPRESENTANTE WHERE RAZAO_SOCIAL LIKE :p",
                   {{"p", nul("%Comerciais", "zz%")}}, num(0)},
        Case{"the same search without the NUL",
                   "SELECT COUNT(*) FROM KEVRA_FIN.REPRESENTANTE WHERE RAZAO_SOCIAL LIKE :p",
                   {{"p", QStringLiteral("%Comerciais%")}}, num(1)},
        Case{"a NUL outside a literal is refused",
                   withNul("SELECT COUNT(*) FROM DUAL WHERE 1 = 1 ", " AND 1 = 0"), {}, {}, "ORA-00911"},
        Case{"nesting within the limit", nested(40), {}, num(1)},
        Case{"20,000 nested parentheses are refused", nested(20000), {}, {}, "PLS-00123"},
        Case{"90 texts joined by ||", joined(90), {}, QVariant(QString(90, QLatin1Char('a')))},
        Case{"20,000 texts joined by || are refused", joined(20000), {}, {}, "PLS-00123"},
        Case{"255 accented characters fit a VARCHAR2(255)",
                   "SELECT LENGTH(:n) FROM DUAL", {{"n", repeated("ç", 255)}}, num(255)},
        Case{"a value at the column's length, accented, goes in",
                   "INSERT INTO KEVRA.PROCESSO_NOTIFICACAO (ID_PROCESSO_NOTIFICACAO, DESCRICAO) VALUES (90, :d)",
                   {{"d", repeated("ã", 100)}}, {}},
        Case{"one character more is refused on insert",
                   "INSERT INTO KEVRA.PROCESSO_NOTIFICACAO (ID_PROCESSO_NOTIFICACAO, DESCRICAO) VALUES (91, :d)",
                   {{"d", repeated("ã", 101)}}, {},
                   "ORA-12899: value too large for column \"KEVRA\".\"PROCESSO_NOTIFICACAO\".\"DESCRICAO\" "
                   "(actual: 101, maximum: 100)"},
        Case{"and on update",
                   "UPDATE KEVRA.PROCESSO_NOTIFICACAO SET DESCRICAO = :d WHERE ID_PROCESSO_NOTIFICACAO = 7",
                   {{"d", repeated("x", 101)}}, {}, "(actual: 101, maximum: 100)"},
        Case{"a 256-character attachment name in NOME_ARQUIVO VARCHAR2(255)",
                   "INSERT INTO kevra.notificacao_anexo (ID_NOTIFICACAO_ANEXO, ID_NOTIFICACAO, NOME_ARQUIVO) "
                   "VALUES (1, 1, :n)",
                   {{"n", repeated("a", 256)}}, {},
                   "\"KEVRA\".\"NOTIFICACAO_ANEXO\".\"NOME_ARQUIVO\" (actual: 256, maximum: 255)"},
        Case{"the work table's text column has its length too",
                   "INSERT INTO KEVRA.CLAUSULA_IN (CHAVE, CARACTER) VALUES (9, :c)",
                   {{"c", repeated("a", 4001)}}, {}, "\"KEVRA\".\"CLAUSULA_IN\".\"CARACTER\" (actual: 4001"},
        Case{"ascending puts NULL last",
                   std::string("SELECT NVL(TO_CHAR(X), 'nulo') FROM ") + kNullable + " ORDER BY X", {}, str("1")},
        Case{"descending puts NULL first",
                   std::string("SELECT NVL(TO_CHAR(X), 'nulo') FROM ") + kNullable + " ORDER BY X DESC", {},
                   str("nulo")},
        Case{"NULLS FIRST as written",
                   std::string("SELECT NVL(TO_CHAR(X), 'nulo') FROM ") + kNullable + " ORDER BY X NULLS FIRST", {},
                   str("nulo")},
        Case{"a second key after a first that ties",
                   std::string("SELECT NVL(TO_CHAR(X), 'nulo') FROM ") + kNullable + " ORDER BY 'k', X DESC", {},
                   str("nulo")},
        Case{"text that is no number in arithmetic", "SELECT 'abc' + 1 FROM DUAL", {}, {}, "ORA-01722"},
        Case{"a bound text that is no number", "SELECT :v * 2 FROM DUAL", {{"v", QStringLiteral("dez")}}, {},
                   "ORA-01722"},
        Case{"text that is a number converts", "SELECT '2' + 1 FROM DUAL", {}, num(3)},
        Case{"a bound numeric text converts", "SELECT 10 - :v FROM DUAL", {{"v", QStringLiteral("4")}}, num(6)},
        Case{"a function's text in arithmetic",
                   "SELECT SUBSTR(DUMMY, 1, 1) + 1 FROM DUAL", {}, {}, "ORA-01722"},
        Case{"a number column in arithmetic", "SELECT SUM(ID_PROCESSO_NOTIFICACAO * 2) FROM KEVRA.PROCESSO_NOTIFICACAO "
                   "WHERE ID_PROCESSO_NOTIFICACAO = 7", {}, num(14)}));

// UPPER, LOWER and LIKE on text beyond ASCII, on bytes that are no UTF-8, on NULL, numbers and
// dates, and LIKE's wildcards and escape on characters of more than one byte.
QVariant bytes(const char* b) { return QByteArray(b); }
// The patterns are 'a%', 'b%' and '%c'; the first and the last match 'abc', which gives 2. A
// matcher that held on to the first row's pattern would count 3.
const char* kPerRowPattern =
    "select count(*) from (select 'a%' P from dual union all select 'b%' from dual "
    "union all select '%c' from dual) where 'abc' like P";
// With the backslash as escape, '!' in 'a!%' is an ordinary character and 'a%' does not match.
// With '!' as escape the pattern means the text a% itself and matches. The count is therefore 1,
// while an escape kept from the first row would give 0.
const char* kPerRowEscape =
    "select count(*) from (select '\\' E from dual union all select '!' from dual) "
    "where 'a%' like 'a!%' escape E";

// "x or not x" is false only when x is unknown, so a count of 0 shows that LIKE on NULL gives
// NULL, not false. 'ação' has four characters in six bytes, hence it matches 'a__o' and not 'a_o'.
// The byte C3 announces a second byte that '(' cannot be, so it stands alone as one character. The
// dotless i shrinks from two bytes to one, and the '.' after it shows that no stale byte is left
// over. The literal after the byte-order mark is split because "AB" would otherwise be read as
// more hex digits.
INSTANTIATE_TEST_SUITE_P(
    CaseAndLike, Statements,
    ::testing::Values(
        Case{"LOWER of accented capitals", "select lower('ÁÉÎÕÜ ÇÑ') from dual", {}, str("áéîõü çñ")},
        Case{"UPPER of Greek and Cyrillic", "select upper('σπίτι москва') from dual", {}, str("ΣΠΊΤΙ МОСКВА")},
        Case{"UPPER of a letter of four bytes", "select upper('𐐨x') from dual", {}, str("𐐀X")},
        Case{"LOWER of the capital sharp s", "select lower('STRAẞE') from dual", {}, str("straße")},
        Case{"UPPER of the dotless i, one byte shorter", "select upper('ıi') || '.' from dual", {}, str("II.")},
        Case{"UPPER of NULL", "select upper(null) from dual", {}, kNull},
        Case{"LOWER of NULL", "select lower(null) from dual", {}, kNull},
        Case{"UPPER of a number", "select upper(12) from dual", {}, str("12")},
        Case{"UPPER of a fraction as Oracle writes it", "select upper(0.5) from dual", {}, str(".5")},
        Case{"LOWER of a date under the session's format",
             "select lower(to_date('15/12/2026', 'DD/MM/YYYY')) from dual", {}, str("15/12/2026 00:00:00")},
        Case{"UPPER keeps a NUL", "select upper(:t) from dual", {{"t", nul("a", "b")}}, QVariant(nul("A", "B"))},
        Case{"UPPER reads a malformed byte as U+FFFD", "select upper(:b) from dual", {{"b", bytes("a\xC3(")}},
             str("A\xEF\xBF\xBD(")},
        Case{"LOWER drops a leading byte-order mark", "select lower(:b) from dual",
             {{"b", bytes("\xEF\xBB\xBF" "AB")}}, str("ab")},
        Case{"'_' is one character of two bytes", "select count(*) from dual where 'ação' like 'a__o'", {}, num(1)},
        Case{"'_' is not one byte", "select count(*) from dual where 'ação' like 'a_o'", {}, num(0)},
        Case{"'_' is one character of four bytes", "select count(*) from dual where '😀x' like '_x'", {}, num(1)},
        Case{"'%' around characters of two bytes", "select count(*) from dual where 'pão de queijo' like '%ão%'",
             {}, num(1)},
        Case{"'%' and then a character of two bytes", "select count(*) from dual where 'São' like 'S%ã'", {}, num(0)},
        Case{"a malformed byte is one character", "select count(*) from dual where :b like 'a_('",
             {{"b", bytes("a\xC3(")}}, num(1)},
        Case{"LIKE with a NULL pattern is neither true nor false",
             "select count(*) from dual where 'a' like null or not ('a' like null)", {}, num(0)},
        Case{"NULL LIKE anything is neither true nor false",
             "select count(*) from dual where null like '%' or not (null like '%')", {}, num(0)},
        Case{"an escaped '%' is a percent sign", "select count(*) from dual where '10%' like '10\\%' escape '\\'",
             {}, num(1)},
        Case{"and matches nothing else", "select count(*) from dual where '100' like '10\\%' escape '\\'", {}, num(0)},
        Case{"an escaped '_' is an underscore", "select count(*) from dual where 'a_b' like 'a\\_b' escape '\\'",
             {}, num(1)},
        Case{"and not any character", "select count(*) from dual where 'axb' like 'a\\_b' escape '\\'", {}, num(0)},
        Case{"an escape of two bytes", "select count(*) from dual where '50%' like '50ç%' escape 'ç'", {}, num(1)},
        Case{"an escape of two characters is refused",
             "select count(*) from dual where 'a' like 'a' escape 'ab'", {}, {}, "ORA-01425"},
        Case{"LIKE over a number", "select count(*) from dual where 12345 like '%34%'", {}, num(1)},
        Case{"LIKE over a fraction as Oracle writes it", "select count(*) from dual where 0.5 like '.5'", {}, num(1)},
        Case{"LIKE over a date as the session writes it",
             "select count(*) from dual where to_date('15/12/2026', 'DD/MM/YYYY') like '15/12/2026 %'", {}, num(1)},
        Case{"a pattern that changes from row to row", kPerRowPattern, {}, num(2)},
        Case{"an escape that changes from row to row", kPerRowEscape, {}, num(1)}));

TEST(ErpDatabase, DemoDataAnswersThePluginsQueries) {
  // This test writes rows, draws from a sequence and changes session settings, so it has a fixture
  // of its own and not the one shared by the tables above.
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
  // The two listed addresses of this employee's entity would give two rows through the outer join;
  // ROWNUM = 1 in the inner view keeps one. The size is asserted because the next lines index the
  // first row.
  ASSERT_EQ(rows.size(), 1u);
  // NVL prefers the entity's own address to one from ENTIDADE_EMAIL. Unquoted column names are
  // looked up in upper case, as Oracle folds them, whatever case the statement uses. A key absent
  // from the map would give an invalid value and so an empty text.
  EXPECT_EQ(rows[0]["EMAIL_REMETENTE"].toString(), QStringLiteral("marcos.lima@valedotaquari.com.br"));
  EXPECT_TRUE(rows[0]["MENSAGEM"].toString().contains("<LISTA_ANEXO>"));

  // Agents with and without a team, through two outer joins.
  const auto agents = erp.rows(
      "select rp.codigo_representante, EV.Descricao from kevra_fin.representante  RP,\n"
      "kevra_ven.equipe_venda_membro EVM,\nkevra_ven.equipe_venda EV\n"
      "where RP.codigo_representante = EVM.codigo_representante (+)\n"
      "AND EVM.id_equipe_venda     = EV.id_equipe_venda (+)\n ORDER BY 1 ");
  // ORDER BY 1 puts the highest agent code last, and that agent has no team. Both joins need their
  // (+): with an inner join in either place the row would drop out and the count would fall below
  // six.
  ASSERT_EQ(agents.size(), 6u);
  EXPECT_TRUE(agents.back()["DESCRICAO"].isNull());

  // Text bound to a NUMBER column converts; text that is no number is refused.
  erp.exec("DELETE KEVRA.CLAUSULA_IN WHERE CHAVE = :Chave", {{"Chave", 0}});
  // The number arrives as text and has to be stored as a number, which the read-back further down
  // compares with 101.
  erp.exec("INSERT INTO KEVRA.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )",
           {{"CHAVE", 0}, {"DADOS", QStringLiteral("101")}});
  // The text carries no time of day, so the stored date must be midnight of 15 December 2026. Day
  // comes before month, as the session writes its dates.
  erp.exec("INSERT INTO KEVRA.CLAUSULA_IN ( CHAVE , \nDATA )\nVALUES ( :CHAVE , :DADOS )",
           {{"CHAVE", 1}, {"DADOS", QStringLiteral("15/12/2026")}});
  EXPECT_EQ(erp.value("SELECT NUMERO FROM KEVRA.CLAUSULA_IN WHERE CHAVE = 0"), QVariant(101LL));
  EXPECT_EQ(erp.value("SELECT DATA FROM KEVRA.CLAUSULA_IN WHERE CHAVE = 1").toDateTime(),
            QDateTime(QDate(2026, 12, 15), QTime(0, 0)));
  EXPECT_THROW(erp.exec("INSERT INTO KEVRA.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )",
                        {{"CHAVE", 2}, {"DADOS", QStringLiteral("abc")}}),
               DatabaseError);
  // SQLite's numeric affinity alone would keep 'abc' as text without an error, so both are
  // checked: the exception and that no row stayed behind.
  EXPECT_EQ(erp.count("KEVRA.CLAUSULA_IN", "CHAVE = 2"), 0);
  // Under a decimal comma "3,5" converts; a group separator is refused, as Oracle's implicit
  // conversion refuses it.
  erp.session().state().nls.decimal = QLatin1Char(',');
  // Both separators are set straight in the session's state and hold for the statements that
  // follow. The comma in "3,5" then marks the decimals, while the point in "1.234,5" is a group
  // separator.
  erp.session().state().nls.group = QLatin1Char('.');
  erp.exec("INSERT INTO KEVRA.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )",
           {{"CHAVE", 4}, {"DADOS", QStringLiteral("3,5")}});
  // 3.5 has an exact binary form, so plain equality is enough.
  EXPECT_EQ(erp.value("SELECT NUMERO FROM KEVRA.CLAUSULA_IN WHERE CHAVE = 4"), QVariant(3.5));
  EXPECT_THROW(erp.exec("INSERT INTO KEVRA.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )",
                        {{"CHAVE", 5}, {"DADOS", QStringLiteral("1.234,5")}}),
               DatabaseError);
  erp.exec("BEGIN KEVRA.SET_NLS_PARAMETERS; END;");

  // Blocks: the package state, and a failing block leaves nothing behind.
  erp.exec("BEGIN KEVRA.PKG_KEVRA.SET_EMPRESA(:empresa); END;", {{"empresa", 2.0}});
  // The value set by one block is read by a later statement: package variables belong to the
  // session, as in Oracle. Before the first SET_EMPRESA the function gives NULL, which the first
  // table of cases relies on.
  EXPECT_EQ(erp.value("select KEVRA.PKG_KEVRA.Get_Empresa EMPRESA from dual"), QVariant(2LL));
  // Taken before the failing block, so that the later comparison doesn't depend on how many
  // notifications the demo data holds.
  const double before = erp.count("KEVRA.NOTIFICACAO");
  // The first insert has its columns filled, the second has just a key and is refused. The error
  // must undo the first insert as well, because Oracle treats an anonymous block as one statement.
  EXPECT_THROW(erp.exec("BEGIN\n\ninsert into kevra.notificacao (id_notificacao, id_processo_notificacao, "
                        "data_criacao, usuario_criacao, tipo) values (1, 7, sysdate, trim(user), 'E');\n"
                        "insert into kevra.notificacao (id_notificacao) values (2);\nEND;"),
               DatabaseError);
  EXPECT_EQ(erp.count("KEVRA.NOTIFICACAO"), before);
  // The block above used literal keys, so the sequence is still untouched and starts at 1. The
  // second call shows that each SELECT of NEXTVAL moves it on.
  EXPECT_EQ(erp.value("SELECT KEVRA.SQ_NOTIFICACAO.NEXTVAL SEQUENCIAL FROM DUAL"), QVariant(1LL));
  EXPECT_EQ(erp.value("SELECT KEVRA.SQ_NOTIFICACAO.NEXTVAL SEQUENCIAL FROM DUAL"), QVariant(2LL));
}

TEST(ErpDatabase, DatesComeBackAsDates) {
  ErpFixture erp;
  // SQLite has no date type of its own, so the adapter has to give SYSDATE back as a date-time and
  // not as the text or number underneath.
  const QVariant v = erp.value("SELECT SYSDATE \"Data\" FROM DUAL");
  EXPECT_EQ(v.typeId(), QMetaType::QDateTime);
  // The two clocks are read one after the other. Five seconds either way allow for a slow run, yet
  // an answer in another time zone would still fail.
  EXPECT_LE(std::abs(v.toDateTime().secsTo(QDateTime::currentDateTime())), 5);
  EXPECT_EQ(erp.value("SELECT TRUNC(DATA_EMISSAO) FROM KEVRA_PEC.FRETE_CTRC WHERE NUMERO_CTRC = 5101"),
            QVariant(QDateTime(QDate(2026, 12, 1), QTime(0, 0))));
  // The bounds are bound as QDate while the column holds a time of day, so the two must be brought
  // to a comparable form. BETWEEN includes both ends.
  EXPECT_EQ(erp.value("SELECT COUNT(*) FROM KEVRA_PEC.FRETE_CTRC FR WHERE FR.DATA_EMISSAO BETWEEN "
                      ":DATA_INICIAL AND :DATA_FINAL",
                      {{"DATA_INICIAL", QDate(2026, 12, 1)}, {"DATA_FINAL", QDate(2026, 12, 3)}}),
            QVariant(2LL));
}

TEST(ErpDatabase, QueriesRunThroughTheDatabaseComponent) {
  ErpFixture erp;
  kevra::db::Database database(QStringLiteral("Data_Base"));
  // No server, user or password is given to this component; it works on the fixture's session, and
  // with it on the demo data.
  erp.adopt(database);
  // The name differs in case from the one given to the Database above: queries find their database
  // without regard to case.
  kevra::db::Query q(QStringLiteral("data_base"));
  q.setSql({"select RAZAO_SOCIAL NOME from KEVRA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"});
  // The value is bound as a floating-point number and must still equal the integer company code 3.
  q.paramByName("empresa").setAsFloat(3);
  q.open();
  EXPECT_EQ(q.fieldByName("NOME").asString(), QStringLiteral("Distribuidora três Irmãos de Alimentos S.A."));
  q.close();
  // Setting the text does not run it. GET_EMPRESA is evaluated at open, after the block below has
  // set company 1, so that company's logo is the one read.
  q.setSql({"SELECT LOGOTIPO FROM KEVRA_FIS.EMPRESA", " WHERE CODIGO_EMPRESA = KEVRA.PKG_KEVRA.GET_EMPRESA"});
  // This query names no database, yet its block must reach the same session as q; otherwise the
  // company it sets would not be seen when q opens.
  kevra::db::Query set;
  set.setSqlText("BEGIN KEVRA.PKG_KEVRA.SET_EMPRESA(:empresa); END;");
  set.paramByName("empresa").setAsFloat(1);
  set.execSql();
  q.open();
  // A Windows bitmap starts with the bytes "BM", so this shows that the column came through as raw
  // bytes.
  EXPECT_TRUE(q.fieldByName("LOGOTIPO").asBytes().startsWith("BM"));
  q.close();
  // An empty result still gives its fields their types.
  q.setSql({"SELECT 0 SELECIONADO,", "E.ID_ENTIDADE ID_ENTIDADE ,", "e.nome RAZAO_SOCIAL ,",
            "e.e_mail EMAIL", "FROM kevra_ven.entidade e", "WHERE 1 = 2"});
  // With no row there is no value to take a type from. ID_ENTIDADE and RAZAO_SOCIAL get theirs
  // from the table columns behind them, even through an alias, while SELECIONADO is a bare
  // constant and stays Unknown.
  q.open();
  EXPECT_TRUE(q.eof());
  EXPECT_EQ(q.fieldByName("ID_ENTIDADE").dataType(), kevra::db::FieldType::Float);
  EXPECT_EQ(q.fieldByName("RAZAO_SOCIAL").dataType(), kevra::db::FieldType::String);
  EXPECT_EQ(q.fieldByName("SELECIONADO").dataType(), kevra::db::FieldType::Unknown);
}

// A query's statement is kept prepared for the query's next run: runs of one text that
// overlap, and a run after one left half read, each read their own rows with their own values.
TEST(ErpDatabase, QueriesRunAgainReadTheirOwnRows) {
  ErpFixture erp;
  for (int c : {9001, 9002, 9003})
    erp.exec("INSERT INTO KEVRA_FIN.REPRESENTANTE (CODIGO_REPRESENTANTE, RAZAO_SOCIAL) VALUES (:c, 'R')", {{"c", c}});
  // All runs below use this one text, which is what lets them meet the same kept statement. The
  // upper bound is fixed, so the lower one alone decides how many of the three inserted agents
  // come back.
  const QString sql = "SELECT CODIGO_REPRESENTANTE FROM KEVRA_FIN.REPRESENTANTE WHERE CODIGO_REPRESENTANTE >= :c "
                      "AND CODIGO_REPRESENTANTE <= 9003 ORDER BY 1";
  // Runs the statement on the dialect directly, without the query component. The cursor belongs to
  // the returned result, so the run stays open for as long as the caller holds that result.
  auto open = [&](const QVariant& from) {
    kevra::db::ExecResult r = erp.session().dialect()->execute(erp.session().database(), sql, {{"c", from}});
    EXPECT_TRUE(r.ok()) << r.error.toStdString();
    return r;
  };
  // Reads from the cursor's present position to its end. Rows that were already fetched with next
  // are not in the list.
  auto rest = [](kevra::db::Cursor& c) {
    QList<int> codes;
    while (c.next()) codes << c.value(0).toInt();
    return codes;
  };
  // This result stays alive across the whole inner run below, so the two runs overlap on one text.
  auto first = open(9001);
  ASSERT_TRUE(first.cursor->next());
  EXPECT_EQ(first.cursor->value(0).toInt(), 9001);
  {
    auto second = open(9002);  // while the first is still open
    EXPECT_EQ(rest(*second.cursor), QList<int>({9002, 9003}));
  }
  // The first run goes on from its second row with its own bound of 9001. Had the inner run taken
  // over its prepared statement, the position would be lost and these rows would be missing.
  EXPECT_EQ(rest(*first.cursor), QList<int>({9002, 9003}));
  {
    auto half = open(9001);
    ASSERT_TRUE(half.cursor->next());  // closed with rows left
  }
  // Follows the run that was left half read: the kept statement must be started afresh, or the
  // remaining rows of the old bound would appear here. The temporary result lives until the whole
  // expression has been evaluated, so the cursor passed to rest is valid.
  EXPECT_EQ(rest(*open(9003).cursor), QList<int>({9003}));
  EXPECT_EQ(rest(*open(QVariant()).cursor), QList<int>());  // a NULL bound: no row, not the last value
  // A real value after the NULL must take effect again, so the binding is replaced on each run.
  EXPECT_EQ(rest(*open(9002).cursor), QList<int>({9002, 9003}));
}

}  // namespace

namespace {

// The plug-in's own statements, as its forms and routines write them, on the demo data.
TEST(PluginStatements, SessionHandOverAndAfterConnect) {
  ErpFixture erp;
  erp.exec("INSERT INTO KEVRA.KEVRA_SESSION (NAME, C_VALUE, N_VALUE) VALUES (:n, :c, :v)",
           {{"n", "*BDE*LANGUAGE"}, {"c", "2"}, {"v", 2}});
  erp.exec("INSERT INTO KEVRA.KEVRA_SESSION (NAME, C_VALUE, N_VALUE) VALUES (:n, :c, :v)",
           {{"n", "*BDE*DEFAULT COMPANY"}, {"c", "3"}, {"v", 1}});
  // This name contains *BDE* but does not start with it. It must survive the select and the delete
  // below, which shows that '*' is an ordinary character in LIKE.
  erp.exec("INSERT INTO KEVRA.KEVRA_SESSION (NAME, C_VALUE, N_VALUE) VALUES (:n, :c, :v)",
           {{"n", "host*BDE*"}, {"c", "x"}, {"v", 0}});
  const auto rows = erp.rows("select * from kevra.kevra_session where name like '*BDE*%' order by n_value");
  // Two of the three names match, and the sort by n_value puts the company, with 1, before the
  // language, with 2, although they were inserted the other way round.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["NAME"].toString(), QStringLiteral("*BDE*DEFAULT COMPANY"));
  // Oracle allows DELETE without FROM, which SQLite's grammar does not, so the adapter has to
  // rewrite it.
  erp.exec("delete kevra.kevra_session where name like '*BDE*%'");
  EXPECT_EQ(erp.count("kevra.kevra_session"), 1);

  erp.exec("SET ROLE KEVRA_USER IDENTIFIED BY ABCDEFGHIJKLMNOPQRSTUVWXYZ012");
  erp.exec("BEGIN KEVRA.SET_NLS_PARAMETERS; END;");
  erp.exec("BEGIN KEVRA.PKG_KEVRA.SET_EMPRESA(:empresa); END;", {{"empresa", 3.0}});
  EXPECT_EQ(erp.value("select KEVRA.PKG_KEVRA.Get_Empresa EMPRESA from dual"), QVariant(3LL));
  // The function has to strip the "ORA-20001: " prefix and drop the ORA-06512 line after the line
  // break, leaving just the message. The parameter is named by a number, which Oracle accepts as a
  // bind name.
  EXPECT_EQ(erp.value("select kevra.pkg_erro.mensagem_erro(:1) mensagem from dual",
                      {{"1", "ORA-20001: Cliente bloqueado.\nORA-06512: at line 1"}}),
            QVariant(QStringLiteral("Cliente bloqueado.")));
  EXPECT_EQ(erp.value("SELECT SYSDATE \"Data\" FROM DUAL").typeId(), QMetaType::QDateTime);
}

TEST(PluginStatements, NotificationQueueAndInconsistencies) {
  ErpFixture erp;
  // The key is drawn before the insert because it is needed twice: in the notification and in the
  // attachment that refers to it.
  const QVariant id = erp.value("SELECT KEVRA.SQ_NOTIFICACAO.NEXTVAL SEQUENCIAL FROM DUAL");
  // The key is bound as a double here and again for the attachment; the join further down finds a
  // row only if both were stored as equal numbers. The date and the user come from the database,
  // not from parameters, and the COMMIT stands inside the block.
  erp.exec("BEGIN\n\ninsert into kevra.notificacao\n(id_notificacao,\nid_processo_notificacao,\n"
           "data_criacao,\nusuario_criacao,\ntipo,\nremetente,\ndestinatario,\nassunto,\nmensagem,\n"
           "enviado,\ntabela ,\nchave,\ncodigo_empresa)\nvalues\n(:id_notificacao,\n"
           ":id_processo_notificacao,\nsysdate,\ntrim(user),\n:tipo,\n:remetente,\n:destinatario,\n"
           ":assunto,\n:mensagem,\n0 ,\n:tabela ,\n:chave,\n:codigo_empresa);\nCOMMIT;\nEND;",
           {{"id_notificacao", id.toDouble()}, {"id_processo_notificacao", 7.0}, {"tipo", "E"},
            {"remetente", "vendas@valedotaquari.com.br"}, {"destinatario", "carlos@schmittrep.com.br"},
            {"assunto", "Tabela"}, {"mensagem", "Segue"}, {"tabela", "KEVRA_VEN.TABELA_PRECO"},
            {"chave", "101"}, {"codigo_empresa", 1.0}});
  // The length is given explicitly because the content holds a NUL: eight characters of header,
  // the NUL and an 'x' make 10 bytes. Without it the array would end after eight. NEXTVAL is used
  // here directly among the inserted values.
  erp.exec("INSERT INTO kevra.notificacao_anexo\n(ID_NOTIFICACAO_ANEXO,\nID_NOTIFICACAO,\nANEXO,\n"
           "NOME_ARQUIVO)\nVALUES(KEVRA.SQ_NOTIFICACAO_ANEXO.NEXTVAL,\n:ID_NOTIFICACAO,\n:ANEXO,\n"
           ":NOME_ARQUIVO)",
           {{"ID_NOTIFICACAO", id.toDouble()}, {"ANEXO", QByteArray("%PDF-1.4\0x", 10)},
            {"NOME_ARQUIVO", "Carlos.pdf"}});
  const auto row = erp.rows("select n.usuario_criacao, n.data_criacao, a.anexo from kevra.notificacao n, "
                            "kevra.notificacao_anexo a where a.id_notificacao = n.id_notificacao");
  ASSERT_EQ(row.size(), 1u);
  EXPECT_EQ(row[0]["USUARIO_CRIACAO"].toString(), QStringLiteral("MLIMA"));
  EXPECT_EQ(row[0]["DATA_CRIACAO"].typeId(), QMetaType::QDateTime);
  // Ten bytes back means that the NUL and what follows it were stored too.
  EXPECT_EQ(row[0]["ANEXO"].toByteArray().size(), 10);

  // Gives grava_inconsistencia a pending entry to work on; without it the query after the
  // procedure call would find nothing.
  erp.script("INSERT INTO KEVRA_FIS.INCONSISTENCIA_PENDENTE VALUES "
             "(1, '2026-12-10 00:00:00', 'NF 1', 'NFS', '1', 'Conta contábil inexistente')");
  erp.exec("BEGIN  KEVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
  // The first column of i.* is read, which is the entry's key 1. The statement also mixes the star
  // with an expression, which Oracle allows when the star is qualified by its table.
  EXPECT_EQ(erp.value("select i.*,\n       substr(i.descricao_erro, 1, 250) descricao\n"
                      "  from kevra_fis.inconsistencia_contabilizacao i\norder by i.data,\n         i.especie"),
            QVariant(1LL));
  // A block may hold a procedure call next to plain SQL. After it neither table has a row left, so
  // a later posting starts from nothing.
  erp.exec("BEGIN  KEVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
           "KEVRA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;");
  EXPECT_EQ(erp.count("KEVRA_FIS.INCONSISTENCIA_CONTABILIZACAO"), 0);
  EXPECT_EQ(erp.count("KEVRA_FIS.INCONSISTENCIA_PENDENTE"), 0);
}

TEST(PluginStatements, PriceTableSelection) {
  ErpFixture erp;
  // CLAUSULA_IN holds the values of an IN list as rows under a key. Rows left under key 3 by an
  // earlier selection would widen the new one, so they go first.
  erp.exec("DELETE KEVRA.CLAUSULA_IN WHERE CHAVE = :Chave", {{"Chave", 3}});
  for (const char* t : {"101", "102"})
    erp.exec("INSERT INTO KEVRA.CLAUSULA_IN ( CHAVE , \nCARACTER ) \nVALUES ( :CHAVE , :DADOS )",
             {{"CHAVE", 3}, {"DADOS", QString::fromLatin1(t)}});
  // DECODE gives 1 for a table of type 'CA' and 0 for another, so the sum counts the 'CA' tables
  // among the two selected: one. SUM over no rows is NULL, which the outer NVL turns into 0 when
  // nothing is selected.
  EXPECT_EQ(erp.value("select nvl(sum(tipo_preco),0) tipo_preco\nfrom(\n"
                      "select decode(t.tipo_preco,'CA',1,0) tipo_preco\nfrom kevra_ven.tabela_preco t\n"
                      "where t.NUMERO_TABELA           in (select CARACTER\nfrom kevra.clausula_in\n"
                      "where chave = 3)\n)"),
            QVariant(1LL));
  const auto contact = erp.rows(
      "select e.endereco || ', ' || e.numero || ', ' || 'Bairro' || ', ' || e.bairro ENDERECO, "
      "e.id_entidade, e.contato, e.fone\nfrom kevra_ven.entidade e,\nkevra_fis.empresa emp\n"
      "where emp.cgc = e.cpf_cnpj\nand emp.codigo_empresa  = :pcodigo_empresa",
      {{"pcodigo_empresa", 1.0}});
  ASSERT_EQ(contact.size(), 1u);
  EXPECT_EQ(contact[0]["ENDERECO"].toString(), QStringLiteral("Rua Júlio de Castilhos, 1450, Bairro, Centro"));
  // An entity without an address of its own gives one row of type "PE".
  const auto mails = erp.rows("select e.codigo_entidade ,\ne.nome ,\nem.email   ,\n"
                              "nvl(em.tipo_mail,'PE')   tipo_mail\nfrom kevra_ven.entidade e ,\n"
                              "kevra_ven.entidade_email em\nwhere em.id_entidade(+)        = e.id_entidade\n"
                              "and e.id_entidade            = :id_entidade",
                              {{"id_entidade", 22}});
  // The (+) on the address side keeps the entity although it has no address. TIPO_MAIL is then
  // NULL and NVL supplies 'PE'.
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0]["TIPO_MAIL"].toString(), QStringLiteral("PE"));
  // Bands and surcharges through the cross-schema view and the stock function.
  EXPECT_EQ(erp.value("SELECT DECODE(V.FAIXA2,NULL,V.FAIXA1||' Un. ou mais',V.quantidade_minima||' a ' || "
                      "V.FAIXA1||' Un.') FROM KEVRA_VEN.V_TABELA_PRECO_VARIACAO V WHERE V.SEQUENCIAL_ITEM_PRECO = 1"),
            QVariant(QStringLiteral("1 a 10 Un.")));
  // FAIXA2 and FAIXA3 are both filled for this item, so the innermost default applies. With bands
  // of 10 and 30 it reads (10 + 1) || ' a ' || 30 || ' Un.', that is "11 a 30 Un.". If || were
  // bound first, as in SQLite, the sum would be 10 + '1 a 30 Un.' and give just the number 11.
  EXPECT_EQ(erp.value("SELECT DECODE(V.FAIXA2,NULL,'',DECODE(V.FAIXA3,NULL,V.FAIXA1+1||' Un. ou +',"
                      "V.FAIXA1+1||' a ' || V.FAIXA2||' Un.')) FROM KEVRA_VEN.V_TABELA_PRECO_VARIACAO V "
                      "WHERE V.SEQUENCIAL_ITEM_PRECO = 4"),
            QVariant(QStringLiteral("11 a 30 Un.")));
  // The parts add up to 2849.75, the figure that the report test further down expects as
  // ESTOQUE_COMERCIAL for the same material.
  EXPECT_NEAR(erp.value("SELECT S.PESO_DISPONIVEL_PRODUCAO FROM TABLE(KEVRA_MAT.PKG_SALDO_ESTOQUE."
                        "PPL_SALDO_DISPONIVEL(1, 0, 1002, TRUNC(SYSDATE))) S")
                  .toDouble(),
              3200 - 1150.25 + 800, 1e-9);
  EXPECT_EQ(erp.count("KEVRA_VEN.TABELA_PRECO_CONDICAO TC, KEVRA_VEN.V_TABELA_PRECO_VARIACAO V",
                      "TC.SEQUENCIAL_TABELA_PRECO(+) = V.SEQUENCIAL_TABELA_PRECO AND V.NUMERO_TABELA = '101'"),
            12);  // six items, each with the table's two surcharge rows
}

// The stock function keeps its query prepared between calls: calls with other arguments get
// their own rows, and a session that called it still closes (it leaves no statement behind
// that would keep its connection open: the log mode of the file can then change).
TEST(PluginStatements, StockFunctionCalledAgainAndItsSessionCloses) {
  ErpFixture erp;
  {
    // A second session on the same database file, which must be closed at the end of this block,
    // before the journal mode is changed through the first.
    auto other = kevra::erpdb::ErpSession::open(erp.path(), erp.user());
    // Gives an invalid value when the function returns no row, so an unknown material can be told
    // from one whose stock is zero.
    auto stock = [&](int material) {
      kevra::db::ExecResult r = other->dialect()->execute(
          other->database(),
          "SELECT S.PESO_DISPONIVEL_PRODUCAO FROM TABLE(KEVRA_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_DISPONIVEL(1, 0, :m, "
          "TRUNC(SYSDATE))) S",
          {{"m", material}});
      EXPECT_TRUE(r.ok()) << r.error.toStdString();
      return r.cursor->next() ? r.cursor->value(0) : QVariant();
    };
    EXPECT_NEAR(stock(1002).toDouble(), 3200 - 1150.25 + 800, 1e-9);
    EXPECT_FALSE(stock(999999).isValid());
    // The same material again, after a run that found nothing: the kept query must have been reset
    // and given its new argument.
    EXPECT_NEAR(stock(1002).toDouble(), 3200 - 1150.25 + 800, 1e-9);
  }
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(erp.session().handle(), "PRAGMA KEVRA_MAT.journal_mode = DELETE", -1, &st, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "delete");
  sqlite3_finalize(st);
}

TEST(PluginStatements, SavepointsAndOwnLogin) {
  ErpFixture erp;
  erp.exec("SAVEPOINT ANTES");
  erp.exec("DELETE FROM KEVRA_VEN.PARAM_REL_TABELA_PRECO");
  erp.exec("ROLLBACK TO SAVEPOINT ANTES");
  // The rows are back, so the delete made after the savepoint was undone.
  EXPECT_EQ(erp.count("KEVRA_VEN.PARAM_REL_TABELA_PRECO"), 3);
  erp.exec("COMMIT");
  // This name was not set in the session, so there is nothing to return to, and the statement must
  // raise an error and not pass without effect.
  EXPECT_THROW(erp.exec("ROLLBACK TO SAVEPOINT NUNCA"), DatabaseError);

  // Unlike the component in the earlier test, this one is not tied to the fixture's session. It
  // logs in through its own connector to the same file.
  kevra::db::Database own(QStringLiteral("Own_Login_Test"));
  own.setLoginSettings({});
  own.setConnector(kevra::erpdb::ownLoginConnector());
  own.setParams({"SERVER NAME=" + erp.path(), "USER NAME=fkunz"});
  // Neither the empty login settings nor the parameters hold a password, so open has to fail.
  try {
    own.open();
    ADD_FAILURE() << "logged in without a password";
  } catch (const DatabaseError& e) {
    EXPECT_TRUE(e.message().contains("KEVRA_DB_ADMIN_PASSWORD")) << e.what();
  }
  // Replaces the whole parameter list, this time with a password. Nothing calls open on the
  // database again, so the query's open below has to log in itself.
  own.setParams({"SERVER NAME=" + erp.path(), "USER NAME=fkunz", "PASSWORD=x"});
  kevra::db::Query q(QStringLiteral("own_login_test"));
  q.setSqlText("select user \"USER\" from dual");
  q.open();
  // The user name was given in lower case and comes back in upper case, as Oracle folds unquoted
  // names.
  EXPECT_EQ(q.fieldByName("USER").asString(), QStringLiteral("FKUNZ"));
}

}  // namespace

namespace {

// The price-table report's own data query: two branches of outer joins over the cross-schema
// view, NOT EXISTS, the stock function, DECODE and || in a UNION ALL, with the dialog's four
// selections read from KEVRA.CLAUSULA_IN (all empty here: every price passes).
TEST(PluginStatements, PriceTableReportShape) {
  ErpFixture erp;
  // The report's text is kept as separate lines. Joining them with line breaks keeps the last word
  // of one apart from the first word of the next.
  const QString sql = kevra::price::sqlRelatorioAux().join(QLatin1Char('\n'));
  const auto rows = erp.rows(sql, {{"TIPO_PRECO", "CA"}});
  int sql1 = 0;
  for (const QVariantMap& r : rows) {
    // VALOR is a constant that marks which branch of the UNION ALL a row comes from, so the two
    // branches can be checked apart.
    if (r["VALOR"] != QStringLiteral("sql1")) continue;
    ++sql1;
    EXPECT_EQ(r["CODIGO_MATERIAL"], QVariant(2002LL));
  }
  EXPECT_EQ(rows.size(), 20u);
  EXPECT_EQ(sql1, 2);
  for (const QVariantMap& r : rows) {
    // The payment text ends in a blank that belongs to the value; comparing without it would match
    // no row.
    if (r["VALOR"] == QStringLiteral("sql1") && r["FORMAPAGAMENTO"] == QStringLiteral("28 dias ")) {
      // 26.90 plus the fixed 0.60 is 27.50. The tolerance absorbs the binary rounding of such
      // sums.
      EXPECT_NEAR(r["PRECO_FAIXA1"].toDouble(), 26.90 + 0.60, 1e-9);  // fixed amount per line
      EXPECT_EQ(r["DESCR_TAB_FP"], QStringLiteral("Tabela: 102 - Atacado RS por condição        28 dias "));
    }
    if (r["VALOR"] == QStringLiteral("sql2") && r["CODIGO_MATERIAL"] == QVariant(1002LL) &&
        r["NUMERO_TABELA"] == QStringLiteral("101")) {
      EXPECT_NEAR(r["ESTOQUE_COMERCIAL"].toDouble(), 2849.75, 1e-9);
    }
    if (r["VALOR"] == QStringLiteral("sql2") && r["CODIGO_MATERIAL"] == QVariant(1001LL) &&
        r["FORMAPAGAMENTO"] == QStringLiteral("14 dias ")) {
      // 1.5 % of 64.90 is 0.9735; cut to cents it is 0.97, which makes the price 65.87.
      EXPECT_NEAR(r["PRECO_FAIXA1"].toDouble(), 64.90 + 0.97, 1e-9);  // 1.5 % truncated to cents
    }
  }
}

}  // namespace

namespace {

TEST(PluginStatements, NotificationFormAndLookups) {
  ErpFixture erp;
  // The sender list: the process's default first, then the user's listed addresses.
  const auto senders = erp.rows(
      "SELECT T.*\nFROM(\nSELECT 1 ORDEM,\nREMETENTE_DEFAULT\nFROM KEVRA.PROCESSO_NOTIFICACAO\n"
      "WHERE ID_PROCESSO_NOTIFICACAO = :ID_PROCESSO\nUNION ALL\nSELECT 2 ORDEM,\nEM.EMAIL REMETENTE_DEFAULT\n"
      "FROM KEVRA_RH.FUNCIONARIO F ,\nKEVRA_VEN.ENTIDADE_EMAIL EM\nWHERE F.ID_ENTIDADE    = EM.ID_ENTIDADE\n"
      "AND TRIM(F.USERNAME)       = TRIM(:USUARIO)\n) T\nORDER BY  T.ORDEM",
      {{"ID_PROCESSO", 7.0}, {"USUARIO", "MLIMA "}});
  // One default sender and two listed addresses. UNION ALL promises no order, so the constant
  // ORDEM is what keeps the default first. The user name is bound with a trailing blank, and it
  // matches because both sides are trimmed.
  ASSERT_EQ(senders.size(), 3u);
  EXPECT_EQ(senders[0]["REMETENTE_DEFAULT"].toString(), QStringLiteral("vendas@valedotaquari.com.br"));
  // A new address of an entity, numbered by its sequence, committed by the block.
  erp.exec("BEGIN\nINSERT INTO KEVRA_VEN.ENTIDADE_EMAIL (\nID_ENTIDADE_EMAIL,\nID_ENTIDADE,\nTIPO_MAIL,\nEMAIL)\n"
           "VALUES (\nKEVRA_VEN.SQ_ENTIDADE_EMAIL.NEXTVAL,\n:ID_ENTIDADE,\n:TIPO_MAIL,\n:EMAIL);\nCOMMIT;\nEND;",
           {{"ID_ENTIDADE", 22}, {"TIPO_MAIL", "FI"}, {"EMAIL", "paulo@dallacosta.com.br"}});
  // The address was stored in lower case and is looked up in mixed case, so it is found only
  // because LOWER is applied to both sides. The constant 1 serves as a sign that a row exists.
  EXPECT_EQ(erp.value("SELECT 1\nFROM KEVRA_VEN.ENTIDADE_EMAIL\nWHERE ID_ENTIDADE = :ID_ENTIDADE\n"
                      "AND TIPO_MAIL = :TIPO_EMAIL\nAND LOWER(EMAIL) = LOWER(:EMAIL)",
                      {{"ID_ENTIDADE", 22}, {"TIPO_EMAIL", "FI"}, {"EMAIL", "Paulo@DallaCosta.com.br"}}),
            QVariant(1LL));
  // This entity had no address before, so the row just inserted is the only one to match, and its
  // key is the sequence's next value in the demo data, 100.
  EXPECT_EQ(erp.value("SELECT ID_ENTIDADE_EMAIL FROM KEVRA_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = 22"),
            QVariant(100LL));
  // A single value by key, the key bound as text, with a condition built from a number.
  EXPECT_EQ(erp.value("SELECT assunto FROM kevra.auto_texto WHERE id_auto_texto = :1\n"
                      "AND (id_processo_notificacao = 7)",
                      {{"1", "7"}}),
            QVariant(QStringLiteral("Tabela de preço Vale do Taquari")));
  // An empty text is NULL in Oracle, and a key compared with NULL matches nothing, so no row comes
  // back and no error is raised.
  EXPECT_FALSE(erp.value("SELECT descricao FROM KEVRA_VEN.CONDICAO_PAGAMENTO WHERE codigo_condicao_pagamento = :1",
                         {{"1", QString()}})
                   .isValid());
  // The agent picker inside the lookup dialog's frame, filtered by a team.
  const auto agents = erp.rows(
      "SELECT * FROM (\nselect rp.codigo_representante \"Código\", RP.razao_social \"Nome\", "
      "EV.Descricao \"Equipe Venda\" from kevra_fin.representante  RP,\nkevra_ven.equipe_venda_membro EVM,\n"
      "kevra_ven.equipe_venda EV\nwhere RP.codigo_representante = EVM.codigo_representante (+)\n"
      "AND EVM.id_equipe_venda     = EV.id_equipe_venda (+)\nAND EV.CODIGO_EQUIPE_VENDA = 10 ORDER BY 1 \n)\n"
      "/* Clausula WHERE */\nWHERE UPPER(\"Nome\") LIKE :valorPesquisa\n/* Clausula ORDER BY */\nORDER BY \"Nome\"",
      {{"valorPesquisa", "%SCHMITT%"}});
  // The condition on EV has no (+), so agents without a team drop out despite the outer joins:
  // NULL = 10 is not true. The outer WHERE and ORDER BY use the quoted aliases of the inner query.
  ASSERT_EQ(agents.size(), 1u);
  // The alias is written "Código" in the statement, but the row's key is in upper case, accent
  // included.
  EXPECT_EQ(agents[0]["CÓDIGO"], QVariant(101LL));
}

}  // namespace

namespace {

// Every prefix of the plug-in's larger statements is either translated or refused with a
// message: cut texts (an unclosed quote, parenthesis, comment or block) never break the adapter.
TEST(Translator, CutTextsAreRefusedCleanly) {
  ErpFixture erp;
  // The cast is unchecked and holds because the fixture's session uses the Oracle dialect. The
  // catalog gives the translator the schema to resolve names against, so texts can be translated
  // here without being run.
  const auto& catalog = static_cast<const kevra::erpdb::OracleDialect*>(erp.session().dialect())->catalog();
  // Between them the texts have a nested select, (+), ROWNUM, both kinds of comment, a block,
  // parameters, quoted names and string literals, so the cuts fall inside each of these.
  const char* texts[] = {
      "SELECT USUARIO.EMAIL_REMETENTE, t.assunto from KEVRA.PROCESSO_NOTIFICACAO PN, KEVRA.AUTO_TEXTO T, "
      "(SELECT NVL(E.E_MAIL, EM.EMAIL) EMAIL_REMETENTE FROM KEVRA_RH.FUNCIONARIO F, KEVRA_VEN.ENTIDADE E, "
      "KEVRA_VEN.ENTIDADE_EMAIL EM WHERE F.ID_ENTIDADE = E.ID_ENTIDADE AND E.ID_ENTIDADE = EM.ID_ENTIDADE(+) "
      "AND ROWNUM = 1 AND F.USERNAME = USER) USUARIO WHERE t.id_processo_notificacao = 7 /* fim */",
      "BEGIN\ninsert into kevra.notificacao (id_notificacao, data_criacao) values (:id, sysdate);\n"
      "COMMIT;\nEND;",
      "select decode(V.FAIXA2,NULL,'',V.FAIXA1+1||' Un. ou +') \"Título\", -- a comment\n"
      "TRUNC(SYSDATE) FROM KEVRA_VEN.V_TABELA_PRECO_VARIACAO V WHERE V.PRECO / 2 > :p",
  };
  for (const char* text : texts) {
    const QString full = QString::fromUtf8(text);
    // Runs from the empty text to the full one, both included. The length counts UTF-16 units, and
    // the accented letter in "Título" is a single unit, so no cut splits a character.
    for (qsizetype n = 0; n <= full.size(); ++n) {
      const kevra::erpdb::Translation t = kevra::erpdb::translate(full.left(n), catalog);
      // A translation must carry an error text, at least one step or a block. One with none of
      // these would let a cut statement pass as if it had run.
      EXPECT_TRUE(!t.error.isEmpty() || !t.steps.empty() || t.block) << full.left(n).toStdString();
    }
    // The uncut text must translate without an error; otherwise a translator that refused
    // everything would pass the loop above.
    EXPECT_TRUE(kevra::erpdb::translate(full, catalog).error.isEmpty()) << text;
  }
}

}  // namespace
