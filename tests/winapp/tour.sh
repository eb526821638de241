#!/bin/bash
# The screenshot tour of the native window program at one DPI: every window
# (the main window at rest and after writing, the question, the right-click
# menu, the options dialog and its save dialog, the about box) and the message
# boxes (the completion message, "保存場所を指定してください", a broken settings
# file), each reached as a user reaches it and saved as a PNG to look at.
# Usage: tour.sh KORIMBA.EXE SHOTS-FOLDER DPI WORK-FOLDER
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/harness.sh"
. "$here/menu.sh"
exe=$1
shots=$2/$3
dpi=$3
work=$4

winapp_begin "$work" "$dpi"
rm -rf "$shots"
mkdir -p "$shots"
shot() {
  # Time to paint; nothing is decided by it.
  sleep 1
  winapp_shot "$1" "$shots/$2.png"
}
# Keys go where the keyboard is, as a user's do: the window they are meant
# for must have taken it by itself (nothing here activates it).
key() {
  for _ in $(seq 200); do
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && break
    sleep 0.05
  done
  [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] ||
    fail "window $1 ($(xdotool getwindowname "$1" 2>/dev/null)) never took the keyboard for $2; $(xdotool getactivewindow getwindowname 2>/dev/null) has it"
  shift
  xdotool key "$@"
}

program=$work/program
winapp_copy_program "$exe" "$program"
# The settings beside the program, with an empty designated path: OK in the
# options dialog then asks for one.
printf '0,"",0,0,1\r\n' >"$program/TOVEN.ini"
mkdir -p "$work/album"
printf 'ID3' >"$work/album/一曲目.mp3"

# A folder on the command line: searched, then the question.
winapp_run "$program/korimba.exe" "$(winapp_windows_path "$work/album")"
first=$winapp_pid
main=$(winapp_window "m3u 作るぞ")
question=$(winapp_window "ファイル追加確認")
# It asked before the main window was first shown, and stays above it.
winapp_on_top "$question"
shot "$question" question
# いいえ has the focus: Return writes the playlist, and the program tells.
key "$question" Return
done_box=$(winapp_window "m3u 作成完了")
shot "$done_box" message-written
key "$done_box" Return
winapp_gone "m3u 作成完了"
winapp_file "$(winapp_desktop)/Favorites.m3u"
shot "$main" main-written

winapp_menu_shot "$main" "$shots/menu.png"
winapp_menu "$main" Down Down Return
options=$(winapp_window "Korimba - オプション")
shot "$options" options
# OK (focused) with the empty path field: the message, and the dialog stays.
key "$options" Return
need_path=$(winapp_window "保存場所を指定してください")
shot "$need_path" message-need-path
key "$need_path" Return
winapp_gone "保存場所を指定してください"
winapp_window "Korimba - オプション" >/dev/null
# Tab, Tab, Space ticks 保存場所指定 and enables "…"; Tab, Space opens the
# system's save dialog over the options dialog.
key "$options" Tab Tab space Tab space
save=$(winapp_window "名前を付けて保存")
shot "$save" save-dialog
key "$save" Escape
winapp_gone "名前を付けて保存"
# Cancel (Esc): nothing stored.
key "$options" Escape
winapp_gone "Korimba - オプション"

winapp_menu "$main" Down Down Down Right Return
about=$(winapp_window "Korimba - バージョン情報")
shot "$about" about
key "$about" Return
winapp_gone "Korimba - バージョン情報"

# "終了", the last item.
winapp_menu "$main" Up Return
winapp_exit "$first"

# A settings file that cannot be read: told at the start.
printf 'broken\r\n' >"$program/TOVEN.ini"
winapp_run "$program/korimba.exe"
second=$winapp_pid
problem=$(winapp_window "Korimba - 設定ファイル")
shot "$problem" message-settings-problem
key "$problem" Return
winapp_gone "Korimba - 設定ファイル"
main=$(winapp_window "m3u 作るぞ")
shot "$main" main
winapp_menu "$main" Up Return
winapp_exit "$second"
echo "screenshots in $shots"
