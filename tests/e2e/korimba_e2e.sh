#!/usr/bin/env bash
# End-to-end runs of the real korimba binary on an X display (run inside
# xvfb-run). Each scenario builds a machine of its own in a temporary folder:
# a home with a desktop, a runtime folder, and a copy of the program in a
# folder of its own, beside which its settings file lives.
#
# Usage: korimba_e2e.sh KORIMBA SCENARIO [SCREENSHOT_DIR [DRAG_SOURCE [SCREENSHOT_TOUR]]]
#   command-line-quits   paths on the command line, settings that skip the
#                        confirmation and quit: the playlist is written and the
#                        program ends without mapping a window
#   command-line-nothing-exists
#                        a command line whose only path does not exist: a
#                        message says so (photographed into SCREENSHOT_DIR-messages),
#                        the old playlist stays, and the window opens as usual
#   second-instance      a later start hands its paths to the running one
#   stale-instance       a killed instance leaves its lock and socket; the
#                        next start runs all the same
#   drop-from-another-program
#                        files dragged from another program's window (the
#                        X drag-and-drop protocol) and dropped on the window,
#                        one of them with a name that is not UTF-8
#   drop-of-text-refused text dragged onto the window is refused, and the
#                        playlist stays as it was
#   drop-from-file-manager
#                        under a window manager (openbox), a folder dragged
#                        from a file manager (pcmanfm) with the pointer: the
#                        question takes the keyboard, Return alone writes the
#                        playlist, and Return closes the completion message
#   drop-from-file-manager-writes-at-once
#                        the same with the question skipped: the completion
#                        message takes the keyboard, and Return closes it
#   command-line-asks    under a window manager, paths on the command line: the
#                        question opens before the window and stays above it
#                        with the keyboard; Return alone writes the playlist
#   screenshots          under a window manager, the windows and message boxes
#                        photographed into SCREENSHOT_DIR by SCREENSHOT_TOUR,
#                        which builds them as korimba does
#   screenshots-2x       the same at twice the scale (QT_SCALE_FACTOR=2, on a
#                        screen twice as large), into SCREENSHOT_DIR-2x
set -euo pipefail

korimba=$1
scenario=$2
shots=${3:-}
drag_source=${4:-}
tour=${5:-}

e2e_name=e2e
source "$(dirname "$0")/machine.sh"

# A small library in ROOT (the machine unless given): media files of today,
# one too old, and files that are no media.
make_library() {
  local root=${1:-$machine}
  mkdir -p "$root/music/Album 2" "$root/music/album" "$root/single"
  : >"$root/music/album/01 intro.mp3"
  : >"$root/music/album/02 Song.OGG"
  : >"$root/music/album/cover.jpg"
  : >"$root/music/Album 2/track.wav"
  : >"$root/music/old.mp3"
  touch -d '2000-01-01' "$root/music/old.mp3"
  : >"$root/single/c.mid"
}

settings() { printf '%s\r\n' "$1" >"$machine/bin/TOVEN.ini"; }

# Drags what the drag source is given (its arguments) from its window onto
# the window TARGET with the pointer, as a user would.
drag_to() {
  local target=$1
  shift
  [ -x "$drag_source" ] || fail "no drag source given"
  "$drag_source" "$@" >"$machine/drag.log" 2>&1 &
  pids+=($!)
  local source
  source=$(wait_for_window 'korimba-drag-source')
  sleep 0.3
  eval "$(xdotool getwindowgeometry --shell "$source")"
  drag_pointer $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) "$target"
}

# Records every window mapped on the display from now on.
watch_maps() {
  xev -root -event substructure >"$machine/maps.log" 2>&1 &
  pids+=($!)
  sleep 0.3
}
mapped_windows() { grep -c '^MapNotify' "$machine/maps.log" || true; }

# Waits until a top-level window titled `$1` is mapped; its id on stdout.
wait_for_window() {
  local id
  id=$(timeout 20 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n1) ||
    fail "no window '$1' appeared"
  echo "$id"
}

wait_exit() {
  local pid=$1 seconds=$2
  for ((i = 0; i < seconds * 10; i++)); do
    kill -0 "$pid" 2>/dev/null || { wait "$pid"; return $?; }
    sleep 0.1
  done
  fail "process $pid did not end within $seconds s"
}

# Sets `library` to the lines of the library in ROOT (the machine unless
# given) in the playlist, in the candidate list's order.
library_in() {
  local root=${1:-$machine}
  library="$root/music/album/01 intro.mp3$crlf$root/music/album/02 Song.OGG$crlf$root/music/Album 2/track.wav$crlf"
}
library_in

