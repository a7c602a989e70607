#!/usr/bin/env bash
# The desktop program's real save and print dialogs, under a virtual X server
# of its own: F8 on the canvas, with the save dialog's proposal taken and the
# build declined, writes the C file corvane-sim generate writes for the
# network; 文件 → 导出图 writes an SVG that holds every block's title; 文件 →
# 打印 to the print dialog's PDF file prints one page.
#
#   generate-export-print.sh CORVANE CORVANE_SIM NETWORK
#
# Exits 77 (skipped) when there is no virtual X server, input tool or
# pdfinfo to use.
set -euo pipefail
corvane=$1 sim=$2 network=$3

# shellcheck source=tests/desktop/desktop-test.sh
. "$(dirname "$0")/desktop-test.sh"
desktop_test_begin generate-export-print pdfinfo
desktop_test_open "$corvane" "$network"

file_menu() { click 28 8; click 60 "$1"; }
dialog_open() { xdotool search --onlyvisible --name "$1" >/dev/null; }

click 300 400                                       # into the root window
xdotool key F8
wait_for 5 dialog_open '^另存为$' || fail "F8 showed no save dialog"
xdotool key Return                                  # the proposed network.c
if command -v "${CC:-cc}" >/dev/null; then
  wait_for 5 dialog_open '^生成代码$' || fail "F8 did not offer to build the program"
  xdotool key Escape                                # 否
fi
wait_for 5 test -s "$work/network.c" || fail "F8 wrote no network.c beside the network"
"$sim" generate "$work/network.crv" -o "$work/tool.c" || fail "corvane-sim generate failed"
cmp -s "$work/network.c" "$work/tool.c" || fail "F8's C file differs from corvane-sim generate's"
[ ! -e "$work/network" ] || fail "a program was built though the build was declined"

file_menu 121                                       # 导出图(&X)...
wait_for 5 dialog_open '^另存为$' || fail "导出图 showed no save dialog"
xdotool key Return                                  # the proposed network.svg
wait_for 5 test -s "$work/network.svg" || fail "导出图 wrote no network.svg"
for title in Setpoint PID Plant; do
  grep -q ">$title</text>" "$work/network.svg" || fail "the SVG does not hold the title $title"
done

file_menu 143                                       # 打印(&P)...
sleep 1.5
xdotool key Return                                  # 打印 to the proposed PDF file
wait_for 10 test -s "$work/network.pdf" || fail "打印 to a PDF file wrote none"
sleep 0.5
pages=$(pdfinfo "$work/network.pdf" | awk '/^Pages:/ { print $2 }')
[ "$pages" == 1 ] || fail "the printed PDF has ${pages:-no} pages"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
echo "passed: F8 wrote corvane-sim generate's C file, 导出图 an SVG with every title, 打印 a one-page PDF"
