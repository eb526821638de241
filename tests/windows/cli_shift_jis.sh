#!/bin/sh
# korimba-cli.exe under Wine with a Japanese locale (ANSI code page 932):
# the playlist of a tree with Japanese names is Shift_JIS, with the drive's
# "\" paths, CR LF lines and the final empty line; a name that code page 932
# cannot write is left out of it, and the whole list goes to the UTF-8
# out.m3u8 beside it, which is named, as is the left-out entry (exit status
# 3); "-o x.m3u8" writes UTF-8 alone; the path printed into a file is in
# code page 932, its line ending in CR LF; the HTML list declares x-sjis. Lists for --files-from as
# `dir /s /b >` writes them (code page 932, CR LF) and as Notepad saves them
# (UTF-8 with a byte-order mark) are read, and so are TOVEN.ini files in
# UTF-8 with and without a mark naming a Japanese folder. A failed write's
# reason is the system's Japanese message for its own error.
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

# Written, but not everything (the name 932 cannot write is only in the .m3u8): status 3.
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

# Every entry, in UTF-8 without a byte-order mark, in the same order.
utf8_lines() {
  for name in '音楽\アルバム\曲 1.mp3' '音楽\アルバム\曲 10.mp3' '音楽\ファイル.ogg' '音楽\😀.mp3'; do
    printf '%s\\%s\r\n' "$tree_windows" "$name"
  done
  printf '\r\n'
}
[ "$(od -An -v -tx1 "$work/out.m3u8")" = "$(utf8_lines | od -An -v -tx1)" ] ||
  fail "the UTF-8 playlist beside: $(od -c "$work/out.m3u8" | head -20)"

grep -qxF "korimba-cli: warning: 1 entry is not in '$(to_windows "$work/out.m3u")': a name with a character that the system's code page cannot write cannot be a line there; every entry is in '$(to_windows "$work/out.m3u8")', written in UTF-8.$(printf '\r')" "$work/stderr" ||
  fail "no warning of the left-out entry: $(cat "$work/stderr")"
printf '%s\r\n%s\r\n' "$(to_windows "$work/out.m3u")" "$(to_windows "$work/out.m3u8")" >"$work/expected-stdout"
cmp -s "$work/stdout" "$work/expected-stdout" || fail "stdout names not both files: $(cat "$work/stdout")"

# A playlist named .m3u8 is UTF-8 with every entry, and alone.
rm -f "$work/list.m3u8" "$work/list.m3u"
LANG=ja_JP.UTF-8 "$run" "$cli" -o "$(to_windows "$work/LIST.M3U8")" "$tree_windows\\音楽" \
  >"$work/stdout" 2>"$work/stderr" || fail "-o LIST.M3U8: exit status $? ($(cat "$work/stderr"))"
[ "$(od -An -v -tx1 "$work/LIST.M3U8")" = "$(utf8_lines | od -An -v -tx1)" ] ||
  fail "LIST.M3U8 is no UTF-8 playlist: $(od -c "$work/LIST.M3U8" | head -20)"
[ ! -s "$work/stderr" ] || fail "-o LIST.M3U8 warned: $(cat "$work/stderr")"

# The printed path goes into a pipe or a file in the ANSI code page, as
# Windows console programs write (出力 8F6F 97CD, リスト 838A 8358 8367).
mkdir -p "$work/出力"
LANG=ja_JP.UTF-8 "$run" "$cli" -o "$(to_windows "$work/出力/リスト.m3u8")" "$tree_windows\\音楽" \
  >"$work/stdout" 2>"$work/stderr" || fail "-o 出力\\リスト.m3u8: exit status $? ($(cat "$work/stderr"))"
printf '%s\\\217\157\227\315\\\203\212\203\130\203\147.m3u8\r\n' "$(to_windows "$work")" >"$work/expected-stdout"
cmp -s "$work/stdout" "$work/expected-stdout" || fail "the printed path is not in code page 932: $(od -c "$work/stdout")"

LANG=ja_JP.UTF-8 "$run" "$cli" -q --html -o "$(to_windows "$work/out.htm")" "$tree_windows\\音楽" \
  2>"$work/stderr" || fail "HTML: exit status $? ($(cat "$work/stderr"))"
