# Sourced by the window program's end-to-end scripts: korimba.exe under Wine
# on an X display of the script's own (Xvfb, with openbox as window manager)
# and in a Wine prefix of its own, since Wine binds its desktop to the display
# it was started on. The prefix has a Japanese locale, so the ANSI code page
# is 932 (Shift_JIS). Everything started here ends when the script ends, and
# the prefix (some 700 MB) is removed then; the logs stay in the work folder.
#
#   . harness.sh
#   winapp_begin WORK [DPI]          the display at DPI (96), openbox, the prefix (bounded: minutes)
#   winapp_copy_program EXE FOLDER   korimba.exe into FOLDER (a TOVEN.ini beside it is used)
#   winapp_run EXE [ARG]...          starts it; $winapp_pid is its wine process
#   winapp_window CAPTION [S]        the X window id of the window CAPTION, waited for (default 60 s)
#   winapp_try_window CAPTION [S]    the same, status 1 (no failure) when it does not come
#   winapp_gone CAPTION [S]          waits until no window has CAPTION
#   winapp_file PATH [S]             waits until PATH exists and is not empty
#   winapp_exit PID [S]              waits for PID to end; its exit status in $winapp_status
#   winapp_key WINDOW KEY...         KEY at the keyboard, which WINDOW must have taken by itself
#   winapp_shot WINDOW FILE          a PNG of the window (its frame included)
#   winapp_shot_around WINDOW FILE   a PNG of the screen around the window, with what overlaps it
#   winapp_windows_path UNIX-PATH    the same path as Windows programs see it (Z:\...)
#   winapp_desktop                   the prefix user's Desktop folder (Unix path)
#   winapp_appdata                   the prefix user's %APPDATA% (Unix path)
#   fail MESSAGE                     ends the script with FAIL: MESSAGE (and what Wine said)
#
# Plain POSIX sh: scripts of sh and of bash source it.
#
# Every wait is bounded and generous: nothing here depends on how fast the
# machine is; a wait that runs out fails the script with what it waited for.

winapp_pids=""
winapp_display_pid=""
winapp_work=""

fail() {
  echo "FAIL: $*" >&2
  if [ -n "$winapp_work" ] && [ -s "$winapp_work/wine.log" ]; then
    echo "--- Wine's output (last lines):" >&2
    tail -n 40 "$winapp_work/wine.log" >&2
  fi
  exit 1
}

winapp_end() {
  if [ -n "$winapp_work" ] && [ -d "${WINEPREFIX:-}" ]; then
    # The prefix's server ends its programs with it (bounded: 30 s).
    wineserver -k >/dev/null 2>&1 || true
    timeout 30 wineserver -w >/dev/null 2>&1 || true
    for pid in $(winapp_prefix_processes); do kill -9 "$pid" 2>/dev/null || true; done
  fi
  for pid in $winapp_pids; do kill "$pid" 2>/dev/null || true; done
  if [ -n "$winapp_display_pid" ]; then kill "$winapp_display_pid" 2>/dev/null || true; fi
  for pid in $winapp_pids $winapp_display_pid; do wait "$pid" 2>/dev/null || true; done
  # The prefix goes once nothing runs in it.
  if [ -n "$winapp_work" ] && [ "${WINEPREFIX:-}" = "$winapp_work/prefix" ]; then rm -rf "$WINEPREFIX"; fi
}

