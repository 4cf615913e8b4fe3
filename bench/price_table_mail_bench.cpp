// Sending the price table to 100 agents: per agent the report query, the PDF and the queued
// e-mail with its attachment, on a demo database with 100 agents linked to the price tables.
// Three runs, each on a fresh database; the "best" row gives the fastest wall time of the three
// and, beside it, the least CPU time (the whole process's, every thread counted).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>

#include <algorithm>
#include <vector>

#include "platform/db/database.h"
#include "support/modal_test.h"
#include "price_table_mail/TF_RTabelaPrecoEmail.h"
#include "erp_fixture.h"
#include "ui_TF_RTabelaPrecoEmail.h"

namespace {

void BM_SendTo100Agents(benchmark::State& state) {
  kevra::test::ErpFixture erp;
  kevra::db::Database db("Data_Base");
  erp.adopt(db);
  erp.exec("BEGIN KEVRA.PKG_KEVRA.SET_EMPRESA(1); END;");  // the session works for company 1
  QStringList codes;
  for (int i = 0; i < 100; ++i) {
    const int code = 1000 + i;
    erp.exec("INSERT INTO KEVRA_FIN.REPRESENTANTE (CODIGO_REPRESENTANTE, RAZAO_SOCIAL, E_MAIL) VALUES (:c, :n, :e)",
             {{"c", code}, {"n", QString("Agente %1").arg(code)}, {"e", QString("agente%1@exemplo.com.br").arg(code)}});
    erp.exec("INSERT INTO KEVRA_VEN.TABELA_PRECO_REPRESENTANTE (SEQUENCIAL_TABELA_PRECO, CODIGO_REPRESENTANTE) "
             "VALUES (:t, :c)",
             {{"t", 1 + i % 2}, {"c", code}});
    codes << QString::number(code);
  }
  TF_RTabelaPrecoEmail f;
  f.show();
  f.ui()->MemoAgente->setPlainText(codes.join('\n'));
  for (auto _ : state) {
    kevra::ui::whenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); }, 600000);
    f.B_EnviaClick(f.B_Envia());
  }
  // Every agent has an address and a table: a run that queued less measured the wrong thing.
  const int queued = erp.count("KEVRA.NOTIFICACAO", "CHAVE >= '1000'");
  if (queued != 100 * static_cast<int>(state.iterations()))
    state.SkipWithError(QString("%1 e-mails queued").arg(queued).toStdString().c_str());
  state.counters["agents"] = 100;
}
BENCHMARK(BM_SendTo100Agents)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->ComputeStatistics("best", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
