#!/usr/bin/env bash
# Installs the build tree into a scratch root under /usr, with cmake --install
# or by unpacking the .deb CPack makes, and checks the installed programs work
# from there and not from the build tree: check and run an installed example,
# include from the installed library, answer --help and --version with no
# display; the target starts and stops, and its service unit starts the
# installed program; the guides come with every picture and page they link
# to. The .deb must depend on Debian packages only.
# Usage: check-install.sh BUILD_DIR destdir|deb
set -euo pipefail
build=$(cd "$1" && pwd)
how=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Every dependency, version bounds aside, is a package dpkg knows of.
check_depends() {
    local depends names
    depends=$(dpkg-deb -f "$1" Depends)
    names=$(echo "$depends" | sed 's/([^)]*)//g; s/,/ /g')
    [ -n "$names" ] || fail "the .deb depends on nothing"
    # shellcheck disable=SC2086
    dpkg-query -W $names >/dev/null 2>&1 || fail "the .deb depends on packages dpkg does not know: $depends"
}

install_deb() {
    if ! command -v cpack >/dev/null || ! command -v dpkg-shlibdeps >/dev/null; then
        echo "SKIP: cpack or dpkg-shlibdeps (dpkg-dev) is not installed"
        exit 77
    fi
    (cd "$build" && cpack -G DEB -B "$root/deb" >/dev/null) || fail "cpack cannot make the .deb"
    local deb
    deb=$(echo "$root"/deb/corvane_*.deb)
    [ -f "$deb" ] || fail "cpack made no corvane_*.deb"
    check_depends "$deb"
    dpkg-deb -x "$deb" "$root"
}

case $how in
destdir) DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null ;;
deb) install_deb ;;
*) fail "install by destdir or deb, not '$how'" ;;
esac
prefix=$root/usr
sim=$prefix/bin/corvane-sim
examples=$prefix/share/doc/corvane/examples

for f in bin/corvane-sim share/man/man1/corvane-sim.1 "${examples#"$prefix"/}/pid-loop.crv" \
    bin/corvane-target share/man/man1/corvane-target.1 lib/systemd/system/corvane-target.service; do
    [ -f "$prefix/$f" ] || fail "$f is not installed"
done

# The service starts the program where this install put it, and systemd
# takes the unit without a word (checked where systemd-analyze is installed).
unit=$prefix/lib/systemd/system/corvane-target.service
grep -q '^ExecStart=/usr/bin/corvane-target ' "$unit" || fail "the unit does not start /usr/bin/corvane-target"
if command -v systemd-analyze >/dev/null; then
    sed "s|^ExecStart=/usr/bin/|ExecStart=$prefix/bin/|" "$unit" >"$root/corvane-target.service"
    said=$(systemd-analyze verify --man=no --recursive-errors=no "$root/corvane-target.service" 2>&1) ||
        fail "systemd-analyze refuses the unit: $said"
    [ -z "$said" ] || fail "systemd-analyze finds fault with the unit: $said"
fi

# Links to files beside the page: pictures and the other guide, not web
# addresses or places in the page.
local_links() { grep -oE '\]\([^)#:]+' "$1" | cut -c3- | sort -u; }
docs=$prefix/share/doc/corvane
for page in guide.md language.md; do
    [ -f "$docs/$page" ] || fail "share/doc/corvane/$page is not installed"
    for target in $(local_links "$docs/$page"); do
        [ -f "$docs/$target" ] || fail "share/doc/corvane/$page links to $target, which is not installed"
    done
done
[ -n "$(local_links "$docs/guide.md" | grep '\.png$')" ] || fail "the installed guide shows no pictures"

# Away from the source and build trees, so nothing is found there.
mkdir "$root/work" "$root/data"
cd "$root/work"
export XDG_DATA_HOME=$root/data

"$sim" check "$examples/pid-loop.crv" || fail "installed corvane-sim cannot check an installed example"
"$sim" run "$examples/subsystem.crv" --length 0.01 --quiet >/dev/null ||
    fail "installed corvane-sim cannot run an installed example"

# The installed target makes its state folder and key, serves, and ends at
# SIGTERM with status 0.
"$prefix/bin/corvane-target" --state "$root/state" --listen 127.0.0.1:0 --no-realtime >/dev/null 2>"$root/target.err" &
target=$!
for _ in $(seq 100); do
    grep -q 'listening on' "$root/target.err" && break
    sleep 0.1
done
kill -TERM $target
wait $target || fail "installed corvane-target ends with status $? at SIGTERM: $(cat "$root/target.err")"
grep -q 'listening on 127.0.0.1 port' "$root/target.err" ||
    fail "installed corvane-target never said it listens: $(cat "$root/target.err")"
[ "$(stat -c %a "$root/state/key")" = 600 ] || fail "installed corvane-target made no key of mode 0600"

# The library example includes pid.txt and fopdt.txt, which only the installed
# library under the prefix's share/corvane/Library holds.
[ -f "$prefix/share/corvane/Library/pid.txt" ] || fail "the script library is not installed"
"$sim" run "$examples/library-pid.crv" --length 0.01 --quiet >/dev/null ||
    fail "installed corvane-sim does not include from $prefix/share/corvane/Library"

if [ -x "$prefix/bin/corvane" ]; then
    for f in share/man/man1/corvane.1 share/applications/corvane.desktop share/mime/packages/corvane.xml \
        share/icons/hicolor/32x32/apps/corvane.png share/icons/hicolor/scalable/apps/corvane.svg; do
        [ -f "$prefix/$f" ] || fail "$f is not installed"
    done
    for size in 16 22 24 32 48 64 128 256; do
        icon=$prefix/share/icons/hicolor/${size}x${size}/apps/corvane.png
        file -b "$icon" 2>/dev/null | grep -q "PNG image data, $size x $size" ||
            fail "the ${size}-pixel icon is not installed as a PNG of that size"
    done
    for option in --help --version; do
        out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/corvane" "$option") ||
            fail "installed corvane $option exits with status $?"
        [ -n "$out" ] || fail "installed corvane $option prints nothing"
    done
fi
echo "installed ($how) under a scratch /usr: programs, examples, library and desktop files work from there"
