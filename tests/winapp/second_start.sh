#!/bin/bash
# A second start hands its paths to the running window and ends: its
# relative path is taken from its own working folder, it ends with status 0
# once the running window has taken the path in, leaving one korimba.exe
# running, and the running window's question then writes the path's files.
# Usage: second_start.sh KORIMBA.EXE WORK-FOLDER SCREENSHOT-FOLDER
set -eu
exe=$(realpath "$1") work=$(realpath -m "$2") shots=$(realpath -m "$3")
# shellcheck source=tests/winapp/harness.sh
. "$(dirname "$0")/harness.sh"
winapp_begin "$work" 96

tree=$work/tree
mkdir -p "$tree/音楽"
: >"$tree/音楽/曲.mp3"

winapp_copy_program "$exe" "$work/bin"
winapp_run "$work/bin/korimba.exe"
first=$winapp_pid
main=$(winapp_window "m3u 作るぞ" 120)

# From the tree's folder, with a path relative to it.
(cd "$tree" && winapp_run "$work/bin/korimba.exe" 音楽 && winapp_exit "$winapp_pid" 120 &&
  echo "$winapp_status" >"$work/second-status")
[ -s "$work/second-status" ] || fail "the second start gave no status"
[ "$(cat "$work/second-status")" -eq 0 ] || fail "the second start ended with status $(cat "$work/second-status")"
kill -0 "$first" 2>/dev/null || fail "the running korimba.exe ended"
# One korimba.exe runs: the second start left no program behind.
[ "$(for pid in $(winapp_prefix_processes); do tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null; echo; done |
  grep -c 'korimba\.exe')" -eq 1 ] || fail "more than one korimba.exe runs"

question=$(winapp_window "ファイル追加確認" 60)
# Both open centred: the question, above, hides the tiny main window.
winapp_shot_around "$main" "$shots/question-over-main-window-96dpi.png"
winapp_key "$question" Return
winapp_file "$(winapp_desktop)/Favorites.m3u" 120
# 曲 8BC8.
expected="$(winapp_hex "$(winapp_windows_path "$tree")")5c89b98a795c8bc8$(winapp_hex .mp3)0d0a0d0a"
actual=$(winapp_hex_of_file "$(winapp_desktop)/Favorites.m3u")
[ "$actual" = "$expected" ] || fail "Favorites.m3u's bytes:
  got      $actual
  expected $expected"
echo "a second start handed its path to the running korimba.exe"
