/*
 * Pins the exact text that the lookup functions build, with no database involved. The first tests
 * cover ComandoPesquisa, which keeps a statement as a list of lines and rewrites the lines that
 * follow its two markers. The next ones cover the pieces fed into it: the predicate, the filter
 * line with its bound value, case conversion and identifier quoting. The last three cover the
 * older string functions, which cut and rebuild a whole statement text and bind :WordSearch
 * instead of :valorPesquisa.
 */
#include <gtest/gtest.h>

#include "core/lookup/ComandoPesquisa.h"
#include "qt_print.h"

using namespace kevra::lookup;

TEST(LookupStatement, WrapsCallerSqlAsInlineViewBetweenMarkers) {
  // The line breaks and trailing blanks have to come back untouched, inside a single list element.
  const QString sql = QStringLiteral("SELECT A,\n B FROM T\n WHERE X = 1 ORDER BY B  ");
  EXPECT_EQ(ComandoPesquisa::envolve(sql).linhas(),
            (QStringList{"SELECT * FROM (", sql, ")", "/* Clausula WHERE */",
                         "/* Clausula ORDER BY */"}));
  // The sort field is trimmed before it is quoted and its inner quote is doubled, so NO"ME between
  // blanks ends as "NO""ME".
  EXPECT_EQ(ComandoPesquisa::envolve(sql, QStringLiteral("  NO\"ME ")).linhas().last(),
            QStringLiteral("ORDER BY \"NO\"\"ME\""));
  // The report form gives the inline view the alias T; the blanks around it are part of the
  // expected lines.
  EXPECT_EQ(ComandoPesquisa::envolveRelatorio(sql).linhas(),
            (QStringList{"SELECT T.*  FROM (", sql, ") T ", "/* Clausula WHERE */",
                         "/* Clausula ORDER BY */"}));
}

TEST(LookupStatement, SearchAndSortRewriteOnlyTheirOwnSlot) {
  ComandoPesquisa c = ComandoPesquisa::envolve(QStringLiteral("SELECT 1 A FROM DUAL"),
                                               QStringLiteral("A"));
  c.defineFiltro(QStringLiteral("WHERE \"A\" = :valorPesquisa"));
  c.defineOrdem(QStringLiteral("B"));
  // Replaces the filter line set two calls earlier, although an order was set in between. The
  // initial order by A was replaced by B in the same way, so neither slot ever holds two lines.
  c.defineFiltro(QStringLiteral("WHERE \"C\" = :valorPesquisa"));
  EXPECT_EQ(c.linhas(),
            (QStringList{"SELECT * FROM (", "SELECT 1 A FROM DUAL", ")", "/* Clausula WHERE */",
                         "WHERE \"C\" = :valorPesquisa", "/* Clausula ORDER BY */",
                         "ORDER BY \"B\""}));
  // mid(3) skips the three lines of the inline view and compares the slots alone: the filter on C
  // has to survive the new order.
  c.defineOrdem(QStringLiteral("D"));
  EXPECT_EQ(c.linhas().mid(3), (QStringList{"/* Clausula WHERE */", "WHERE \"C\" = :valorPesquisa",
                                            "/* Clausula ORDER BY */", "ORDER BY \"D\""}));
}

TEST(LookupStatement, MarkersInsideTheCallersStatementAreNotSlots) {
  // The caller's statement is one line: its own marker text comes before ours and is never cut.
  const QString sql =
      QStringLiteral("SELECT A FROM T /* Clausula WHERE */ /* Clausula ORDER BY */ ORDER BY A");
  ComandoPesquisa c = ComandoPesquisa::envolve(sql);
  c.defineFiltro(QStringLiteral("WHERE \"A\" LIKE :valorPesquisa"));
  c.defineOrdem(QStringLiteral("A"));
  EXPECT_EQ(c.linhas().at(1), sql);
  EXPECT_EQ(c.linhas().size(), 7);
}

TEST(LookupStatement, SortWithoutMarkersAppendsBothSlots) {
  ComandoPesquisa c(QStringList{QStringLiteral("SELECT A FROM T")});
  // The first call finds no markers and appends both, the WHERE one included, so that a later
  // filter has its place. The second call finds them and replaces the order instead of adding
  // another pair.
  c.defineOrdem(QStringLiteral("A"));
  c.defineOrdem(QStringLiteral("B"));
  EXPECT_EQ(c.linhas(), (QStringList{"SELECT A FROM T", "/* Clausula WHERE */",
                                     "/* Clausula ORDER BY */", "ORDER BY \"B\""}));
}

