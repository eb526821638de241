#!/bin/sh
# korimba-cli.exe --relative under Wine, with real drives: a playlist on the
# drive of its entries (Z:, where Wine shows the root) holds "../" paths with
# "/", so that it plays where it travels: mpv on Linux plays every entry of
# one made by korimba-cli.exe, after its folder moved. One on another drive
# (C:) keeps them whole, since no relative path reaches from one drive to
# another.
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
[ "$got" = "../music/a b.mp3$crlf${crlf}x" ] || fail "same drive: the playlist holds: $(od -c "$work/tree/lists/out.m3u")"

# A WAV file of a tenth of a second of silence (8 kHz, 8 bits, mono): 844 bytes.
tone() {
  mkdir -p "$(dirname "$1")"
  { printf 'RIFF\104\003\000\000WAVEfmt \020\000\000\000\001\000\001\000\100\037\000\000\100\037\000\000'
    printf '\001\000\010\000data\040\003\000\000'
    head -c 800 /dev/zero | tr '\0' '\200'; } >"$1"
}
# Names in sub-folders, one starting with "#" (a comment line if written as
# it is), one with a blank (which players strip).
tone "$work/made/M/Albums/a b/01 x.wav"
tone "$work/made/M/#1 Record/01 Feel.wav"
tone "$work/made/M/ Intro/a.wav"
tone "$work/made/M/top.wav"
"$run" "$cli" -q --relative -o "$(to_windows "$work/made/M/recent.m3u")" "$(to_windows "$work/made/M")" \
  2>"$work/stderr" || fail "a list to travel: exit status $? ($(cat "$work/stderr"))"
grep -q '\\' "$work/made/M/recent.m3u" && fail "the list to travel holds a backslash: $(cat "$work/made/M/recent.m3u")"
mkdir -p "$work/moved" "$work/elsewhere"
mv "$work/made/M" "$work/moved/M copy"
played=$(cd "$work/elsewhere" && timeout 120 mpv --no-config --ao=null --vo=null --term-playing-msg='played ${path}' \
  --playlist="../moved/M copy/recent.m3u" </dev/null 2>&1) || fail "mpv: status $?: $played"
expected=$(printf '%s\n' "Albums/a b/01 x.wav" "#1 Record/01 Feel.wav" " Intro/a.wav" "top.wav" | sort)
got=$(printf '%s\n' "$played" | sed -n 's|^played \.\./moved/M copy/||p' | sed 's|^\./||' | sort)
[ "$got" = "$expected" ] || fail "mpv played: $got
of: $(cat "$work/moved/M copy/recent.m3u")"

# C:\windows\temp is in every Wine prefix: the one beside WINE-RUN.
other="$(dirname "$run")/wineprefix/drive_c/windows/temp/korimba-relative.m3u"
rm -f "$other"
"$run" "$cli" -q --relative -o 'C:\windows\temp\korimba-relative.m3u' "$music" 2>"$work/stderr" ||
  fail "another drive: exit status $? ($(cat "$work/stderr"))"
got=$(cat "$other"; printf x)
rm -f "$other"
[ "$got" = "$music\\a b.mp3$crlf${crlf}x" ] || fail "another drive: the playlist holds: $got"
echo "korimba-cli.exe --relative crossed no drive, and its list played on Linux"
