#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test (offscreen).
# KEVRA_BUILD_DIR chooses the build folder (default: build); extra arguments go to ctest.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
build=${KEVRA_BUILD_DIR:-$here/build}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${KEVRA_BUILD_TYPE:-RelWithDebInfo} ${KEVRA_CMAKE_ARGS:-}
cmake --build "$build" --parallel
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" "$@"
