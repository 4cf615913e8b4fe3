#pragma once
// A small SQLite database with the CTRC fixture rows on the "Data_Base" alias, and the host's
// CTRC form over it: the list and property queries are replaced by plain statements over one
// flat table each, while the payment-type query runs as the layout writes it.
#include "ctrc_rows.h"
#include "ctrc_printing/U_Fretes_CTRC.h"
#include "platform/db/database.h"
#include "platform/db/dialect.h"
#include "platform/db/query_model.h"
#include "platform/db/session.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>

#include <gtest/gtest.h>

namespace ctrc_fixture {

inline void exec(QSqlDatabase& db, const QString& sql, const QVariantList& values = {}) {
  QSqlQuery q(db);
  ASSERT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString() << "\n" << sql.toStdString();
  for (const QVariant& v : values) q.addBindValue(v);
  ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString() << "\n" << sql.toStdString();
}

// An in-memory database with the fixture's CTRC rows, properties and receivables, on the
// "Data_Base" alias.
// SQLite as it stands, but for Oracle's "DELETE table WHERE", which the plug-in's start-up uses.
class SqliteDialect : public kevra::db::NativeDialect {
 public:
  kevra::db::ExecResult execute(const QSqlDatabase& db, const QString& sql,
                                const std::vector<kevra::db::BoundValue>& params) const override {
    static const QRegularExpression deleteWithoutFrom(
        QStringLiteral("^\\s*delete\\s+(?!from\\b)"), QRegularExpression::CaseInsensitiveOption);
    QString text = sql;
    text.replace(deleteWithoutFrom, QStringLiteral("DELETE FROM "));
    return NativeDialect::execute(db, text, params);
  }
};

class CtrcDatabase {
 public:
  CtrcDatabase() {
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
      db.setDatabaseName(QStringLiteral(":memory:"));
      EXPECT_TRUE(db.open());
      for (const char* schema : {"KEVRA", "KEVRA_PEC", "KEVRA_FIN"})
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
      exec(db, "CREATE TABLE KEVRA.KEVRA_SESSION (NAME, C_VALUE, N_VALUE)");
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

  kevra::db::Session& session() { return session_; }
  static constexpr const char* kConnection = "ctrc_fixture";

 private:
  SqliteDialect dialect_;
  kevra::db::Session session_{QString::fromLatin1(kConnection), &dialect_};
  kevra::db::Database database_{QStringLiteral("Data_Base")};
};

// Points the host's form at the fixture's flat tables, opens its list of all three rows and
// holds printed pages in memory.
inline void prepareForm(TF_Fretes_CTRC& form) {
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
  form.cbImpressos->setChecked(true);
  form.Abrir(1, QDate(2024, 1, 1), QDate(2024, 12, 31));
  form.RDprint1.setOutput(kevra::textprint::Output::Hold);
}

// Selects grid rows as the user would.
inline void selectRows(TF_Fretes_CTRC& form, std::initializer_list<int> rows) {
  while (form.DS_Fretes->canFetchMore({})) form.DS_Fretes->fetchMore({});
  auto* selection = form.DBGrid1->selectionModel();
  selection->clearSelection();
  for (int row : rows)
    selection->select(form.DS_Fretes->index(row, 0),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

}  // namespace ctrc_fixture
