// The hand-over and the global routines on the embedded ERP database: rows read in n_value order
// and deleted, values landing in the work table's columns, the sequence, the company routines,
// and Database1's own login with its after-connect sequence.
#include "core/boundary/FormatSettings.h"
#include "core/boundary/Lifecycle.h"
#include "core/boundary/SharedInstances.h"
#include "core/datamodule/U_Datamodule_Library.h"
#include "core/lookup/TF_PesquisaGlobal5Report.h"
#include "core/routines/U_KEVRA.h"
#include "platform/db/query.h"
#include "erp_fixture.h"
#include "support/qt_printers.h"

#include <QRegularExpression>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace kevra::core;
using ::testing::HasSubstr;

namespace {

// Brings the library up and down around each test, next to an embedded database. The fixture
// member is built before SetUp and destroyed after TearDown, so the database outlives the
// library's use of it.
class RoutinesErpTest : public ::testing::Test {
protected:
  void SetUp() override { InicializaBiblioteca(); }
  void TearDown() override {
    // The library is shut down first. The lookup form is a global pointer and must be nulled after
    // deletion, or the next test would find a dangling one.
    LibExit();
    delete F_PesquisaGlobal5Report;
    F_PesquisaGlobal5Report = nullptr;
    resetFormatSettings();
  }
  // Values are bound as parameters, so a null QVariant is stored as a database null.
  void addSessionRow(const QString& name, const QVariant& value, int order) {
    erp.exec("insert into kevra.kevra_session (name, c_value, n_value) values (:n, :c, :o)",
             {{"n", name}, {"c", value}, {"o", order}});
  }
  // Looked up through the data module on every call, because the library is set up anew for each
  // test.
  kevra::db::Database& db() { return DataModule_Library->Database1(); }

