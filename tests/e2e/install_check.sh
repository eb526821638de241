#!/usr/bin/env bash
# `cmake --install` puts both programs, the icon, the desktop entry, the
# manual pages and the shell completions where desktops, man and shells look
# for them; the build's uninstall.cmake then removes every file it put there
# and the folders left empty, but not the prefix's own folders, nor what
# others put there.
# Usage: install_check.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/korimba-install-XXXXXX")
trap 'rm -rf "$prefix"' EXIT
fail() { echo "install: FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
[ -x "$prefix/bin/korimba" ] || fail "no bin/korimba"
[ -x "$prefix/bin/korimba-cli" ] || fail "no bin/korimba-cli"
for page in korimba korimba-cli; do
  gzip -t "$prefix/share/man/man1/$page.1.gz" 2>/dev/null || fail "no gzipped manual page $page.1"
done
for completion in bash-completion/completions/korimba-cli zsh/vendor-completions/_korimba-cli \
  fish/vendor_completions.d/korimba-cli.fish; do
  [ -s "$prefix/share/$completion" ] || fail "no completion share/$completion"
done
icon="$prefix/share/icons/hicolor/scalable/apps/korimba.svg"
[ -s "$icon" ] || fail "no scalable icon"
grep -q '<svg' "$icon" || fail "the icon is no SVG"
entry="$prefix/share/applications/korimba.desktop"
[ -s "$entry" ] || fail "no desktop entry"
grep -qx 'Exec=korimba %F' "$entry" || fail "the entry does not hand files over (%F)"
grep -qx 'Icon=korimba' "$entry" || fail "the entry names another icon"
grep -q '^Name\[ja\]=' "$entry" || fail "the entry has no Japanese name"
# A MimeType line would make Korimba the default program for folders and music.
! grep -q '^MimeType=' "$entry" || fail "the entry claims MIME types: $(grep '^MimeType=' "$entry")"
if command -v desktop-file-validate >/dev/null; then
  # Clean: not even a hint.
  said=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate rejects the entry: $said"
  [ -z "$said" ] || fail "desktop-file-validate says: $said"
fi
# What another program put in the prefix stays, and so do the prefix's own folders.
mkdir -p "$prefix/share/doc/other"
: >"$prefix/share/doc/other/README"
said=$(cmake -P "$build/uninstall.cmake" 2>&1) || fail "uninstall.cmake: $said"
left=$(cd "$prefix" && find . -mindepth 1 | sort | tr '\n' ' ')
[ "$left" = "./bin ./lib ./share ./share/doc ./share/doc/other ./share/doc/other/README ./share/man ./share/man/man1 " ] ||
  fail "uninstall.cmake left: $left"
echo "install: ok"
