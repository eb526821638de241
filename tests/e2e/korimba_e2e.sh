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
#   screenshots          the windows, photographed into SCREENSHOT_DIR by
#                        SCREENSHOT_TOUR, which builds them as korimba does
set -euo pipefail

korimba=$1
scenario=$2
shots=${3:-}
drag_source=${4:-}
tour=${5:-}

fail() { echo "e2e $scenario: FAIL: $*" >&2; exit 1; }

machine=$(mktemp -d "${TMPDIR:-/tmp}/korimba-e2e-XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$machine"
}
trap cleanup EXIT

mkdir -p "$machine/home/Desktop" "$machine/run" "$machine/bin"
chmod 700 "$machine/run"
cp "$korimba" "$machine/bin/korimba"
export HOME="$machine/home" XDG_RUNTIME_DIR="$machine/run" XDG_CONFIG_HOME="$machine/home/.config"
export XDG_CACHE_HOME="$machine/home/.cache" LANG=C.UTF-8 LC_ALL=C.UTF-8
playlist="$machine/home/Desktop/Favorites.m3u"
crlf=$'\r\n'

# A small library: media files of today, one too old, and files that are no media.
make_library() {
  mkdir -p "$machine/music/Album 2" "$machine/music/album" "$machine/single"
  : >"$machine/music/album/01 intro.mp3"
  : >"$machine/music/album/02 Song.OGG"
  : >"$machine/music/album/cover.jpg"
  : >"$machine/music/Album 2/track.wav"
  : >"$machine/music/old.mp3"
  touch -d '2000-01-01' "$machine/music/old.mp3"
  : >"$machine/single/c.mid"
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
  eval "$(xdotool getwindowgeometry --shell "$target")"
  local to_x=$((X + WIDTH / 2)) to_y=$((Y + HEIGHT / 2))
  eval "$(xdotool getwindowgeometry --shell "$source")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) mousedown 1
  # A drag starts once the pointer has moved far enough; then it travels.
  for step in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $((X + WIDTH / 2 + (to_x - X - WIDTH / 2) * step / 10)) \
      $((Y + HEIGHT / 2 + (to_y - Y - HEIGHT / 2) * step / 10))
    sleep 0.05
  done
  sleep 0.2
  xdotool mouseup 1
}

expect_playlist() {
  local expected=$1
  [ -f "$playlist" ] || fail "no playlist at $playlist"
  local got
  got=$(cat "$playlist"; printf x)
  got=${got%x}
  [ "$got" = "$expected" ] ||
    fail "playlist differs:$(diff <(printf '%s' "$expected" | od -c) <(printf '%s' "$got" | od -c))"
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

# The library's lines in the playlist, in the candidate list's order.
library="$machine/music/album/01 intro.mp3$crlf$machine/music/album/02 Song.OGG$crlf"
library+="$machine/music/Album 2/track.wav$crlf"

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
    # The OK button has the focus once the box has it; no window manager gives it here.
    xdotool windowfocus --sync "$box"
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

  screenshots)
    [ -n "$shots" ] || fail "no screenshot folder given"
    [ -n "$tour" ] || fail "no screenshot tour given"
    rm -rf "$shots"
    mkdir -p "$shots"
    # Beside its settings, as the program is.
    cp "$tour" "$machine/bin/korimba_screenshot_tour"
    status=0
    timeout 60 "$machine/bin/korimba_screenshot_tour" "$shots" || status=$?
    [ "$status" -eq 0 ] || fail "the tour ended with status $status"
    # name, width x height of the client area at 96 DPI (the menu's size is Qt's)
    for shot in main-window:112x61 menu: status-animation-1:112x61 status-animation-2:112x61 \
      confirmation:248x62 options:312x208 options-ticked:312x208 about:335x125; do
      name=${shot%%:*}
      size=${shot#*:}
      file="$shots/$name.png"
      [ -s "$file" ] || fail "no screenshot $file"
      got=$(identify -format '%wx%h' "$file")
      [ -z "$size" ] || [ "$got" = "$size" ] || fail "$name.png is $got, not $size"
      # A picture of one flat colour would mean nothing was drawn.
      colours=$(convert "$file" -format '%k' info:)
      [ "$colours" -gt 2 ] || fail "$name.png holds $colours colours"
    done
    [ ! -e "$playlist" ] || fail "the tour wrote a playlist"
    ;;

  *)
    fail "unknown scenario"
    ;;
esac
echo "e2e $scenario: ok"
