#!/usr/bin/env bash
# Sets up the machine, builds, and starts the host on the embedded demo database.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
build=${KEVRA_BUILD_DIR:-$here/build}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKEVRA_BUILD_TESTS=OFF -DKEVRA_BUILD_BENCH=OFF
cmake --build "$build" --parallel --target kevra_host P52816_TK40377
exec "$build/host/app/kevra_host" "$@"
