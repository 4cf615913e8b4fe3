// One session's statements and the other connections that share its files: no statement stays
// in progress once the call that ran it returns, so another connection's commit never leaves
// this session on a stale snapshot (its next write would fail at once, and for good).
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <string>

#include "erp_fixture.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"

using kevra::db::DatabaseError;
using kevra::test::ErpFixture;

namespace {

// A plain SQLite connection of its own on the database's files, as another program has.
class Outside {
 public:
  explicit Outside(const QString& mainPath) {
    sqlite3_open_v2(mainPath.toUtf8().constData(), &h_, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(h_, 5000);
    exec("ATTACH DATABASE '" + kevra::erpdb::schemaFile(mainPath, QStringLiteral("KEVRA")).toStdString() +
         "' AS KEVRA");
  }
  ~Outside() { sqlite3_close(h_); }
  int exec(const std::string& sql) { return sqlite3_exec(h_, sql.c_str(), nullptr, nullptr, nullptr); }
  sqlite3* handle() const { return h_; }

 private:
  sqlite3* h_ = nullptr;
};

class SessionStatements : public ::testing::Test {
 protected:
  void SetUp() override {
    erp.adopt(db);
    erp.script(QStringLiteral(
        "CREATE TABLE KEVRA.MUITAS AS WITH RECURSIVE C(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM C "
        "WHERE X < 5000) SELECT X CODIGO, 'Linha ' || X NOME FROM C"));
  }
  double nextval() {
    kevra::db::Query q;
    q.setSqlText(QStringLiteral("SELECT KEVRA.SQ_NOTIFICACAO.NEXTVAL SEQUENCIAL FROM DUAL"));
    q.open();
    return q.field(0).asFloat();
  }
  ErpFixture erp;
  kevra::db::Database db{QStringLiteral("Data_Base")};
};

// Datasets left as a dialog leaves them between user actions: open on their first rows, at
// the end, in the middle of a navigation, with a bookmark, with cached changes. None keeps a
// statement running, their rows and navigation stay as they were, and another connection's
// commits between two sequence numbers do not stop the session from writing.
TEST_F(SessionStatements, OpenDatasetsKeepNoStatementRunningAndOutsideCommitsDoNotStopWrites) {
  kevra::db::Query primeira, meio, fim, cache;
  for (auto* q : {&primeira, &meio, &fim, &cache})
    q->setSqlText(QStringLiteral("SELECT CODIGO, NOME FROM KEVRA.MUITAS ORDER BY CODIGO"));
  primeira.open();
  meio.open();
  for (int i = 0; i < 1200; ++i) meio.next();
  const kevra::db::Bookmark marca = meio.bookmark();
  fim.open();
  fim.last();
  cache.setCachedUpdates(true);
  cache.open();
  cache.next();
  cache.edit();
  cache.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("mudada"));
  cache.post();
  EXPECT_EQ(kevra::erpdb::statementsInProgress(), QStringList());

  const double antes = nextval();
  Outside outra(erp.path());
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(outra.exec("UPDATE KEVRA.KV_SEQUENCE SET NEXT_VALUE = NEXT_VALUE + 10 "
                         "WHERE SEQUENCE_NAME = 'KEVRA.SQ_NOTIFICACAO'"),
              SQLITE_OK);
    EXPECT_EQ(nextval(), antes + 11 * (i + 1)) << i;
  }
  EXPECT_EQ(kevra::erpdb::statementsInProgress(), QStringList());

  EXPECT_EQ(primeira.field(0).asInteger(), 1);
  EXPECT_EQ(meio.field(0).asInteger(), 1201);
  meio.first();
  meio.gotoBookmark(marca);
  EXPECT_EQ(meio.field(1).asString(), QStringLiteral("Linha 1201"));
  EXPECT_EQ(fim.recordCount(), 5000);
  EXPECT_EQ(fim.field(0).asInteger(), 5000);
  EXPECT_TRUE(cache.updatesPending());
  EXPECT_EQ(cache.field(1).asString(), QStringLiteral("mudada"));
  int linhas = 1;
  while (!(primeira.next(), primeira.eof())) ++linhas;
  EXPECT_EQ(linhas, 5000);
}

// A read that fails in the middle of its rows: the rows before the failure come, then the
// error, and nothing stays running.
TEST_F(SessionStatements, AReadThatFailsMidwayGivesItsRowsThenTheErrorAndEnds) {
  erp.script(QStringLiteral("UPDATE KEVRA.MUITAS SET NOME = 'Linha x' WHERE CODIGO = 3000"));
  kevra::db::Query q;
  q.setSqlText(QStringLiteral("SELECT CODIGO, TO_NUMBER(SUBSTR(NOME, 7)) N FROM KEVRA.MUITAS"));
  q.open();
  EXPECT_EQ(kevra::erpdb::statementsInProgress(), QStringList());
  EXPECT_THROW(q.recordCount(), DatabaseError);
  EXPECT_EQ(q.fetchedCount(), 2999);
  EXPECT_EQ(kevra::erpdb::statementsInProgress(), QStringList());
}

// The idle check sees a statement left in the middle of its rows on a session's connection.
TEST_F(SessionStatements, TheIdleCheckNamesAStatementInProgress) {
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(erp.session().handle(), "SELECT CODIGO FROM KEVRA.MUITAS", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(kevra::erpdb::statementsInProgress(), QStringList{QStringLiteral("SELECT CODIGO FROM KEVRA.MUITAS")});
  sqlite3_reset(st);
  EXPECT_EQ(kevra::erpdb::statementsInProgress(), QStringList());
  sqlite3_finalize(st);
}

}  // namespace
