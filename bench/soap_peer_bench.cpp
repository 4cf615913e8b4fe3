// The load-integration message written and read through the generated contracts, for the
// side-by-side comparison with the peer (../shared/bench-peers/compare.sh).
// Usage: soap_peer_bench [items] [runs]. Prints as its last line
//   project items=N bytes=B write_s=W read_s=R
// with the best write and read times of the runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "carga_message.h"
#include "contracts/unit_order.h"
#include "soap/message.h"

int main(int argc, char** argv) {
  namespace soap = kevra::soap;
  namespace wc = kevra::contracts::WSCargas;
  const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  kevra::contracts::initializeUnits();
  double bestW = 1e9, bestR = 1e9;
  std::size_t bytes = 0;
  for (int r = 0; r < runs; ++r) {
    auto carga = kevra::bench::cargaMessage(n);
    // A fresh output buffer every run, as a proxy writes each request into a body of its own and
    // the peer into a stream of its own: a large one comes fresh from the kernel.
    std::string xml;
    const auto t0 = std::chrono::steady_clock::now();
    soap::writeObject(xml, *carga, "CargaIntegracao", kevra::bench::kCargaNamespace);
    const auto t1 = std::chrono::steady_clock::now();
    bytes = xml.size();
    wc::CargaIntegracao back;
    const auto t2 = std::chrono::steady_clock::now();
    soap::readObject(xml, back);
    const auto t3 = std::chrono::steady_clock::now();
    if (kevra::bench::notaCount(back) != std::size_t(n)) {
      std::fprintf(stderr, "lost items\n");
      return 1;
    }
    bestW = std::min(bestW, std::chrono::duration<double>(t1 - t0).count());
    bestR = std::min(bestR, std::chrono::duration<double>(t3 - t2).count());
  }
  std::printf("project items=%d bytes=%zu write_s=%.7f read_s=%.7f\n", n, bytes, bestW, bestR);
}
