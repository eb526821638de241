#!/usr/bin/env bash
# Real players (mpv, VLC, Audacious) read korimba-cli's lists of a library whose names players
# misread most easily: "#" starting a folder's name and inside one, a leading
# blank, "?", "%41", "&", a name that reads as an address ("http:x"), Japanese,
# an accent composed (NFC) and decomposed (NFD), an emoji, a byte that is not
# UTF-8. Beside them lie a file older than the threshold, trash folders and a
# Mac's "._" companion: none may be played. Each entry must be opened as the
# file it names, and nothing else.
#   relative: `--relative -o MUSIC/recent.m3u MUSIC`, the folder then moved to
#             a stick (a name with a blank), played from another folder;
#   urls:     `--urls`, played from another folder.
# VLC reads a relative entry as an address, so its relative list is made of
# the names it can read in a path (no "#", "?", "%", every byte UTF-8), and
# Audacious takes a list's bytes that are not UTF-8 for Latin-1, so its
# relative list has every name but that one; mpv's has every name.
# Usage: players_read.sh KORIMBA_CLI relative|urls mpv|vlc|audacious
set -euo pipefail
program=$(realpath "$1") form=$2 player=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/korimba-players-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "players ($form, $player): FAIL: $*" >&2; exit 1; }
export LC_ALL=C.UTF-8 HOME=$work/home
mkdir -p "$HOME"

# A WAV file of a tenth of a second of silence (8 kHz, 8 bits, mono): 844 bytes.
tone() {
  mkdir -p "$(dirname "$1")"
  { printf 'RIFF\x44\x03\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x40\x1f\x00\x00\x40\x1f\x00\x00'
    printf '\x01\x00\x08\x00data\x20\x03\x00\x00'
    head -c 800 /dev/zero | tr '\0' '\200'; } >"$1"
}

# Names every player reads in a plain path, and those VLC does not.
plain=(" Intro/a.wav" "Other/x.wav" "Other/Rock & Roll.wav" "http:x.wav" "C:x.wav" "日本語/曲.wav"
       $'Other/caf\xC3\xA9 NFC.wav' $'Other/cafe\xCC\x81 NFD.wav' $'Other/\xF0\x9F\x8E\xB5.wav'
       "Other/a+b;c=d,e'f(g).wav" "Albums/a b/one.wav")
addresses=("#1 Record/01 Feel.wav" "Other/Track #3.wav" "Other/Why?.wav" "Other/%41 decoded.wav" "Other/100%.wav")
not_utf8=($'Other/lat\xE9.wav')
names=("${plain[@]}")
case "$form.$player" in
  relative.vlc) ;;
  relative.audacious) names+=("${addresses[@]}") ;;
  *) names+=("${addresses[@]}" "${not_utf8[@]}") ;;
esac

cd "$work"
for name in "${names[@]}"; do tone "MUSIC/$name"; done
# Never to be played: too old, deleted, a Mac's companion.
tone "MUSIC/#1 Record/00 old.wav"
touch -d 2000-01-01 "MUSIC/#1 Record/00 old.wav"
tone "MUSIC/.Trashes/501/deleted.wav"
tone "MUSIC/.Trash-1000/files/gone.wav"
tone 'MUSIC/$RECYCLE.BIN/S-1-5-21/$R1.wav'
tone "MUSIC/Other/._x.wav"
mkdir -p elsewhere stick

case "$form" in
  relative)
    "$program" --quiet --relative --days 30 -o MUSIC/recent.m3u MUSIC || fail "korimba-cli ended with status $?"
    grep -q "$work" MUSIC/recent.m3u && fail "the list names the folder where it was made"
    mv MUSIC "stick/MUSIC copy"
    music="$work/stick/MUSIC copy" ;;
  urls)
    "$program" --quiet --urls --days 30 -o MUSIC/recent.m3u MUSIC || fail "korimba-cli ended with status $?"
    music="$work/MUSIC" ;;
  *) fail "unknown form" ;;
esac
list="$music/recent.m3u"
lines=$(grep -cv $'^\r$' "$list" || true)
[ "$lines" -eq "${#names[@]}" ] || fail "the list has $lines entries, not ${#names[@]}: $(cat -A "$list")"

# What the player should open: each file of the library, by its full path, once.
expected=$(for name in "${names[@]}"; do printf '%s\n' "$music/$name"; done | sort)
cd elsewhere
case "$player" in
  mpv)
    status=0
    timeout 120 mpv --no-config --ao=null --vo=null --term-playing-msg='played ${path}' --playlist="$list" \
      </dev/null >"$work/player.out" 2>&1 || status=$?
    # A relative entry is joined to the list's folder as it is written ("./#1 Record").
    opened=$(sed -n 's/^played //p' "$work/player.out" | sed 's|/\./|/|g' | sort) ;;
  vlc)
    # VLC refuses to run as root: then it runs as nobody, who may read the tree.
    as=()
    if [ "$(id -u)" -eq 0 ]; then
      chmod -R a+rX "$work"
      mkdir -p "$work/vlc-home" && chmod 777 "$work/vlc-home"
      as=(setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$work/vlc-home")
      "${as[@]}" test -r "$list" || fail "nobody may not read $list: give TMPDIR a folder that others may enter"
    fi
    status=0
    timeout 120 "${as[@]}" cvlc -I dummy --play-and-exit --no-media-library --aout=dummy --vout=dummy -vv "$list" \
      </dev/null >"$work/player.out" 2>&1 || status=$?
    # Every input opened (the list itself aside), its URL decoded to the path.
    opened=$(sed -n "s|.* main input debug: \`file://\\(.*\\)' successfully opened\$|\\1|p" "$work/player.out" |
      while IFS= read -r url; do printf '%b\n' "${url//%/\\x}"; done | grep -avxF "$list" | sort) ;;
  audacious)
    # Headless, on a sound device that takes anything (ALSA's null device), on
    # no session bus: an Audacious running elsewhere cannot take the list.
    mkdir -p "$HOME/.config"
    printf 'pcm.!default { type null }\n' >"$HOME/.asoundrc"
    status=0
    timeout 120 env -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY -u WAYLAND_DISPLAY PULSE_SERVER=none \
      XDG_CONFIG_HOME="$HOME/.config" XDG_RUNTIME_DIR="$HOME" audacious --headless --quit-after-play -V "$list" \
      </dev/null >"$work/player.out" 2>&1 || status=$?
    # Each entry as Audacious took it in; each one it played set up the output once.
    opened=$(sed -n 's|.*\[add_file\]: Adding file: file://||p' "$work/player.out" |
      while IFS= read -r url; do printf '%b\n' "${url//%/\\x}"; done | sed 's|/\./|/|g' | sort)
    played=$(grep -ac '\[setup_output\]: \(Setup\|Reuse\) output' "$work/player.out" || true)
    [ "$played" -eq "${#names[@]}" ] || fail "audacious played $played of ${#names[@]} entries: $(tail -n 30 "$work/player.out")" ;;
  *) fail "unknown player" ;;
esac
[ "$status" -eq 0 ] || fail "$player ended with status $status: $(tail -n 20 "$work/player.out")"
[ "$opened" = "$expected" ] ||
  fail "$player did not open exactly the list's files:
$(diff <(printf '%s\n' "$expected") <(printf '%s\n' "$opened") | cat -A)
the list:
$(cat -A "$list")"
echo "players ($form, $player): ${#names[@]} of ${#names[@]} entries opened, nothing else"
