#!/usr/bin/env bash
# The systemd user service and timer that keep a recently-added playlist
# fresh, as installed below ROOT with PREFIX: both where the user manager
# looks, ExecStart naming the installed program, `systemd-analyze verify`
# silent on them, and the README's cron line, run with the example
# refresh.env, writing the playlist of file URLs it promises. Then the service's
# own ExecStart, run as the user manager runs it (its Environment=, then
# refresh.env; ${NAME} one argument, $NAME split at blanks), and its result
# judged as the manager judges it (status 0 or one of SuccessExitStatus=):
#   everything written                 success
#   written, a folder unreadable (3)   success, the warning on stderr (the journal)
#   the folder gone, nothing written   failed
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

# The service as the user manager runs it, with the same refresh.env.
service=$units/korimba-refresh.service
exec_start=$(sed -n 's/^ExecStart=//p' "$service")
defaults=$(sed -n 's/^Environment=//p' "$service")
successes=" 0 $(sed -n 's/^SuccessExitStatus=//p' "$service" | tr '\n' ' ') "
command=$(sed -E 's/\$\{([A-Za-z_][A-Za-z0-9_]*)\}/"${\1}"/g' <<<"$exec_start")
# Runs the service once; its verdict in $verdict, its stderr in $said.
as_user=()
run_service() {
  local status=0
  said=$(cd / && "${as_user[@]}" env -i PATH="$PATH" HOME="$home" bash -c \
    'root=$3; eval "export $1"; set -a; . "$HOME/.config/korimba/refresh.env"; set +a; eval "set -- $2"; "$root$@"' \
    service "$defaults" "$command" "$root" 2>&1) || status=$?
  case "$successes" in *" $status "*) verdict="success (status $status)" ;; *) verdict="failed (status $status)" ;; esac
}
rm -f "$home/My Music/recent.m3u"
run_service
[ "$verdict" = "success (status 0)" ] && [ -z "$said" ] || fail "the service, everything written: $verdict, says: $said"
got=$(cat "$home/My Music/recent.m3u" 2>/dev/null; printf x)
[ "${got%x}" = "file://$(url_path "$home/My Music/Albums/a b.mp3")"$'\r\n\r\n' ] ||
  fail "the service wrote: $(od -c "$home/My Music/recent.m3u" 2>&1 | head -5)"
# A folder the service cannot read (a music partition's lost+found): written,
# with a warning. Root reads every folder, so as root the service runs
# without the capabilities that let it.
mkdir "$home/My Music/Albums/lost+found"
chmod 000 "$home/My Music/Albums/lost+found"
[ "$(id -u)" -eq 0 ] && as_user=(setpriv --bounding-set=-dac_override,-dac_read_search --)
rm -f "$home/My Music/recent.m3u"
run_service
as_user=()
chmod 755 "$home/My Music/Albums/lost+found"
[ "$verdict" = "success (status 3)" ] || fail "the service, a folder unreadable: $verdict, not a success with status 3 ($said)"
[[ $said == *"warning: cannot read the folder"*"lost+found"* ]] || fail "the service, a folder unreadable: no warning for the journal: $said"
[ -s "$home/My Music/recent.m3u" ] || fail "the service, a folder unreadable: no playlist"
rm -rf "$home/My Music"
run_service
[ "$verdict" = "failed (status 1)" ] || fail "the service, the folder gone: $verdict, not failed with status 1 ($said)"

[ "$failures" -eq 0 ] || exit 1
echo "refresh units: ok"
