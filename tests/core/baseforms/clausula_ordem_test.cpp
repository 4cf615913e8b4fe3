/*
 * Rewrites the lines of an SQL statement through ordenaPorCampo and compares the whole resulting
 * list, so a lost or doubled line shows as well as a wrong ordering. The first test runs a table
 * of statements with and without the marker comments; the second feeds results back in, as
 * repeated title clicks do.
 */
#include <gtest/gtest.h>

#include "core/baseforms/ClausulaOrdem.h"

using kevra::baseforms::ordenaPorCampo;

namespace {
struct Case {
  const char* name;
  QStringList in;
  QString campo;
  QStringList out;
};
}  // namespace

// The cut is made at the last line containing the ORDER BY marker, the first line not counting.
// Without such a line both markers are appended, even if a WHERE marker exists.
TEST(ClausulaOrdem, TitleClickRewritesOnlyTheOrderBySlot) {
  const QString W = "/* Clausula WHERE */";
  const QString O = "/* Clausula ORDER BY */";
  const Case cases[] = {
      {"no marker: both markers and the ordering appended",
       {"select *", "  from kevra_ven.equipe_venda"},
       "DESCRICAO",
       {"select *", "  from kevra_ven.equipe_venda", W, O, "ORDER BY \"DESCRICAO\""}},
      {"markers present: only the part from the ORDER BY marker on is replaced",
       {"select * from t", W, "where codigo = :codigo", O, "ORDER BY \"CODIGO\""},
       "NOME",
       {"select * from t", W, "where codigo = :codigo", O, "ORDER BY \"NOME\""}},
      {"the last ORDER BY marker counts; what follows it goes",
       {"select * from (", "  select a from t", "  " + O + " order by a", ")", O, "ORDER BY \"A\"",
        "extra"},
       "B",
       {"select * from (", "  select a from t", "  " + O + " order by a", ")", O,
        "ORDER BY \"B\""}},
      {"marker inside a line with other text: the whole line goes",
       {"select * from t", W, "where 1 = 1 " + O}, "X", {"select * from t", W, O, "ORDER BY \"X\""}},
      {"marker on the first line only: treated as missing",
       {O + " select * from t"}, "ID", {O + " select * from t", W, O, "ORDER BY \"ID\""}},
      {"a quote in the field name is doubled",
       {"select 1 \"a\"\"b\" from dual"}, "a\"b",
       {"select 1 \"a\"\"b\" from dual", W, O, "ORDER BY \"a\"\"b\""}},
      {"empty statement", {}, "ID", {W, O, "ORDER BY \"ID\""}},
      {"marker match is case-sensitive", {"select * from t", "/* clausula order by */"}, "ID",
       {"select * from t", "/* clausula order by */", W, O, "ORDER BY \"ID\""}},
  };
  // The trace puts the case's name into a failure message, which would otherwise show only two
  // lists.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ordenaPorCampo(c.in, c.campo), c.out);
  }
}

// Going to ID and back to NOME must also give the first text again: nothing of an earlier ordering
// may stay behind.
TEST(ClausulaOrdem, SecondClickOnTheSameTitleRebuildsTheSameText) {
  const QStringList once = ordenaPorCampo({"select * from t"}, "NOME");
  EXPECT_EQ(ordenaPorCampo(once, "NOME"), once);
  EXPECT_EQ(ordenaPorCampo(ordenaPorCampo(once, "ID"), "NOME"), once);
}
