#!/usr/bin/env bash
# The real korimba's own options and a start without a display, none of which
# needs a window system: --help and --version print and end as korimba-cli's
# do; a later start beside a running window (on Qt's offscreen platform)
# hands over neither them nor an unknown option as a path; and with no
# display at all the program says what is missing and ends with status 3.
#
# Usage: start_options.sh KORIMBA
set -euo pipefail

korimba=$1
scenario=start-options
e2e_name=e2e
source "$(dirname "$0")/machine.sh"

mkdir -p "$machine/music"
: >"$machine/music/a.mp3"
# Skip the question and quit after writing: paths handed over end the window.
printf '%s\r\n' "0,\"$playlist\",1,1,1" >"$machine/bin/TOVEN.ini"
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)

# Runs a start: STATUS, then its arguments; stdout and stderr in $out, $err.
start() {
  local want=$1 got=0
  shift
  "$@" >"$machine/out" 2>"$machine/err" || got=$?
  out=$(cat "$machine/out")
  err=$(cat "$machine/err")
  [ "$got" -eq "$want" ] || fail "'${*: -1}' ended with status $got, not $want: $err"
}

start 3 "${no_display[@]}" "$machine/bin/korimba" "$machine/music"
[[ $err == *"korimba: no display to open the window on"*"korimba-cli makes the playlist without one."* ]] ||
  fail "no display was not told: $err"
[ ! -e "$playlist" ] || fail "a start without a display wrote a playlist"

for option in --help -h; do
  start 0 "${no_display[@]}" "$machine/bin/korimba" "$option"
  [[ $out == "Usage: korimba "* ]] || fail "$option printed: $out"
done
start 0 "${no_display[@]}" "$machine/bin/korimba" --version
[[ $out =~ ^korimba\ [0-9]+\.[0-9]+ ]] || fail "--version printed: $out"

QT_QPA_PLATFORM=offscreen "$machine/bin/korimba" 2>"$machine/first.log" &
first=$!
pids+=("$first")
for ((i = 0; i < 200; i++)); do
  [ -S "$machine/run/korimba.socket" ] && break
  kill -0 "$first" 2>/dev/null || fail "the window ended: $(cat "$machine/first.log")"
  sleep 0.1
done
[ -S "$machine/run/korimba.socket" ] || fail "the running window has no socket"

export QT_QPA_PLATFORM=offscreen
start 0 "$machine/bin/korimba" --help
start 0 "$machine/bin/korimba" --version
start 2 "$machine/bin/korimba" --bogus "$machine/music"
[ "$err" = "korimba: unknown option '--bogus'. See 'korimba --help'." ] || fail "the unknown option was told as: $err"
start 2 "$machine/bin/korimba" "$machine/music" -x
kill -0 "$first" 2>/dev/null || fail "the window ended: something was handed over"
[ ! -e "$playlist" ] || fail "an option was handed over and written"

# After "--" every argument is a path; these are handed over, written, and the window quits.
start 0 "$machine/bin/korimba" -- "$machine/music"
wait_exit() {
  for ((i = 0; i < 200; i++)); do kill -0 "$first" 2>/dev/null || return 0; sleep 0.1; done
  fail "the window did not quit after writing"
}
wait_exit
expect_playlist "$machine/music/a.mp3$crlf$crlf"
echo "e2e $scenario: ok"
