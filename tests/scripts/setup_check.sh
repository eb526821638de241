#!/usr/bin/env bash
# scripts/setup.sh on a pretend machine: dpkg-query, id, apt-get and sudo are
# stand-ins that say what the case needs and write down how they were called;
# apt-config is the real one, pointed at lock files of the case's own.
#   nothing missing           nothing is run
#   not root, no sudo         the missing packages and the root command are named; status 1
#   not root, sudo            apt-get runs through sudo (which resets the
#                             environment), with the lock timeout and no debconf
#                             dialog (DEBIAN_FRONTEND=noninteractive)
#   root                      apt-get runs without sudo, and with no dialog either
#   a held lock (each of two) it says it waits, and apt-get runs once the lock is free
#   an unknown part           status 2
# Usage: setup_check.sh SOURCE_DIR
set -euo pipefail
setup=$(realpath "$1")/scripts/setup.sh
failures=0
fail() { echo "setup: FAIL: $*" >&2; failures=$((failures + 1)); }

work=$(mktemp -d "${TMPDIR:-/tmp}/korimba-setup-XXXXXX")
holder=
trap '[ -z "$holder" ] || kill "$holder" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/stubs" "$work/tools" "$work/apt/lists" "$work/apt/dpkg"
: >"$work/apt/dpkg/status"
: >"$work/apt/lists/lock"
: >"$work/apt/dpkg/lock-frontend"
printf 'Dir::State::lists "%s/apt/lists/";\nDir::State::status "%s/apt/dpkg/status";\n' "$work" "$work" \
  >"$work/apt.conf"
export APT_CONFIG="$work/apt.conf" KORIMBA_APT_LOCK_WAIT=60

# Only these tools and the stand-ins are on the PATH, so that no real sudo or apt-get is found.
for tool in bash grep sort stat awk cat sleep sed dirname apt-config perl env; do
  ln -s "$(command -v "$tool")" "$work/tools/$tool"
done
cat >"$work/stubs/dpkg-query" <<'EOF'
#!/bin/sh
# Every package is installed unless the case says none is.
[ "$PRETEND_MISSING" = all ] && exit 1
printf 'install ok installed'
EOF
cat >"$work/stubs/id" <<'EOF'
#!/bin/sh
echo "$PRETEND_UID"
EOF
# Writes down its arguments and whether the lock its command needs is free at
# that moment: update the lists lock, install dpkg's.
cat >"$work/stubs/apt-get" <<EOF
#!/bin/sh
case "\$*" in
  *" update"*) lock="$work/apt/lists/lock" ;;
  *) lock="$work/apt/dpkg/lock-frontend" ;;
esac
if perl -e 'use Fcntl; open(my \$f, "+<", \$ARGV[0]) or exit 2;
            my \$l = pack("s s l l l", F_WRLCK, 0, 0, 0, 0); fcntl(\$f, F_SETLK, \$l) or exit 1' "\$lock"; then
  echo "lock free: apt-get \$*" >>"$work/calls"
else
  echo "lock HELD: apt-get \$*" >>"$work/calls"
fi
echo "apt-get \$*: DEBIAN_FRONTEND=\${DEBIAN_FRONTEND:-}" >>"$work/frontend"
EOF
# As the real sudo does, it runs the command in an environment of its own.
cat >"$work/sudo" <<EOF
#!/bin/sh
echo "sudo \$*" >>"$work/calls"
exec env -i PATH="\$PATH" "\$@"
EOF
chmod +x "$work/stubs/"* "$work/sudo"

# Runs setup.sh with PRETEND_* from the arguments before "--"; status in $status, stderr in $said.
run_setup() {
  rm -f "$work/calls" "$work/frontend"
  status=0
  env "$@" PATH="$work/stubs:$work/tools" bash "$setup" build 2>"$work/stderr" >/dev/null || status=$?
  said=$(cat "$work/stderr")
}
calls() { cat "$work/calls" 2>/dev/null || true; }

run_setup PRETEND_MISSING=none PRETEND_UID=1000
[ "$status" -eq 0 ] || fail "nothing missing: status $status ($said)"
[ -z "$said$(calls)" ] || fail "nothing missing, yet it said '$said' and ran '$(calls)'"

