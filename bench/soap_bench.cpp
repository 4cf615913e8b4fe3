// Registration of every contract module at load, and writing/reading a 10,000-item message.
#include <benchmark/benchmark.h>

#include "contracts/SoapFixture.h"
#include "contracts/unit_order.h"
#include "soap/message.h"

namespace soap = kevra::soap;
namespace fx = kevra::contracts::SoapFixture;

namespace {

// First run of the unit initializations (the real load); later iterations show the
// repeated-registration path that changes nothing.
void BM_RegistrationAtLoad(benchmark::State& state) {
  for (auto _ : state) kevra::contracts::initializeUnits();
  state.counters["types"] = double(soap::remotableTypes().size());
}
BENCHMARK(BM_RegistrationAtLoad)->Iterations(1);

std::unique_ptr<fx::RetornoOfPaginacaoOfint2> message(int n) {
  auto env = std::make_unique<fx::RetornoOfPaginacaoOfint2>();
  env->setMensagem("Consulta de cargas");
  fx::ArrayOfItem items;
  items.reserve(std::size_t(n));
  for (int i = 0; i < n; ++i) {
    auto it = std::make_unique<fx::Item2>();
    it->setCodigo(i);
    it->setNome("Carga número " + std::to_string(i) + " & <destino>");
    it->setValor(std::make_unique<soap::Decimal>("1234.56"));
    it->setData(std::make_unique<soap::DateTime>("2026-12-15T10:00:00-03:00"));
    it->setCor(fx::Cor::LancamentoDeLinhas);
    it->setAtivo(true);
    it->setPeso(12.5);
    items.push_back(std::move(it));
  }
  env->setItens(std::move(items));
  return env;
}

const std::string kWeb = std::string(soap::ns::kDataContractRoot) + "Fixture.WebService";

void BM_Write10000Items(benchmark::State& state) {
  fx::initialize();
  auto env = message(10000);
  std::string out;
  for (auto _ : state) {
    out.clear();
    soap::writeObject(out, *env, "RetornoOfPaginacaoOfint", kWeb);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(out.size()));
}
BENCHMARK(BM_Write10000Items)->Unit(benchmark::kMillisecond);

void BM_Read10000Items(benchmark::State& state) {
  fx::initialize();
  std::string xml = soap::writeObject(*message(10000), "RetornoOfPaginacaoOfint", kWeb);
  for (auto _ : state) {
    fx::RetornoOfPaginacaoOfint2 back;
    soap::readObject(xml, back);
    benchmark::DoNotOptimize(back.Itens().size());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(xml.size()));
}
BENCHMARK(BM_Read10000Items)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
