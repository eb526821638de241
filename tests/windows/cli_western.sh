#!/bin/sh
# korimba-cli.exe under Wine with a US English locale (ANSI code page 1252),
# on a library of Western and Japanese names: the playlist holds every name
# that code page 1252 can write, in its bytes; the UTF-8 out.m3u8 beside it
# holds all of them; both are named on stdout and the exit status is 3.
# Usage: cli_western.sh WINE-RUN KORIMBA-CLI.EXE WORK-FOLDER
set -eu
run=$1 cli=$2 work=$3
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
for name in "Beyoncé/Halo.mp3" "Björk/Jóga.mp3" "L'Arc〜en〜Ciel/Blurry Eyes.mp3" "音楽/曲.mp3"; do
  mkdir -p "$work/tree/${name%/*}"
  : >"$work/tree/$name"
done
to_windows() { printf 'Z:%s' "$1" | tr / '\\'; }
tree_windows=$(to_windows "$work/tree")

status=0
LANG=en_US.UTF-8 "$run" "$cli" -o "$(to_windows "$work/out.m3u")" "$tree_windows" \
  >"$work/stdout" 2>"$work/stderr" || status=$?
[ "$status" -eq 3 ] || fail "exit status $status, not 3 ($(cat "$work/stderr"))"

lines() {
  for name in "$@"; do printf '%s\\%s\r\n' "$tree_windows" "$name"; done
  printf '\r\n'
}
lines 'Beyoncé\Halo.mp3' 'Björk\Jóga.mp3' | iconv -f UTF-8 -t CP1252 >"$work/expected.m3u"
cmp -s "$work/out.m3u" "$work/expected.m3u" || fail "the code page 1252 playlist: $(od -c "$work/out.m3u" | head -20)"
lines 'Beyoncé\Halo.mp3' 'Björk\Jóga.mp3' "L'Arc〜en〜Ciel\\Blurry Eyes.mp3" '音楽\曲.mp3' >"$work/expected.m3u8"
cmp -s "$work/out.m3u8" "$work/expected.m3u8" || fail "the UTF-8 playlist: $(od -c "$work/out.m3u8" | head -20)"

printf '%s\n%s\n' "$(to_windows "$work/out.m3u")" "$(to_windows "$work/out.m3u8")" >"$work/expected-stdout"
cmp -s "$work/stdout" "$work/expected-stdout" || fail "stdout names not both files: $(cat "$work/stdout")"
grep -qF "2 entries are not in '$(to_windows "$work/out.m3u")'" "$work/stderr" || fail "no warning: $(cat "$work/stderr")"
echo "korimba-cli.exe wrote code page 1252 and UTF-8"
