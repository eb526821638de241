#!/bin/sh
# korimba-cli.exe under Wine with a US English locale (ANSI code page 1252),
# on a library of Western and Japanese names: the playlist holds every name
# that code page 1252 can write, in its bytes; the UTF-8 out.m3u8 beside it
# holds all of them; both are named on stdout, in CR LF lines, and the exit
# status is 3. A path the code page cannot hold is not printed (status 3);
# a code page 1252 list with CR LF is read.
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

printf '%s\r\n%s\r\n' "$(to_windows "$work/out.m3u")" "$(to_windows "$work/out.m3u8")" >"$work/expected-stdout"
cmp -s "$work/stdout" "$work/expected-stdout" || fail "stdout names not both files: $(cat "$work/stdout")"
grep -qF "2 entries are not in '$(to_windows "$work/out.m3u")'" "$work/stderr" || fail "no warning: $(cat "$work/stderr")"
# A path that code page 1252 cannot hold is not printed with "?" into a pipe,
# where a script would take it for a file's name: status 3 and the warning.
rm -f "$work/🎵 Björk.m3u"
status=0
LANG=en_US.UTF-8 "$run" "$cli" -o "$(to_windows "$work/🎵 Björk.m3u")" "$tree_windows\\Björk" \
  >"$work/stdout" 2>"$work/stderr" || status=$?
[ "$status" -eq 3 ] || fail "an unprintable path: exit status $status, not 3 ($(cat "$work/stderr"))"
[ -f "$work/🎵 Björk.m3u" ] || fail "an unprintable path: no playlist written"
[ ! -s "$work/stdout" ] || fail "an unprintable path printed: $(od -c "$work/stdout")"
grep -qF "was written, but its path could not be printed on standard output." "$work/stderr" ||
  fail "an unprintable path: no warning: $(cat "$work/stderr")"

# --files-from a list as `dir /s /b >` writes it here: code page 1252, CR LF.
printf '%s\\%s\r\n' "$tree_windows" 'Beyoncé\Halo.mp3' "$tree_windows" 'Björk\Jóga.mp3' >"$work/expected-listed"
iconv -f UTF-8 -t CP1252 <"$work/expected-listed" >"$work/list.txt"
rm -f "$work/listed.m3u8"
LANG=en_US.UTF-8 "$run" "$cli" -q -o "$(to_windows "$work/listed.m3u8")" --files-from "$(to_windows "$work/list.txt")" \
  2>"$work/stderr" || fail "--files-from a code page 1252 list: exit status $? ($(cat "$work/stderr"))"
printf '\r\n' >>"$work/expected-listed"
cmp -s "$work/listed.m3u8" "$work/expected-listed" || fail "--files-from a code page 1252 list: $(od -c "$work/listed.m3u8" | head)"
echo "korimba-cli.exe wrote code page 1252 and UTF-8"
