// The Oracle dialect on the embedded database: what a statement costs to translate, how soon
// the first rows of a 100,000-row result arrive, how fast a whole result is read, and what an
// ordinary scan, an insert and a committed sequence number cost.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "platform/erpdb/erp_database.h"
#include "platform/db/database.h"
#include "platform/db/query.h"

namespace {

using namespace kevra;

struct Demo {
  QTemporaryDir dir;
  std::unique_ptr<erpdb::ErpSession> session;
  db::Database database{QStringLiteral("Data_Base")};
  Demo() {
    const QString path = dir.filePath(QStringLiteral("erp.db"));
    erpdb::createDemoDatabase(path, QString::fromLatin1(erpdb::kDemoUser));
    session = erpdb::ErpSession::open(path, QString::fromLatin1(erpdb::kDemoUser));
    session->runScript(QStringLiteral(
        "CREATE TABLE KEVRA.BIG AS WITH RECURSIVE C(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM C "
        "WHERE X < 100000) SELECT X CODIGO, 'Cliente ' || X NOME FROM C"));
    database.adoptHandle(session.get());
  }
};

Demo& demo() {
  static Demo d;
  return d;
}

const char* const kAgents =
    "select rp.codigo_representante, RP.razao_social, EV.Descricao from kevra_fin.representante  RP,\n"
    "kevra_ven.equipe_venda_membro EVM,\nkevra_ven.equipe_venda EV\n"
    "where RP.codigo_representante = EVM.codigo_representante (+)\n"
    "AND EVM.id_equipe_venda     = EV.id_equipe_venda (+)\n ORDER BY 1 ";

void BM_TranslateOuterJoin(benchmark::State& state) {
  const erpdb::Catalog catalog;
  for (auto _ : state) benchmark::DoNotOptimize(erpdb::translate(QString::fromLatin1(kAgents), catalog));
}
BENCHMARK(BM_TranslateOuterJoin);

void BM_OpenAgentsQuery(benchmark::State& state) {
  demo();
  for (auto _ : state) {
    db::Query q;
    q.setSqlText(QString::fromLatin1(kAgents));
    q.open();
    benchmark::DoNotOptimize(q.recordCount());
  }
}
BENCHMARK(BM_OpenAgentsQuery);

// A lookup over 100,000 rows shows its first page without reading the rest.
void BM_FirstPageOfLargeResult(benchmark::State& state) {
  demo();
  for (auto _ : state) {
    db::Query q;
    q.setSqlText(QStringLiteral("SELECT T.*  FROM (SELECT CODIGO, NOME FROM KEVRA.BIG) T "));
    q.open();
    q.fetchMore(100);
    benchmark::DoNotOptimize(q.valueAt(99, 1));
  }
}
BENCHMARK(BM_FirstPageOfLargeResult)->Unit(benchmark::kMicrosecond);

void BM_ReadWholeLargeResult(benchmark::State& state) {
  demo();
  for (auto _ : state) {
    db::Query q;
    q.setSqlText(QStringLiteral("SELECT CODIGO, NOME FROM KEVRA.BIG"));
    q.open();
    benchmark::DoNotOptimize(q.recordCount());
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_ReadWholeLargeResult)->Unit(benchmark::kMillisecond);

// An ordinary scan with arithmetic on its columns and an ORDER BY, read whole.
void BM_ArithmeticOrderedScan(benchmark::State& state) {
  demo();
  for (auto _ : state) {
    db::Query q;
    q.setSqlText(QStringLiteral("SELECT CODIGO * 2 + 1 V, NOME FROM KEVRA.BIG WHERE CODIGO - 1 < 20000 ORDER BY NOME DESC"));
    q.open();
    benchmark::DoNotOptimize(q.recordCount());
  }
  state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_ArithmeticOrderedScan)->Unit(benchmark::kMillisecond);

// One attachment row, numbered by its sequence, inside an open transaction: the statement's own
// cost (translation, checks, triggers) without the disk flush of a commit.
void BM_InsertAttachmentRowInTransaction(benchmark::State& state) {
  demo();
  db::Query begin;
  begin.setSqlText(QStringLiteral("SAVEPOINT BENCH"));
  begin.execSql();
  db::Query email;
  email.setSqlText(QStringLiteral(
      "INSERT INTO kevra.notificacao (id_notificacao, id_processo_notificacao, data_criacao, usuario_criacao, "
      "tipo, enviado) VALUES (900000, 7, sysdate, trim(user), 'E', 0)"));
  email.execSql();
  const QByteArray pdf(2048, 'p');
  db::Query q;
  q.setSqlText(QStringLiteral(
      "INSERT INTO kevra.notificacao_anexo\n(ID_NOTIFICACAO_ANEXO,\nID_NOTIFICACAO,\nANEXO,\nNOME_ARQUIVO)\n"
      "VALUES(KEVRA.SQ_NOTIFICACAO_ANEXO.NEXTVAL,\n:ID_NOTIFICACAO,\n:ANEXO,\n:NOME_ARQUIVO)"));
  for (auto _ : state) {
    q.paramByName(QStringLiteral("ID_NOTIFICACAO")).setAsFloat(900000);
    q.paramByName(QStringLiteral("ANEXO")).setAsBlob(pdf);
    q.paramByName(QStringLiteral("NOME_ARQUIVO")).setAsString(QStringLiteral("Carlos Eduardo Schmitt Representações.pdf"));
    q.execSql();
  }
  db::Query end;
  end.setSqlText(QStringLiteral("ROLLBACK"));
  end.execSql();
}
BENCHMARK(BM_InsertAttachmentRowInTransaction)->Unit(benchmark::kMicrosecond);

// A sequence number on its own, in a transaction of its own: the commit's disk flushes.
void BM_NextvalCommitted(benchmark::State& state) {
  demo();
  for (auto _ : state) {
    db::Query q;
    q.setSqlText(QStringLiteral("SELECT KEVRA.SQ_NOTIFICACAO.NEXTVAL SEQUENCIAL FROM DUAL"));
    q.open();
    benchmark::DoNotOptimize(q.field(0).asFloat());
  }
}
BENCHMARK(BM_NextvalCommitted)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
