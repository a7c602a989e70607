#!/usr/bin/env bash
# corvane's command line is answered before any window: with no display at all,
# --help and --version print on stdout with status 0, and a wrong command line
# is said on stderr with status 64. A start that finds no display says so in
# one line on stderr with status 1.
# Usage: corvane-options.sh CORVANE
set -uo pipefail
corvane=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# No X server answers on this display.
absent=:65000
no_display="set DISPLAY or QT_QPA_PLATFORM"

# environment | args | expected status | the stream that must say something | text it must hold
cases=(
    "|--help|0|stdout|Usage: corvane [MODEL.crv]"
    "|-h|0|stdout|--version"
    "|--version|0|stdout|corvane R"
    "|--bogus|64|stderr|corvane: unknown option '--bogus'"
    "|a.crv --version|0|stdout|corvane R"
    "|a.crv -x|64|stderr|unknown option '-x'"
    "|a.crv b.crv|64|stderr|only one model file"
    "||1|stderr|corvane: cannot open the display (DISPLAY is not set); $no_display"
    "|a.crv|1|stderr|corvane: cannot open the display (DISPLAY is not set); $no_display"
    "DISPLAY=$absent|a.crv|1|stderr|corvane: cannot open the display '$absent'; $no_display"
    "QT_QPA_PLATFORM=no-such-platform||1|stderr|display (DISPLAY is not set) with QT_QPA_PLATFORM 'no-such-platform'; $no_display"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r environment args expected stream text <<<"$entry"
    # shellcheck disable=SC2086
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM $environment "$corvane" $args \
        >"$scratch/stdout" 2>"$scratch/stderr"
    status=$?
    quiet=stdout
    [ "$stream" = stdout ] && quiet=stderr
    if [ $status -ne "$expected" ]; then
        echo "FAIL: ${environment:+$environment }corvane $args: status $status, not $expected" >&2
        failures=$((failures + 1))
    elif ! grep -qF -- "$text" "$scratch/$stream"; then
        echo "FAIL: ${environment:+$environment }corvane $args: $stream does not say \"$text\"" >&2
        failures=$((failures + 1))
    elif [ -s "$scratch/$quiet" ]; then
        echo "FAIL: ${environment:+$environment }corvane $args: $quiet is not empty: $(head -c 200 "$scratch/$quiet")" >&2
        failures=$((failures + 1))
    elif [ "$stream" = stderr ] && [ "$(wc -l <"$scratch/stderr")" -ne 1 ]; then
        echo "FAIL: ${environment:+$environment }corvane $args: stderr says more than one line: $(head -c 400 "$scratch/stderr")" >&2
        failures=$((failures + 1))
    fi
done
[ $failures -eq 0 ] && echo "corvane answers ${#cases[@]} command lines without a display"
exit $((failures > 0))
