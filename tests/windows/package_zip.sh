#!/bin/sh
# The portable zip, unpacked: it holds exactly the programs, README.txt and
# LICENSE.txt (the texts as Notepad reads them: UTF-8 with a byte-order mark,
# CR LF lines); the programs import no DLL but the system's, and korimba.exe
# is a GUI program, korimba-cli.exe a console one; korimba-cli.exe
# run from the unpacked folder writes a playlist, with the settings of a
# TOVEN.ini beside it when one is there (the portable way). Each program
# carries its version resource (Properties, Details).
# Usage: package_zip.sh WINE-RUN OBJDUMP SYSTEM-FOLDER ZIP VERSION WORK-FOLDER EXPECTED-FILE...
# (an empty EXPECTED-FILE stands for none)
# (SYSTEM-FOLDER: the Wine prefix's windows/system32)
set -eu
run=$1 objdump=$2 system32=$3 zip=$4 version=$5 work=$6
shift 6
fail() { echo "FAIL: $*" >&2; exit 1; }
# shellcheck source=tests/windows/version_resource.sh
. "$(dirname "$0")/version_resource.sh"
to_windows() { printf 'Z:%s' "$1" | tr / '\\'; }

rm -rf "$work"
mkdir -p "$work/unpacked" "$work/tree/Music"
(cd "$work/unpacked" && cmake -E tar xf "$zip") || fail "cannot unpack $zip"

# Exactly the expected files, at the top, no folder.
printf '%s\n' "$@" | sed '/^$/d' | sort >"$work/expected-files"
(cd "$work/unpacked" && find . -mindepth 1 | sed 's|^\./||' | sort) >"$work/files"
cmp -s "$work/files" "$work/expected-files" ||
  fail "the zip holds: $(tr '\n' ' ' <"$work/files")(expected: $(tr '\n' ' ' <"$work/expected-files"))"

# Notepad's UTF-8: a byte-order mark, every line ending in CR LF.
for text in README.txt LICENSE.txt; do
  lines=$(wc -l <"$work/unpacked/$text")
  [ "$lines" -gt 0 ] && [ "$(grep -c "$(printf '\r')\$" "$work/unpacked/$text")" -eq "$lines" ] ||
    fail "$text has lines that do not end in CR LF"
done
[ "$(head -c 3 "$work/unpacked/README.txt" | od -An -tx1 | tr -d ' ')" = efbbbf ] ||
  fail "README.txt does not start with the UTF-8 byte-order mark"
head -n 1 "$work/unpacked/README.txt" | grep -qF "Korimba $version" || fail "README.txt does not name version $version"
for word in TOVEN.ini '%APPDATA%\korimba' 'korimba-cli.exe' 'アンインストール' 'uninstall'; do
  grep -qF "$word" "$work/unpacked/README.txt" || fail "README.txt does not mention $word"
done

# No DLL that Windows does not have (libstdc++, libgcc, winpthread...): each
# imported one is in the Wine prefix's system folder.
[ -d "$system32" ] || fail "no system folder at $system32"
for program in "$work"/unpacked/*.exe; do
  "$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p' | while read -r dll; do
    [ -n "$(find "$system32" -maxdepth 1 -iname "$dll")" ] ||
      fail "$(basename "$program") imports $dll, which Windows does not have"
  done
done

# The window program opens no console; korimba-cli.exe is a console program.
subsystem() { "$objdump" -p "$1" | sed -n 's/^Subsystem[[:space:]]*[0-9a-fA-F]*[[:space:]]*//p'; }
[ ! -f "$work/unpacked/korimba.exe" ] || [ "$(subsystem "$work/unpacked/korimba.exe")" = "(Windows GUI)" ] ||
  fail "korimba.exe is no GUI program: $(subsystem "$work/unpacked/korimba.exe")"
[ "$(subsystem "$work/unpacked/korimba-cli.exe")" = "(Windows CUI)" ] ||
  fail "korimba-cli.exe is no console program: $(subsystem "$work/unpacked/korimba-cli.exe")"

# Properties, Details.
for program in "$work"/unpacked/*.exe; do check_version_resource "$program" "$version"; done

: >"$work/tree/Music/01 intro.mp3"
music=$(to_windows "$work/tree/Music")
expected_list() { printf '%s\\01 intro.mp3\r\n\r\n' "$music"; }

# korimba-cli.exe from the zip writes a playlist.
"$run" "$work/unpacked/korimba-cli.exe" -q -o "$(to_windows "$work/given.m3u")" "$music" 2>"$work/stderr" ||
  fail "korimba-cli.exe from the zip: exit status $? ($(cat "$work/stderr"))"
[ "$(od -An -v -tx1 "$work/given.m3u")" = "$(expected_list | od -An -v -tx1)" ] ||
  fail "the playlist of korimba-cli.exe from the zip: $(od -c "$work/given.m3u")"

# A TOVEN.ini beside the programs is their settings: its designated location is the output.
printf '1,"%s",0,0,1\r\n' "$(to_windows "$work/beside.m3u")" >"$work/unpacked/TOVEN.ini"
"$run" "$work/unpacked/korimba-cli.exe" -q "$music" 2>"$work/stderr" ||
  fail "korimba-cli.exe with TOVEN.ini beside it: exit status $? ($(cat "$work/stderr"))"
[ -f "$work/beside.m3u" ] || fail "the TOVEN.ini beside korimba-cli.exe was not used ($(cat "$work/stderr"))"
[ "$(od -An -v -tx1 "$work/beside.m3u")" = "$(expected_list | od -An -v -tx1)" ] ||
  fail "the playlist at the location of the TOVEN.ini beside: $(od -c "$work/beside.m3u")"
echo "the zip holds $(tr '\n' ' ' <"$work/files")and runs unpacked"
