#!/usr/bin/env bash
# The benchmark ring of differing stages (make-examples --varied) computes the
# same in corvane-sim, in plain C++ (chain-native --varied) and, where they are
# installed, in Lua 5.4 and LuaJIT: every stage's last output, bit for bit.
# All of them take sin and exp on doubles from the C library, so nothing may
# differ. Its stages must not move alike: no two end on the same output. Some
# stages start beyond their limit, so that the comparison covers the clipping,
# and fewer than 10 % of the stage-cycles hold a command at its limit; the
# figure is printed.
# Usage: varied-ring.sh MAKE-EXAMPLES CORVANE-SIM CHAIN-NATIVE SOURCE_DIR STAGES LENGTH STEP
set -uo pipefail
[ $# -eq 7 ] || { echo "usage: varied-ring.sh MAKE-EXAMPLES CORVANE-SIM CHAIN-NATIVE SOURCE_DIR STAGES LENGTH STEP" >&2; exit 64; }
make_examples=$1 sim=$2 native=$3 source_dir=$4 stages=$5 length=$6 step=$7
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

"$make_examples" --varied "$stages" "$scratch/ring.crv" || { echo "FAIL: make-examples --varied failed" >&2; exit 1; }
probes=()
for ((i = 1; i <= stages; i++)); do probes+=(--probe "Stage#$i.y"); done
# The last row, without its time, one stage a line; %.17g reads back as the same double.
if ! "$sim" run "$scratch/ring.crv" --length "$length" --step "$step" "${probes[@]}" --quiet >"$scratch/sim.csv"; then
    echo "FAIL: corvane-sim could not run the ring" >&2
    exit 1
fi
tail -n 1 "$scratch/sim.csv" | tr , '\n' | tail -n +2 | awk '{ printf "%.17g\n", $1 }' >"$scratch/corvane-sim"
"$native" --varied --outputs "$stages" "$length" "$step" >"$scratch/native.out" || { echo "FAIL: chain-native failed" >&2; exit 1; }
tail -n +2 "$scratch/native.out" >"$scratch/C++"
runs=(C++)
for lua in lua5.4 luajit; do
    command -v "$lua" >/dev/null || continue
    "$lua" "$source_dir/bench/chain/chain.lua" "$stages" "$length" "$step" varied outputs >"$scratch/$lua" || fail "$lua failed"
    runs+=("$lua")
done

[ "$(wc -l <"$scratch/corvane-sim")" -eq "$stages" ] || fail "corvane-sim gave $(wc -l <"$scratch/corvane-sim") outputs for $stages stages"
for run in "${runs[@]}"; do
    # stage, corvane-sim's output, the other's
    paste -d ' ' "$scratch/corvane-sim" "$scratch/$run" | awk -v run="$run" '
        $1 != $2 { printf "FAIL: stage %d ends on %s in corvane-sim, %s in %s\n", NR, $1, $2, run; bad = 1 }
        END { exit bad }' >&2 || failures=$((failures + 1))
done
repeated=$(sort "$scratch/corvane-sim" | uniq -d | head -n 3 | tr '\n' ' ')
[ -z "$repeated" ] || fail "several stages end on the same output: $repeated"

read -r limited all < <(sed -n '1s/limited=\([0-9]*\) stage-cycles=\([0-9]*\)/\1 \2/p' "$scratch/native.out")
awk -v l="$limited" -v a="$all" 'BEGIN { printf "varied ring: stage-cycles at a limit: %d of %d (%.3f %%)\n", l, a, 100 * l / a }'
[ "$limited" -gt 0 ] || fail "no command reached its limit: the comparison does not cover the clipping"
[ $((limited * 10)) -lt "$all" ] || fail "$limited of $all stage-cycles held a command at its limit, 10 % or more"
[ $failures -eq 0 ] && echo "varied ring: $stages stages end bit for bit alike in corvane-sim and ${runs[*]}"
exit $((failures > 0))
