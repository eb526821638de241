#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Korimba
# need, when any is missing. Usage: scripts/setup.sh [build|test|bench]...
set -euo pipefail

# qt6-translations-l10n: Qt's own dialogs (the save dialog, its overwrite
# prompt) in Japanese.
need=(cmake g++ make pkg-config qt6-base-dev qt6-svg-dev libgl-dev fonts-ipafont-gothic qt6-translations-l10n)
for what in "$@"; do
  case "$what" in
    build) ;;
    test) need+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth x11-utils imagemagick xdotool desktop-file-utils
      openbox pcmanfm) ;;  # a window manager and a file manager to drag from
    bench) need+=(findutils bfs fd-find hyperfine time libbenchmark-dev) ;;
    *) echo "setup: unknown part '$what' (build, test or bench)" >&2; exit 2 ;;
  esac
done

missing=()
for pkg in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}" >&2
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
