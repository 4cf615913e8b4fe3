// Open and word search of the lookup grid over 100,000 rows: the statement runs and the grid
// gets its first batch of rows; the rest is never read. And the report grid's header sort, which
// reads the whole list and orders it in memory.
#include <QApplication>
#include <QTableView>
#include <benchmark/benchmark.h>

#include "core/lookup/ModeloPesquisaRelatorio.h"
#include "core/lookup/PesquisaComum.h"
#include "lookup_fixture.h"
#include "platform/db/query.h"
#include "platform/db/query_model.h"

using namespace kevra::lookup;

namespace {

const QString kItens = QStringLiteral("SELECT CODIGO, DESCRICAO FROM ITEM");

void primeiroLote(GradePesquisa& g) {
  if (g.modelo()->canFetchMore({})) g.modelo()->fetchMore({});
  benchmark::DoNotOptimize(g.modelo()->rowCount());
}

void BM_AbreLista(benchmark::State& state) {
  lookup_test::BancoPesquisa::instancia();
  QTableView grade;
  GradePesquisa g(&grade);
  for (auto _ : state) {
    g.abre(ComandoPesquisa::envolve(kItens));
    primeiroLote(g);
  }
}
BENCHMARK(BM_AbreLista)->Unit(benchmark::kMicrosecond);

void BM_PesquisaContendo(benchmark::State& state) {
  lookup_test::BancoPesquisa::instancia();
  QTableView grade;
  GradePesquisa g(&grade);
  g.abre(ComandoPesquisa::envolve(kItens));
  for (auto _ : state) {
    g.pesquisa(QStringLiteral("DESCRICAO"), QStringLiteral("Contendo"), QStringLiteral("99"),
               Caixa::Maiusculas);
    primeiroLote(g);
  }
}
BENCHMARK(BM_PesquisaContendo)->Unit(benchmark::kMicrosecond);

// A search that matches only near the end of the table: the database scans, the grid reads one
// batch.
void BM_PesquisaIgualNoFim(benchmark::State& state) {
  lookup_test::BancoPesquisa::instancia();
  QTableView grade;
  GradePesquisa g(&grade);
  g.abre(ComandoPesquisa::envolve(kItens));
  for (auto _ : state) {
    g.pesquisa(QStringLiteral("CODIGO"), QStringLiteral(">="), QStringLiteral("99990"),
               Caixa::Identico);
    primeiroLote(g);
  }
}
BENCHMARK(BM_PesquisaIgualNoFim)->Unit(benchmark::kMicrosecond);

// Open, then a header click on the report grid: every row is read and sorted descending, by the
// numeric code (argument 1) or by the description's collation (argument 2).
void BM_OrdenaRelatorio(benchmark::State& state) {
  lookup_test::BancoPesquisa::instancia();
  QTableView grade;
  GradePesquisa g(&grade);
  ModeloPesquisaRelatorio modelo(g.modelo());
  modelo.ligaColuna(1, 0);
  modelo.ligaColuna(2, 1);
  const int coluna = int(state.range(0));
  for (auto _ : state) {
    g.abre(ComandoPesquisa::envolveRelatorio(kItens));
    modelo.sort(coluna, Qt::DescendingOrder);
    benchmark::DoNotOptimize(modelo.linhaDaConsulta(0));
  }
}
BENCHMARK(BM_OrdenaRelatorio)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
