#!/usr/bin/env bash
# Sets up the machine, builds the host and the plug-in, and starts the host on the embedded demo
# database. The host opens a window: without a display it stops at once, before anything is
# built, unless the arguments ask only for what needs no window (the help, the version).
# It builds its two programs in the same folder as ./scripts/test.sh and leaves that folder's
# settings as they were, so that the tests are built and run whichever of the two comes first.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
needs_window=1
for arg in "$@"; do
  case $arg in
    --) break ;;
    -h | -\? | --help | --help-all | -v | --version) needs_window=0 ;;
  esac
done
if [ "$needs_window" = 1 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] &&
  [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<'MESSAGE'
run.sh: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set), so the host's window
cannot open. Nothing was built. On a machine without a screen, either

  run the host on a virtual display (package xvfb):
      xvfb-run -a ./scripts/run.sh

  or only check that it starts, without a window:
      QT_QPA_PLATFORM=offscreen ./scripts/run.sh --smoke

(./scripts/run.sh --help and --version need no display.)
MESSAGE
  exit 1
fi
"$here/scripts/setup.sh"
build=${KEVRA_BUILD_DIR:-$here/build}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel --target kevra_host P52816_TK40377
exec "$build/host/app/kevra_host" "$@"
