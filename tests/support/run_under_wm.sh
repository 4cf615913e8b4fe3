#!/usr/bin/env bash
# Runs a command on a virtual X server of its own (Xvfb) managed by openbox, so that what depends
# on a window manager (frames, placement, activation) is seen as a user would see it. The screen
# is 1366 x 768, a laptop's, unless KEVRA_TEST_SCREEN names another size (1024x600, a netbook's).
# The command gets DISPLAY and QT_QPA_PLATFORM=xcb; its exit status is this script's.
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "usage: [KEVRA_TEST_SCREEN=WIDTHxHEIGHT] $0 COMMAND [ARGS...]" >&2
  exit 2
fi
screen=${KEVRA_TEST_SCREEN:-1366x768}
if ! [[ $screen =~ ^[1-9][0-9]{2,4}x[1-9][0-9]{2,4}$ ]]; then
  echo "$0: KEVRA_TEST_SCREEN must be WIDTHxHEIGHT (1024x600, say), not \"$screen\"" >&2
  exit 2
fi
for tool in Xvfb openbox; do
  if ! command -v "$tool" >/dev/null; then
    echo "$0: $tool is not installed (scripts/setup.sh installs it)" >&2
    exit 1
  fi
done

work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# -displayfd: the server picks a free display number and writes it once it accepts clients.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 1 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
  sleep 0.05
done
[ -s "$work/display" ] || { echo "$0: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"

# openbox runs its --startup command once it manages the screen. Its stock configuration is
# used, not the user's, so that every machine places and decorates windows alike.
rc=/etc/xdg/openbox/rc.xml
[ -r "$rc" ] || rc=""
openbox --sm-disable ${rc:+--config-file "$rc"} --startup "touch $work/wm-ready" >"$work/wm.log" 2>&1 &
wm_pid=$!
for _ in $(seq 1 200); do
  [ -e "$work/wm-ready" ] && break
  kill -0 "$wm_pid" 2>/dev/null || { cat "$work/wm.log" >&2; exit 1; }
  sleep 0.05
done
[ -e "$work/wm-ready" ] || { echo "$0: openbox did not start" >&2; exit 1; }

export QT_QPA_PLATFORM=xcb
status=0
"$@" || status=$?
exit "$status"
