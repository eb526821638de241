#!/usr/bin/env bash
# `cmake --install` puts the program, its icon and its desktop entry where
# desktops look for them.
# Usage: install_check.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/korimba-install-XXXXXX")
trap 'rm -rf "$prefix"' EXIT
fail() { echo "install: FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
[ -x "$prefix/bin/korimba" ] || fail "no bin/korimba"
icon="$prefix/share/icons/hicolor/scalable/apps/korimba.svg"
[ -s "$icon" ] || fail "no scalable icon"
grep -q '<svg' "$icon" || fail "the icon is no SVG"
entry="$prefix/share/applications/korimba.desktop"
[ -s "$entry" ] || fail "no desktop entry"
grep -qx 'Exec=korimba %F' "$entry" || fail "the entry does not hand files over (%F)"
grep -qx 'Icon=korimba' "$entry" || fail "the entry names another icon"
grep -q '^Name\[ja\]=' "$entry" || fail "the entry has no Japanese name"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "desktop-file-validate rejects the entry"
fi
echo "install: ok"
