// The dataset class and the database component over a plain in-memory SQLite connection.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include <QSqlDatabase>
#include <QSqlQuery>

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/query_model.h"
#include "platform/db/sql_text.h"
#include "platform/i18n/language_dispatcher.h"

using namespace kevra::db;

namespace {

// Exercises queries, their models and the database component against SQLite in memory, so no
// server is needed. The fixture opens a new connection for each test, fills table T with three
// rows and lends a session to a component with the alias Data_Base; queries reach it by that
// alias, or by giving none. The tests outside the fixture cover parameter parsing, datasets
// without a connection, login settings and a component that connects by itself. Teardown runs in
// dependency order: component, session, then the named connection.
class DbTest : public ::testing::Test {
protected:
  void SetUp() override {
    static int n = 0;
    // The counter gives each test a connection name of its own, since Qt's connection registry is
    // shared by the process.
    name_ = QStringLiteral("qt_%1").arg(++n);
    auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db.setDatabaseName(QStringLiteral(":memory:"));
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("CREATE TABLE T (ID INTEGER PRIMARY KEY, NOME TEXT, VALOR REAL)"));
    ASSERT_TRUE(q.exec("INSERT INTO T VALUES (1,'um',1.5),(2,'dois',NULL),(3,'três',3)"));
    session_ = std::make_unique<Session>(name_, &dialect_);
    // The component gets a raw pointer while session_ keeps ownership, so the component has to be
    // closed before the session is reset.
    database_.adoptHandle(session_.get());
  }
  void TearDown() override {
    database_.close();
    session_.reset();
    QSqlDatabase::removeDatabase(name_);
  }
  QString name_;
  NativeDialect dialect_;
  std::unique_ptr<Session> session_;
  Database database_{QStringLiteral("Data_Base")};
};

}  // namespace

TEST(SqlText, FindsParametersOutsideLiteralsAndComments) {
  const QString sql = QStringLiteral(
      "select ':x' a, \":y\" b, :Um, :1 -- :c\n/* :d */ from t where a := 1 and b = :um and c::int");
  // Quoted text, comments, `:=` and `::` yield no parameter, and `:um` counts as a repeat of
  // `:Um`, whose first spelling is kept.
  EXPECT_EQ(paramNames(sql), (QStringList{"Um", "1"}));
  QStringList names;
  EXPECT_EQ(toPositional(QStringLiteral("a = :p and b = :q or c = :p"), &names),
            QStringLiteral("a = ? and b = ? or c = ?"));
  // Here a repeated name stays, one entry for each question mark, so values can be bound by
  // position.
  EXPECT_EQ(names, (QStringList{"p", "q", "p"}));
}

TEST_F(DbTest, OpensByAliasWithoutRegardToCaseAndNavigates) {
  Query q(QStringLiteral("data_base"));
  q.setSql({"SELECT ID, NOME, VALOR FROM T", "WHERE ID >= :id ORDER BY ID"});
  q.paramByName("ID").setAsInteger(1);
  q.open();
  EXPECT_FALSE(q.eof());
  EXPECT_EQ(q.fieldByName("nome").asString(), QStringLiteral("um"));
  EXPECT_DOUBLE_EQ(q.fieldByName("VALOR").asFloat(), 1.5);
  const Bookmark first = q.bookmark();
  q.next();
  EXPECT_TRUE(q.fieldByName("VALOR").isNull());
  q.next();
  // From row 1 the first two calls reach rows 2 and 3; this third one finds no row and sets eof,
  // yet the cursor stays on row 3, whose ID is read below.
  q.next();
  EXPECT_TRUE(q.eof());
  EXPECT_EQ(q.fieldByName("ID").asInteger(), 3);
  EXPECT_EQ(q.recordCount(), 3);
  q.gotoBookmark(first);
  EXPECT_EQ(q.fieldByName("ID").asInteger(), 1);
  // The bookmark led back to row 1, so there is no earlier row and the move only sets bof.
  q.prior();
  EXPECT_TRUE(q.bof());
  EXPECT_THROW(q.fieldByName("NOPE"), DatabaseError);
  // Closing the component also closes the queries open on it.
  database_.close();
  EXPECT_FALSE(q.active());
}

