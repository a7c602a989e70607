#!/usr/bin/env bash
# The man pages name the same options, exit statuses and size limits as the programs' --help.
# Usage: check-man-pages.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
packaging=$(cd "$2" && pwd)/packaging
status=0

options() { grep -oE '(^|[^A-Za-z0-9-])--?[a-z][a-z-]*' | sed 's/^[^-]*//' | sort -u; }
help_statuses() { sed -n '/^Exit status:/,$p' | grep -oE '^ +[0-9]+ ' | tr -d ' ' | sort -n; }
sizes() { grep -oE '[0-9]+ MiB' | sort -n; }
man_statuses() { sed -n '/^\.SH "EXIT STATUS"/,/^\.SH/p' | grep -oE '^\.B [0-9]+$' | cut -d' ' -f2 | sort -n; }
# Roff's escaped dashes and font changes taken out.
plain_man() { sed 's/\\-/-/g; s/\\f[BIRP]//g' "$packaging/$1"; }

compare() {
    local what=$1 page=$2 from_help=$3 from_man=$4
    if [ "$from_help" != "$from_man" ]; then
        echo "FAIL: $page names other $what than --help:" >&2
        diff <(echo "$from_help") <(echo "$from_man") | sed 's/^</  --help:/; s/^>/  man page:/' | grep -v -e '^[0-9]' -e '^---$' >&2 || true
        status=1
    fi
}

check() {
    local program=$1 page=$2
    [ -x "$program" ] || return 0
    local help
    help=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --help)
    compare options "$page" "$(echo "$help" | options)" "$(plain_man "$page" | options)"
    compare "exit statuses" "$page" "$(echo "$help" | help_statuses)" "$(plain_man "$page" | man_statuses)"
    compare "size limits" "$page" "$(echo "$help" | sizes)" "$(plain_man "$page" | sizes)"
}

check "$build/tools/corvane-sim" corvane-sim.1
check "$build/tools/corvane-target" corvane-target.1
check "$build/src/corvane" corvane.1
[ $status -eq 0 ] && echo "man pages name the options, exit statuses and size limits of --help"
exit $status
