// The host's start (`kevra_host --smoke` on an existing demo database: open the database, hand
// the session over, load the plug-in, open the window, one event-loop pass, LibExit) against a
// bare Qt program that opens one window and runs one event-loop pass. Both are started as fresh
// processes, alternately, in one run, so that the noise of a shared machine falls on both; the
// ratio of the medians is the figure. Pin the run to a few cores with taskset for steadier
// numbers (children inherit the affinity).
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
  try {
    runMs(host);  // creates and seeds the database: the runs measured start on an existing one
    runMs(bare);
    std::vector<double> hostMs, bareMs;
    bool hostFirst = true;
    for (auto _ : state) {
      if (hostFirst) {
        hostMs.push_back(runMs(host));
        bareMs.push_back(runMs(bare));
      } else {
        bareMs.push_back(runMs(bare));
        hostMs.push_back(runMs(host));
      }
      hostFirst = !hostFirst;
    }
    const double h = median(hostMs), b = median(bareMs);
    state.counters["host_ms"] = h;
    state.counters["bare_qt_ms"] = b;
    state.counters["ratio"] = h / b;
    std::printf("host start: median %.1f ms, bare Qt window: median %.1f ms, ratio %.2f (%zu runs each)\n",
                h, b, h / b, hostMs.size());
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_HostStartAgainstBareQtWindow)->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
