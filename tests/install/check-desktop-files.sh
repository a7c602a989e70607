#!/usr/bin/env bash
# Validates the desktop entry, the MIME type and the icon, and checks the MIME
# database made from the type matches .crv by name and a model file by its
# first bytes. Exits 77 (skipped) when a validator is not installed.
# Usage: check-desktop-files.sh SOURCE_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd)
packaging=$source_dir/packaging
example=$source_dir/examples/pid-loop.crv

fail() { echo "FAIL: $*" >&2; exit 1; }

for tool in desktop-file-validate xmllint update-mime-database; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (scripts/install-deps installs it)"
        exit 77
    fi
done

desktop-file-validate "$packaging/corvane.desktop" || fail "corvane.desktop is not a valid desktop entry"
xmllint --noout "$packaging/corvane.xml" "$packaging/corvane.svg" || fail "corvane.xml or corvane.svg is not well-formed"

mime=$(mktemp -d)
trap 'rm -rf "$mime"' EXIT
mkdir "$mime/packages"
cp "$packaging/corvane.xml" "$mime/packages/"
update-mime-database "$mime" 2>/dev/null || fail "update-mime-database refuses corvane.xml"
grep -qx '50:application/x-corvane-model:\*\.crv' "$mime/globs2" || fail "*.crv is not matched by name"

# The compiled rule: the type, then offset 0, the value's length in two bytes and
# the value, which must be the model file's signature.
hex() { od -An -v -tx1 | tr -d ' \n'; }
rule=$({ printf '[60:application/x-corvane-model]\n>0=\000\006'; head -c 6 "$example"; } | hex)
[[ $(hex <"$mime/magic") == *"$rule"* ]] || fail "the magic rule is not the first 6 bytes of $example"
echo "desktop entry, MIME type and icon are valid; .crv files match by name and signature"