TEST_F(DbTest, ErrorsCarryTheDatabaseMessage) {
  Query q;
  q.setSqlText(QStringLiteral("SELECT * FROM NO_SUCH_TABLE"));
  try {
    q.open();
    FAIL();
  } catch (const DatabaseError& e) {
    EXPECT_TRUE(e.message().contains(QStringLiteral("NO_SUCH_TABLE"))) << e.what();
  }
  // The statement itself is valid; the open fails because no component has this alias.
  Query other(QStringLiteral("Other"));
  other.setSqlText(QStringLiteral("SELECT 1"));
  EXPECT_THROW(other.open(), DatabaseError);
}

TEST_F(DbTest, AValueThatDoesNotConvertIsToldInTheSessionsLanguage) {
  Query q;
  q.setSqlText(QStringLiteral("SELECT NOME, 'amanhã' QUANDO FROM T WHERE ID = 1"));
  q.open();
  kevra::i18n::LanguageDispatcher language;
  // Returns a marker when nothing is thrown, so a conversion that wrongly succeeds shows up as a
  // text mismatch.
  const auto message = [](const std::function<void()>& read) {
    try {
      read();
    } catch (const DatabaseError& e) {
      return e.message();
    }
    return QStringLiteral("(no error)");
  };
  struct Case {
    int language;
    const char *integer, *floating, *date;
  } cases[] = {
      {1, "'um' não é um valor inteiro válido", "'um' não é um valor de ponto flutuante válido",
       "'amanhã' não é uma data e hora válida"},
      {2, "'um' no es un valor entero válido", "'um' no es un valor de coma flotante válido",
       "'amanhã' no es una fecha y hora válidas"},
      {3, "'um' is not a valid integer value", "'um' is not a valid floating point value",
       "'amanhã' is not a valid date and time"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    // The query stays open across the cases: the text is built when the read fails, in the
    // language active at that moment.
    language.setActiveLanguage(c.language);
    EXPECT_EQ(message([&] { q.fieldByName("NOME").asInteger(); }), QString::fromUtf8(c.integer));
    EXPECT_EQ(message([&] { q.fieldByName("NOME").asFloat(); }), QString::fromUtf8(c.floating));
    EXPECT_EQ(message([&] { q.fieldByName("QUANDO").asDateTime(); }), QString::fromUtf8(c.date));
  }
  language.setActiveLanguage(1);
}

TEST_F(DbTest, CachedUpdatesWriteThroughTheUpdateObject) {
  Query q;
  q.setSqlText(QStringLiteral("SELECT ID, NOME FROM T ORDER BY ID"));
  UpdateSql upd;
  upd.insertSql = {"INSERT INTO T (ID, NOME) VALUES (:ID, :NOME)"};
  // The test sets no parameter of these statements; the update object fills them from the changed
  // row, with :OLD_ID picking out the row to change or delete.
  upd.modifySql = {"UPDATE T SET NOME = :NOME WHERE ID = :OLD_ID"};
  upd.deleteSql = {"DELETE FROM T WHERE ID = :OLD_ID"};
  q.setCachedUpdates(true);
  q.setUpdateObject(&upd);
  q.open();
  q.edit();
  q.fieldByName("NOME").setAsString("UM");
  q.post();
  q.next();
  // The cursor has moved on to row 2, so the pending changes are an edit of row 1, this deletion
  // and the new row 9.
  q.deleteRecord();
  q.append();
  q.fieldByName("ID").setAsInteger(9);
  q.fieldByName("NOME").setAsString("nove");
  q.post();
  EXPECT_TRUE(q.updatesPending());
  q.applyUpdates();
  q.commitUpdates();
  EXPECT_FALSE(q.updatesPending());

  // A second query reads the table itself, so q's cached rows cannot satisfy the check: "um"
  // became "UM", row 2 is gone, row 3 is untouched and row 9 was added.
  Query check;
  check.setSqlText(QStringLiteral("SELECT group_concat(ID || NOME, ',') L FROM (SELECT * FROM T ORDER BY ID)"));
  check.open();
  EXPECT_EQ(check.fieldByName("L").asString(), QStringLiteral("1UM,3três,9nove"));
}

TEST_F(DbTest, CancelUpdatesRestoresRowsAndReadOnlyRefusesEdits) {
  Query q;
  q.setSqlText(QStringLiteral("SELECT ID, NOME FROM T ORDER BY ID"));
  q.open();
  // Without cached updates this query is read-only; the switch is set below while it is closed,
  // before opening it again.
  EXPECT_THROW(q.edit(), DatabaseError);
  q.close();
  q.setCachedUpdates(true);
  q.open();
  q.edit();
  q.fieldByName("NOME").setAsString("x");
  q.post();
  q.next();
  q.deleteRecord();
  // Undoes both kinds of change at once: the deleted row 2 counts again and row 1 gets back "um".
  q.cancelUpdates();
  EXPECT_EQ(q.recordCount(), 3);
  q.first();
  EXPECT_EQ(q.fieldByName("NOME").asString(), QStringLiteral("um"));
}

TEST_F(DbTest, ModelFetchesIncrementally) {
  QSqlQuery fill(session_->database());
  ASSERT_TRUE(fill.exec("CREATE TABLE BIG AS WITH RECURSIVE C(X) AS (SELECT 1 UNION ALL "
                        "SELECT X+1 FROM C WHERE X < 100000) SELECT X FROM C"));
  Query q;
  q.setSqlText(QStringLiteral("SELECT X FROM BIG"));
  q.open();
  QueryModel model(&q);
  model.setBatchSize(100);
  EXPECT_TRUE(model.canFetchMore({}));
  model.fetchMore({});
  EXPECT_GE(model.rowCount(), 100);
  // One batch of 100 may read a single row ahead to learn whether more follow, but must not pull
  // in the 100000 rows.
  EXPECT_LE(q.fetchedCount(), 101);
  EXPECT_EQ(model.rowCount(), q.fetchedCount());
  EXPECT_EQ(model.data(model.index(99, 0)).toString(), QStringLiteral("100"));
}

TEST_F(DbTest, ModelShowsTheChosenFieldsInItsOrder) {
  Query q;
  q.setSqlText(QStringLiteral("SELECT 1 AS A, 'dois' AS B, 3.5 AS C"));
  q.open();
  QueryModel model(&q);
  EXPECT_EQ(model.columnCount(), 3);
  // The numbers are field positions in the query, so column 0 now shows C (3.5) and column 1 shows
  // A (1).
  model.setFields({2, 0});
  ASSERT_EQ(model.columnCount(), 2);
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("C"));
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("A"));
  EXPECT_EQ(model.data(model.index(0, 1), Qt::EditRole).toInt(), 1);
  EXPECT_EQ(model.data(model.index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>(),
            Qt::AlignRight | Qt::AlignVCenter);
  // An empty list means all fields in query order, which puts B back in column 1.
  model.setFields({});
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("B"));
}

