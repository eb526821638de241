#!/usr/bin/env bash
# Sets up, builds into build/ and runs Korimba on the PATHs given.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh build
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" >/dev/null
exec build/cli/korimba-cli "$@"
