#!/usr/bin/env bash
# Sets up, builds korimba and korimba-cli into build/ and runs Korimba on the
# PATHs given: the window when there is a display, otherwise korimba-cli.
# The build's progress goes to stderr; CMAKE_BUILD_PARALLEL_LEVEL sets its
# number of jobs (default: one per processor). A relative PATH is the
# caller's: it is looked up in the folder run.sh was started from, wherever
# the project is.
set -euo pipefail
project=$(cd "$(dirname "$0")" && pwd)
# Without a display korimba-cli runs instead, and it needs a PATH: said before
# anything is installed or built.
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ $# -eq 0 ]; then
  echo "run.sh: no display (DISPLAY and WAYLAND_DISPLAY are unset) and no PATH given; korimba-cli, which runs in place of the window, needs one. Usage: ./run.sh PATH..." >&2
  exit 2
fi
"$project/scripts/setup.sh" build
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
echo "run.sh: configuring build/" >&2
cmake -S "$project" -B "$project/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
echo "run.sh: building korimba and korimba-cli" >&2
# Named targets: the two programs only, even in a build/ that test.sh configured with the tests.
cmake --build "$project/build" -j"$jobs" --target korimba korimba-cli >&2
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$project/build/app/korimba" "$@"
fi
echo "run.sh: no display (DISPLAY and WAYLAND_DISPLAY are unset); running korimba-cli on the PATHs instead." >&2
exec "$project/build/cli/korimba-cli" "$@"
