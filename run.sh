#!/usr/bin/env bash
# Sets up, builds into build/ and runs Korimba on the PATHs given: the window
# when there is a display, otherwise korimba-cli.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh build
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" >/dev/null
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/app/korimba "$@"
fi
echo "run.sh: no display (DISPLAY and WAYLAND_DISPLAY are unset); running korimba-cli on the PATHs instead." >&2
exec build/cli/korimba-cli "$@"