run_setup PRETEND_MISSING=all PRETEND_UID=1000
[ "$status" -eq 1 ] || fail "not root, no sudo: status $status, not 1"
grep -q 'missing: .*cmake.*qt6-wayland' <<<"$said" || fail "not root, no sudo: the packages are not named: $said"
grep -qF "su -c 'apt-get update && apt-get install --no-install-recommends cmake" <<<"$said" ||
  fail "not root, no sudo: no command to run as root: $said"
[ -z "$(calls)" ] || fail "not root, no sudo: it ran $(calls)"

cp "$work/sudo" "$work/stubs/sudo"
run_setup PRETEND_MISSING=all PRETEND_UID=1000
rm "$work/stubs/sudo"
[ "$status" -eq 0 ] || fail "not root, sudo: status $status ($said)"
grep -qE '^sudo .*apt-get -o DPkg::Lock::Timeout=60 update -qq$' <<<"$(calls)" ||
  fail "not root, sudo: no update through sudo: $(calls)"
grep -qE '^sudo .*apt-get -o DPkg::Lock::Timeout=60 install .*cmake' <<<"$(calls)" ||
  fail "not root, sudo: no install through sudo: $(calls)"
noninteractive() {
  [ "$(grep -c '^apt-get .* update .*: DEBIAN_FRONTEND=noninteractive$' "$work/frontend" 2>/dev/null)" -eq 1 ] &&
    [ "$(grep -c '^apt-get .* install .*: DEBIAN_FRONTEND=noninteractive$' "$work/frontend" 2>/dev/null)" -eq 1 ] &&
    [ "$(grep -c . "$work/frontend")" -eq 2 ]
}
noninteractive || fail "not root, sudo: apt-get ran with a dialog: $(cat "$work/frontend" 2>/dev/null)"

run_setup PRETEND_MISSING=all PRETEND_UID=0
[ "$status" -eq 0 ] || fail "root: status $status ($said)"
grep -q '^sudo' <<<"$(calls)" && fail "root: it ran sudo: $(calls)"
noninteractive || fail "root: apt-get ran with a dialog: $(cat "$work/frontend" 2>/dev/null)"

# Another program holds a lock until told to let go; setup.sh must wait for it, and say so.
for lock in "$work/apt/lists/lock" "$work/apt/dpkg/lock-frontend"; do
  rm -f "$work/release" "$work/held" "$work/stderr"
  perl -e 'use Fcntl; open(my $f, "+<", $ARGV[0]) or die "$ARGV[0]: $!";
           my $l = pack("s s l l l", F_WRLCK, 0, 0, 0, 0); fcntl($f, F_SETLK, $l) or die "lock: $!";
           open(my $h, ">", $ARGV[2]); close $h;
           select(undef, undef, undef, 0.1) until -e $ARGV[1];' "$lock" "$work/release" "$work/held" &
  holder=$!
  until [ -e "$work/held" ]; do kill -0 "$holder" 2>/dev/null || break; sleep 0.1; done
  run_setup PRETEND_MISSING=all PRETEND_UID=0 &
  setup_pid=$!
  for ((i = 0; i < 300; i++)); do grep -q waiting "$work/stderr" 2>/dev/null && break; sleep 0.1; done
  touch "$work/release"
  wait "$holder" || true
  holder=
  wait "$setup_pid" || true
  said=$(cat "$work/stderr")
  grep -qF "waiting up to 60 s for perl (process" <<<"$said" && grep -qF "to release $lock." <<<"$said" ||
    fail "a held $(basename "$lock"): it did not say that it waits: $said"
  grep -q '^lock HELD' <<<"$(calls)" && fail "a held $(basename "$lock"): apt-get ran while it was held: $(calls)"
  grep -q '^lock free: apt-get .* install ' <<<"$(calls)" ||
    fail "a held $(basename "$lock"): apt-get install never ran: $(calls) / $said"
done

status=0
PATH="$work/stubs:$work/tools" bash "$setup" nonsense 2>/dev/null || status=$?
[ "$status" -eq 2 ] || fail "an unknown part: status $status, not 2"

[ "$failures" -eq 0 ] || exit 1
echo "setup: ok"
