#!/usr/bin/env bash
# Builds Korimba's packages and prints their paths:
#   deb      the Debian packages korimba and korimba-cli, into build-package/
#   windows  the Windows zip and installer (Korimba-VERSION-win64.zip and .exe),
#            cross-built with MinGW-w64 into build-package-windows/
# Usage: ./package.sh [deb|windows]... [-DNAME=VALUE]...   (no kind: both)
# Each -D setting goes to CMake and stays in the build folder until changed;
# DEVELOPMENT.md names those a packager sets (footer, maintainer).
# CMAKE_BUILD_PARALLEL_LEVEL sets the build's number of jobs.
set -euo pipefail
cd "$(dirname "$0")"
kinds=() settings=()
for arg in "$@"; do
  case "$arg" in
    deb | windows) kinds+=("$arg") ;;
    -D?*=*) settings+=("$arg") ;;
    *) echo "package.sh: '$arg' is neither deb, windows nor a -DNAME=VALUE setting." >&2; exit 2 ;;
  esac
done
[ ${#kinds[@]} -gt 0 ] || kinds=(deb windows)
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

# Dated by the last commit, so that the same sources give the same changelog.
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && command -v git >/dev/null && git rev-parse --git-dir >/dev/null 2>&1; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
  export SOURCE_DATE_EPOCH
fi

debian_packages() {
  scripts/setup.sh build package
  local build=build-package
  # Debian's own compiler and linker flags, with every hardening feature; a
  # warning that only they bring out (_FORTIFY_SOURCE's unused results) fails the
  # build, as any warning fails test.sh's builds.
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  local cxxflags ldflags
  cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
  ldflags=$(dpkg-buildflags --get LDFLAGS)
  echo "package.sh: configuring $build/" >&2
  # The prefix the packages install to: the user units name the program by it.
  cmake -S . -B "$build" -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
    -DKORIMBA_BUILD_BENCH=OFF -DKORIMBA_BUILD_APP=ON -DKORIMBA_WERROR=ON -DCMAKE_CXX_FLAGS="$cxxflags" \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags" "${settings[@]}" >/dev/null
  echo "package.sh: building korimba and korimba-cli" >&2
  cmake --build "$build" -j"$jobs" >&2
  echo "package.sh: packaging" >&2
  rm -f "$build"/*.deb
  (cd "$build" && cpack -G DEB >/dev/null)
  ls "$PWD/$build"/*.deb
}

# The DLLs every Windows has; a program that imports any other (the MinGW
# run-time, Qt) would not start from the zip alone.
windows_system_dlls='^(kernel32|user32|gdi32|shell32|ole32|oleaut32|advapi32|comctl32|comdlg32|shlwapi|uxtheme|dwmapi|shcore|imm32|version|winmm|ws2_32|bcrypt|ntdll|rpcrt4|crypt32|secur32|userenv|propsys|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+)\.dll$'

windows_packages() {
  scripts/setup.sh build windows
  local build=build-package-windows program dll
  echo "package.sh: configuring $build/" >&2
  cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBUILD_TESTING=OFF -DKORIMBA_BUILD_BENCH=OFF -DKORIMBA_BUILD_APP=ON -DKORIMBA_WERROR=ON "${settings[@]}" >/dev/null
  echo "package.sh: building the Windows programs" >&2
  cmake --build "$build" -j"$jobs" >&2
  echo "package.sh: packaging for Windows" >&2
  rm -f "$build"/Korimba-*-win64.zip "$build"/Korimba-*-win64.exe
  (cd "$build" && cpack -G "ZIP;NSIS" >/dev/null)
  # The programs as the packages hold them (stripped).
  for program in "$build"/_CPack_Packages/win64/ZIP/*/*.exe; do
    while read -r dll; do
      grep -qiE "$windows_system_dlls" <<<"$dll" ||
        { echo "package.sh: $(basename "$program") imports $dll, which Windows does not have." >&2; exit 1; }
    done < <(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
  done
  ls "$PWD/$build"/Korimba-*-win64.zip "$PWD/$build"/Korimba-*-win64.exe
}

for kind in "${kinds[@]}"; do
  case "$kind" in
    deb) debian_packages ;;
    windows) windows_packages ;;
  esac
done