TEST(InMemory, AppendEditDeleteAndCopy) {
  auto m = Query::inMemory();
  m->addFieldDef("CODIGO", FieldType::Integer);
  m->addFieldDef("NOME", FieldType::String);
  m->createDataSet();
  EXPECT_TRUE(m->isEmpty());
  for (int i = 1; i <= 3; ++i) {
    m->append();
    m->fieldByName("CODIGO").setAsInteger(i);
    m->fieldByName("NOME").setAsString(QString::number(i * 10));
    m->post();
  }
  m->first();
  m->deleteRecord();
  EXPECT_EQ(m->recordCount(), 2);
  // After the first row is deleted the cursor rests on the one that followed it, CODIGO 2.
  EXPECT_EQ(m->fieldByName("CODIGO").asInteger(), 2);
  m->close();
  m->open();  // reopened empty, with the same fields
  EXPECT_TRUE(m->isEmpty());
  EXPECT_EQ(m->fieldCount(), 2);
  m->append();
  m->fieldByName("CODIGO").setAsInteger(2);
  m->post();
  m->append();
  m->fieldByName("CODIGO").setAsInteger(3);
  m->fieldByName("NOME").setAsString("30");
  m->post();
  auto copy = Query::inMemory();
  // The copy defines no fields of its own and takes them from the source along with the rows; its
  // last row is CODIGO 3 with "30".
  copy->copyFrom(*m);
  copy->last();
  EXPECT_EQ(copy->fieldByName("NOME").asString(), QStringLiteral("30"));
  copy->emptyDataSet();
  EXPECT_EQ(copy->recordCount(), 0);
}

