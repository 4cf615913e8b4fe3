// The print frame through the host's CTRC form: selected rows, page breaks, the payment-type
// query, closing and refreshing in every case, errors reaching the caller, the preview.
//
// The form runs on a small SQLite database of its own: the list and property queries are
// replaced by plain statements over one flat table each, while the payment-type query runs as
// the layout writes it.
#include "ctrc_golden.h"
#include "ctrc_rows.h"
#include "ctrc_printing/U_Fretes_CTRC.h"
#include "ctrc_printing/U_Impressao_Frete_CTRC_Dornefa.h"
#include "ctrc_printing/U_Impressao_Frete_CTRC_Varnisco.h"
#include "ctrc_printing/ctrc_exports.h"
#include "platform/db/database.h"
#include "platform/db/dialect.h"
#include "platform/db/query_model.h"
#include "platform/db/session.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal_test.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QItemSelectionModel>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>

#include <gtest/gtest.h>

using kevra::textprint::dumpPages;

namespace {

struct Locale : ::testing::Environment {
  void SetUp() override {
    kevra::db::DisplayFormat format;  // the run time's settings on a Brazilian system
    format.decimalSeparator = QLatin1Char(',');
    kevra::db::setDisplayFormat(format);
  }
};
const auto* const locale = ::testing::AddGlobalTestEnvironment(new Locale);

void exec(QSqlDatabase& db, const QString& sql, const QVariantList& values = {}) {
  QSqlQuery q(db);
  ASSERT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString() << "\n" << sql.toStdString();
  for (const QVariant& v : values) q.addBindValue(v);
  ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString() << "\n" << sql.toStdString();
}

// An in-memory database with the fixture's CTRC rows, properties and receivables, on the
// "Data_Base" alias.
class CtrcDatabase {
 public:
  CtrcDatabase() {
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
      db.setDatabaseName(QStringLiteral(":memory:"));
      EXPECT_TRUE(db.open());
      for (const char* schema : {"KEVRA_PEC", "KEVRA_FIN"})
        exec(db, QStringLiteral("ATTACH DATABASE ':memory:' AS %1").arg(schema));

      const std::vector<QVariantMap> rows = {ctrc_fixture::entityRow(),
                                             ctrc_fixture::ruralWithOwnAddressRow(),
                                             ctrc_fixture::ruralAndNullsRow()};
      QStringList columns = rows[0].keys();
      columns << "ORDEM" << "CODIGO_EMPRESA" << "SITUACAO";
      exec(db, QStringLiteral("CREATE TABLE KEVRA_PEC.CTRC_LISTA (%1)").arg(columns.join(", ")));
      const QString insert = QStringLiteral("INSERT INTO KEVRA_PEC.CTRC_LISTA (%1) VALUES (%2)")
                                 .arg(columns.join(", "),
                                      QStringList(columns.size(), QStringLiteral("?")).join(", "));
      const char* situations[] = {"P", "P", "I"};
      for (int i = 0; i < int(rows.size()); ++i) {
        QVariantList values;
        for (const QString& c : rows[i].keys()) {
          const QVariant v = rows[i].value(c);
          // The list query gives the emission date as its text.
          values << (v.typeId() == QMetaType::QDate
                         ? QVariant(v.toDate().toString(QStringLiteral("dd/MM/yyyy")))
                         : v);
        }
        values << i << 1 << situations[i];
        exec(db, insert, values);
      }

      exec(db, "CREATE TABLE KEVRA_PEC.PROPRIEDADE_TESTE (ID, Propriedade, Cidade, UF, Endereco, "
               "Inscricao, CPF)");
      const auto properties = ctrc_fixture::properties();
      for (auto it = properties.begin(); it != properties.end(); ++it) {
        const QVariantMap& p = it.value();
        exec(db, "INSERT INTO KEVRA_PEC.PROPRIEDADE_TESTE VALUES (?, ?, ?, ?, ?, ?, ?)",
             {it.key(), p["Propriedade"], p["Cidade"], p["UF"], p["Endereco"], p["Inscricao"],
              p["CPF"]});
      }

      // The freight invoice 502 has one receivable of collection kind "BL"; 501 has none.
      exec(db, "CREATE TABLE KEVRA_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, TIPO)");
      exec(db, "CREATE TABLE KEVRA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, "
               "ID_ESPECIE_COBRANCA)");
      exec(db, "CREATE TABLE KEVRA_FIN.RELACIONAMENTO_TITULO_RECEBER "
               "(SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA)");
      exec(db, "INSERT INTO KEVRA_FIN.ESPECIE_COBRANCA VALUES (1, 'BL'), (2, 'AV')");
      exec(db, "INSERT INTO KEVRA_FIN.TITULO_RECEBER VALUES (90, 1)");
      exec(db, "INSERT INTO KEVRA_FIN.RELACIONAMENTO_TITULO_RECEBER VALUES (90, 502)");
      exec(db, "CREATE TABLE KEVRA_PEC.EMPRESA_TESTE (CODIGO_EMPRESA, RAZAO_SOCIAL)");
      exec(db, "INSERT INTO KEVRA_PEC.EMPRESA_TESTE VALUES (1, 'Frigorífico Serra Azul'), "
               "(2, 'Outra Empresa')");
    }
    database_.adoptHandle(&session_);
  }
  ~CtrcDatabase() {
    database_.close();
    QSqlDatabase::removeDatabase(kConnection);
  }

