#!/usr/bin/env bash
# Sets up, builds and runs every test: once normally, and the core and
# korimba-cli tests once more under AddressSanitizer and
# UndefinedBehaviorSanitizer, and once more under ThreadSanitizer (the walker
# and the session run on threads).
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh build test
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORIMBA_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DKORIMBA_SANITIZE=ON -DKORIMBA_BUILD_APP=OFF \
  -DKORIMBA_WERROR=ON >/dev/null
cmake --build build-sanitize -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j"$jobs" -L "core|cli"

cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DKORIMBA_TSAN=ON -DKORIMBA_BUILD_APP=OFF -DKORIMBA_WERROR=ON >/dev/null
cmake --build build-tsan -j"$jobs"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --test-dir build-tsan --output-on-failure -j"$jobs" -L "core|cli"
