#!/usr/bin/env bash
# corvane's command line is answered before any window: with no display at all,
# --help and --version print on stdout with status 0, and a wrong command line
# is said on stderr with status 64.
# Usage: corvane-options.sh CORVANE
set -uo pipefail
corvane=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# args | expected status | the stream that must say something | text it must hold
cases=(
    "--help|0|stdout|Usage: corvane [MODEL.crv]"
    "-h|0|stdout|--version"
    "--version|0|stdout|corvane R"
    "--bogus|64|stderr|corvane: unknown option '--bogus'"
    "a.crv --version|0|stdout|corvane R"
    "a.crv -x|64|stderr|unknown option '-x'"
    "a.crv b.crv|64|stderr|only one model file"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r args expected stream text <<<"$entry"
    # shellcheck disable=SC2086
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$corvane" $args >"$scratch/stdout" 2>"$scratch/stderr"
    status=$?
    quiet=stdout
    [ "$stream" = stdout ] && quiet=stderr
    if [ $status -ne "$expected" ]; then
        echo "FAIL: corvane $args: status $status, not $expected" >&2
        failures=$((failures + 1))
    elif ! grep -qF -- "$text" "$scratch/$stream"; then
        echo "FAIL: corvane $args: $stream does not say \"$text\"" >&2
        failures=$((failures + 1))
    elif [ -s "$scratch/$quiet" ]; then
        echo "FAIL: corvane $args: $quiet is not empty: $(head -c 200 "$scratch/$quiet")" >&2
        failures=$((failures + 1))
    fi
done
[ $failures -eq 0 ] && echo "corvane answers ${#cases[@]} command lines without a display"
exit $((failures > 0))
