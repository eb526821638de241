#!/bin/bash
# A real drag from a real file manager: pcmanfm shows a folder holding 音楽,
# whose media files have Japanese names; the pointer drags 音楽 onto
# korimba.exe (XDND, which Wine turns into WM_DROPFILES), and Return on the
# question (いいえ has the focus) writes Favorites.m3u on the prefix's
# Desktop: Shift_JIS, Z:\ paths, CR LF, the final empty line. A name that
# code page 932 cannot write goes to the UTF-8 Favorites.m3u8 beside it, and
# the completion message, which opens beside the main window rather than over
# it, names both files. The close box then ends the program, with status 0.
# Usage: drag.sh KORIMBA.EXE WORK-FOLDER SCREENSHOT-FOLDER
set -eu
exe=$(realpath "$1") work=$(realpath -m "$2") shots=$(realpath -m "$3")
# shellcheck source=tests/winapp/harness.sh
. "$(dirname "$0")/harness.sh"
winapp_begin "$work" 96

tree=$work/tree
mkdir -p "$tree/音楽/アルバム"
: >"$tree/音楽/アルバム/曲 10.mp3"
: >"$tree/音楽/アルバム/曲 1.mp3"
: >"$tree/音楽/ファイル.ogg"
: >"$tree/音楽/メモ.doc"
: >"$tree/音楽/😀.mp3"

winapp_copy_program "$exe" "$work/bin"
winapp_run "$work/bin/korimba.exe"
main=$(winapp_window "m3u 作るぞ" 120)
winapp_shot "$main" "$shots/main-window-96dpi.png"

# The file manager in list view, its window beside korimba's.
mkdir -p "$HOME/.config/pcmanfm/default"
printf '[ui]\nwin_width=520\nwin_height=320\nside_pane_mode=hidden\nview_mode=list\nshow_statusbar=0\n' \
  >"$HOME/.config/pcmanfm/default/pcmanfm.conf"
pcmanfm --no-desktop "$tree" >"$work/pcmanfm.log" 2>&1 &
winapp_pids="$winapp_pids $!"
files=$(winapp_window tree 60)
xdotool windowmove --sync "$files" 0 0 >/dev/null 2>&1 || true
xdotool windowmove --sync "$main" 700 400 >/dev/null 2>&1 || true

# Where 音楽 is: the list's folder icon, the rightmost pixels of the folder
# icons' light blue in the file manager's window (a side pane, if any, lies to
# its left). Found in the picture, not assumed, so a theme's other metrics
# move nothing.
found=""
for _ in 1 2 3 4 5 6 7 8 9 10; do
  import -window "$files" "$work/files.png"
  found=$(convert "$work/files.png" txt:- | awk -F'[ ,:()]+' '
    NR > 1 && $2 > 40 {
      x = $1; y = $2; r = $3; g = $4; b = $5
      if (b >= 200 && b - r >= 45 && g >= 150) { n++; xs[n] = x; ys[n] = y; if (x > right) right = x }
    }
    END {
      for (i = 1; i <= n; i++) if (xs[i] > right - 24) { sx += xs[i]; sy += ys[i]; m++ }
      if (m > 20) printf "%d %d\n", sx / m, sy / m
    }')
  [ -n "$found" ] && break
  sleep 1
done
[ -n "$found" ] || fail "no folder icon in the file manager's window"
read -r icon_x icon_y <<<"$found"
read -r left top <<<"$(winapp_corner "$files")"
from_x=$((left + icon_x)) from_y=$((top + icon_y))
read -r to_x to_y <<<"$(winapp_centre "$main")"

# The drag, as a hand makes it: press on the icon, move past GTK's drag
# threshold, cross to the window in steps, let go there. The pauses only pace
# the pointer; a drag that a loaded machine let fall (no question comes) is
# made again, which is harmless: the same folder dropped twice adds nothing.
drag() {
  xdotool mousemove "$from_x" "$from_y"
  sleep 0.3
  xdotool mousedown 1
  for step in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove "$((from_x + (to_x - from_x) * step / 10))" "$((from_y + (to_y - from_y) * step / 10))"
    sleep 0.1
  done
  sleep 0.5
  xdotool mousemove "$to_x" "$((to_y + 1))"
  sleep 0.5
  xdotool mouseup 1
}
question=""
for _ in 1 2 3; do
  drag
  question=$(winapp_try_window "ファイル追加確認" 30) && break
done
[ -n "$question" ] || question=$(winapp_window "ファイル追加確認" 120)
winapp_shot "$question" "$shots/add-files-question-96dpi.png"
# いいえ has the focus: Return writes now.
winapp_key "$question" Return

desktop=$(winapp_desktop)
winapp_file "$desktop/Favorites.m3u" 120
done_box=$(winapp_window "m3u 作成完了" 60)
winapp_shot "$done_box" "$shots/completion-message-two-files-96dpi.png"
# The box opens beside the tiny main window, not over it.
! winapp_overlap "$done_box" "$main" || fail "the completion message covers the main window"

# The expected bytes: the tree's Z:\ path in ASCII, then the names in
# Shift_JIS (音楽 89B9 8A79, アルバム 8341 838B 836F 8380, 曲 8BC8,
# ファイル 8374 8340 8343 838B); CR LF after each line and an empty last line.
prefix=$(winapp_hex "$(winapp_windows_path "$tree")")
bs=5c crlf=0d0a
album="${prefix}${bs}89b98a79${bs}8341838b836f8380${bs}8bc8"
expected="${album}$(winapp_hex ' 1.mp3')${crlf}${album}$(winapp_hex ' 10.mp3')${crlf}"
expected="${expected}${prefix}${bs}89b98a79${bs}837483408343838b$(winapp_hex .ogg)${crlf}${crlf}"
actual=$(winapp_hex_of_file "$desktop/Favorites.m3u")
[ "$actual" = "$expected" ] || fail "Favorites.m3u's bytes:
  got      $actual
  expected $expected"
# Every entry, in UTF-8, in the .m3u8 beside.
utf8_lines() {
  for name in '音楽\アルバム\曲 1.mp3' '音楽\アルバム\曲 10.mp3' '音楽\ファイル.ogg' '音楽\😀.mp3'; do
    printf '%s\\%s\r\n' "$(winapp_windows_path "$tree")" "$name"
  done
  printf '\r\n'
}
[ "$(winapp_hex_of_file "$desktop/Favorites.m3u8")" = "$(utf8_lines | od -An -v -tx1 | tr -d ' \n')" ] ||
  fail "Favorites.m3u8 beside: $(od -c "$desktop/Favorites.m3u8" | head -20)"

winapp_key "$done_box" Return
winapp_gone "m3u 作成完了" 60
# Back to the main window with a click, as a user goes back to it, and its
# close (Alt+F4 asks what the close box asks): the exit sequence ends the program.
xdotool mousemove --window "$main" 30 20 click 1
winapp_key "$main" alt+F4
winapp_exit "$winapp_pid" 60
[ "$winapp_status" -eq 0 ] || fail "korimba.exe ended with status $winapp_status after its close box"
echo "korimba.exe took a folder dragged from pcmanfm and wrote Shift_JIS"
