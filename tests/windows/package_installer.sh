#!/bin/sh
# The installer, run silently (/S) in a Wine prefix of its own: it installs
# the expected files and its uninstaller for the current user, the Start menu
# entry and the Apps & features entry (the user's Uninstall key, with the
# version); the installed korimba-cli.exe writes a playlist, with the
# settings of %APPDATA%\korimba\TOVEN.ini; the uninstaller (/S) removes the
# files, the folder, the entry and the key, and leaves the settings as they
# were. The same for all users (/AllUsers) in a folder given with /D=.
# Usage: package_installer.sh WINE WINESERVER INSTALLER VERSION WORK-FOLDER EXPECTED-FILE...
# (an empty EXPECTED-FILE stands for none)
set -eu
wine=$1 server=$2 installer=$3 version=$4 work=$5
shift 5
fail() { echo "FAIL: $*" >&2; exit 1; }
to_windows() { printf 'Z:%s' "$1" | tr / '\\'; }

prefix=$work/prefix
# Wine in this prefix alone, with no display (nothing to show), names in UTF-8.
in_prefix() {
  env -u DISPLAY -u WAYLAND_DISPLAY WINEPREFIX="$prefix" WINEDEBUG=fixme-all LC_ALL=ja_JP.UTF-8 \
    ${wineloader:+WINELOADER="$wineloader"} "$@"
}
wineloader=
case "$wine" in */wine64) wineloader=$wine ;; esac
# Ends the prefix's server and whatever runs in it, then removes the prefix.
end_prefix() {
  in_prefix "$server" -k 2>/dev/null || true
  in_prefix timeout 60 "$server" -w 2>/dev/null || true
  rm -rf "$prefix"
}
trap end_prefix EXIT
rm -rf "$work"
mkdir -p "$work/tree/Music"
in_prefix "$wine" wineboot -i >"$work/wineboot.log" 2>&1 || fail "cannot make a Wine prefix: $(cat "$work/wineboot.log")"

in_prefix "$wine" "$installer" /S >"$work/install.log" 2>&1 || fail "the installer: exit status $? ($(cat "$work/install.log"))"

# Apps & features: the user's Uninstall key.
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Korimba'
in_prefix "$wine" reg query "$key" >"$work/key" 2>&1 || fail "no key $key: $(cat "$work/key")"
value() { tr -d '\r' <"$work/key" | sed -n "s/^ *$1 *REG_SZ *//p"; }
[ "$(value DisplayName)" = Korimba ] || fail "DisplayName: '$(value DisplayName)'"
[ "$(value DisplayVersion)" = "$version" ] || fail "DisplayVersion: '$(value DisplayVersion)', not $version"
[ -n "$(value Publisher)" ] || fail "no Publisher"
install=$(value InstallLocation)
case "$install" in
  *'\AppData\Local\Programs\Korimba') ;;
  *) fail "installed in '$install', not the user's Programs folder" ;;
esac
[ "$(value UninstallString)" = "\"$install\\Uninstall.exe\"" ] || fail "UninstallString: '$(value UninstallString)'"
case "$(value DisplayIcon)" in
  "\"$install\\"*'.exe",0') ;;
  *) fail "DisplayIcon: '$(value DisplayIcon)'" ;;
esac

# Exactly the expected files and the uninstaller.
unix_path() { in_prefix "$wine" winepath -u "$1" 2>/dev/null | tr -d '\r'; }
installed=$(unix_path "$install")
appdata=$(unix_path "$(in_prefix "$wine" cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')")
[ -d "$installed" ] && [ -d "$appdata" ] || fail "no installation folder '$installed' or %APPDATA% '$appdata'"
printf '%s\n' "$@" Uninstall.exe | sed '/^$/d' | sort >"$work/expected-files"
(cd "$installed" && find . -mindepth 1 | sed 's|^\./||' | sort) >"$work/files"
cmp -s "$work/files" "$work/expected-files" ||
  fail "installed: $(tr '\n' ' ' <"$work/files")(expected: $(tr '\n' ' ' <"$work/expected-files"))"

