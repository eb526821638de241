#!/usr/bin/env bash
# The Debian packages unpacked into a scratch root, as dpkg would lay them
# out: korimba-cli runs from there, and so does the window program (offscreen);
# man reads both installed manual pages without a warning, and shows the
# Japanese texts (or, in the C locale, their reading); the desktop entry is
# a clean launcher that claims no file types; the HTML list's footer links
# only where the build was given an address; the systemd user units that
# keep a recently-added playlist fresh pass systemd-analyze verify.
# Usage: installed_check.sh PACKAGE_BUILD_DIR
set -euo pipefail
dir=$(realpath "$1")
failures=0
fail() { echo "installed: FAIL: $*" >&2; failures=$((failures + 1)); }

cached() { sed -n "s/^$1:[A-Z]*=//p" "$dir/CMakeCache.txt"; }
project_version=$(cached CMAKE_PROJECT_VERSION)
version="$project_version-$(cached KORIMBA_PACKAGE_RELEASE)"
arch=$(dpkg --print-architecture)

work=$(mktemp -d "${TMPDIR:-/tmp}/korimba-installed-XXXXXX")
trap 'rm -rf "$work"' EXIT
root=$work/root
for package in korimba korimba-cli; do
  dpkg -x "$dir/${package}_${version}_$arch.deb" "$root"
done
mkdir -p "$work/home/Desktop" "$work/run" "$work/music/album"
chmod 700 "$work/run"
: >"$work/music/album/01 intro.mp3"
: >"$work/music/album/notes.txt"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/run"
export LC_ALL=C.UTF-8 MANWIDTH=80
crlf=$'\r\n'

got=$("$root/usr/bin/korimba-cli" --version) || fail "korimba-cli --version failed"
[ "$got" = "korimba-cli $project_version" ] || fail "korimba-cli --version says '$got'"

for page in korimba korimba-cli; do
  file="$root/usr/share/man/man1/$page.1.gz"
  shown=$(man --warnings -l "$file" 2>"$work/man.err") || fail "man -l $page.1.gz failed: $(cat "$work/man.err")"
  [ ! -s "$work/man.err" ] || fail "man warns about $page.1: $(cat "$work/man.err")"
  [[ $(head -n1 <<<"$shown") == "${page^^}(1)"* ]] || fail "$page.1 is titled '$(head -n1 <<<"$shown")'"
  grep -qE "^ +$page +- " <<<"$shown" || fail "$page.1 has no NAME line for $page"
done

# The window's Japanese texts: shown where the locale can show them, read out
# in Latin letters (and no warning) where it cannot, as in a fresh root.
shown=$(man -l "$root/usr/share/man/man1/korimba.1.gz")
grep -qF "“ファイルを追加しますか？”" <<<"$shown" || fail "korimba.1 does not show its question in Japanese"
# (Lines joined and blanks squeezed: man breaks and pads the sentence where it likes.)
shown=$(LC_ALL=C man --warnings -l "$root/usr/share/man/man1/korimba.1.gz" 2>"$work/man.err" | tr -s ' \n' '  ')
[ ! -s "$work/man.err" ] || fail "man in the C locale warns about korimba.1: $(head -n3 "$work/man.err")"
grep -qF '"fairu o tsuika shimasu ka?"' <<<"$shown" || fail "korimba.1 in the C locale lacks the question's reading"

entry="$root/usr/share/applications/korimba.desktop"
grep -qx 'Exec=korimba %F' "$entry" || fail "the desktop entry does not hand files over (%F)"
! grep -q '^MimeType=' "$entry" || fail "the desktop entry claims MIME types"
said=$(desktop-file-validate "$entry" 2>&1) && [ -z "$said" ] || fail "desktop-file-validate says: $said"

# The footer: a link only for what the build was given.
page=$("$root/usr/bin/korimba-cli" --html -o - "$work/music") || fail "korimba-cli --html -o - failed"
grep -qF "href=\"file://$work/music/album/01%20intro.mp3\"" <<<"$page" || fail "the HTML list lacks the file's link"
for part in "CONTACT:mailto:" "HOMEPAGE:NonSupportHP"; do
  value=$(cached "KORIMBA_FOOTER_${part%%:*}")
  if [ -z "$value" ] && grep -qF "${part#*:}" <<<"$page"; then
    fail "the footer links to a ${part%%:*} the build was not given: $(grep -F "${part#*:}" <<<"$page")"
  elif [ -n "$value" ] && ! grep -qF "$value" <<<"$page"; then
    fail "the footer lacks the ${part%%:*} '$value'"
  fi
done

# The window program, with its settings beside it: skip the question, quit after writing.
playlist="$work/home/Desktop/Favorites.m3u"
printf '%s\r\n' "0,\"$playlist\",1,1,1" >"$root/usr/bin/TOVEN.ini"
status=0
QT_QPA_PLATFORM=offscreen timeout 30 "$root/usr/bin/korimba" "$work/music" 2>"$work/korimba.err" || status=$?
[ "$status" -eq 0 ] || fail "the installed korimba ended with status $status: $(cat "$work/korimba.err")"
written=$(cat "$playlist" 2>/dev/null; printf x)
[ "${written%x}" = "$work/music/album/01 intro.mp3$crlf$crlf" ] ||
  fail "the installed korimba wrote: $(od -c "$playlist" 2>&1 | head)"

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
"$source_dir/tests/cli/refresh_units_check.sh" "$root" /usr "$source_dir" >/dev/null || fail "the refresh units (above)"

[ "$failures" -eq 0 ] || exit 1
echo "installed: ok"
