#!/usr/bin/env bash
# The desktop program's 目标 menu driven as a user drives it, under a virtual
# X server of its own, against a corvane-target on loopback: the target set
# in 目标配置, connected, the network written, verified and started, the
# plant's scope opened and monitored; the scope's export must hold, row for
# row, the values corvane-sim run computes at those TIMEs. Then disconnected.
#
#   target-menu.sh CORVANE CORVANE_SIM CORVANE_TARGET NETWORK
#
# Exits 77 (skipped) when there is no virtual X server or input tool to use.
set -euo pipefail
corvane=$1 sim=$2 target=$3 network=$4

# shellcheck source=tests/desktop/desktop-test.sh
. "$(dirname "$0")/desktop-test.sh"
desktop_test_begin target-menu

"$target" --no-realtime --listen 127.0.0.1:0 --state "$work/state" >"$work/target.out" 2>"$work/target.log" &
test_pids+=($!)
wait_for 30 grep -q ' port ' "$work/target.log" || fail "the target did not start listening"
port=$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$work/target.log" | head -1)

desktop_test_open "$corvane" "$network"

# 目标(&T), then the item at that height.
target_menu() { click 252 8; click 285 "$1"; }
box_shown() { xdotool search --name "^$1\$" >/dev/null; }

target_menu 212                                      # 目标配置(&F)
wait_for 5 box_shown 目标配置 || fail "目标配置 did not open its dialog"
xdotool key ctrl+a type --delay 20 127.0.0.1
xdotool key Tab ctrl+a type --delay 20 "$port"
xdotool key Tab ctrl+a type --delay 20 "$work/state/key"
xdotool key Return
wait_for 5 test -s "$work/config/corvane/corvane.conf" || fail "the dialog kept no settings"
grep -qx "target.port=$port" "$work/config/corvane/corvane.conf" || fail "the dialog did not keep the port"

target_menu 30                                       # 连接(&C)
sleep 2
box_shown 目标 && fail "connecting said something in a box"
target_menu 98                                       # 写入(&W)
sleep 2
box_shown 目标 && fail "writing said something in a box"
target_menu 120                                      # 效验(&K)
wait_for 5 box_shown 目标 || fail "效验 said nothing"
xdotool key Return
target_menu 144                                      # 启动目标(&R)
sleep 1

click 453 175 3                                     # Plant's context menu
click 508 208                                       # 示波器(&S)
sleep 0.5
target_menu 190                                      # 监视(&M)
sleep 3
box_shown 目标 && fail "监视 was refused"
export_scope_csv "$work/scope.csv"
target_menu 52                                       # 断开(&D)
kill -0 "$app_pid" 2>/dev/null || fail "the program ended"

[ "$(head -1 "$work/scope.csv")" == "time,u,y" ] || fail "the export's header is $(head -1 "$work/scope.csv")"
tail -n +2 "$work/scope.csv" >"$work/rows.csv"
[ "$(wc -l <"$work/rows.csv")" -gt 50 ] || fail "the scope holds only $(wc -l <"$work/rows.csv") rows"
last=$(tail -1 "$work/rows.csv" | cut -d, -f1)
"$sim" run "$work/network.crv" --quiet --probe Plant.u --probe Plant.y --csv "$work/tool.csv" \
  --length "$(awk -v t="$last" 'BEGIN { print t + 0.01 }')" || fail "corvane-sim run failed"
missing=$(grep -Fxv -f "$work/tool.csv" "$work/rows.csv" | head -3 || true)
[ -z "$missing" ] || fail "rows the target sent that corvane-sim does not compute: $missing"
echo "passed: configured, connected, wrote, verified, started and monitored a target; the scope's $(wc -l <"$work/rows.csv") rows are corvane-sim's"
