#pragma once
// Database of the lookup tests: the embedded ERP database (Oracle dialect) with a small client
// table, a table of accented names, a few products (numbers whose text order is not their
// numeric order, nulls) and a table of 100,000 items, seen by queries that name
// "Data_Base" through a dialect that records every statement with its bound values.
#include <QSqlDatabase>
#include <QStringList>

#include <vector>

#include "erp_fixture.h"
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
  const Comando& ultimo() const { return dialeto_.log.back(); }

 private:
  BancoPesquisa() : dialeto_(erp_.session().dialect()) {
    erp_.session().runScript(QStringLiteral(
        "CREATE TABLE CLIENTE (CODIGO INTEGER, NOME TEXT, CIDADE TEXT, ATIVO INTEGER);"
        "INSERT INTO CLIENTE VALUES (1,'Ana Souza','Recife',1), (2,'Bruno Lima','Olinda',1),"
        " (3,'Carla Souza','Natal',0), (4,'Daniel Rocha',NULL,1), (5,'Eva Lima','Recife',0),"
        " (6,NULL,'Caruaru',1);"
        "CREATE TABLE PESSOA (CODIGO INTEGER, NOME TEXT);"
        "INSERT INTO PESSOA VALUES (1,'João Silva'), (2,'JOÃO SOUZA'), (3,'joana'), (4,'Édson'),"
        " (5,'édson lima'), (6,'Straße');"
        "CREATE TABLE PRODUTO (CODIGO INTEGER, NOME TEXT, PRECO REAL, ATIVO INTEGER);"
        "INSERT INTO PRODUTO VALUES (10,'Bife',25.5,1), (9,'Alcatra',NULL,1),"
        " (100,'Costela',7.25,0), (2,NULL,12,1), (30,'Picanha',100,0);"
        "CREATE TABLE ITEM (CODIGO INTEGER, DESCRICAO TEXT);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)"
        " INSERT INTO ITEM SELECT i, 'Item ' || i FROM n;"));
    sessao_ = std::make_unique<kevra::db::Session>(erp_.session().connectionName(), &dialeto_);
    database_.adoptHandle(sessao_.get());
  }

  kevra::test::ErpFixture erp_{kevra::test::ErpFixture::Content::Empty};
  DialetoGravado dialeto_;
  std::unique_ptr<kevra::db::Session> sessao_;
  kevra::db::Database database_{QStringLiteral("Data_Base")};
};

}  // namespace lookup_test
