#!/bin/sh
# korimba-cli.exe under Wine with a Japanese locale (ANSI code page 932):
# the playlist of a tree with Japanese names is Shift_JIS, with the drive's
# "\" paths, CR LF lines and the final empty line; the HTML list declares
# x-sjis; a name that code page 932 cannot write is left out and told.
# Usage: cli_shift_jis.sh WINE-RUN KORIMBA-CLI.EXE WORK-FOLDER
set -eu
run=$1 cli=$2 work=$3
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work/tree/音楽/アルバム"
: >"$work/tree/音楽/アルバム/曲 10.mp3"
: >"$work/tree/音楽/アルバム/曲 1.mp3"
: >"$work/tree/音楽/ファイル.ogg"
: >"$work/tree/音楽/メモ.doc"
: >"$work/tree/音楽/😀.mp3"
# The folder as Wine's drive Z: shows the root: Z:\work\...
tree_windows="Z:$(printf '%s' "$work/tree" | tr / '\\')"
to_windows() { printf 'Z:%s' "$1" | tr / '\\'; }

# Written, but not everything (the name 932 cannot write is left out): status 3.
status=0
LANG=ja_JP.UTF-8 "$run" "$cli" -o "$(to_windows "$work/out.m3u")" "$tree_windows\\音楽" \
  >"$work/stdout" 2>"$work/stderr" || status=$?
[ "$status" -eq 3 ] || fail "exit status $status, not 3 ($(cat "$work/stderr"))"

# The expected bytes: the ASCII folder, then the names in Shift_JIS
# (音楽 89B9 8A79, アルバム 8341 838B 836F 8380, 曲 8BC8, ファイル 8374 8340 8343 838B).
prefix=$(printf '%s' "$tree_windows" | od -An -v -tx1 | tr -d ' \n')
bs=5c crlf=0d0a
expected="${prefix}${bs}89b98a79${bs}8341838b836f8380${bs}8bc8$(printf ' 1.mp3' | od -An -tx1 | tr -d ' \n')${crlf}"
expected="${expected}${prefix}${bs}89b98a79${bs}8341838b836f8380${bs}8bc8$(printf ' 10.mp3' | od -An -tx1 | tr -d ' \n')${crlf}"
expected="${expected}${prefix}${bs}89b98a79${bs}837483408343838b$(printf '.ogg' | od -An -tx1 | tr -d ' \n')${crlf}"
expected="${expected}${crlf}"
actual=$(od -An -v -tx1 "$work/out.m3u" | tr -d ' \n')
[ "$actual" = "$expected" ] || fail "the playlist's bytes:
  got      $actual
  expected $expected"

grep -qxF "korimba-cli: warning: 1 entry was left out: a name with a character that the system's code page cannot write cannot be a playlist line." "$work/stderr" ||
  fail "no warning of the left-out entry: $(cat "$work/stderr")"
grep -qF "$(to_windows "$work/out.m3u")" "$work/stdout" || fail "the written path is not printed: $(cat "$work/stdout")"

LANG=ja_JP.UTF-8 "$run" "$cli" -q --html -o "$(to_windows "$work/out.htm")" "$tree_windows\\音楽" \
  2>"$work/stderr" || fail "HTML: exit status $? ($(cat "$work/stderr"))"
page="$work/out.htm"
grep -qF 'charset=x-sjis' "$page" || fail "the HTML list declares no x-sjis"
grep -qF "$(printf '\203\164\203\100\203\103\203\213.ogg')" "$page" || fail "the HTML list holds no Shift_JIS name"
! grep -qF 'ファイル' "$page" || fail "the HTML list holds UTF-8"
grep -qF '&#128512;.mp3' "$page" || fail "the name code page 932 lacks is not a character reference"
echo "korimba-cli.exe wrote Shift_JIS"
