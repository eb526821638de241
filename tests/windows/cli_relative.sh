#!/bin/sh
# korimba-cli.exe --relative under Wine, with real drives: a playlist on the
# drive of its entries (Z:, where Wine shows the root) holds "..\" paths with
# "\"; one on another drive (C:) keeps them whole, since no relative path
# reaches from one drive to another.
# Usage: cli_relative.sh WINE-RUN KORIMBA-CLI.EXE WORK-FOLDER
set -eu
run=$1 cli=$2 work=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
to_windows() { printf 'Z:%s' "$1" | tr / '\\'; }

rm -rf "$work"
mkdir -p "$work/tree/music" "$work/tree/lists"
: >"$work/tree/music/a b.mp3"
music=$(to_windows "$work/tree/music")
crlf=$(printf '\r\nx'); crlf=${crlf%x}

"$run" "$cli" -q --relative -o "$(to_windows "$work/tree/lists/out.m3u")" "$music" 2>"$work/stderr" ||
  fail "same drive: exit status $? ($(cat "$work/stderr"))"
got=$(cat "$work/tree/lists/out.m3u"; printf x)
[ "$got" = "..\\music\\a b.mp3$crlf${crlf}x" ] || fail "same drive: the playlist holds: $(od -c "$work/tree/lists/out.m3u")"

# C:\windows\temp is in every Wine prefix: the one beside WINE-RUN.
other="$(dirname "$run")/wineprefix/drive_c/windows/temp/korimba-relative.m3u"
rm -f "$other"
"$run" "$cli" -q --relative -o 'C:\windows\temp\korimba-relative.m3u' "$music" 2>"$work/stderr" ||
  fail "another drive: exit status $? ($(cat "$work/stderr"))"
got=$(cat "$other"; printf x)
rm -f "$other"
[ "$got" = "$music\\a b.mp3$crlf${crlf}x" ] || fail "another drive: the playlist holds: $got"
echo "korimba-cli.exe --relative crossed no drive"
