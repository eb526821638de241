# shellcheck shell=bash
# shellcheck disable=SC2154  # winapp_work comes from harness.sh
# Sourced after harness.sh: the main window's right-click menu, driven with
# the keyboard as a user would.
#
#   winapp_menu MAIN KEY...   right-clicks the window MAIN, waits for the menu
#                             (bounded: 30 s) and presses the keys in it
#   winapp_menu_shot MAIN FILE  the same click, a PNG of the menu, then Esc

# The menu is a window of its own with no caption: the first one shown after
# the click that was not there before it.
winapp_open_menu() {
  xdotool search --onlyvisible --name '' 2>/dev/null | sort >"$winapp_work/windows-before-menu"
  xdotool mousemove --window "$1" 30 20 click 3
  tries=0
  while :; do
    winapp_menu_window=$(xdotool search --onlyvisible --name '' 2>/dev/null | sort |
      comm -23 - "$winapp_work/windows-before-menu" | head -n 1)
    [ -n "$winapp_menu_window" ] && return 0
    [ $tries -ge 300 ] && fail "no right-click menu on window $1 within 30 s"
    sleep 0.1
    tries=$((tries + 1))
  done
}

winapp_menu() {
  main=$1
  shift
  winapp_open_menu "$main"
  xdotool key "$@"
}

winapp_menu_shot() {
  winapp_open_menu "$1"
  import -window "$winapp_menu_window" "$2" 2>>"$winapp_work/wine.log" || fail "no screenshot of the menu"
  xdotool key Escape
}

# Waits (bounded: 30 s) until the window WINDOW is the topmost of all that the
# window manager stacks.
winapp_on_top() {
  tries=0
  while :; do
    top=$(xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | sed 's/.*, //; s/.*# //')
    [ -n "$top" ] && [ $((top)) -eq $(($1)) ] && return 0
    [ $tries -ge 300 ] && fail "window $1 is not above the others within 30 s (top: $top)"
    sleep 0.1
    tries=$((tries + 1))
  done
}
