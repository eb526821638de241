# Sourced by the end-to-end scripts: a throw-away home, runtime folder and
# program folder for one scenario, and the checks they share.
# Needs: $korimba (the program to copy), $scenario, $e2e_name (for messages).

fail() { echo "$e2e_name $scenario: FAIL: $*" >&2; exit 1; }

machine=$(mktemp -d "${TMPDIR:-/tmp}/korimba-e2e-XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  # Gone before their files are: a file manager writes its settings as it ends.
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$machine"
}
trap cleanup EXIT

mkdir -p "$machine/home/Desktop" "$machine/run" "$machine/bin"
chmod 700 "$machine/run"
cp "$korimba" "$machine/bin/korimba"
export HOME="$machine/home" XDG_RUNTIME_DIR="$machine/run" XDG_CONFIG_HOME="$machine/home/.config"
export XDG_CACHE_HOME="$machine/home/.cache" LANG=C.UTF-8 LC_ALL=C.UTF-8
playlist="$machine/home/Desktop/Favorites.m3u"
crlf=$'\r\n'

# The playlist holds exactly EXPECTED, byte for byte.
expect_playlist() {
  local expected=$1
  [ -f "$playlist" ] || fail "no playlist at $playlist"
  local got
  got=$(cat "$playlist"; printf x)
  got=${got%x}
  [ "$got" = "$expected" ] ||
    fail "playlist differs:$(diff <(printf '%s' "$expected" | od -c) <(printf '%s' "$got" | od -c))"
}