# Starts the window manager and waits until it manages the screen.
start_window_manager() {
  openbox --sm-disable >"$machine/openbox.log" 2>&1 &
  pids+=($!)
  for ((i = 0; i < 100; i++)); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  fail "openbox did not start: $(cat "$machine/openbox.log")"
}

# The window with the keyboard: the window manager's active window, or without
# one the X input focus.
active_window() { xdotool getactivewindow 2>/dev/null || xdotool getwindowfocus 2>/dev/null; }

# Waits until the window `$1` has the keyboard.
wait_active() {
  for ((i = 0; i < 100; i++)); do
    [ "$(active_window)" = "$1" ] && return 0
    sleep 0.1
  done
  fail "'$(xdotool getwindowname "$1")' did not take the keyboard; active: '$(xdotool getwindowname "$(active_window)" 2>/dev/null)'"
}

# Waits until no window titled `$1` is shown.
wait_gone() {
  for ((i = 0; i < 100; i++)); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "the window '$1' stayed"
}

# True when the window `$1` is above the window `$2` in the window manager's stacking order.
stacked_above() {
  local order upper lower
  order=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
  upper=$(printf '0x%x' "$1")
  lower=$(printf '0x%x' "$2")
  local pos=0 up=-1 low=-1
  for id in $order; do
    [ "$((id))" -eq "$((upper))" ] && up=$pos
    [ "$((id))" -eq "$((lower))" ] && low=$pos
    pos=$((pos + 1))
  done
  [ "$up" -ge 0 ] && [ "$low" -ge 0 ] && [ "$up" -gt "$low" ]
}

# Opens the file manager on FOLDER; sets `files` to its window's id.
start_file_manager() {
  pcmanfm "$1" >"$machine/pcmanfm.log" 2>&1 &
  pids+=($!)
  files=$(timeout 20 xdotool search --sync --onlyvisible --class pcmanfm 2>/dev/null | head -n1) ||
    fail "the file manager showed no window: $(cat "$machine/pcmanfm.log")"
}

