#!/bin/sh
# The installer, run silently (/S) in a Wine prefix of its own: it installs
# the expected files and its uninstaller for the current user, the Start menu
# entry and the Apps & features entry (the user's Uninstall key, with the
# version); the installed korimba-cli.exe writes a playlist, with the
# settings of %APPDATA%\korimba\TOVEN.ini; the uninstaller (/S) removes the
# files, the folder, the entry and the key, and leaves the settings as they
# were. The same for all users (/AllUsers) in a folder given with /D=, and
# an upgrade without /D= installs over it there. While a program of the
# installation runs, the installer and the uninstaller end with status 1 and
# change nothing. The installer and the uninstaller carry version resources.
# Usage: package_installer.sh WINE WINESERVER INSTALLER VERSION WORK-FOLDER EXPECTED-FILE...
# (an empty EXPECTED-FILE stands for none)
set -eu
wine=$1 server=$2 installer=$3 version=$4 work=$5
shift 5
fail() { echo "FAIL: $*" >&2; exit 1; }
# shellcheck source=tests/windows/version_resource.sh
. "$(dirname "$0")/version_resource.sh"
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

# Properties, Details of the installer and the uninstaller.
for program in "$installer" "$installed/Uninstall.exe"; do check_version_resource "$program" "$version"; done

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

# While korimba-cli.exe runs (it waits for its PATH list on a pipe that only
# this script holds open for writing, so that it ends when the script lets
# go), neither the installer nor the uninstaller (run in place, to see its
# status) touches the installation: each ends with status 1, and the files,
# the key and the Start menu entry stay as they were.
mkfifo "$work/paths"
exec 3<>"$work/paths"
# (A subshell of its own that has let go of the writing end, not a redirection
# of the function call, which the shell undoes by keeping a copy.)
(
  exec 3>&-
  in_prefix "$wine" "$install\\korimba-cli.exe" -q --files-from - -o "$(to_windows "$work/held.m3u")"
) <"$work/paths" >"$work/held.log" 2>&1 &
held=$!
tries=0
until in_prefix "$wine" winedbg --command 'info proc' 2>/dev/null 3>&- | grep -qi "'korimba-cli.exe'"; do
  tries=$((tries + 1))
  [ "$tries" -lt 600 ] || fail "korimba-cli.exe did not start: $(cat "$work/held.log")"
  kill -0 "$held" 2>/dev/null || fail "korimba-cli.exe ended at once: $(cat "$work/held.log")"
done
printf 'changed\r\n' >"$installed/README.txt"
status=0
in_prefix "$wine" "$installer" /S >"$work/install-held.log" 2>&1 3>&- || status=$?
[ "$status" -eq 1 ] || fail "the installer while korimba-cli.exe runs: exit status $status, not 1"
[ "$(cat "$installed/README.txt")" = "$(printf 'changed\r')" ] || fail "the installer while korimba-cli.exe runs replaced files"
status=0
in_prefix "$wine" "$install\\Uninstall.exe" /S "_?=$install" >"$work/uninstall-held.log" 2>&1 3>&- || status=$?
[ "$status" -eq 1 ] || fail "the uninstaller while korimba-cli.exe runs: exit status $status, not 1"
[ -f "$installed/korimba-cli.exe" ] && [ -f "$installed/README.txt" ] || fail "the uninstaller while korimba-cli.exe runs removed files"
in_prefix "$wine" reg query "$key" >/dev/null 2>&1 3>&- || fail "the uninstaller while korimba-cli.exe runs removed the key"
[ -z "$shortcut" ] || [ -f "$shortcut" ] || fail "the uninstaller while korimba-cli.exe runs removed the Start menu entry"
printf '%s\n' "$music" >&3
exec 3>&-
wait "$held" || fail "korimba-cli.exe held: exit status $? ($(cat "$work/held.log"))"
[ -f "$work/held.m3u" ] || fail "korimba-cli.exe held wrote nothing: $(cat "$work/held.log")"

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
# An upgrade without /D= installs over the installation there, in its folder.
in_prefix "$wine" "$installer" /S /AllUsers >"$work/upgrade-all.log" 2>&1 ||
  fail "the upgrade with /AllUsers: exit status $? ($(cat "$work/upgrade-all.log"))"
program_files=$(unix_path "$(in_prefix "$wine" cmd /c 'echo %ProgramFiles%' 2>/dev/null | tr -d '\r')")
[ ! -e "$program_files/Korimba" ] || fail "the upgrade installed a second copy in $program_files/Korimba"
in_prefix "$wine" reg query "$machine_key" /v InstallLocation 2>&1 | tr -d '\r' | grep -qF 'C:\Tools\Korimba' ||
  fail "after the upgrade the key $machine_key does not name C:\Tools\Korimba"
in_prefix "$wine" 'C:\Tools\Korimba\Uninstall.exe' /S >"$work/uninstall-all.log" 2>&1 ||
  fail "the uninstaller for all users: exit status $? ($(cat "$work/uninstall-all.log"))"
in_prefix timeout 300 "$server" -w || fail "the uninstaller for all users did not end"
[ ! -e "$given" ] || fail "left installed for all users: $(ls -A "$given")"
[ ! -e "$common_programs/Korimba.lnk" ] || fail "the Start menu entry for all users was left"
! in_prefix "$wine" reg query "$machine_key" >/dev/null 2>&1 || fail "the key $machine_key was left"

# The same upgrade for the user alone.
in_prefix "$wine" "$installer" /S '/D=C:\Mine\Korimba' >"$work/install-mine.log" 2>&1 ||
  fail "the installer with /D=C:\Mine\Korimba: exit status $? ($(cat "$work/install-mine.log"))"
in_prefix "$wine" "$installer" /S >"$work/upgrade-mine.log" 2>&1 ||
  fail "the upgrade for the user: exit status $? ($(cat "$work/upgrade-mine.log"))"
[ ! -e "$installed" ] || fail "the upgrade for the user installed a second copy in $installed"
in_prefix "$wine" reg query "$key" /v InstallLocation 2>&1 | tr -d '\r' | grep -qF 'C:\Mine\Korimba' ||
  fail "after the upgrade the key $key does not name C:\Mine\Korimba"
echo "installed, used and uninstalled for the user, the settings left; and for all users in a given folder;" \
  "upgrades stay in their folder; nothing changes while Korimba runs"
