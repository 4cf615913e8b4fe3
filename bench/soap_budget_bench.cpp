// The read's budget on the answers of real and hostile servers (tests/contracts/proxy/
// answer_cases.h), the memory counted as the reads allocate it: per case the most memory the read
// held (`<case>_bytes`) and its best time (`<case>_ms`), and `worst_ratio`, the largest of the
// cases' memory over what a read of its answer may take (16 times its size and 64 MiB): at most 1;
// and what distinct names cost a recorded read against one that is not (BM_DistinctNames).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include "answer_cases.h"
#include "contracts/unit_order.h"
#include "soap/message.h"
#include "support/allocation_count.h"

namespace {

namespace answers = kevra::answer_cases;

void BM_BudgetCases(benchmark::State& state) {
  kevra::contracts::initializeUnits();
  kevra::soap::blockMapped = &kevra::testing::countOutsideHeap;  // a read's memory outside the heap
  const std::vector<answers::BudgetCase> cases = answers::budgetCases();
  std::vector<double> best(cases.size(), 1e9);
  std::vector<std::size_t> peak(cases.size());
  for (auto _ : state) {
    double total = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      peak[i] = kevra::testing::peakOf([&] { answers::readCase(cases[i], [](const auto&) {}); });
      const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      best[i] = std::min(best[i], s);
      total += s;
    }
    state.SetIterationTime(total);
  }
  double worst = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const double bound = 16.0 * double(cases[i].xml.size()) + double(std::size_t(64) << 20);
    worst = std::max(worst, double(peak[i]) / bound);
    std::printf("%-45s %9zu bytes: %10zu bytes at most (%.2f of its bound), %8.1f ms\n", cases[i].name,
                cases[i].xml.size(), peak[i], double(peak[i]) / bound, best[i] * 1e3);
  }
  state.counters["worst_ratio"] = worst;
  auto ms = [&](std::string_view name) {
    for (std::size_t i = 0; i < cases.size(); ++i)
      if (cases[i].name == name) return best[i] * 1e3;
    return -1.0;
  };
  state.counters["refs_to_attributes_ms"] = ms("10,000 references to 9,990 attributes");
  state.counters["shared_100k_ms"] = ms("gSOAP: 100,000 documents sharing one");
}
BENCHMARK(BM_BudgetCases)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Names cost a recorded read what they cost a read as the answer is parsed: 300 elements of 10,000
// attribute names each, none of one on another, before a postal-code answer with one reference
// (recorded whole, then read again) and with none (`recorded_over_streamed`, read alternately).
void BM_DistinctNames(benchmark::State& state) {
  namespace soap = kevra::soap;
  namespace cep = kevra::contracts::WS_CEP;
  kevra::contracts::initializeUnits();
  const soap::InterfaceInfo& itf = cep::interfaces::ISDMCep;
  const soap::OperationInfo& op = *itf.find("ConsultaCep");
  const std::string recorded = answers::distinctAttributes(300, 10000, true);
  const std::string streamed = answers::distinctAttributes(300, 10000, false);
  auto read = [&](const std::string& xml) {
    cep::CepStructArray found;
    const auto t0 = std::chrono::steady_clock::now();
    soap::readResponse(xml, itf, op, &found);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (found.size() != 1 || !found.front()) throw soap::Error("lost the item");
    return s;
  };
  double bestRecorded = 1e9, bestStreamed = 1e9;
  for (auto _ : state) {
    bestStreamed = std::min(bestStreamed, read(streamed));
    const double r = read(recorded);
    bestRecorded = std::min(bestRecorded, r);
    state.SetIterationTime(r);
  }
  state.counters["recorded_ms"] = bestRecorded * 1e3;
  state.counters["streamed_ms"] = bestStreamed * 1e3;
  state.counters["recorded_over_streamed"] = bestRecorded / bestStreamed;
  state.counters["bytes"] = double(recorded.size());
}
BENCHMARK(BM_DistinctNames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
