#!/usr/bin/env bash
# ./run.sh checks its arguments against the display before it installs or
# builds anything: a copy of it runs beside stand-ins for scripts/setup.sh and
# cmake that write down that they were called.
#   no display, no PATH     status 2 and the reason; nothing installed or built
#   no display, a PATH      setup and the build run
# Usage: run_check.sh SOURCE_DIR
set -euo pipefail
src=$(realpath "$1")
failures=0
fail() { echo "run: FAIL: $*" >&2; failures=$((failures + 1)); }

work=$(mktemp -d "${TMPDIR:-/tmp}/korimba-run-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/copy/scripts" "$work/copy/build/cli" "$work/stubs"
cp "$src/run.sh" "$work/copy/run.sh"
printf '#!/bin/sh\necho setup >>"%s/called"\n' "$work" >"$work/copy/scripts/setup.sh"
printf '#!/bin/sh\necho cmake >>"%s/called"\n' "$work" >"$work/stubs/cmake"
printf '#!/bin/sh\necho "korimba-cli $*" >>"%s/called"\n' "$work" >"$work/copy/build/cli/korimba-cli"
chmod +x "$work/copy/scripts/setup.sh" "$work/stubs/cmake" "$work/copy/build/cli/korimba-cli"

status=0
said=$(env -u DISPLAY -u WAYLAND_DISPLAY PATH="$work/stubs:$PATH" "$work/copy/run.sh" 2>&1) || status=$?
[ "$status" -eq 2 ] || fail "no display and no PATH: status $status, not 2"
[[ $said == *"no PATH given"* ]] || fail "no display and no PATH: it says '$said'"
[ ! -e "$work/called" ] || fail "no display and no PATH: it ran $(tr '\n' ' ' <"$work/called")"

env -u DISPLAY -u WAYLAND_DISPLAY PATH="$work/stubs:$PATH" "$work/copy/run.sh" Music >/dev/null 2>&1 ||
  fail "no display, a PATH: status $?"
[ "$(tr '\n' ' ' <"$work/called" 2>/dev/null)" = "setup cmake cmake korimba-cli Music " ] ||
  fail "no display, a PATH: it ran $(tr '\n' ' ' <"$work/called" 2>/dev/null)"

[ "$failures" -eq 0 ] || exit 1
echo "run: ok"