TEST(LookupStatement, PredicadoPerOperator) {
  struct Caso {
    const char* operador;
    const char* valor;
    Comparacao esperado;
  };
  // Blanks and tabs around the value go before the wildcard is added, so " ab \t" gives "ab%".
  // Empty text with Contendo gives "%%", which matches every non-null text. A typed % is passed on
  // as it is and acts as a wildcard too.
  const Caso casos[] = {
      {"Iniciado", " ab \t", {"LIKE :valorPesquisa", "ab%"}},
      {"Finalizado", "ab", {"LIKE :valorPesquisa", "%ab"}},
      {"Contendo", "ab", {"LIKE :valorPesquisa", "%ab%"}},
      {"Contendo", "", {"LIKE :valorPesquisa", "%%"}},
      {"=", " 12 ", {"= :valorPesquisa", "12"}},
      {"<", "5", {"< :valorPesquisa", "5"}},
      {"<=", "5", {"<= :valorPesquisa", "5"}},
      {">", "5", {"> :valorPesquisa", "5"}},
      {">=", "5", {">= :valorPesquisa", "5"}},
      {"<>", "5", {"<> :valorPesquisa", "5"}},
      // Typed text never reaches the statement: it is only the bound value.
      {"=", "' OR 1=1 --", {"= :valorPesquisa", "' OR 1=1 --"}},
      {"Iniciado", "%", {"LIKE :valorPesquisa", "%%"}},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(Predicado(QString::fromUtf8(c.operador), QString::fromUtf8(c.valor)), c.esperado)
        << c.operador << " / " << c.valor;
  }
}

TEST(LookupStatement, FilterLinePerCaseOption) {
  // The case option has to act on both sides: the column is wrapped in UPPER or LOWER and the
  // value is converted to match. With one side alone converted, "joão" would be compared with
  // "JOÃO" and find nothing.
  FiltroPesquisa f = montaFiltro(QStringLiteral("NOME"), QStringLiteral("Contendo"),
                                 QStringLiteral("joão"), Caixa::Maiusculas);
  EXPECT_EQ(f.linhaWhere, QStringLiteral("WHERE UPPER(\"NOME\") LIKE :valorPesquisa"));
  EXPECT_EQ(f.valor, QStringLiteral("%JOÃO%"));
  f = montaFiltro(QStringLiteral("NOME"), QStringLiteral("Iniciado"), QStringLiteral("ÉDSON"),
                  Caixa::Minusculas);
  EXPECT_EQ(f.linhaWhere, QStringLiteral("WHERE LOWER(\"NOME\") LIKE :valorPesquisa"));
  EXPECT_EQ(f.valor, QStringLiteral("édson%"));
  // Identico leaves the column bare and the value as typed; >= adds no wildcard.
  f = montaFiltro(QStringLiteral("A\"B"), QStringLiteral(">="), QStringLiteral("Çx"),
                  Caixa::Identico);
  EXPECT_EQ(f.linhaWhere, QStringLiteral("WHERE \"A\"\"B\" >= :valorPesquisa"));
  EXPECT_EQ(f.valor, QStringLiteral("Çx"));
}

