// The host's start (`kevra_host --smoke` on an existing demo database: open the database, hand
// the session over, load the plug-in, open the window, one event-loop pass, LibExit) against a
// bare Qt program that opens one window and runs one event-loop pass. A third program is the
// bare one that also loads the plug-in (its libraries and the shared forms of its start-up) and
// calls LibExit: what the plug-in's own load adds, whatever the host does around it. The three
// are started as fresh processes, in turn and in a rotating order, in one run, so that the noise
// of a shared machine falls on all; the ratios of the medians are the figures. Pin the run to a
// few cores with taskset for steadier numbers (children inherit the affinity).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Starts a program with its arguments, waits for it and returns the wall time in milliseconds.
double runMs(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(argv[0] + " failed (status " + std::to_string(status) + ")");
  return std::chrono::duration<double, std::milli>(end - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void BM_HostStartAgainstBareQtWindow(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const fs::path folder = fs::temp_directory_path() / ("kevra-host-start-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string database = (folder / "demo.db").string();
  const std::vector<std::string> host{KEVRA_HOST_PATH, "--smoke", "--database", database};
  const std::vector<std::string> bare{KEVRA_BARE_QT_WINDOW_PATH};
  const std::vector<std::string> barePlugin{KEVRA_BARE_QT_WINDOW_PATH, KEVRA_PLUGIN_PATH};
  try {
    runMs(host);  // creates and seeds the database: the runs measured start on an existing one
    runMs(bare);
    runMs(barePlugin);
    const std::vector<std::string>* programs[] = {&host, &bare, &barePlugin};
    std::vector<double> ms[3];
    std::size_t first = 0;
    for (auto _ : state) {
      for (std::size_t k = 0; k < 3; ++k) {
        const std::size_t p = (first + k) % 3;
        ms[p].push_back(runMs(*programs[p]));
      }
      first = (first + 1) % 3;
    }
    const double h = median(ms[0]), b = median(ms[1]), l = median(ms[2]);
    state.counters["host_ms"] = h;
    state.counters["bare_qt_ms"] = b;
    state.counters["bare_with_plugin_ms"] = l;
    state.counters["ratio"] = h / b;
    state.counters["plugin_load_ratio"] = l / b;
    std::printf("host start: median %.1f ms, bare Qt window: median %.1f ms, ratio %.2f (%zu runs each)\n",
                h, b, h / b, ms[0].size());
    std::printf("bare Qt window with the plug-in's load: median %.1f ms, ratio to the bare window %.2f\n",
                l, l / b);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_HostStartAgainstBareQtWindow)->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
