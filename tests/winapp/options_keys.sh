#!/bin/bash
# The options dialog changed with the keyboard alone, end to end: opened from
# the main window's right-click menu, Tab and Space tick the three boxes, the
# arrow key and Space choose the HTML list, Enter on OK stores them; the
# settings file then holds the new record, byte for byte.
# Usage: options_keys.sh KORIMBA.EXE WORK-FOLDER
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/harness.sh"
. "$here/menu.sh"
exe=$1
work=$2

winapp_begin "$work" 96
program=$work/program
winapp_copy_program "$exe" "$program"
winapp_run "$program/korimba.exe"
main=$(winapp_window "m3u 作るぞ")

# With no TOVEN.ini beside the program, the settings live in %APPDATA%; the
# first start writes the defaults there.
settings=$(winapp_appdata)/korimba/TOVEN.ini
winapp_file "$settings"
favorites="C:\\users\\$(id -un)\\Desktop\\Favorites.m3u"
printf '0,"%s",0,0,1\r\n' "$favorites" >"$work/expected-defaults"
cmp "$work/expected-defaults" "$settings" || fail "the default settings are not as expected: $(od -c "$settings")"

winapp_menu "$main" Down Down Return
options=$(winapp_window "Korimba - オプション")
# OK has the focus. Tab: Cancel, 保存場所指定 (Space ticks it and enables the
# browse button), "…", 自動終了 (Space ticks it and enables the last box),
# ファイルの追加確認をしない (Space), the selected format; Right moves to
# html形式, Space selects it; Tab comes round to OK, and Enter presses it.
winapp_key "$options" Tab Tab space Tab Tab space Tab space Tab Right space Tab Return
winapp_gone "Korimba - オプション"

printf '1,"%s",1,1,0\r\n' "$favorites" >"$work/expected-stored"
cmp "$work/expected-stored" "$settings" || fail "the stored settings are not as expected: $(od -c "$settings")"

# "終了", the last item of the menu.
winapp_menu "$main" Up Return
winapp_exit "$winapp_pid"
