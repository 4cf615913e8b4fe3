// Start-up and hand-over of the plug-in: the main block, DBSync on the demo database (with the
// host's hand-over rows to read and delete) and LibExit, repeated in one process without
// unloading. Loading the shared library is timed once: a library that registered Qt types is
// not unloaded and loaded again.
#include "core/boundary/Lifecycle.h"
#include "core/boundary/SharedInstances.h"
#include "core/lookup/TF_PesquisaGlobal5Report.h"
#include "host/app/HostDatabase.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <chrono>
#include <memory>

namespace {

std::unique_ptr<QTemporaryDir> folder;
std::unique_ptr<kevra::host::HostDatabase> database;

kevra::host::HostDatabase& demoDatabase() {
  if (!database) {
    folder = std::make_unique<QTemporaryDir>();
    database = std::make_unique<kevra::host::HostDatabase>(folder->filePath("bench.db"));
  }
  return *database;
}

void BM_MainBlockDBSyncLibExit(benchmark::State& state) {
  kevra::host::HostDatabase& db = demoDatabase();
  for (auto _ : state) {
    state.PauseTiming();
    db.writeHandOver(1, 1);
    state.ResumeTiming();
    kevra::core::InicializaBiblioteca();
    kevra::core::DBSync(db.session());
    kevra::core::LibExit();
    state.PauseTiming();
    delete F_PesquisaGlobal5Report;  // left to the application object; freed here so runs do not pile up
    F_PesquisaGlobal5Report = nullptr;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MainBlockDBSyncLibExit)->Unit(benchmark::kMicrosecond);

void BM_DBSync(benchmark::State& state) {
  kevra::host::HostDatabase& db = demoDatabase();
  kevra::core::InicializaBiblioteca();
  for (auto _ : state) {
    state.PauseTiming();
    db.writeHandOver(1, 1);
    state.ResumeTiming();
    kevra::core::DBSync(db.session());
  }
  kevra::core::LibExit();
  delete F_PesquisaGlobal5Report;
  F_PesquisaGlobal5Report = nullptr;
}
BENCHMARK(BM_DBSync)->Unit(benchmark::kMicrosecond);

// dlopen of the plug-in: the load-time units and the main block, once per process.
void BM_LoadPluginOnce(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    void* library = dlopen(KEVRA_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    const auto end = std::chrono::steady_clock::now();
    if (!library) {
      state.SkipWithError(dlerror());
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
}
BENCHMARK(BM_LoadPluginOnce)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                  : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  database.reset();
  folder.reset();
  return 0;
}
