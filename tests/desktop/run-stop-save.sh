#!/usr/bin/env bash
# The desktop program driven as a user drives it, under a virtual X server of
# its own: open a network, make it run in real time through the parameter
# dialog, start it with F6, stop it with F7, save a copy through 另存为 and
# check the copy loads with what was set. On the way, the script editor's
# context menu must not swallow the click on the editor's close box, a block
# deleted with Delete must come back with Ctrl+Z, a linked block dragged with
# the pointer must keep its links, so F6 runs and the copy checks, an
# Open of a damaged file must leave the open network as it was, and a
# fixed-step run's scope exported through its context menu must hold the
# rows corvane-sim run writes for the saved network.
#
#   run-stop-save.sh CORVANE CORVANE_SIM NETWORK
#
# Exits 77 (skipped) when there is no virtual X server or input tool to use.
set -euo pipefail
corvane=$1 sim=$2 network=$3

# shellcheck source=tests/desktop/desktop-test.sh
. "$(dirname "$0")/desktop-test.sh"
desktop_test_begin run-stop-save md5sum
desktop_test_open "$corvane" "$network"

# A digest of the pixels of a screen area WxH+X+Y.
pixels() { xwd -root -silent | convert xwd:- -crop "$1" +repage rgb:- | md5sum; }
looks() { [ "$(pixels "$1")" == "$2" ]; }
looks_not() { ! looks "$@"; }
menu() { click "$1" 8; click "$2" "$3"; }

# The editor's title bar opens over an empty part of the root window; after
# its close box is clicked that part must look as before.
under_editor_title=40x12+560+82
empty=$(pixels $under_editor_title)
xdotool mousemove 453 175 click --repeat 2 1       # double-click Plant: its script editor
wait_for 5 looks_not $under_editor_title "$empty" || fail "the script editor did not open"
click 200 300 3                                     # its context menu
click 245 311                                       # 保存(&S)
click 648 88                                        # the editor's close box
wait_for 5 looks $under_editor_title "$empty" ||
  fail "the click on the editor's close box after its context menu did nothing"

plant=110x50+400+130
click 300 400                                       # nothing selected, as after an undo
with_plant=$(pixels $plant)
click 453 175                                       # select Plant
xdotool key Delete
wait_for 5 looks_not $plant "$with_plant" || fail "Delete did not remove the selected block"
xdotool key ctrl+z
wait_for 5 looks $plant "$with_plant" || fail "Ctrl+Z did not bring the deleted block back"

# Plant dragged 50 px down with the pointer: its links follow it.
xdotool mousemove 453 175 mousedown 1
for y in 180 190 205 215 225; do sleep 0.1; xdotool mousemove 453 $y; done
sleep 0.2
xdotool mouseup 1
sleep 0.4
wait_for 5 looks_not $plant "$with_plant" || fail "the drag did not move Plant"

menu 197 245 98                                     # 仿真(&S) → 仿真参数配置(&P)
click 540 164                                       # ODE 算法
click 500 144                                       # Realtime Simulation
click 548 497                                       # 确认

status_bar=300x20+0+698
stopped=$(pixels $status_bar)
click 300 400                                       # into the root window
xdotool key F6
wait_for 5 looks_not $status_bar "$stopped" || fail "F6 did not start the run"
sleep 1
kill -0 "$app_pid" 2>/dev/null || fail "the program ended during the run"
xdotool key F7
wait_for 5 looks $status_bar "$stopped" || fail "F7 did not stop the run"

menu 28 60 98                                       # 文件(&F) → 另存为(&A)...
sleep 1
xdotool type --delay 20 "$work/copy.crv"
xdotool key Return
wait_for 5 test -s "$work/copy.crv" || fail "另存为 wrote no file"
info=$("$sim" info "$work/copy.crv") || fail "the saved copy does not load: $info"
[[ $(head -1 <<<"$info") == "document: real-time,"* ]] || fail "the copy lost the run mode set: $(head -1 <<<"$info")"
"$sim" check "$work/copy.crv" || fail "the saved copy does not pass the check"

# A damaged file chosen in 打开 is refused with a message; the network that
# was open stays, under its name.
head -c 60 "$work/copy.crv" >"$work/damaged.crv"
diagram=400x300+200+100
before=$(pixels $diagram)
click 300 400
xdotool key ctrl+o
sleep 1
xdotool type --delay 20 "$work/damaged.crv"
xdotool key Return
wait_for 5 xdotool search --name '^Error$' >/dev/null || fail "Open of a damaged file said nothing"
xdotool key Return                                  # the message's 确定
wait_for 5 looks $diagram "$before" || fail "the failed Open changed the open network"
xdotool search --name '^copy\.crv - Corvane R2005$' >/dev/null || fail "the failed Open changed the title"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended"

# Fixed-step again and the plant's scope opened; its export, through its
# context menu, holds the rows corvane-sim run writes for the network saved
# then, at the cycles the scope sampled: the first, then each one more than
# 0.00999 s (in single precision) after the last.
menu 197 245 98                                     # 仿真(&S) → 仿真参数配置(&P)
click 540 164                                       # ODE 算法
xdotool key Down Return                             # Fixed-Time Simulation, the last
sleep 0.4
click 548 497                                       # 确认
scope_plot=300x200+150+200
no_scope=$(pixels $scope_plot)
click 453 225 3                                     # Plant, dragged down before
click 508 258                                       # 示波器(&S)
wait_for 5 looks_not $scope_plot "$no_scope" || fail "the plant's scope did not open"
sleep 0.4
empty_scope=$(pixels $scope_plot)
xdotool key F6                                      # in the scope, which has the focus
wait_for 10 looks_not $scope_plot "$empty_scope" || fail "F6 in the scope drew no traces"
wait_for 30 looks $status_bar "$stopped" || fail "the fixed-step run did not end"
export_scope_csv "$work/scope.csv"
xdotool key ctrl+s
saved_fixed_step() { [[ $("$sim" info "$work/copy.crv" | head -1) == "document: fixed-step,"* ]]; }
wait_for 5 saved_fixed_step || fail "Ctrl+S in the scope did not save the fixed-step network"
"$sim" run "$work/copy.crv" --quiet --probe Plant.u --probe Plant.y --csv "$work/tool.csv" ||
  fail "corvane-sim run of the saved network failed"
[ "$(head -1 "$work/scope.csv")" == "time,u,y" ] || fail "the export's header is $(head -1 "$work/scope.csv")"
awk -F, 'NR > 1 && (NR == 2 || $1 - last > 0.009990000165998935699462890625) { print; last = $1 }' \
  "$work/tool.csv" >"$work/sampled.csv"
[ "$(wc -l <"$work/sampled.csv")" -gt 900 ] || fail "corvane-sim wrote too few rows: $(wc -l <"$work/tool.csv")"
tail -n +2 "$work/scope.csv" | diff -q - "$work/sampled.csv" >/dev/null ||
  fail "the exported rows differ from corvane-sim's: $(tail -n +2 "$work/scope.csv" | diff - "$work/sampled.csv" | head -6)"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
echo "passed: saved a script from the editor's menu and closed it, deleted a block and undid it, dragged a linked block, ran with F6, stopped with F7, saved a copy that loads and checks, kept it through a failed Open, exported a fixed-step run's scope equal to corvane-sim's rows"
