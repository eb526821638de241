#!/usr/bin/env bash
# The systemd user service and timer that keep a recently-added playlist
# fresh, as installed below ROOT with PREFIX: both where the user manager
# looks, ExecStart naming the installed program, `systemd-analyze verify`
# silent on them, and the README's cron line, run with the example
# refresh.env, writing the playlist of file URLs it promises.
# Usage: refresh_units_check.sh ROOT PREFIX SOURCE_DIR
#        refresh_units_check.sh --install BUILD_DIR SOURCE_DIR  (installs the cli component first)
set -euo pipefail
failures=0
fail() { echo "refresh units: FAIL: $*" >&2; failures=$((failures + 1)); }

work=$(mktemp -d "${TMPDIR:-/tmp}/korimba-units-XXXXXX")
trap 'rm -rf "$work"' EXIT
if [ "$1" = --install ]; then
  build=$2 source=$3
  prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:[A-Z]*=//p' "$build/CMakeCache.txt")
  root=$work/installed
  DESTDIR=$root cmake --install "$build" --component cli >/dev/null
else
  root=$1 prefix=$2 source=$3
fi
units=$root$prefix/lib/systemd/user
program=$prefix/bin/korimba-cli

for unit in korimba-refresh.service korimba-refresh.timer; do
  [ -f "$units/$unit" ] || fail "no $prefix/lib/systemd/user/$unit"
done
[ "$failures" -eq 0 ] || exit 1
grep -qx "ExecStart=$program --quiet .*" "$units/korimba-refresh.service" ||
  fail "ExecStart does not name $program: $(grep ExecStart= "$units/korimba-refresh.service")"
[ -x "$root$program" ] || fail "no program at $program"

# verify takes a root only for system units: the files are the same, and
# the targets they name come from this machine's systemd.
scratch=$work/verify
mkdir -p "$scratch/etc/systemd/system" "$scratch/usr/lib/systemd/system" "$scratch$prefix/bin" "$work/run"
chmod 700 "$work/run"
cp "$units"/korimba-refresh.* "$scratch/etc/systemd/system/"
cp /usr/lib/systemd/system/*.target "$scratch/usr/lib/systemd/system/"
cp "$root$program" "$scratch$program"
status=0
said=$(XDG_RUNTIME_DIR=$work/run MANPATH=$root$prefix/share/man \
  systemd-analyze --root="$scratch" verify korimba-refresh.timer korimba-refresh.service 2>&1) || status=$?
[ "$status" -eq 0 ] && [ -z "$said" ] || fail "systemd-analyze verify (status $status) says: $said"

# The README's cron line with the example refresh.env, set for a folder with a blank in its name.
example=$root$prefix/share/doc/korimba-cli/examples/refresh.env
[ -f "$example" ] || fail "no example at $prefix/share/doc/korimba-cli/examples/refresh.env"
cron=$(sed -n 's/^    0 \* \* \* \* //p' "$source/README.md")
[ -n "$cron" ] || fail "the README has no hourly cron line"
home=$work/home
mkdir -p "$home/.config/korimba" "$home/My Music/Albums"
: >"$home/My Music/Albums/a b.mp3"
sed -e "s|^KORIMBA_FOLDER=.*|KORIMBA_FOLDER=\"$home/My Music\"|" \
    -e "s|^KORIMBA_OUTPUT=.*|KORIMBA_OUTPUT=\"$home/My Music/recent.m3u\"|" "$example" >"$home/.config/korimba/refresh.env"
status=0
said=$(cd / && HOME=$home PATH="$root$prefix/bin:$PATH" sh -c "$cron" 2>&1) || status=$?
[ "$status" -eq 0 ] && [ -z "$said" ] || fail "the cron line (status $status) says: $said"
# The path percent-encoded, byte by byte: only A-Z a-z 0-9 - . _ ~ / stay.
url_path() {
  local LC_ALL=C text=$1 out='' c i
  for ((i = 0; i < ${#text}; i++)); do
    c=${text:i:1}
    case $c in
      [A-Za-z0-9._~/-]) out+=$c ;;
      *) printf -v c '%%%02X' "'$c"; out+=$c ;;
    esac
  done
  printf '%s' "$out"
}
got=$(cat "$home/My Music/recent.m3u" 2>/dev/null; printf x)
[ "${got%x}" = "file://$(url_path "$home/My Music/Albums/a b.mp3")"$'\r\n\r\n' ] || fail "the cron line wrote: $(od -c "$home/My Music/recent.m3u" 2>&1 | head -5)"

[ "$failures" -eq 0 ] || exit 1
echo "refresh units: ok"
