#!/usr/bin/env bash
# Builds the Debian packages korimba and korimba-cli into build-package/ and
# prints their paths. Usage: ./package.sh [-DNAME=VALUE]...
# Each -D setting goes to CMake and stays in build-package/ until changed;
# the README names those a packager sets (footer, maintainer).
# CMAKE_BUILD_PARALLEL_LEVEL sets the build's number of jobs.
set -euo pipefail
cd "$(dirname "$0")"
for arg in "$@"; do
  [[ $arg == -D?*=* ]] || { echo "package.sh: '$arg' is not a -DNAME=VALUE setting." >&2; exit 2; }
done
scripts/setup.sh build package
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
build=build-package

# Debian's own compiler and linker flags, with every hardening feature; a
# warning that only they bring out (_FORTIFY_SOURCE's unused results) fails the
# build, as any warning fails test.sh's builds.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
# Dated by the last commit, so that the same sources give the same changelog.
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && command -v git >/dev/null && git rev-parse --git-dir >/dev/null 2>&1; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
  export SOURCE_DATE_EPOCH
fi

echo "package.sh: configuring $build/" >&2
# The prefix the packages install to: the user units name the program by it.
cmake -S . -B "$build" -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DKORIMBA_BUILD_BENCH=OFF \
  -DKORIMBA_BUILD_APP=ON -DKORIMBA_WERROR=ON -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" "$@" >/dev/null
echo "package.sh: building korimba and korimba-cli" >&2
cmake --build "$build" -j"$jobs" >&2
echo "package.sh: packaging" >&2
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$PWD/$build"/*.deb