  static constexpr const char* kConnection = "ctrc_frame_tests";

 private:
  kevra::db::NativeDialect dialect_;
  kevra::db::Session session_{QString::fromLatin1(kConnection), &dialect_};
  kevra::db::Database database_{QStringLiteral("Data_Base")};
};

// The host's form over the fixture: its list and property queries on the flat tables,
// printing held in memory.
class CtrcForm : public ::testing::Test {
 protected:
  void SetUp() override {
    form.Q_Fretes.setSql({
        "SELECT * FROM KEVRA_PEC.CTRC_LISTA",
        " WHERE CODIGO_EMPRESA = :EMPRESA",
        "   AND SITUACAO IN (:Pendentes, :Impressos, :Cancelados)",
        "   AND :DATA_INICIAL IS NOT NULL AND :DATA_FINAL IS NOT NULL",
        " ORDER BY ORDEM",
    });
    form.Q_PropriedadeRural.setSql({"SELECT Propriedade, Cidade, UF, Endereco, Inscricao, CPF",
                                    "  FROM KEVRA_PEC.PROPRIEDADE_TESTE",
                                    " WHERE ID = :Propriedade"});
    form.Q_Empresas.setSql({"SELECT CODIGO_EMPRESA, RAZAO_SOCIAL FROM KEVRA_PEC.EMPRESA_TESTE"});
    form.cbImpressos->setChecked(true);  // all three fixture rows
    form.Abrir(1, QDate(2024, 1, 1), QDate(2024, 12, 31));
    form.RDprint1.setOutput(kevra::textprint::Output::Hold);
  }

  void select(std::initializer_list<int> rows) {
    while (form.DS_Fretes->canFetchMore({})) form.DS_Fretes->fetchMore({});
    auto* selection = form.DBGrid1->selectionModel();
    selection->clearSelection();
    for (int row : rows)
      selection->select(form.DS_Fretes->index(row, 0),
                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }

  int listedRows() { return form.Q_Fretes.recordCount(); }

  CtrcDatabase database;
  kevra::ui::ScriptedMessageBoxes boxes;
  TF_Fretes_CTRC form;
  TF_Fretes_CTRC* variavel = &form;  // the host's form variable
};

}  // namespace

TEST_F(CtrcForm, ThreeSelectedRowsGiveThreePagesOfEachLayout) {
  ASSERT_EQ(listedRows(), 3);
  select({2, 0, 1});  // printed in the grid's order
  kevra::ctrc::imprimeFreteCtrcVarnisco(&variavel);
  EXPECT_FALSE(form.RDprint1.isOpen());
  ASSERT_EQ(form.RDprint1.pages().size(), 3);
  // The payment types come from the receivables: none for 501 and for no invoice ("AV"),
  // "BL" for 502; the pages equal the layout's golden over the same rows.
  expectGolden("varnisco.txt", dumpPages(form.RDprint1.pages()));
  EXPECT_EQ(form.RDprint1.settings().lines, 36);
  EXPECT_EQ(form.RDprint1.settings().columns, 140);
  EXPECT_EQ(form.RDprint1.settings().defaultPitch, 17);

  select({0, 1, 2});
  kevra::ctrc::imprimeFreteCtrcDornefa(&variavel);
  expectGolden("dornefa.txt", dumpPages(form.RDprint1.pages()));
  EXPECT_EQ(form.RDprint1.settings().lines, 48);
  EXPECT_TRUE(boxes.empty()) << boxes.last().text.toStdString();
}

