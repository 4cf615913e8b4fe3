// Registration of every contract module at the first load of a process, and writing/reading
// messages: the fixture's 10,000-item message and the load-integration message at 1, 100 and
// 10,000 items (written also into a fresh buffer each time, up to 20,000 items), its read also
// against the XML parser alone; an rpc/encoded answer whose items share their structures, read
// against the same answer written inline.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "carga_message.h"
#include "contracts/SoapFixture.h"
#include "contracts/WS_CEP.h"
#include "contracts/unit_order.h"
#include "soap/message.h"
#include "soap/xml_parser.h"

namespace soap = kevra::soap;
namespace fx = kevra::contracts::SoapFixture;

namespace {

constexpr const char* kFirstLoadFlag = "--first-load";

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The child's side: registers every module once, as a fresh load does, and prints the processor
// time taken (page faults on the module tables included), the wall time, the page faults taken
// meanwhile and what was registered.
int firstLoad() {
  rusage r0{}, r1{};
  getrusage(RUSAGE_THREAD, &r0);
  const double c0 = threadCpuSeconds();
  const auto t0 = std::chrono::steady_clock::now();
  kevra::contracts::initializeUnits();
  const auto t1 = std::chrono::steady_clock::now();
  const double c1 = threadCpuSeconds();
  getrusage(RUSAGE_THREAD, &r1);
  std::printf("%.9f %.9f %ld %zu %zu\n", c1 - c0, std::chrono::duration<double>(t1 - t0).count(),
              r1.ru_minflt - r0.ru_minflt, soap::callLogSize(), soap::remotableTypes().size());
  return 0;
}

// Each iteration starts this program afresh and times the registration of every contract module
// in it: the first load of a process, which is the one that matters (a repeat registers nothing).
// The time is the child's processor time (the machine may be busy); its wall time is a counter.
void BM_RegistrationAtFirstLoad(benchmark::State& state) {
  char self[4096];
  const ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
  if (len <= 0) {
    state.SkipWithError("no /proc/self/exe");
    return;
  }
  self[len] = 0;
  const std::string command = "'" + std::string(self) + "' " + kFirstLoadFlag;
  std::size_t calls = 0, types = 0;
  double wall = 0, best = 1e9, pageFaults = 0;
  for (auto _ : state) {
    FILE* child = popen(command.c_str(), "r");
    double cpu = -1, w = -1;
    long faults = 0;
    if (!child || std::fscanf(child, "%lf %lf %ld %zu %zu", &cpu, &w, &faults, &calls, &types) != 5 ||
        pclose(child) != 0) {
      state.SkipWithError("the child load failed");
      return;
    }
    state.SetIterationTime(cpu);
    wall += w;
    pageFaults += double(faults);
    best = std::min(best, cpu);
  }
  state.counters["best_us"] = best * 1e6;
  state.counters["wall_us"] = benchmark::Counter(wall * 1e6, benchmark::Counter::kAvgIterations);
  state.counters["page_faults"] = benchmark::Counter(pageFaults, benchmark::Counter::kAvgIterations);
  state.counters["calls"] = double(calls);
  state.counters["types"] = double(types);
}
BENCHMARK(BM_RegistrationAtFirstLoad)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

std::unique_ptr<fx::RetornoOfPaginacaoOfint2> message(int n) {
  auto env = std::make_unique<fx::RetornoOfPaginacaoOfint2>();
  env->setMensagem("Consulta de cargas");
  fx::ArrayOfItem items;
  items.reserve(std::size_t(n));
  for (int i = 0; i < n; ++i) {
    auto it = std::make_unique<fx::Item2>();
    it->setCodigo(i);
    it->setNome("Carga número " + std::to_string(i) + " & <destino>");
    it->setValor(soap::Decimal("1234.56"));
    it->setData(soap::DateTime("2026-12-15T10:00:00-03:00"));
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

// The load-integration message with state.range(0) NotaFiscal items.
void BM_WriteCarga(benchmark::State& state) {
  kevra::contracts::initializeUnits();
  auto carga = kevra::bench::cargaMessage(int(state.range(0)));
  std::string out;
  for (auto _ : state) {
    out.clear();
    soap::writeObject(out, *carga, "CargaIntegracao", kevra::bench::kCargaNamespace);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(out.size()));
  state.counters["bytes"] = double(out.size());
}
BENCHMARK(BM_WriteCarga)->Arg(1)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same message written as a proxy writes a request: into a buffer of its own every time, which
// at a large size comes fresh from the kernel. bytes_per_second from 1 to 20,000 items (12 KB to
// 64 MB) shows what a byte of a large message costs against a byte of a small one; page_faults
// are those of one write. The first write of a size on a thread, whose buffer grows as it goes,
// is timed apart (first_write_us).
void BM_WriteCargaFresh(benchmark::State& state) {
  kevra::contracts::initializeUnits();
  auto carga = kevra::bench::cargaMessage(int(state.range(0)));
  const auto t0 = std::chrono::steady_clock::now();
  std::size_t bytes = soap::writeObject(*carga, "CargaIntegracao", kevra::bench::kCargaNamespace).size();
  state.counters["first_write_us"] =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() * 1e6;
  rusage r0{}, r1{};
  getrusage(RUSAGE_THREAD, &r0);
  for (auto _ : state) {
    std::string out;
    soap::writeObject(out, *carga, "CargaIntegracao", kevra::bench::kCargaNamespace);
    benchmark::DoNotOptimize(out.data());
    bytes = out.size();
  }
  getrusage(RUSAGE_THREAD, &r1);
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
  state.counters["bytes"] = double(bytes);
  state.counters["page_faults"] =
      benchmark::Counter(double(r1.ru_minflt - r0.ru_minflt), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WriteCargaFresh)
    ->Arg(1)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.5);

void BM_ReadCarga(benchmark::State& state) {
  kevra::contracts::initializeUnits();
  const std::string xml = soap::writeObject(*kevra::bench::cargaMessage(int(state.range(0))), "CargaIntegracao",
                                            kevra::bench::kCargaNamespace);
  for (auto _ : state) {
    kevra::contracts::WSCargas::CargaIntegracao back;
    soap::readObject(xml, back);
    benchmark::DoNotOptimize(kevra::bench::notaCount(back));
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(xml.size()));
}
BENCHMARK(BM_ReadCarga)->Arg(1)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The whole read of the load-integration message with 10,000 items (XML to objects) against the
// parser alone on the same text, one after the other in every iteration so that both see the same
// machine. The iteration time is the read's; `read_over_parse` is the ratio of the best times,
// `mean_ratio` that of the sums.
void BM_ReadAgainstParser(benchmark::State& state) {
  kevra::contracts::initializeUnits();
  const std::string xml = soap::writeObject(*kevra::bench::cargaMessage(10000), "CargaIntegracao",
                                            kevra::bench::kCargaNamespace);
  struct Null final : soap::XmlHandler {
    std::size_t events = 0;
    void startElement(const soap::XmlName&, std::span<const soap::XmlAttribute>) override { ++events; }
    void endElement(const soap::XmlName&) override {}
    void characters(std::string_view, bool) override {}
  } null;
  soap::XmlParser parser;
  double bestParse = 1e9, bestRead = 1e9, sumParse = 0, sumRead = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    parser.parse(xml, null, soap::ReadLimits{}.maxDepth);
    const auto t1 = std::chrono::steady_clock::now();
    {
      kevra::contracts::WSCargas::CargaIntegracao back;
      const auto t2 = std::chrono::steady_clock::now();
      soap::readObject(xml, back);
      const auto t3 = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(kevra::bench::notaCount(back));
      const double parse = std::chrono::duration<double>(t1 - t0).count();
      const double read = std::chrono::duration<double>(t3 - t2).count();
      state.SetIterationTime(read);
      bestParse = std::min(bestParse, parse);
      bestRead = std::min(bestRead, read);
      sumParse += parse;
      sumRead += read;
    }
  }
  benchmark::DoNotOptimize(null.events);
  state.counters["parse_ms"] = bestParse * 1e3;
  state.counters["read_ms"] = bestRead * 1e3;
  state.counters["read_over_parse"] = bestRead / bestParse;
  state.counters["mean_ratio"] = sumRead / sumParse;
  state.counters["bytes"] = double(xml.size());
}
BENCHMARK(BM_ReadAgainstParser)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

// A postal-code answer of `items` addresses over `targets` distinct structures, as a gSOAP server
// writes it: shared (each item a reference to an independent element after the response) or inline.
std::string cepAnswer(int items, int targets, bool shared) {
  static const char* const kStreets[] = {"Avenida Paulista", "Rua Augusta", "Rua da Consolação", "Alameda Santos",
                                         "Rua Haddock Lobo", "Rua Bela Cintra", "Avenida Rebouças"};
  auto members = [](int k) {
    return "<cod_munic xsi:type=\"xsd:string\">3550308</cod_munic><cep xsi:type=\"xsd:string\">0131" +
           std::to_string(k) + "-100</cep><endereco xsi:type=\"xsd:string\">" + std::string(kStreets[k % 7]) +
           "</endereco><uf xsi:type=\"xsd:string\">SP</uf><nome_munic xsi:type=\"xsd:string\">São Paulo"
           "</nome_munic><bairro xsi:type=\"xsd:string\">Bela Vista</bairro>";
  };
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/"
      "soap/envelope/\" xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" xmlns:xsi=\"http://www.w3.org/"
      "2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:ns2=\"urn:ActionWebService\" "
      "xmlns:ns1=\"urn:U_SDM-ISDMCep\">\n <SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/"
      "encoding/\">\n  <ns1:ConsultaCepResponse>\n   <return xsi:type=\"SOAP-ENC:Array\" "
      "SOAP-ENC:arrayType=\"ns2:CepStruct[" + std::to_string(items) + "]\">\n";
  for (int i = 0; i < items; ++i)
    xml += shared ? "    <item href=\"#_" + std::to_string(i % targets + 1) + "\"/>\n"
                  : "    <item xsi:type=\"ns2:CepStruct\">" + members(i % targets) + "</item>\n";
  xml += "   </return>\n  </ns1:ConsultaCepResponse>\n";
  if (shared)
    for (int k = 0; k < targets; ++k)
      xml += "  <ns2:CepStruct id=\"_" + std::to_string(k + 1) + "\" xsi:type=\"ns2:CepStruct\">" + members(k) +
             "</ns2:CepStruct>\n";
  return xml + " </SOAP-ENV:Body>\n</SOAP-ENV:Envelope>\n";
}

// The answer of range(0) items over range(1) structures read shared and inline, one after the
// other in every iteration: 20,000 items over 7, and 200,000 items each its own structure (an
// answer past the default cap inline, read under a higher one). Most of a big read's time can be
// the first touch of the memory it takes, which depends on what the allocator kept from the read
// before; so the heap's trimming is fixed, and each pair is read twice: with the memory of the
// reads before still at hand (`shared_over_inline`, the ratio of the best times) and with the heap
// given back before each read (`cold_shared_over_inline`), as a process's first big read meets it.
// The iteration time is the first shared read's.
void BM_SharedAgainstInline(benchmark::State& state) {
  namespace cep = kevra::contracts::WS_CEP;
  kevra::contracts::initializeUnits();
  const soap::InterfaceInfo& itf = cep::interfaces::ISDMCep;
  const soap::OperationInfo& op = *itf.find("ConsultaCep");
  const int items = int(state.range(0));
  const int targets = int(state.range(1));
  const std::string shared = cepAnswer(items, targets, true), inlined = cepAnswer(items, targets, false);
  const soap::ReadLimits limits{128, std::size_t(256) << 20};
  // (set for the rest of the process: this is the last benchmark of the file)
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  auto read = [&](const std::string& xml, bool cold) {
    cep::CepStructArray found;
    if (cold) malloc_trim(0);
    const auto t0 = std::chrono::steady_clock::now();
    soap::readResponse(xml, itf, op, &found, limits);
    const auto t1 = std::chrono::steady_clock::now();
    if (found.size() != std::size_t(items) || !found.back() || found.back()->endereco().empty())
      throw soap::Error("lost items");
    return std::chrono::duration<double>(t1 - t0).count();
  };
  double bestShared = 1e9, bestInline = 1e9, coldShared = 1e9, coldInline = 1e9;
  for (auto _ : state) {
    const double i = read(inlined, false), s = read(shared, false);
    state.SetIterationTime(s);
    bestShared = std::min(bestShared, s);
    bestInline = std::min(bestInline, i);
    coldInline = std::min(coldInline, read(inlined, true));
    coldShared = std::min(coldShared, read(shared, true));
  }
  state.counters["shared_ms"] = bestShared * 1e3;
  state.counters["inline_ms"] = bestInline * 1e3;
  state.counters["shared_over_inline"] = bestShared / bestInline;
  state.counters["cold_shared_ms"] = coldShared * 1e3;
  state.counters["cold_inline_ms"] = coldInline * 1e3;
  state.counters["cold_shared_over_inline"] = coldShared / coldInline;
  state.counters["shared_bytes"] = double(shared.size());
  state.counters["inline_bytes"] = double(inlined.size());
}
BENCHMARK(BM_SharedAgainstInline)
    ->Args({20000, 7})
    ->Args({200000, 200000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], kFirstLoadFlag) == 0) return firstLoad();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