TEST(LookupStatement, CaseFoldingIsOneToOneLikeTheDatabase) {
  // Each character maps to exactly one, so ß stays ß, where QString::toUpper would give SS. The
  // pair outside the BMP takes two UTF-16 units per character, so converting unit by unit would
  // miss it.
  const struct {
    const char* texto;
    const char* maius;
    const char* minus;
  } casos[] = {
      {"ação", "AÇÃO", "ação"},         {"ÀÉÎÕÜ", "ÀÉÎÕÜ", "àéîõü"},
      {"straße", "STRAßE", "straße"},   {"ÿ", "Ÿ", "ÿ"},
      {"Ǆ", "Ǆ", "ǆ"},                  {"𐐨x", "𐐀X", "𐐨x"},  // outside the BMP
      {"12-ab", "12-AB", "12-ab"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(maiusculas(QString::fromUtf8(c.texto)), QString::fromUtf8(c.maius)) << c.texto;
    EXPECT_EQ(minusculas(QString::fromUtf8(c.texto)), QString::fromUtf8(c.minus)) << c.texto;
  }
}

TEST(LookupStatement, QuotingAndPlainIdentifiers) {
  EXPECT_EQ(identificadorEntreAspas(QStringLiteral("A")), QStringLiteral("\"A\""));
  // Every inner quote is doubled on its own, even where two already stand together: two become
  // four and the last one becomes two, plus the outer pair.
  EXPECT_EQ(identificadorEntreAspas(QStringLiteral("a\"\"b\"")),
            QStringLiteral("\"a\"\"\"\"b\"\"\""));
  // The accepted names start with a letter and go on with letters, digits, _, $ or #. An empty
  // text, a leading underscore and an accented letter are refused along with operators, blanks and
  // quotes.
  for (const char* ok : {"ATIVO", "FL_ATIVO", "X1", "A$B#C"})
    EXPECT_TRUE(identificadorSimples(QString::fromLatin1(ok))) << ok;
  for (const char* ruim : {"", "1=1", "ATIVO OR 1", "\"ATIVO\"", "_X", "A-B", "ATIVO;--", "ÁTIVO"})
    EXPECT_FALSE(identificadorSimples(QString::fromUtf8(ruim))) << ruim;
}

TEST(LookupStatement, OldestDialogSortTogglesAndKeepsTheFilter) {
  // The sort state travels in the statement itself: the trailing ORDER ASC or ORDER DESC comment
  // decides the next direction, and the same clause without that comment is dropped. Double blanks
  // in the expected texts are real: the blank before the cut stays and the new clause brings its
  // own.
  const struct {
    const char* antigo;
    const char* novo;
  } casos[] = {
      // No clause at all: ascending appended after the whole text.
      {"SELECT * FROM T\n", "SELECT * FROM T\n order by \"NOME\" ASC /* ORDER ASC */"},
      // The filter is kept; the former order is replaced.
      {"SELECT * FROM T\nWHERE NOME LIKE :WordSearch\nORDER BY CODIGO\n",
       "SELECT * FROM T\n where NOME LIKE :WordSearch order by \"NOME\" ASC /* ORDER ASC */"},
      // Clicked again: descending, and then ascending again.
      {"SELECT * FROM T\n order by \"NOME\" ASC /* ORDER ASC */\n",
       "SELECT * FROM T\n  order by \"NOME\" DESC /* ORDER DESC */"},
      {"SELECT * FROM T\n order by \"NOME\" DESC /* ORDER DESC */\n",
       "SELECT * FROM T\n  order by \"NOME\" ASC /* ORDER ASC */"},
      // Only a WHERE, in upper case, ending the text.
      {"SELECT * FROM T WHERE A = 1\n",
       "SELECT * FROM T  where A = 1 order by \"NOME\" ASC /* ORDER ASC */"},
      // An order exactly by the quoted field: the order is dropped.
      {"SELECT * FROM T ORDER BY \"NOME\"\n", "SELECT * FROM T "},
      // "where" inside a column name is cut there, as the first occurrence.
      {"SELECT NOWHERE_X FROM T\n", "SELECT NO where X FROM T order by \"NOME\" ASC /* ORDER ASC */"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(reordenaPesquisaGlobal(QString::fromUtf8(c.antigo), QStringLiteral("NOME")),
              QString::fromUtf8(c.novo))
        << c.antigo;
  }
}

TEST(LookupStatement, OldestDialogCutterCountsTheRealLineBreak) {
  // The same statement with either line break gives the same cut: no character of the order
  // part is lost and no line-break character is kept.
  for (const char* quebra : {"\n", "\r\n"}) {
    const QString texto = QStringLiteral("SELECT * FROM T WHERE A = 1 ORDER BY \"NOME\"") +
                          QString::fromLatin1(quebra);
    EXPECT_EQ(reordenaPesquisaGlobal(texto, QStringLiteral("NOME")),
              QStringLiteral("SELECT * FROM T  where A = 1")) << quebra;
    // The value ends right at the line break, so a cut one character too long would turn 12 into 1
    // and one too short would keep part of the break.
    const QString filtro = QStringLiteral("SELECT * FROM T WHERE A = 12") +
                           QString::fromLatin1(quebra);
    EXPECT_EQ(reordenaPesquisaGlobal(filtro, QStringLiteral("X")),
              QStringLiteral("SELECT * FROM T  where A = 12 order by \"X\" ASC /* ORDER ASC */"))
        << quebra;
  }
}

TEST(LookupStatement, OldestDialogParameterRule) {
  // The text is trimmed and put in upper case, accents included, and then the mode decides on
  // which side the % goes.
  EXPECT_EQ(valorWordSearch(QStringLiteral("  josé\t"), ModoPesquisa::Conteudo),
            QStringLiteral("%JOSÉ%"));
  EXPECT_EQ(valorWordSearch(QStringLiteral("ab"), ModoPesquisa::IniciadoPor),
            QStringLiteral("AB%"));
  EXPECT_EQ(valorWordSearch(QStringLiteral("ab"), ModoPesquisa::FinalizadoPor),
            QStringLiteral("%AB"));
  // A null string still gives a usable pattern, so an empty search lists rows instead of failing.
  EXPECT_EQ(valorWordSearch(QString(), ModoPesquisa::Conteudo), QStringLiteral("%%"));
}
