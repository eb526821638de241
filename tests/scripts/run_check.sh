#!/usr/bin/env bash
# ./run.sh checks its arguments against the display before it installs or
# builds anything: a copy of it runs beside stand-ins for scripts/setup.sh,
# cmake and the two programs, which write down that they were called.
#   no display, no PATH     status 2 and the reason; nothing installed or built
#   no display, a PATH      setup and the build run
#   from another folder     a relative PATH is the caller's, for korimba-cli and
#                           for the window alike: they run in the caller's folder
#                           (which holds tests/mine.mp3, as the project's own
#                           holds a tests/ too), and the setup and the build are
#                           the project's
# Usage: run_check.sh SOURCE_DIR
set -euo pipefail
src=$(realpath "$1")
failures=0
fail() { echo "run: FAIL: $*" >&2; failures=$((failures + 1)); }

work=$(mktemp -d "${TMPDIR:-/tmp}/korimba-run-XXXXXX")
trap 'rm -rf "$work"' EXIT
project=$work/copy
mkdir -p "$project/scripts" "$project/build/cli" "$project/build/app" "$project/tests" "$work/stubs"
cp "$src/run.sh" "$project/run.sh"
printf '#!/bin/sh\necho setup >>"%s/called"\n' "$work" >"$project/scripts/setup.sh"
# cmake writes down its source and build folders; the programs their
# arguments, whether the first names something that exists where they run,
# and where that is.
cat >"$work/stubs/cmake" <<EOF
#!/bin/sh
where=
while [ \$# -gt 0 ]; do
  case "\$1" in -S | -B | --build) where="\$where \$1 \$2"; shift ;; esac
  shift
done
echo "cmake\$where" >>"$work/called"
EOF
for program in cli/korimba-cli app/korimba; do
  cat >"$project/build/$program" <<EOF
#!/bin/sh
if [ -e "\$1" ]; then found=found; else found=missing; fi
echo "\$(basename "\$0") \$* (\$found in \$PWD)" >>"$work/called"
EOF
done
chmod +x "$project/scripts/setup.sh" "$work/stubs/cmake" "$project/build/cli/korimba-cli" "$project/build/app/korimba"

status=0
said=$(env -u DISPLAY -u WAYLAND_DISPLAY PATH="$work/stubs:$PATH" "$project/run.sh" 2>&1) || status=$?
[ "$status" -eq 2 ] || fail "no display and no PATH: status $status, not 2"
[[ $said == *"no PATH given"* ]] || fail "no display and no PATH: it says '$said'"
[ ! -e "$work/called" ] || fail "no display and no PATH: it ran $(tr '\n' ' ' <"$work/called")"

built="setup
cmake -S $project -B $project/build
cmake --build $project/build"
env -u DISPLAY -u WAYLAND_DISPLAY PATH="$work/stubs:$PATH" "$project/run.sh" Music >/dev/null 2>&1 ||
  fail "no display, a PATH: status $?"
[ "$(cat "$work/called" 2>/dev/null)" = "$built
korimba-cli Music (missing in $PWD)" ] || fail "no display, a PATH: it ran $(cat "$work/called" 2>/dev/null)"

# From another folder, by a relative path to run.sh: the caller's tests/mine.mp3.
mkdir -p "$work/elsewhere/tests"
: >"$work/elsewhere/tests/mine.mp3"
: >"$project/tests/theirs.mp3"
for display in "" :99; do
  rm -f "$work/called"
  if [ -z "$display" ]; then program=korimba-cli; else program=korimba; fi
  status=0
  (cd "$work/elsewhere" && env -u DISPLAY -u WAYLAND_DISPLAY ${display:+DISPLAY=$display} PATH="$work/stubs:$PATH" \
    ../copy/run.sh tests/mine.mp3 tests) >/dev/null 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "from another folder, $program: status $status"
  expected="$built
$program tests/mine.mp3 tests (found in $work/elsewhere)"
  said=$(cat "$work/called" 2>/dev/null || true)
  [ "$said" = "$expected" ] || fail "from another folder, $program: it ran
$said
not
$expected"
done

[ "$failures" -eq 0 ] || exit 1
echo "run: ok"
