// The Oracle dialect on the embedded database: what a statement costs to translate, how soon
// the first rows of a 100,000-row result arrive, and how fast a whole result is read.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "host/erpdb/erp_database.h"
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

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
