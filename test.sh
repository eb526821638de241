#!/usr/bin/env bash
# Sets up, builds and runs every test: once normally; then builds the Debian
# packages with ./package.sh deb and checks them, and the programs installed from
# them; then the core and korimba-cli tests once more under AddressSanitizer
# and UndefinedBehaviorSanitizer, and once more under ThreadSanitizer (the
# walker and the session run on threads); then the fuzz targets, 20 s each;
# last the Windows build, whose tests run under Wine (the zip and the
# installer among them).
# CMAKE_BUILD_PARALLEL_LEVEL sets the number of jobs (default: one per processor).
# Outside CI a stage whose packages cannot be installed is skipped with a
# message; under CI (CI set, as CI services do, to anything but false or 0)
# it fails the run, so that no stage can drop out unseen.
set -euo pipefail
cd "$(dirname "$0")"
case "${CI:-}" in "" | false | 0) under_ci=false ;; *) under_ci=true ;; esac
scripts/setup.sh build test
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DKORIMBA_BUILD_BENCH=ON \
  -DKORIMBA_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

# The Debian packages here; the Windows zip and installer are made and checked
# with the Windows build below (tests/windows, from build-windows' programs).
./package.sh deb >/dev/null
tests/package/packages_check.sh build-package
tests/package/installed_check.sh build-package

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DKORIMBA_SANITIZE=ON -DKORIMBA_BUILD_APP=OFF \
  -DBUILD_TESTING=ON -DKORIMBA_WERROR=ON >/dev/null
cmake --build build-sanitize -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j"$jobs" -L "core|cli"

cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DKORIMBA_TSAN=ON -DKORIMBA_BUILD_APP=OFF \
  -DBUILD_TESTING=ON -DKORIMBA_WERROR=ON >/dev/null
cmake --build build-tsan -j"$jobs"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --test-dir build-tsan --output-on-failure -j"$jobs" -L "core|cli"

# The libFuzzer targets (build-fuzz), each for 20 s on a copy of its corpus.
tests/fuzz/run.sh 20

# The Windows build (MinGW-w64 cross compiler): the core, platform,
# korimba-cli and korimba.exe tests under Wine (the window program's on
# displays of their own), when its packages can be installed.
if scripts/setup.sh windows; then
  cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBUILD_TESTING=ON -DKORIMBA_WERROR=ON >/dev/null
  cmake --build build-windows -j"$jobs"
  # Wine's server and services run once for the whole stage (the suites' first
  # and last cases start and end them too); ended however ctest ends.
  trap 'build-windows/wine-run.sh --down' EXIT
  build-windows/wine-run.sh --up
  ctest --test-dir build-windows --output-on-failure -j"$jobs" -L windows
elif [ "$under_ci" = true ]; then
  echo "test.sh: scripts/setup.sh windows failed; under CI (CI=$CI) the Windows build and its tests may not be skipped." >&2
  exit 1
else
  echo "test.sh: scripts/setup.sh windows failed, so the Windows build and its tests are skipped (under CI this fails the run)." >&2
fi