TEST_F(CtrcForm, AnEmptySelectionOpensAndClosesAnEmptyJobAndRefreshes) {
  form.cbPendentes->setChecked(false);  // the refresh after printing shows only printed rows
  select({});
  kevra::ctrc::ImprimeCTRCDornefa(&variavel);
  EXPECT_FALSE(form.RDprint1.isOpen());
  ASSERT_EQ(form.RDprint1.pages().size(), 1);
  EXPECT_TRUE(form.RDprint1.pages()[0].runs.isEmpty());
  EXPECT_EQ(listedRows(), 1);
  EXPECT_EQ(form.Q_Fretes.paramByName("Pendentes").value().toString(), " ");
  EXPECT_EQ(form.Q_Fretes.paramByName("Impressos").value().toString(), "I");
  EXPECT_EQ(form.Q_Fretes.paramByName("Cancelados").value().toString(), " ");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(CtrcForm, AnErrorOnTheSecondRowClosesTheJobRefreshesAndReachesTheCaller) {
  // Only the second row reads a rural property, and that query now fails.
  form.Q_PropriedadeRural.setSql({"SELECT * FROM KEVRA_PEC.NAO_EXISTE WHERE ID = :Propriedade"});
  form.cbCancelados->setChecked(true);
  select({0, 1, 2});
  EXPECT_THROW(kevra::ctrc::ImprimeCTRCVarnisco(&variavel), kevra::db::DatabaseError);
  EXPECT_FALSE(form.RDprint1.isOpen());
  // The first page whole, the second started and empty, no third.
  ASSERT_EQ(form.RDprint1.pages().size(), 2);
  EXPECT_FALSE(form.RDprint1.pages()[0].runs.isEmpty());
  EXPECT_TRUE(form.RDprint1.pages()[1].runs.isEmpty());
  // Refreshed with the form's filters of now.
  EXPECT_TRUE(form.Q_Fretes.active());
  EXPECT_EQ(form.Q_Fretes.paramByName("Cancelados").value().toString(), "C");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(CtrcForm, WhenPrintAndRefreshFailThePrintErrorReachesTheCallerAndTheOtherIsShown) {
  form.Q_PropriedadeRural.setSql({"SELECT * FROM KEVRA_PEC.NAO_EXISTE WHERE ID = :Propriedade"});
  select({1});
  form.DBLookupComboBox1->setCurrentIndex(-1);  // no company: the refresh cannot convert it
  try {
    kevra::ctrc::ImprimeCTRCDornefa(&variavel);
    ADD_FAILURE() << "the print error should reach the caller";
  } catch (const kevra::db::DatabaseError& e) {
    EXPECT_NE(e.message().indexOf("NAO_EXISTE"), -1) << e.what();
  }
  EXPECT_FALSE(form.RDprint1.isOpen());
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().icon, kevra::ui::MessageBox::Icon::Error);
  EXPECT_EQ(boxes.last().text,
            "Além do erro da impressão, a lista de CTRC não pôde ser atualizada: '' não é um "
            "valor numérico válido.");
}

TEST_F(CtrcForm, ARefreshErrorAloneReachesTheCallerAfterTheJobClosed) {
  select({0});
  form.DBLookupComboBox1->setCurrentIndex(-1);
  EXPECT_THROW(kevra::ctrc::ImprimeCTRCVarnisco(&variavel), std::runtime_error);
  EXPECT_FALSE(form.RDprint1.isOpen());
  EXPECT_EQ(form.RDprint1.pages().size(), 1);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(CtrcForm, TheFormIsReadThroughTheHostsVariable) {
  select({0});
  TF_Fretes_CTRC* nenhum = nullptr;
  EXPECT_THROW(kevra::ctrc::ImprimeCTRCVarnisco(&nenhum), std::invalid_argument);
  EXPECT_THROW(kevra::ctrc::ImprimeCTRCVarnisco(nullptr), std::invalid_argument);
  EXPECT_EQ(TF_Fretes_CTRC::RemoverQuebrasLinha("fim\r\n"), "fim  ");
}

TEST_F(CtrcForm, PreviewOfAPrintedPageIsSavedAsAScreenshot) {
  form.RDprint1.setOutput(kevra::textprint::Output::Preview);
  select({0});
  QImage shot;
  kevra::ui::whenModal([&](QWidget* preview) {
    preview->resize(1000, 800);
    shot = preview->grab().toImage();
    preview->close();
  });
  kevra::ctrc::ImprimeCTRCDornefa(&variavel);
  ASSERT_FALSE(shot.isNull());
  const QString dir = qEnvironmentVariable("KEVRA_TEST_OUTPUT", QDir::tempPath());
  QDir().mkpath(dir);
  EXPECT_TRUE(shot.save(dir + "/ctrc_dornefa_preview.png"));
  EXPECT_FALSE(form.RDprint1.isOpen());
}
