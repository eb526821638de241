#!/bin/sh
# Runs a Windows test program under Wine with no X server: in a Wine prefix of
# its own, made for the run and removed after it (some 700 MB), whose display
# driver is Wine's windowless one, so that windows can be made, laid out and
# measured. The Japanese locale gives the ANSI code page 932 and
# Japanese fonts; DPI is the system's DPI for this run (the prefix's LogPixels).
# Usage: headless.sh WINE WINESERVER PREFIX DPI PROGRAM [ARGUMENT...]
set -eu
wine=$1
server=$2
prefix=$3
dpi=$4
shift 4
WINEPREFIX=$prefix
WINEDEBUG=${WINEDEBUG:-fixme-all}
LANG=ja_JP.UTF-8
export WINEPREFIX WINEDEBUG LANG
case "$wine" in
  */wine64) WINELOADER=$wine; export WINELOADER ;;
esac
unset DISPLAY WAYLAND_DISPLAY
# This prefix's server ends with the run, and the prefix goes.
trap '"$server" -k 2>/dev/null || true; timeout 30 "$server" -w 2>/dev/null || true; rm -rf "$prefix"' EXIT
rm -rf "$prefix"
mkdir -p "$prefix"
"$wine" wineboot -i </dev/null >/dev/null 2>&1
"$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1
"$server" -w
"$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f </dev/null >/dev/null 2>&1
"$server" -w
"$wine" "$@"