# The processes of this script's prefix (the server, its services, the programs).
winapp_prefix_processes() {
  for process in /proc/[0-9]*; do
    case "${process#/proc/}" in "$$") continue ;; esac
    { tr '\0' '\n' <"$process/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "${process#/proc/}"
  done
}

winapp_begin() {
  case "$1" in /*) winapp_work=$1 ;; *) winapp_work=$PWD/$1 ;; esac
  dpi=${2:-96}
  rm -rf "$winapp_work"
  mkdir -p "$winapp_work/home"
  trap winapp_end EXIT
  trap 'exit 1' INT TERM HUP

  # Wine's own loader, as the build's wine-run.sh uses it.
  if [ -x /usr/lib/wine/wine64 ]; then
    WINELOADER=/usr/lib/wine/wine64
    PATH=/usr/lib/wine:$PATH
  fi
  winapp_wine=${WINELOADER:-wine}
  WINEPREFIX=$winapp_work/prefix
  WINEDEBUG=${WINEDEBUG:-fixme-all}
  # A home of the script's own: the prefix's Desktop and the file manager's
  # settings stay in the work folder.
  HOME=$winapp_work/home
  XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
  XDG_RUNTIME_DIR=$winapp_work/runtime
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
  export WINEPREFIX WINEDEBUG HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR LANG LC_ALL
  [ -n "${WINELOADER:-}" ] && export WINELOADER PATH
  unset WAYLAND_DISPLAY

  # A display of its own: Xvfb picks a free number and writes it to fd 3.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi "$dpi" -nolisten tcp 3>"$winapp_work/display" \
    >"$winapp_work/xvfb.log" 2>&1 &
  winapp_display_pid=$!
  tries=0
  until [ -s "$winapp_work/display" ]; do
    kill -0 "$winapp_display_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$winapp_work/xvfb.log")"
    [ $tries -ge 600 ] && fail "Xvfb gave no display in 60 s"
    sleep 0.1
    tries=$((tries + 1))
  done
  DISPLAY=:$(head -n 1 "$winapp_work/display")
  export DISPLAY
  openbox >"$winapp_work/openbox.log" 2>&1 &
  winapp_pids="$winapp_pids $!"

  # The prefix, made once for the whole script.
  "$winapp_wine" wineboot --init >>"$winapp_work/wine.log" 2>&1 </dev/null || fail "wineboot failed"
  # Wine's DPI is the prefix's own setting; the display's alone is not read.
  "$winapp_wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
    >>"$winapp_work/wine.log" 2>&1 </dev/null || fail "the prefix's DPI could not be set"
  timeout 120 wineserver -w || fail "the prefix's first start did not settle in 120 s"
}

winapp_copy_program() {
  mkdir -p "$2"
  cp "$1" "$2/korimba.exe"
}

winapp_run() {
  exe=$1
  shift
  "$winapp_wine" "$exe" "$@" >>"$winapp_work/wine.log" 2>&1 </dev/null &
  winapp_pid=$!
  winapp_pids="$winapp_pids $winapp_pid"
}

winapp_window() {
  winapp_try_window "$@" || fail "no window '$1' within ${2:-60} s"
}

# As winapp_window, but a window that does not come is no failure: status 1.
winapp_try_window() {
  caption=$1 limit=${2:-60}
  tries=0
  while :; do
    id=$(xdotool search --onlyvisible --name "^$caption\$" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    [ $tries -ge $((limit * 10)) ] && return 1
    sleep 0.1
    tries=$((tries + 1))
  done
}

winapp_gone() {
  caption=$1 limit=${2:-60}
  tries=0
  while [ -n "$(xdotool search --onlyvisible --name "^$caption\$" 2>/dev/null)" ]; do
    [ $tries -ge $((limit * 10)) ] && fail "the window '$caption' still open after $limit s"
    sleep 0.1
    tries=$((tries + 1))
  done
}

winapp_file() {
  path=$1 limit=${2:-60}
  tries=0
  until [ -s "$path" ]; do
    [ $tries -ge $((limit * 10)) ] && fail "no file '$path' within $limit s"
    sleep 0.1
    tries=$((tries + 1))
  done
}

winapp_exit() {
  pid=$1 limit=${2:-60}
  tries=0
  while kill -0 "$pid" 2>/dev/null; do
    if [ $tries -ge $((limit * 10)) ]; then
      fail "the program (process $pid) still runs after $limit s"
    fi
    # A child of this shell that has ended is a zombie until waited for.
    [ "$(cut -d' ' -f3 "/proc/$pid/stat" 2>/dev/null)" = Z ] && break
    sleep 0.1
    tries=$((tries + 1))
  done
  winapp_status=0
  wait "$pid" || winapp_status=$?
}

winapp_shot() {
  mkdir -p "$(dirname "$2")"
  # The frame is openbox's parent of the client window.
  frame=$(xwininfo -children -id "$1" 2>/dev/null | sed -n 's/^  Parent window id: \(0x[0-9a-f]*\).*/\1/p')
  case "$frame" in "" | *"(the root window)"*) frame=$1 ;; esac
  import -window "$frame" "$2" 2>>"$winapp_work/wine.log" || import -window "$1" "$2" ||
    fail "no screenshot of window $1"
}

