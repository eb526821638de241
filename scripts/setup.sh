#!/usr/bin/env bash
# Installs the Debian packages that building, running, packaging and testing
# Korimba need, when any is missing.
# Usage: scripts/setup.sh [build|package|test|fuzz|bench|windows]...
#
# Waits up to KORIMBA_APT_LOCK_WAIT seconds (default 600) for another package
# manager to let go of apt's locks. Without root it uses sudo; without sudo it
# names the missing packages and the command to install them as root, and
# exits with status 1.
set -euo pipefail

# build: what compiling and running both programs need (the Wayland plugin
# too, so that the window runs natively on a Wayland desktop;
# qt6-translations-l10n: Qt's own dialogs, the save dialog and its overwrite
# prompt, in Japanese; libtag1-dev: TagLib, which korimba-cli --extended reads
# the tags with).
need=(cmake g++ make pkg-config qt6-base-dev qt6-svg-dev libgl-dev fonts-ipafont-gothic qt6-wayland
      qt6-translations-l10n libtag1-dev)
# package: dpkg-shlibdeps computes the dependencies; it needs file.
packaging=(dpkg-dev file)
# fuzz: clang and libclang-rt-14-dev (libFuzzer, clang's sanitizers) build the
# fuzz targets (tests/fuzz/run.sh).
fuzzing=(clang libclang-rt-14-dev)
# windows: the MinGW-w64 cross compiler, GoogleTest's sources to build for it,
# Wine to run the tests (with its preloader, which keeps the addresses Windows
# programs need free: without it a start now and then fails with "failed to
# map the shared user data"), the Japanese locale, under which Wine's ANSI code
# page is 932 (Shift_JIS), and the US English one, under which it is 1252, and
# NSIS, whose makensis makes the installer.
locales_wanted=()
for what in "$@"; do
  case "$what" in
    build) ;;
    package) need+=("${packaging[@]}") ;;
    # openbox and pcmanfm: a window manager, and a file manager to drag from;
    # what fuzz needs, for the fuzz targets; systemd: systemd-analyze verifies korimba-cli's user units;
    # mpv, VLC (vlc-bin, vlc-plugin-base), Audacious (audacious, headless) and chromium play and open
    # the lists; locales: the sources from which a test makes locales that are not UTF-8
    test) need+=("${packaging[@]}" libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth x11-utils imagemagick
                 xdotool desktop-file-utils weston lintian man-db bash-completion zsh fish openbox pcmanfm
                 "${fuzzing[@]}" systemd mpv vlc-bin vlc-plugin-base audacious chromium locales) ;;
    fuzz) need+=("${fuzzing[@]}") ;;
    # ffmpeg encodes the real media files that the tag reading is measured on.
    bench) need+=(findutils bfs fd-find time util-linux util-linux-extra mount e2fsprogs libbenchmark-dev libfuse3-dev fuse3
                  ffmpeg) ;;
    # Xvfb, openbox, pcmanfm, xdotool, x11-utils (xwininfo), imagemagick
    # (screenshots) and a Japanese font: the window program's end-to-end tests; mpv
    # plays a list that korimba-cli.exe made.
    windows) need+=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools wine wine64 wine64-preloader
                    googletest locales nsis mpv xvfb xauth x11-utils xdotool openbox pcmanfm imagemagick fonts-ipafont-gothic)
             locales_wanted+=(ja_JP.UTF-8 en_US.UTF-8) ;;
    *) echo "setup: unknown part '$what' (build, package, test, fuzz, bench or windows)." >&2; exit 2 ;;
  esac
done

# Generates the locales asked for that the C library does not have yet.
generate_locales() {
  local wanted missing_locales=() root=()
  for wanted in "${locales_wanted[@]}"; do
    # locale -a spells "ja_JP.UTF-8" as "ja_JP.utf8".
    locale -a 2>/dev/null | grep -qix "${wanted%%.*}.utf-\?8" || missing_locales+=("$wanted")
  done
  [ ${#missing_locales[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || {
      echo "setup: the locales ${missing_locales[*]} are missing; as root, add them to /etc/locale.gen and run locale-gen." >&2
      exit 1
    }
    root=(sudo)
  fi
  echo "setup: generating the locales ${missing_locales[*]}" >&2
  for wanted in "${missing_locales[@]}"; do
    "${root[@]}" sed -i -E "s/^#[[:space:]]*(${wanted//./\\.}[[:space:]]+UTF-8)/\\1/" /etc/locale.gen
    grep -qE "^${wanted//./\\.}[[:space:]]+UTF-8" /etc/locale.gen ||
      echo "$wanted UTF-8" | "${root[@]}" tee -a /etc/locale.gen >/dev/null
  done
  "${root[@]}" locale-gen >/dev/null
}

missing=()
for pkg in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
if [ ${#missing[@]} -eq 0 ]; then
  generate_locales
  exit 0
fi
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    {
      echo "setup: these Debian packages are missing: ${missing[*]}"
      echo "setup: you are not root and there is no sudo; install them as root, then run this again:"
      echo "  su -c 'apt-get update && apt-get install --no-install-recommends ${missing[*]}'"
    } >&2
    exit 1
  fi
  as_root=(sudo)
fi

lock_wait=${KORIMBA_APT_LOCK_WAIT:-600}
[[ "$lock_wait" =~ ^[0-9]+$ ]] || { echo "setup: KORIMBA_APT_LOCK_WAIT must be seconds, not '$lock_wait'." >&2; exit 2; }

# The process holding a lock on FILE (apt and dpkg take fcntl locks, which
# /proc/locks lists by device and inode, "MAJOR:MINOR:INODE"), or nothing.
lock_holder() {
  local dev inode id
  read -r dev inode < <(stat -c '%d %i' "$1" 2>/dev/null) || return 0
  id=$(printf '%02x:%02x:%s' $(((dev >> 8) & 0xfff)) $(((dev & 0xff) | ((dev >> 12) & 0xfff00))) "$inode")
  awk -v id="$id" '$6 == id { print $5; exit }' /proc/locks
}

# Returns once no other process holds FILE, or after $lock_wait seconds.
# apt-get update cannot wait for its lists lock itself.
wait_for_lock() {
  local file=$1 holder waited=0
  while holder=$(lock_holder "$file") && [ -n "$holder" ]; do
    if [ "$waited" -eq 0 ]; then
      echo "setup: waiting up to ${lock_wait} s for $(cat "/proc/$holder/comm" 2>/dev/null || echo "another program")" \
        "(process $holder) to release $file." >&2
    fi
    [ "$waited" -lt "$lock_wait" ] || { echo "setup: $file is still held; giving up." >&2; return 1; }
    sleep 2
    waited=$((waited + 2))
  done
}

apt_state() { apt-config shell dir "$1" | sed -E "s/^dir='(.*)'$/\1/"; }
lists_lock="$(apt_state Dir::State::lists/d)lock"
dpkg_lock="$(dirname "$(apt_state Dir::State::status/f)")/lock-frontend"

echo "setup: installing ${missing[*]}" >&2
# No debconf dialog: nobody answers it. Given to apt-get itself, since sudo
# resets the environment.
apt_get=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$lock_wait")
wait_for_lock "$lists_lock"
"${apt_get[@]}" update -qq
wait_for_lock "$dpkg_lock"
# -q still prints a line per package, so that a long first install is not silent.
"${apt_get[@]}" install -y -q --no-install-recommends "${missing[@]}"
generate_locales
