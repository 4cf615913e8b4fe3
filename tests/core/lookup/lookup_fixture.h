#pragma once
// Database of the lookup tests: a connection named "Data_Base" over an in-memory SQLite database
// with a small client table and a table of 100,000 items, and a dialect that records every
// statement with its bound values before running it.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <stdexcept>
#include <vector>

#include "platform/db/database.h"
#include "platform/db/dialect.h"
#include "platform/db/session.h"

namespace lookup_test {

struct Comando {
  QString sql;
  std::vector<kevra::db::BoundValue> params;
};

class DialetoGravado : public kevra::db::Dialect {
 public:
  explicit DialetoGravado(const kevra::db::Dialect* real) : real_(real) {}
  QString name() const override { return QStringLiteral("recorded ") + real_->name(); }
  kevra::db::ExecResult execute(const QSqlDatabase& db, const QString& sql,
                                const std::vector<kevra::db::BoundValue>& params) const override {
    log.push_back({sql, params});
    return real_->execute(db, sql, params);
  }
  mutable std::vector<Comando> log;

 private:
  const kevra::db::Dialect* real_;
};

inline constexpr int kItens = 100000;

class BancoPesquisa {
 public:
  static BancoPesquisa& instancia() {
    static BancoPesquisa banco;
    return banco;
  }
  DialetoGravado& dialeto() { return dialeto_; }
  // True when the statements run through the Oracle dialect of the embedded ERP database
  // (unknown quoted names fail, LIKE is case-sensitive, UPPER knows accented letters).
  static constexpr bool kOracle = false;
  const Comando& ultimo() const { return dialeto_.log.back(); }

 private:
  BancoPesquisa() : dialeto_(&nativo_) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lookup"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    if (!db.open()) throw std::runtime_error("no sqlite");
    QSqlQuery q(db);
    const QStringList comandos = {
        "CREATE TABLE CLIENTE (CODIGO INTEGER, NOME TEXT, CIDADE TEXT, ATIVO INTEGER)",
        "INSERT INTO CLIENTE VALUES (1,'Ana Souza','Recife',1), (2,'Bruno Lima','Olinda',1),"
        " (3,'Carla Souza','Natal',0), (4,'Daniel Rocha',NULL,1), (5,'Eva Lima','Recife',0),"
        " (6,NULL,'Caruaru',1)",
        "CREATE TABLE PESSOA (CODIGO INTEGER, NOME TEXT)",
        "INSERT INTO PESSOA VALUES (1,'João Silva'), (2,'JOÃO SOUZA'), (3,'joana'), (4,'Édson'),"
        " (5,'édson lima'), (6,'Straße')",
        "CREATE TABLE ITEM (CODIGO INTEGER, DESCRICAO TEXT)",
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)"
        " INSERT INTO ITEM SELECT i, 'Item ' || i FROM n",
    };
    for (const QString& c : comandos)
      if (!q.exec(c)) throw std::runtime_error(q.lastError().text().toStdString());
    sessao_ = std::make_unique<kevra::db::Session>(QStringLiteral("lookup"), &dialeto_);
    database_.adoptHandle(sessao_.get());
  }

  kevra::db::NativeDialect nativo_;
  DialetoGravado dialeto_;
  std::unique_ptr<kevra::db::Session> sessao_;
  kevra::db::Database database_{QStringLiteral("Data_Base")};
};

}  // namespace lookup_test