page="$work/out.htm"
grep -qF 'charset=x-sjis' "$page" || fail "the HTML list declares no x-sjis"
grep -qF "$(printf '\203\164\203\100\203\103\203\213.ogg')" "$page" || fail "the HTML list holds no Shift_JIS name"
! grep -qF 'ファイル' "$page" || fail "the HTML list holds UTF-8"
grep -qF '&#128512;.mp3' "$page" || fail "the name code page 932 lacks is not a character reference"
# --files-from: the list in code page 932 with CR LF (from a file and from a
# pipe), and in UTF-8 with a byte-order mark; each names two of the files.
listed_lines() {
  printf '%s\\%s\r\n' "$tree_windows" '音楽\アルバム\曲 1.mp3' "$tree_windows" '音楽\ファイル.ogg'
}
listed_lines | iconv -f UTF-8 -t CP932 >"$work/list-932.txt"
{ printf '\357\273\277'; listed_lines; } >"$work/list-utf8.txt"
{ listed_lines; printf '\r\n'; } >"$work/expected-listed.m3u8"
for list in list-932.txt list-utf8.txt; do
  rm -f "$work/listed.m3u8"
  LANG=ja_JP.UTF-8 "$run" "$cli" -q -o "$(to_windows "$work/listed.m3u8")" --files-from "$(to_windows "$work/$list")" \
    2>"$work/stderr" || fail "--files-from $list: exit status $? ($(cat "$work/stderr"))"
  cmp -s "$work/listed.m3u8" "$work/expected-listed.m3u8" || fail "--files-from $list: $(od -c "$work/listed.m3u8" | head)"
done
rm -f "$work/listed.m3u8"
LANG=ja_JP.UTF-8 "$run" "$cli" -q -o "$(to_windows "$work/listed.m3u8")" --files-from - <"$work/list-932.txt" \
  2>"$work/stderr" || fail "--files-from - (code page 932): exit status $? ($(cat "$work/stderr"))"
cmp -s "$work/listed.m3u8" "$work/expected-listed.m3u8" || fail "--files-from -: $(od -c "$work/listed.m3u8" | head)"

# TOVEN.ini in UTF-8, as Notepad saves it with and without a mark: the
# designated path in a Japanese folder is honoured as it is written (a code
# page 932 reading would take the byte before a "\" as a lead byte).
mkdir -p "$work/設定"
for mark in yes no; do
  rm -f "$work/設定/utf8.m3u"
  { [ "$mark" = no ] || printf '\357\273\277'; printf '1,"%s\\設定\\utf8.m3u",0,0,1\r\n' "$(to_windows "$work")"; } \
    >"$work/TOVEN-$mark.ini"
  LANG=ja_JP.UTF-8 "$run" "$cli" -q --settings "$(to_windows "$work/TOVEN-$mark.ini")" "$tree_windows\\音楽\\ファイル.ogg" \
    2>"$work/stderr" || fail "TOVEN.ini in UTF-8 (mark: $mark): exit status $? ($(cat "$work/stderr"))"
  [ -f "$work/設定/utf8.m3u" ] || fail "TOVEN.ini in UTF-8 (mark: $mark) not honoured: $(ls "$work")"
done
# The reason a write failed is the system's own message for its own error,
# in the user's language: a folder as the output, and a file as a folder on
# the way (the path is not found, not the file).
: >"$work/file.txt"
mkdir -p "$work/フォルダー.m3u"
for case in "フォルダー.m3u|アクセスが拒否されました" "file.txt\\x.m3u|パスが見つかりません"; do
  output=${case%%|*} reason=${case#*|}
  status=0
  LANG=ja_JP.UTF-8 "$run" "$cli" -q -o "$(to_windows "$work")\\$output" "$tree_windows\\音楽\\ファイル.ogg" \
    2>"$work/stderr" || status=$?
  [ "$status" -eq 1 ] || fail "-o $output: exit status $status, not 1"
  printf "korimba-cli: error: cannot write '%s\\%s': %s. The old file, if any, is unchanged.\r\n" \
    "$(to_windows "$work")" "$output" "$reason" | iconv -f UTF-8 -t CP932 >"$work/expected-stderr"
  cmp -s "$work/stderr" "$work/expected-stderr" ||
    fail "-o $output: the reason is not the system's: $(iconv -f CP932 -t UTF-8 "$work/stderr")"
done
echo "korimba-cli.exe wrote Shift_JIS"
