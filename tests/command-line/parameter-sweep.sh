#!/usr/bin/env bash
# The user's guide's parameter sweep, run as it is written there: GNU parallel
# over its table of gains writes one CSV per line, each the same as a single
# run with those gains, and different gains give different rows. Status 77
# (skipped) without GNU parallel.
# Usage: parameter-sweep.sh CORVANE-SIM SOURCE_DIR
set -uo pipefail
sim=$1
source_dir=$2
parallel --version 2>/dev/null | grep -q '^GNU parallel' || { echo "GNU parallel is not installed" >&2; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

guide=$source_dir/docs/guide.md
section=$(sed -n '/^## Parameter sweeps/,/^## /p' "$guide")
# The table is the indented lines between "$ cat gains.txt" and the next command.
table=$(echo "$section" | sed -n '/^    \$ cat gains.txt$/,/^    \$ parallel/p' | sed '1d;$d' | sed 's/^    //')
command=$(echo "$section" | sed -n 's/^    \$ \(parallel .*\)$/\1/p')
[ -n "$table" ] && [ -n "$command" ] || { echo "FAIL: no gains table or parallel command in $guide" >&2; exit 1; }

# The guide's paths, from a folder of their own: the model is a copy.
mkdir -p "$scratch/examples"
cp "$source_dir/examples/library-pid.crv" "$scratch/examples/"
echo "$table" >"$scratch/gains.txt"
cd "$scratch" || exit 1
if ! PATH="$(dirname "$sim"):$PATH" bash -c "$command" 2>"$scratch/err"; then
    fail "the guide's parallel command failed: $(cat "$scratch/err")"
fi

while read -r kp ki; do
    sweep=kp$kp-ki$ki.csv
    "$sim" run examples/library-pid.crv --set PID.kp="$kp" --set PID.ki="$ki" --probe Plant.y --probe PID.u \
        --quiet >single.csv || fail "a single run with kp $kp, ki $ki failed"
    [ -s "$sweep" ] || { fail "the sweep wrote no $sweep"; continue; }
    cmp -s "$sweep" single.csv || fail "$sweep differs from a single run with kp $kp, ki $ki"
done <gains.txt

# The settings reached the run: three lines, three different results; the
# tuned gains give the example's own rows.
results=(kp*.csv)
[ ${#results[@]} -eq 3 ] || fail "the sweep wrote ${#results[@]} CSV files, not 3"
for ((i = 0; i < ${#results[@]}; i++)); do
    for ((j = i + 1; j < ${#results[@]}; j++)); do
        cmp -s "${results[i]}" "${results[j]}" && fail "${results[i]} and ${results[j]} hold the same rows"
    done
done
"$sim" run examples/library-pid.crv --probe Plant.y --probe PID.u --quiet >tuned.csv
cmp -s tuned.csv kp1.6-ki1.6.csv || fail "kp 1.6, ki 1.6 are not the example's own gains"

[ $failures -eq 0 ] && echo "the guide's sweep through GNU parallel gives the rows of single runs"
exit $((failures > 0))
