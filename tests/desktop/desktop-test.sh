# shellcheck shell=bash
# Shared by the desktop tests, each of which drives the program under a
# virtual X server of its own. Sourced after `set -euo pipefail`.
# shellcheck source-path=SCRIPTDIR/../.. source=scripts/lib/desktop.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/desktop.sh"

# Programs the test started beside the desktop program, ended with it.
test_pids=()

# desktop_test_begin NAME [TOOL...]: skips (77) when the virtual server, the
# input tool, the screen grabbers or a TOOL are missing; makes $work, which
# goes at exit with the virtual server and the programs of test_pids.
desktop_test_begin() {
  test_name=$1
  shift
  for tool in Xvfb xdotool xwd convert "$@"; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
  done
  work=$(mktemp -d)
  trap desktop_test_end EXIT
}

desktop_test_end() {
  desktop_stop
  local pid
  for pid in "${test_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}

# A failure says what the program (and a target, where one ran) said, and
# leaves the screen as it was in the current folder.
fail() {
  echo "FAILED: $*" >&2
  [ -s "$work/corvane.log" ] && { echo "the program said:" >&2; tail -40 "$work/corvane.log" >&2; }
  [ -s "$work/target.log" ] && { echo "the target said:" >&2; tail -20 "$work/target.log" >&2; }
  [ -n "${DISPLAY:-}" ] && xwd -root -silent | convert xwd:- "$test_name-failure.png" &&
    echo "the screen at the failure: $PWD/$test_name-failure.png" >&2
  exit 1
}

# desktop_test_open CORVANE NETWORK: the program on a copy of the network,
# $work/network.crv; its pid in app_pid.
desktop_test_open() {
  desktop_start "$work" || fail "no virtual X server"
  cp "$2" "$work/network.crv"
  desktop_open "$1" "$work/network.crv" "$work/corvane.log" || fail "the program did not open its window"
  # shellcheck disable=SC2034  # read by the tests
  app_pid=$desktop_app
  sleep 1
}

# click X Y [BUTTON], relative to the screen, and a moment for the program.
click() { xdotool mousemove "$1" "$2" click "${3:-1}"; sleep 0.4; }

# The open scope's 导出数据(&E)… to FILE, through its context menu.
export_scope_csv() {
  click 400 300 3
  click 450 312
  sleep 1
  xdotool type --delay 20 "$1"
  xdotool key Return
  wait_for 5 test -s "$1" || fail "导出数据 wrote no file"
}