# A PNG of the screen around window WINDOW (MARGIN pixels more on each side,
# default 80): what overlaps it shows too.
winapp_shot_around() {
  mkdir -p "$(dirname "$2")"
  margin=${3:-80}
  geometry=$(xwininfo -id "$1" | awk '/Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }')
  # shellcheck disable=SC2086
  set -- "$1" "$2" $geometry
  left=$(($3 - margin)) top=$(($4 - margin))
  [ $left -lt 0 ] && left=0
  [ $top -lt 0 ] && top=0
  import -window root -crop "$(($5 + 2 * margin))x$(($6 + 2 * margin))+$left+$top" +repage "$2" ||
    fail "no screenshot around window $1"
}

winapp_windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }

winapp_user_folder() { echo "$WINEPREFIX/drive_c/users/$(id -un)"; }
winapp_desktop() { echo "$(winapp_user_folder)/Desktop"; }
winapp_appdata() { echo "$(winapp_user_folder)/AppData/Roaming"; }

# The bytes of a file, and of a text, as one line of hex digits.
winapp_hex_of_file() { od -An -v -tx1 "$1" | tr -d ' \n'; }
winapp_hex() { printf '%s' "$1" | od -An -v -tx1 | tr -d ' \n'; }

# The top left corner of window WINDOW's inside on the screen, as "X Y".
winapp_corner() {
  xwininfo -id "$1" | awk '/Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF } END { print x, y }'
}

# The centre of window WINDOW's inside on the screen, as "X Y".
winapp_centre() {
  xwininfo -id "$1" | awk '/Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } END { print int(x + w / 2), int(y + h / 2) }'
}

# Presses KEY... (xdotool's names) where the keyboard is, as a user does: the
# window WINDOW they are meant for must have taken the keyboard by itself
# (nothing here activates it; waited for, bounded: 20 s). A key that would go
# to another window fails the script, naming the window that has it.
winapp_key() {
  window=$1
  shift
  tries=0
  until [ "$(xdotool getactivewindow 2>/dev/null)" = "$((window))" ]; do
    if [ $tries -ge 200 ]; then
      active=$(xdotool getactivewindow 2>/dev/null || true)
      fail "window $window ($(xdotool getwindowname "$window" 2>/dev/null)) never took the keyboard for '$*';" \
        "${active:-no window} ($(xdotool getwindowname "${active:-0}" 2>/dev/null)) has it"
    fi
    sleep 0.1
    tries=$((tries + 1))
  done
  xdotool key --clearmodifiers "$@"
}

# True when the insides of windows A and B share a pixel on the screen.
winapp_overlap() {
  a=$(xwininfo -id "$1" | awk '/Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }')
  b=$(xwininfo -id "$2" | awk '/Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }')
  # shellcheck disable=SC2086
  set -- $a $b
  [ "$1" -lt $(($5 + $7)) ] && [ "$5" -lt $(($1 + $3)) ] && [ "$2" -lt $(($6 + $8)) ] && [ "$6" -lt $(($2 + $4)) ]
}
