#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test (offscreen).
# KEVRA_BUILD_DIR chooses the build folder (default: build, which ./scripts/run.sh shares);
# KEVRA_CMAKE_ARGS adds CMake settings after the suite's own; extra arguments go to ctest.
# The tests and the benchmarks are switched on whatever the folder held before, and a run that
# finds no test fails.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
build=${KEVRA_BUILD_DIR:-$here/build}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${KEVRA_BUILD_TYPE:-RelWithDebInfo} \
  -DKEVRA_BUILD_TESTS=ON -DKEVRA_BUILD_BENCH=ON ${KEVRA_CMAKE_ARGS:-}
cmake --build "$build" --parallel
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure --no-tests=error --parallel "$(nproc)" "$@"
