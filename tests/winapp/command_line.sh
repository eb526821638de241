#!/bin/bash
# A command line with settings that skip the question and quit after
# writing: korimba.exe writes the playlist at the settings' path and ends by
# itself, status 0, with no window left. The TOVEN.ini beside the program is
# the one used, read in code page 932 (its path names a Japanese folder).
# Usage: command_line.sh KORIMBA.EXE WORK-FOLDER SCREENSHOT-FOLDER
set -eu
exe=$(realpath "$1") work=$(realpath -m "$2")
# shellcheck source=tests/winapp/harness.sh
. "$(dirname "$0")/harness.sh"
winapp_begin "$work" 96

tree=$work/tree
mkdir -p "$tree/音楽/アルバム" "$work/出力"
: >"$tree/音楽/アルバム/曲 2.mp3"
: >"$tree/音楽/アルバム/曲 1.wav"
: >"$tree/音楽/表紙.jpg"

winapp_copy_program "$exe" "$work/bin"
# Save to the chosen place (1), quit after output (1), skip the question (1), playlist (1).
printf '1,"%s",1,1,1\r\n' "$(winapp_windows_path "$work/出力/リスト.m3u")" | iconv -f UTF-8 -t CP932 \
  >"$work/bin/TOVEN.ini"

winapp_run "$work/bin/korimba.exe" "$(winapp_windows_path "$tree/音楽")"
winapp_exit "$winapp_pid" 120
[ "$winapp_status" -eq 0 ] || fail "korimba.exe ended with status $winapp_status"
! xdotool search --onlyvisible --name "." 2>/dev/null | while read -r w; do xdotool getwindowname "$w"; done |
  grep -qxF -e "m3u 作るぞ" -e "ファイル追加確認" -e "m3u 作成完了" || fail "a window of korimba.exe stayed open"

# 曲 8BC8; CR LF after each line and an empty last line.
album="$(winapp_hex "$(winapp_windows_path "$tree")")5c89b98a795c8341838b836f83805c8bc8"
expected="${album}$(winapp_hex ' 1.wav')0d0a${album}$(winapp_hex ' 2.mp3')0d0a0d0a"
actual=$(winapp_hex_of_file "$work/出力/リスト.m3u")
[ "$actual" = "$expected" ] || fail "リスト.m3u's bytes:
  got      $actual
  expected $expected"
[ ! -e "$(winapp_desktop)/Favorites.m3u" ] || fail "the desktop's Favorites.m3u was written too"
echo "korimba.exe wrote from its command line and ended"
