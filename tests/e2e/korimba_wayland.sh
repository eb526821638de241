#!/usr/bin/env bash
# End-to-end runs of the real korimba binary on Wayland: a headless Weston of
# its own, QT_QPA_PLATFORM=wayland and no X display, so that the program
# either runs on the Qt Wayland plugin or fails. WAYLAND_DEBUG=client logs the
# protocol the program speaks, which shows what it did on the compositor.
#
# Usage: korimba_wayland.sh KORIMBA SCENARIO [WINDOW_ACTIONS]
#   command-line-quits   paths on the command line, settings that skip the
#                        question and quit: the playlist is written and the
#                        program ends
#   second-instance      the window opens on Wayland; a later start hands it
#                        its paths, and the window writes and quits
#   window-actions       WINDOW_ACTIONS builds the windows as korimba does and
#                        asks each to maximise, minimise and close, as Qt's own
#                        title bar does (a headless Weston has no pointer to
#                        press its buttons with): no protocol error, the sizes
#                        and the collection kept, and the playlist written
set -euo pipefail

korimba=$1
scenario=$2
window_actions=${3:-}

e2e_name="e2e wayland"
source "$(dirname "$0")/machine.sh"
mkdir -p "$machine/music/album" "$machine/single"
unset DISPLAY
export WAYLAND_DISPLAY=korimba-test QT_QPA_PLATFORM=wayland

: >"$machine/music/album/01 intro.mp3"
: >"$machine/music/album/cover.jpg"
: >"$machine/single/c.mid"
expected="$machine/music/album/01 intro.mp3$crlf$machine/single/c.mid$crlf$crlf"
# Settings beside the program: skip the question, quit after writing.
printf '%s\r\n' "0,\"$playlist\",1,1,1" >"$machine/bin/TOVEN.ini"

weston --backend=headless-backend.so --use-pixman --width=1024 --height=768 --socket="$WAYLAND_DISPLAY" \
  --idle-time=0 --no-config --log="$machine/weston.log" &
pids+=($!)
for ((i = 0; i < 100; i++)); do
  [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] && break
  kill -0 "${pids[0]}" 2>/dev/null || fail "weston ended: $(cat "$machine/weston.log")"
  sleep 0.1
done
[ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] || fail "weston made no socket: $(cat "$machine/weston.log")"

# The protocol log holds REQUEST: the program asked the compositor for it.
expect_request() {
  grep -qF -- "$2" "$1" || fail "the program never sent $2: $(grep -v '^\[' "$1" | head -20)"
}

case "$scenario" in
  command-line-quits)
    status=0
    WAYLAND_DEBUG=client timeout 30 "$machine/bin/korimba" "$machine/music" "$machine/single/c.mid" \
      2>"$machine/korimba.log" || status=$?
    [ "$status" -eq 0 ] || fail "korimba ended with status $status: $(grep -v '^\[' "$machine/korimba.log" | head -20)"
    expect_request "$machine/korimba.log" "wl_display@1.get_registry"
    grep -q "the compositor decides which window stays on top" "$machine/korimba.log" ||
      fail "no word that the compositor decides the stacking"
    expect_playlist "$expected"
    ;;

  second-instance)
    WAYLAND_DEBUG=client "$machine/bin/korimba" 2>"$machine/first.log" &
    first=$!
    pids+=("$first")
    # The window is up once it has a toplevel with a picture attached.
    for ((i = 0; i < 200; i++)); do
      grep -q 'attach(wl_buffer' "$machine/first.log" && break
      kill -0 "$first" 2>/dev/null || fail "korimba ended: $(grep -v '^\[' "$machine/first.log" | head -20)"
      sleep 0.1
    done
    expect_request "$machine/first.log" 'set_title("m3u 作るぞ")'
    expect_request "$machine/first.log" 'get_toplevel'
    expect_request "$machine/first.log" 'attach(wl_buffer'
    status=0
    timeout 30 "$machine/bin/korimba" "$machine/music" "$machine/single/c.mid" 2>"$machine/second.log" || status=$?
    [ "$status" -eq 0 ] || fail "the later start ended with status $status: $(cat "$machine/second.log")"
    # Its settings say quit after writing: the window ends by itself.
    for ((i = 0; i < 200; i++)); do kill -0 "$first" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$first" 2>/dev/null && fail "the window did not quit after writing"
    status=0
    wait "$first" || status=$?
    [ "$status" -eq 0 ] || fail "the window ended with status $status"
    expect_playlist "$expected"
    ;;

  window-actions)
    [ -x "$window_actions" ] || fail "no window actions program given"
    # Ask, and do not quit after writing: the main window's close ends it.
    printf '%s\r\n' "0,\"$playlist\",0,0,1" >"$machine/bin/TOVEN.ini"
    cp "$window_actions" "$machine/bin/"
    status=0
    (cd "$machine/bin" && WAYLAND_DEBUG=client timeout 60 ./"$(basename "$window_actions")" "$machine/music") \
      2>"$machine/actions.log" || status=$?
    [ "$status" -eq 0 ] || fail "ended with status $status: $(grep -v '^\[' "$machine/actions.log" | head -20)"
    expect_request "$machine/actions.log" "set_maximized()"
    expect_request "$machine/actions.log" "set_minimized()"
    grep -q 'wl_display@1.error' "$machine/actions.log" && fail "a protocol error: $(grep 'error' "$machine/actions.log")"
    expect_playlist "$machine/music/album/01 intro.mp3$crlf$crlf"
    ;;

  *)
    fail "unknown scenario"
    ;;
esac
echo "e2e wayland $scenario: ok"