  kevra::test::ErpFixture erp;
};

TEST_F(RoutinesErpTest, DBSyncReadsTheRowsByOrderAndDeletesOnlyTheMarkedOnes) {
  // Inserted out of order on purpose: n_value 2 comes before 1, so a result in insertion order
  // would fail.
  addSessionRow("*BDE*LANGUAGE", "3", 2);
  addSessionRow("*BDE*DEFAULT COMPANY", "2", 1);
  // The marker is removed wherever it occurs, not only at the front, which leaves "XY".
  addSessionRow("*BDE*X*BDE*Y", "v", 3);
  addSessionRow("*BDE*NULO", QVariant(), 4);
  addSessionRow("*BDE*LANGUAGE", "2", 5);  // the lower n_value wins a lookup
  addSessionRow("HOST OWN ROW", "keep", 0);
  DBSync(&erp.session());
  EXPECT_EQ(db().params(), (QStringList{"DEFAULT COMPANY=2", "LANGUAGE=3", "XY=v", "NULO=", "LANGUAGE=2"}));
  // Both LANGUAGE entries stay in the list; the lookup takes the first, 3 with n_value 2, over 2
  // with n_value 5.
  EXPECT_EQ(DataModule_Library->siLangDispatcher_Main().activeLanguage(), 3);
  EXPECT_EQ(erp.count("kevra.kevra_session"), 1);
  EXPECT_EQ(erp.value("select c_value from kevra.kevra_session"), QVariant("keep"));

  // A second run replaces the parameters instead of adding to them, and without a LANGUAGE entry
  // the language falls back to 1.
  DBSync(&erp.session());  // nothing left to read
  EXPECT_TRUE(db().params().isEmpty());
  EXPECT_EQ(DataModule_Library->siLangDispatcher_Main().activeLanguage(), 1);
}

TEST_F(RoutinesErpTest, ClausulaInHoldsEachValueInTheColumnOfItsKind) {
  // Database1 works on the fixture's own session from here on, so the rows it writes can be read
  // back through `erp`.
  erp.adopt(db());
  InsereClausulaIn(1, 99);  // another list stays as it is
  LimpaClausulaIn(0);
  InsereClausulaIn(0, 42);
  InsereClausulaIn(0, 2.5);
  InsereClausulaIn(0, QDate(2026, 3, 7));
  InsereClausulaIn(0, QDateTime(QDate(2026, 3, 7), QTime(8, 30, 5)));
  InsereClausulaIn(0, QString("Maçã"));
  const auto rows = erp.rows("SELECT NUMERO, DATA, CARACTER FROM KEVRA.CLAUSULA_IN WHERE CHAVE = 0");
  ASSERT_EQ(rows.size(), 5u);
  QList<double> numbers;
  QList<QDateTime> dates;
  QStringList texts;
  for (const auto& row : rows) {
    int filled = 0;
    // The comma operator puts both the count and the append under the one condition.
    if (!row["NUMERO"].isNull()) ++filled, numbers << row["NUMERO"].toDouble();
    if (!row["DATA"].isNull()) ++filled, dates << row["DATA"].toDateTime();
    if (!row["CARACTER"].isNull()) ++filled, texts << row["CARACTER"].toString();
    EXPECT_EQ(filled, 1) << "each row carries its value in one column";
  }
  // The query has no ORDER BY, so the values are sorted before they are compared.
  std::sort(numbers.begin(), numbers.end());
  std::sort(dates.begin(), dates.end());
  EXPECT_EQ(numbers, (QList<double>{2.5, 42}));
  EXPECT_EQ(dates, (QList<QDateTime>{QDateTime(QDate(2026, 3, 7), QTime(0, 0)),
                                     QDateTime(QDate(2026, 3, 7), QTime(8, 30, 5))}));
  EXPECT_EQ(texts, QStringList{"Maçã"});
  EXPECT_EQ(erp.count("KEVRA.CLAUSULA_IN", "CHAVE = 1"), 1);
  LimpaClausulaIn(0);
  EXPECT_EQ(erp.count("KEVRA.CLAUSULA_IN", "CHAVE = 0"), 0);
}

TEST_F(RoutinesErpTest, TwoSessionsFillingTheSameKeyEachReadTheirOwnList) {
  // Two users' price runs on one database: each clears and fills key 0 while the other is
  // between its clearing and its query.
  auto outra = kevra::erpdb::ErpSession::open(erp.path(), "FKUNZ");
  // One Database object plays both users by switching handles. The first session fills key 0 with
  // 101 and 102, then the second clears and fills the same key with 201.
  erp.adopt(db());
  LimpaClausulaIn(0);
  InsereClausulaIn(0, 101);
  InsereClausulaIn(0, 102);
  db().adoptHandle(outra.get());
  LimpaClausulaIn(0);
  InsereClausulaIn(0, 201);
  const QString lista = QStringLiteral(
      "SELECT COUNT(*) FROM kevra_fin.representante RP WHERE RP.codigo_representante IN "
      "(SELECT NUMERO FROM KEVRA.CLAUSULA_IN WHERE CHAVE = 0)");
  // Reads the list through a query bound to the given database's alias, and so through whichever
  // session that database holds at the moment.
  auto numeros = [](kevra::db::Database& d) {
    kevra::db::Query q(d.alias());
    q.setSql({"SELECT NUMERO FROM KEVRA.CLAUSULA_IN WHERE CHAVE = 0 ORDER BY NUMERO"});
    QList<double> out;
    for (q.open(); !q.eof(); q.next()) out << q.field(0).asFloat();
    return out;
  };
  EXPECT_EQ(numeros(db()), (QList<double>{201}));
  erp.adopt(db());
  EXPECT_EQ(numeros(db()), (QList<double>{101, 102}));
  EXPECT_EQ(erp.value(lista), QVariant(2LL));  // agents 101 and 102 of the demo data
  // What one session writes there is never written to the shared files.
  kevra::db::Database terceira(QStringLiteral("Terceira_Sessao"));
  auto nova = kevra::erpdb::ErpSession::open(erp.path(), "ANOVAIS");
  terceira.adoptHandle(nova.get());
  // A third session that has written nothing sees an empty list, though two others have filled the
  // same key.
  EXPECT_TRUE(numeros(terceira).isEmpty());
  // The second session clears its list again, and the first one's 101 and 102 must survive that.
  db().adoptHandle(outra.get());
  LimpaClausulaIn(0);
  erp.adopt(db());
  EXPECT_EQ(numeros(db()), (QList<double>{101, 102}));
}

TEST_F(RoutinesErpTest, CompanyUserClockAndLookups) {
  erp.adopt(db());
  DataModule_Library->SetEmpresa(3);
  EXPECT_EQ(EmpresaAtual(), QVariant(3));
  EXPECT_TRUE(LogotipoEmpresa().isNull());  // company 3 has no logo
  DataModule_Library->SetEmpresa(1);
  const QImage logo = LogotipoEmpresa();
  EXPECT_FALSE(logo.isNull());
  EXPECT_EQ(RazaoSocialDaEmpresa(1), "FRIGORíFICO VALE DO TAQUARI LTDA");
  // Company 0 stands for all companies and gives a fixed label.
  EXPECT_EQ(RazaoSocialDaEmpresa(0), "<Todas>");
  EXPECT_EQ(UsuarioBanco(), erp.user());
  const QDateTime server = DataHoraServidor();
  // The difference is taken without its sign, as either clock may be ahead by up to five seconds.
  EXPECT_LE(std::abs(server.secsTo(QDateTime::currentDateTime())), 5);
  EXPECT_EQ(ConsultaValorCampo("KEVRA_FIS.EMPRESA", "UF", "CODIGO_EMPRESA", "", 2), QVariant("SC"));
  // The extra condition is combined with the key: company 2 fails "> 2", no row is left, and the
  // result is null. A null key, as in the next check, gives null as well.
  EXPECT_TRUE(ConsultaValorCampo("KEVRA_FIS.EMPRESA", "UF", "CODIGO_EMPRESA", "CODIGO_EMPRESA > 2", 2).isNull());
  EXPECT_TRUE(ConsultaValorCampo("KEVRA_FIS.EMPRESA", "UF", "CODIGO_EMPRESA", "", QVariant()).isNull());
}

TEST_F(RoutinesErpTest, SequenceGivesItsNextValueOrTheMessageOfAMissingOne) {
  erp.adopt(db());
  // The spaces around the name are dropped: the trimmed name below continues the same sequence,
  // and the error text for a missing one shows it trimmed too.
  const double first = ProximoValorSequencia(" KEVRA.SQ_NOTIFICACAO ");
  EXPECT_EQ(ProximoValorSequencia("KEVRA.SQ_NOTIFICACAO"), first + 1);
  EXPECT_THAT([] { ProximoValorSequencia(" KEVRA.SQ_NAO_HA "); },
              ::testing::ThrowsMessage<std::runtime_error>(
                  ::testing::StrEq("Sequence KEVRA.SQ_NAO_HA não existe!")));
}

TEST_F(RoutinesErpTest, OwnLoginBeforeTheFirstDBSyncOpensTheServerSettingAndSetsTheCompany) {
  kevra::db::LoginSettings settings;
  // No session is adopted in this test; the server name points at the embedded database file, so
  // Database1 has to log in by itself.
  settings.serverName = erp.path();
  settings.adminUser = erp.user();
  settings.adminPassword = "not-checked-here";
  settings.rolePassword = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012";
  db().setLoginSettings(settings);
  QStringList params = db().params();
  // The company is changed in a copy of the parameters, which must be set back before the first
  // query, since the login reads it from there.
  params.replaceInStrings(QRegularExpression("^DEFAULT COMPANY=.*"), "DEFAULT COMPANY=2");
  db().setParams(params);

  EXPECT_EQ(EmpresaAtual(), QVariant(2));  // the query logged in and ran the after-connect sequence
  EXPECT_TRUE(db().connected());
  // A handle other than the fixture's session shows that the database opened its own.
  EXPECT_NE(db().handle(), &erp.session());
  EXPECT_EQ(UsuarioBanco(), erp.user());
}

}  // namespace