# Where the file manager's window `$1` shows its one item, as "X Y": the
# user moves the window to the top left corner, away from Korimba's in the
# middle, and selects everything; the item is what changes most. A folder
# view still filling in is given a few tries.
file_manager_item() {
  local id=$1 try found
  xdotool windowsize --sync "$id" 420 320 windowmove --sync "$id" 0 0
  for try in 1 2 3 4 5; do
    sleep "0.$((try * 2))"
    eval "$(xdotool getwindowgeometry --shell "$id")"
    # An empty spot of the folder view takes the keyboard; Ctrl+A selects.
    xdotool mousemove $((X + WIDTH * 8 / 10)) $((Y + HEIGHT * 7 / 10)) click 1
    sleep 0.5
    import -window root "$machine/before.png"
    xdotool key ctrl+a
    sleep 0.5
    import -window root "$machine/after.png"
    found=$(convert "$machine/before.png" "$machine/after.png" -compose difference -composite -threshold 0 \
      -define connected-components:verbose=true -connected-components 8 null: |
      awk '$NF == "srgb(255,255,255)" && $4 > best { best = $4; split($3, c, ","); x = int(c[1]); y = int(c[2]) }
           END { if (best > 0) print x, y }')
    [ -n "$found" ] && { echo "$found"; return 0; }
  done
}

# Drags with the pointer from (X, Y) onto the middle of the window TARGET.
drag_pointer() {
  local from_x=$1 from_y=$2 target=$3
  eval "$(xdotool getwindowgeometry --shell "$target")"
  local to_x=$((X + WIDTH / 2)) to_y=$((Y + HEIGHT / 2))
  xdotool mousemove "$from_x" "$from_y" mousedown 1
  # A drag starts once the pointer has moved far enough; then it travels.
  for step in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $((from_x + (to_x - from_x) * step / 10)) $((from_y + (to_y - from_y) * step / 10))
    sleep 0.05
  done
  sleep 0.3
  xdotool mouseup 1
}

# Answers the question (unless `$3` is "no-question") and the completion
# message with Return alone, as a user who only reads and presses Return; the
# playlist must then be written.
return_alone_writes() {
  local main=$1 expected=$2
  if [ "${3:-}" != no-question ]; then
    local question
    question=$(wait_for_window '^ファイル追加確認$')
    wait_active "$question"
    stacked_above "$question" "$main" || fail "the question is below the main window"
    xdotool key Return
  fi
  local done_box
  done_box=$(wait_for_window '^m3u 作成完了$')
  wait_active "$done_box"
  expect_playlist "$expected"
  xdotool key Return
  wait_gone '^m3u 作成完了$'
}

case "$scenario" in
  command-line-quits)
    make_library
    settings "0,\"$playlist\",1,1,1"
    watch_maps
    status=0
    timeout 30 "$machine/bin/korimba" "$machine/music" "$machine/single/c.mid" || status=$?
    [ "$status" -eq 0 ] || fail "korimba ended with status $status"
    sleep 0.2
    [ "$(mapped_windows)" -eq 0 ] || fail "a window was shown: $(grep -A2 MapNotify "$machine/maps.log")"
    expect_playlist "$library$machine/single/c.mid$crlf$crlf"
    ;;

  command-line-nothing-exists)
    # Settings that would write at once and quit: nothing may be written.
    settings "0,\"$playlist\",1,1,1"
    printf 'keep me\r\n' >"$playlist"
    "$machine/bin/korimba" "$machine/no such folder" 2>"$machine/stderr.log" &
    app=$!
    pids+=("$app")
    box=$(wait_for_window '^Korimba$')
    sleep 0.3  # mapped is not yet painted
    if [ -n "$shots" ]; then
      mkdir -p "$shots-messages"
      import -window "$box" "$shots-messages/nothing-to-search.png"
    fi
    # The box takes the keyboard itself, also without a window manager.
    wait_active "$box"
    xdotool key Return
    wait_for_window 'm3u 作るぞ' >/dev/null
    kill -0 "$app" 2>/dev/null || fail "korimba ended instead of opening its window"
    grep -q "'$machine/no such folder' does not exist" "$machine/stderr.log" ||
      fail "stderr does not name the path: $(cat "$machine/stderr.log")"
    [ "$(cat "$playlist")" = $'keep me\r' ] || fail "the playlist was changed: $(od -c "$playlist")"
    ;;

  second-instance)
    make_library
    settings "0,\"$playlist\",1,1,1"
    "$machine/bin/korimba" &
    first=$!
    pids+=("$first")
    wait_for_window 'm3u 作るぞ' >/dev/null
    [ -S "$machine/run/korimba.socket" ] || fail "the running instance has no socket"
    watch_maps
    # Relative paths: they are resolved in the later start's working folder.
    status=0
    (cd "$machine" && timeout 30 bin/korimba music single/c.mid) || status=$?
    [ "$status" -eq 0 ] || fail "the later start ended with status $status"
    # The running one takes the paths in, writes and quits (its settings say so).
    wait_exit "$first" 20 || fail "the running instance ended with status $?"
    [ "$(mapped_windows)" -eq 0 ] || fail "the later start showed a window"
    expect_playlist "$library$machine/single/c.mid$crlf$crlf"
    ;;

  stale-instance)
    make_library
    settings "0,\"$playlist\",1,1,1"
    "$machine/bin/korimba" &
    crashed=$!
    wait_for_window 'm3u 作るぞ' >/dev/null
    kill -KILL "$crashed"
    wait "$crashed" 2>/dev/null || true
    [ -e "$machine/run/korimba.socket" ] || fail "the killed instance left no socket (nothing to test)"
    [ -e "$machine/run/korimba.lock" ] || fail "the killed instance left no lock (nothing to test)"
    status=0
    timeout 30 "$machine/bin/korimba" "$machine/music" || status=$?
    [ "$status" -eq 0 ] || fail "the start after a crash ended with status $status"
    expect_playlist "$library$crlf"
    ;;

  drop-from-another-program)
    make_library
    : >"$machine/single/lat"$'\xe9'".wav"  # a name that is not UTF-8
    settings "0,\"$playlist\",1,1,1"
    "$machine/bin/korimba" &
    app=$!
    pids+=("$app")
    target=$(wait_for_window 'm3u 作るぞ')
    drag_to "$target" "$machine/music" "$machine/single/c.mid" "$machine/single/lat"$'\xe9'".wav"
    wait_exit "$app" 20 || fail "korimba ended with status $?"
    grep -q 'drag ended: dropped' "$machine/drag.log" || fail "the drop was refused: $(cat "$machine/drag.log")"
    expect_playlist "$library$machine/single/c.mid$crlf$machine/single/lat"$'\xe9'".wav$crlf$crlf"
    ;;

  drop-of-text-refused)
    make_library
    printf 'the user%ss list\r\n' "'" >"$playlist"
    settings "0,\"$playlist\",0,1,1"
    "$machine/bin/korimba" &
    app=$!
    pids+=("$app")
    target=$(wait_for_window 'm3u 作るぞ')
    drag_to "$target" --text "$machine/music"
    sleep 1
    grep -q 'drag ended: refused' "$machine/drag.log" || fail "the text was taken: $(cat "$machine/drag.log")"
    kill -0 "$app" 2>/dev/null || fail "korimba ended"
    expect_playlist "the user's list$crlf"
    ;;

  drop-from-file-manager | drop-from-file-manager-writes-at-once)
    mkdir -p "$machine/shelf"
    make_library "$machine/shelf"
    rm -r "$machine/shelf/single"  # the shelf shows one folder
    skip=0 asked=
    if [ "$scenario" = drop-from-file-manager-writes-at-once ]; then
      skip=1 asked=no-question
    fi
    settings "0,\"$playlist\",0,$skip,1"
    start_window_manager
    "$machine/bin/korimba" &
    app=$!
    pids+=("$app")
    target=$(wait_for_window '^m3u 作るぞ$')
    start_file_manager "$machine/shelf"
    sleep 1  # mapped is not yet painted
    item=$(file_manager_item "$files")
    [ -n "$item" ] || fail "the file manager's item was not found"
    read -r item_x item_y <<<"$item"
    drag_pointer "$item_x" "$item_y" "$target"
    library_in "$machine/shelf"
    return_alone_writes "$target" "$library$crlf" "$asked"
    kill -0 "$app" 2>/dev/null || fail "korimba ended"
    ;;

  command-line-asks)
    make_library
    settings "0,\"$playlist\",0,0,1"
    start_window_manager
    "$machine/bin/korimba" "$machine/music" &
    app=$!
    pids+=("$app")
    target=$(wait_for_window '^m3u 作るぞ$')
    sleep 0.5  # the window is shown after the question
    return_alone_writes "$target" "$library$crlf"
    kill -0 "$app" 2>/dev/null || fail "korimba ended"
    ;;

  screenshots | screenshots-2x)
    [ -n "$shots" ] || fail "no screenshot folder given"
    [ -n "$tour" ] || fail "no screenshot tour given"
    scale=1
    if [ "$scenario" = screenshots-2x ]; then
      scale=2
      shots="$shots-2x"
    fi
    export QT_SCALE_FACTOR=$scale
    rm -rf "$shots"
    mkdir -p "$shots"
    printf 'old\r\n' >"$machine/home/Desktop/old list.m3u"  # for the overwrite prompt
    start_window_manager
    # Beside its settings, as the program is.
    cp "$tour" "$machine/bin/korimba_screenshot_tour"
    status=0
    timeout 90 "$machine/bin/korimba_screenshot_tour" "$shots" "old list.m3u" || status=$?
    [ "$status" -eq 0 ] || fail "the tour ended with status $status"
    messages="message-written message-written-with-counts message-in-use message-no-output-path
      message-write-failed message-nothing-to-search message-settings-problems"
    pictures=()
    for name in main-window menu status-animation-1 status-animation-2 confirmation options options-ticked about \
      save-dialog $messages; do
      pictures+=("$name")
    done
    for name in main-window confirmation options about save-dialog overwrite-prompt $messages; do
      pictures+=("$name-framed")
    done
    pictures+=(screen-confirmation screen-all-open screen-message-written)
    for name in "${pictures[@]}"; do
      file="$shots/$name.png"
      [ -s "$file" ] || fail "no screenshot $file"
      # A picture of one flat colour would mean nothing was drawn.
      colours=$(convert "$file" -format '%k' info:)
      [ "$colours" -gt 2 ] || fail "$name.png holds $colours colours"
    done
    # The client areas at 96 DPI and 1x; the about box may be a little wider
    # for its version.
    for shot in main-window:112x61 status-animation-1:112x61 status-animation-2:112x61 confirmation:248x62 \
      options:312x208 options-ticked:312x208 about:335x125; do
      name=${shot%%:*}
      size=${shot#*:}
      read -r w h <<<"$(identify -format '%w %h' "$shots/$name.png")"
      want_w=$((${size%x*} * scale)) want_h=$((${size#*x} * scale))
      if [ "$name" = about ]; then
        [ "$h" -eq "$want_h" ] && [ "$w" -ge "$want_w" ] && [ "$w" -le $((want_w + 4 * scale)) ] ||
          fail "$name.png is ${w}x$h, not ${want_w}x$want_h or a little wider"
      else
        [ "${w}x$h" = "${want_w}x$want_h" ] || fail "$name.png is ${w}x$h, not ${want_w}x$want_h"
      fi
    done
    [ ! -e "$playlist" ] || fail "the tour wrote a playlist"
    ;;

  *)
    fail "unknown scenario"
    ;;
esac
echo "e2e $scenario: ok"
