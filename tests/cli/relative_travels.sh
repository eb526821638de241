#!/usr/bin/env bash
# A playlist made with --relative travels with its folder: made as
# `korimba-cli --relative -o MUSIC/recent.m3u MUSIC`, the folder copied
# elsewhere (a name with a blank) and the original removed, then, from
# another working folder, a real player plays every entry (player), or
# Chromium opens every link of the HTML list made the same way (browser).
# Names with blanks and a byte that is not UTF-8 come along.
# Usage: relative_travels.sh KORIMBA_CLI player|browser
set -euo pipefail
program=$(realpath "$1") scenario=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/korimba-travels-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "relative ($scenario): FAIL: $*" >&2; exit 1; }
export LC_ALL=C.UTF-8 HOME=$work/home
mkdir -p "$HOME"

# A WAV file of a tenth of a second of silence (8 kHz, 8 bits, mono): 844 bytes.
tone() {
  { printf 'RIFF\x44\x03\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x40\x1f\x00\x00\x40\x1f\x00\x00'
    printf '\x01\x00\x08\x00data\x20\x03\x00\x00'
    head -c 800 /dev/zero | tr '\0' '\200'; } >"$1"
}
cd "$work"
mkdir -p "MUSIC/Albums/a b" $'MUSIC/lat\xE9' elsewhere stick
tone "MUSIC/Albums/a b/one #1.wav"
tone $'MUSIC/lat\xE9/two.wav'
tone MUSIC/top.wav
entries=3

case "$scenario" in
  player)
    "$program" --quiet --relative -o MUSIC/recent.m3u MUSIC || fail "korimba-cli ended with status $?"
    list=recent.m3u ;;
  browser)
    "$program" --quiet --relative --html -o MUSIC/recent.m3u MUSIC || fail "korimba-cli ended with status $?"
    list=recent.htm ;;
  *) fail "unknown scenario" ;;
esac
grep -q "$work" "MUSIC/$list" && fail "the list names the folder where it was made: $(grep "$work" "MUSIC/$list")"
cp -a MUSIC "stick/MUSIC copy"
rm -rf MUSIC
cd elsewhere

case "$scenario" in
  player)
    status=0
    timeout 120 mpv --no-config --ao=null --vo=null --term-playing-msg='played ${path}' \
      --playlist="../stick/MUSIC copy/recent.m3u" </dev/null >"$work/mpv.out" 2>&1 || status=$?
    played=$(grep -c '^played \.\./stick/MUSIC copy/' "$work/mpv.out" || true)
    [ "$status" -eq 0 ] && [ "$played" -eq "$entries" ] ||
      fail "mpv (status $status) played $played of $entries entries: $(cat "$work/mpv.out")" ;;
  browser)
    # The page that opens the list in a frame and, for each link as Chromium
    # resolves it against the list's own address, reads the file it names.
    cat >"$work/open_links.html" <<'PAGE'
<!DOCTYPE html>
<html><body>
<iframe id="list" src="stick/MUSIC%20copy/recent.htm"></iframe>
<script>
document.getElementById('list').addEventListener('load', function () {
  const lines = [];
  for (const a of this.contentDocument.querySelectorAll('td a[href]')) {
    let got;
    try {
      const request = new XMLHttpRequest();
      request.open('GET', a.href, false);
      request.overrideMimeType('text/plain; charset=x-user-defined');
      request.send();
      got = 'opened ' + request.responseText.length + ' bytes';
    } catch (e) {
      got = 'failed: ' + e.name;
    }
    lines.push('link ' + a.getAttribute('href') + ' ' + got);
  }
  const result = document.createElement('pre');
  result.id = 'result';
  result.textContent = lines.join('\n');
  document.body.appendChild(result);
});
</script>
</body></html>
PAGE
    sandbox=()
    [ "$(id -u)" -ne 0 ] || sandbox=(--no-sandbox)  # Chromium's sandbox refuses root
    status=0
    timeout 120 chromium "${sandbox[@]}" --headless --disable-gpu --no-first-run --disable-background-networking \
      --disable-component-update --disable-sync --user-data-dir="$work/profile" --allow-file-access-from-files \
      --dump-dom "file://$work/open_links.html" >"$work/dom.html" 2>"$work/chromium.err" || status=$?
    [ "$status" -eq 0 ] || fail "chromium ended with status $status: $(tail -n5 "$work/chromium.err")"
    opened=$({ grep -o ' opened 844 bytes' "$work/dom.html" || true; } | wc -l)
    [ "$opened" -eq "$entries" ] || fail "Chromium opened $opened of $entries links: $(grep -A"$entries" '<pre id="result">' "$work/dom.html")"
    grep -qF 'link Albums/a%20b/one%20%231.wav opened' "$work/dom.html" || fail "the link with a blank is not relative: $(cat "$work/dom.html")" ;;
esac
echo "relative ($scenario): ok"