TEST(Settings, RolePasswordMustHaveItsShapeAndMessagesShowNoValue) {
  LoginSettings s;
  EXPECT_THROW(s.checkedRolePassword(), DatabaseError);
  s.rolePassword = QStringLiteral("short-secret");
  try {
    s.checkedRolePassword();
    FAIL();
  } catch (const DatabaseError& e) {
    // The message has to name the setting to correct without repeating the secret it holds.
    EXPECT_FALSE(e.message().contains("short-secret"));
    EXPECT_TRUE(e.message().contains("KEVRA_DB_ROLE_PASSWORD"));
  }
  // 26 letters and 3 digits make the 29 characters expected below.
  s.rolePassword = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012");
  EXPECT_EQ(s.checkedRolePassword().size(), 29);
}

TEST(DatabaseComponent, LogsInByItselfAndRunsTheHookOnlyThen) {
  NativeDialect dialect;
  Database db(QStringLiteral("Own_Login"));
  db.setParams({"SERVER NAME=x", "DEFAULT COMPANY=2", "default company=3"});
  // Keys match without regard to case, and the first of two equal keys wins: 2, not 3.
  EXPECT_EQ(db.paramValue("Default Company"), QStringLiteral("2"));
  int hooks = 0;
  db.setConnector([&](const Database&) {
    auto c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("own"));
    c.setDatabaseName(QStringLiteral(":memory:"));
    c.open();
    return std::make_unique<Session>(QStringLiteral("own"), &dialect);
  });
  db.setAfterConnect([&](Database&) {
    // Only the first run fails, so the first open throws and leaves the component disconnected,
    // while the second logs in again and succeeds, making two runs.
    if (++hooks == 1) throw DatabaseError(QStringLiteral("falhou"));
  });
  Query q(QStringLiteral("OWN_LOGIN"));
  q.setSqlText(QStringLiteral("SELECT 1 X"));
  EXPECT_THROW(q.open(), DatabaseError);
  EXPECT_FALSE(db.connected());
  q.open();
  EXPECT_EQ(hooks, 2);
  EXPECT_EQ(q.fieldByName("X").asInteger(), 1);
  db.close();
  Session adopted(QStringLiteral("own"), &dialect);
  // A session handed in is not a login of the component's own, so the hook count stays at 2 after
  // the next open.
  db.adoptHandle(&adopted);
  q.open();
  EXPECT_EQ(hooks, 2);
  db.close();
  QSqlDatabase::removeDatabase(QStringLiteral("own"));
}

// Two threads, each with connections of its own, make database components, find them by alias
// and run queries on them, all at once: each finds its own component and reads its own rows.
TEST(DatabaseComponent, ComponentsAndQueriesOnTwoThreadsAtOnce) {
  // Each thread counts failures in its own slot, which the test reads only after the join, so the
  // counters need no lock.
  auto work = [](int thread, int& wrong) {
    for (int round = 0; round < 150; ++round) {
      const QString name = QStringLiteral("thread_%1_%2").arg(thread).arg(round);
      {
        // Qt ties a connection to the thread that made it, so each round opens its own here. The
        // inner block ends the handle, session, component and query before removeDatabase, which
        // expects the connection to be out of use.
        auto conn = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        conn.setDatabaseName(QStringLiteral(":memory:"));
        if (!conn.open()) {
          ++wrong;
          continue;
        }
        NativeDialect dialect;
        Session session(name, &dialect);
        Database db(QStringLiteral("Base_%1").arg(thread));
        db.adoptHandle(&session);
        Query q(QStringLiteral("base_%1").arg(thread));
        q.setSqlText(QStringLiteral("SELECT :n + 1 N"));
        q.paramByName(QStringLiteral("n")).setAsInteger(round);
        q.open();
        // The alias is registered as Base_N, queried as base_N and looked up as BASE_N; round 0
        // must read 1, so a row from another round gives a wrong number.
        if (Database::find(QStringLiteral("BASE_%1").arg(thread)) != &db || q.field(0).asInteger() != round + 1) ++wrong;
        q.close();
        db.close();
      }
      QSqlDatabase::removeDatabase(name);
    }
  };
  int wrong[2] = {0, 0};
  std::thread other(work, 1, std::ref(wrong[1]));
  // The test's own thread does the second share of the work, so both run at once.
  work(0, wrong[0]);
  other.join();
  EXPECT_EQ(wrong[0], 0);
  EXPECT_EQ(wrong[1], 0);
}