# The Start menu entry opens the window program.
shortcut="$appdata/Microsoft/Windows/Start Menu/Programs/Korimba.lnk"
case " $* " in
  *" korimba.exe "*)
    [ -f "$shortcut" ] || fail "no Start menu entry: $(ls "$(dirname "$shortcut")")"
    grep -qaF "$install\\korimba.exe" "$shortcut" || fail "the Start menu entry opens no $install\\korimba.exe" ;;
  *) shortcut= ;;
esac

# The installed korimba-cli.exe reads the user's settings (no TOVEN.ini
# beside it): its designated location is the output.
mkdir -p "$appdata/korimba"
printf '1,"%s",0,0,1\r\n' "$(to_windows "$work/from-appdata.m3u")" >"$appdata/korimba/TOVEN.ini"
cp "$appdata/korimba/TOVEN.ini" "$work/settings-before"
: >"$work/tree/Music/01 intro.mp3"
music=$(to_windows "$work/tree/Music")
in_prefix "$wine" "$install\\korimba-cli.exe" -q "$music" >"$work/cli.log" 2>&1 ||
  fail "the installed korimba-cli.exe: exit status $? ($(cat "$work/cli.log"))"
[ "$(od -An -v -tx1 "$work/from-appdata.m3u")" = "$(printf '%s\\01 intro.mp3\r\n\r\n' "$music" | od -An -v -tx1)" ] ||
  fail "the playlist at the location of %APPDATA%\\korimba\\TOVEN.ini: $(od -c "$work/from-appdata.m3u" 2>&1)"

# The uninstaller runs from a copy of itself and returns at once; the prefix's
# server ends when the copy has (bounded).
in_prefix "$wine" "$install\\Uninstall.exe" /S >"$work/uninstall.log" 2>&1 ||
  fail "the uninstaller: exit status $? ($(cat "$work/uninstall.log"))"
in_prefix timeout 300 "$server" -w || fail "the uninstaller did not end"
[ ! -e "$installed" ] || fail "left installed: $(ls -A "$installed")"
[ -z "$shortcut" ] || [ ! -e "$shortcut" ] || fail "the Start menu entry was left"
! in_prefix "$wine" reg query "$key" >/dev/null 2>&1 || fail "the key $key was left"
cmp -s "$appdata/korimba/TOVEN.ini" "$work/settings-before" || fail "the settings were not left as they were"

# For all users (Wine's user is an administrator) into a folder given with
# /D=: the machine's key and Start menu; its uninstaller removes those.
machine_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Korimba'
in_prefix "$wine" "$installer" /S /AllUsers '/D=C:\Tools\Korimba' >"$work/install-all.log" 2>&1 ||
  fail "the installer with /AllUsers /D=: exit status $? ($(cat "$work/install-all.log"))"
given=$(unix_path 'C:\Tools\Korimba')
[ -f "$given/korimba-cli.exe" ] || fail "/D=C:\Tools\Korimba was not the installation folder"
in_prefix "$wine" reg query "$machine_key" /v InstallLocation 2>&1 | tr -d '\r' | grep -qF 'C:\Tools\Korimba' ||
  fail "no key $machine_key naming C:\Tools\Korimba"
! in_prefix "$wine" reg query "$key" >/dev/null 2>&1 || fail "an installation for all users made the user's key"
common_programs=$(unix_path "$(in_prefix "$wine" cmd /c 'echo %ProgramData%' 2>/dev/null | tr -d '\r')")/Microsoft/Windows/"Start Menu"/Programs
[ -z "$shortcut" ] || [ -f "$common_programs/Korimba.lnk" ] || fail "no Start menu entry for all users"
in_prefix "$wine" 'C:\Tools\Korimba\Uninstall.exe' /S >"$work/uninstall-all.log" 2>&1 ||
  fail "the uninstaller for all users: exit status $? ($(cat "$work/uninstall-all.log"))"
in_prefix timeout 300 "$server" -w || fail "the uninstaller for all users did not end"
[ ! -e "$given" ] || fail "left installed for all users: $(ls -A "$given")"
[ ! -e "$common_programs/Korimba.lnk" ] || fail "the Start menu entry for all users was left"
! in_prefix "$wine" reg query "$machine_key" >/dev/null 2>&1 || fail "the key $machine_key was left"
echo "installed, used and uninstalled for the user, the settings left; and for all users in a given folder"
