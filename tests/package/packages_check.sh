#!/usr/bin/env bash
# The Debian packages that ./package.sh made: each holds exactly its files,
# owned by root; its control data names the package, the version and the
# dependencies (computed ones for the Qt libraries, plus the Wayland plugin
# and the font for the window program; no Qt for korimba-cli); apt can install
# both; and lintian finds no error and no warning but the one DEVELOPMENT.md
# explains.
# Usage: packages_check.sh PACKAGE_BUILD_DIR
set -euo pipefail
dir=$(realpath "$1")
failures=0
fail() { echo "packages: FAIL: $*" >&2; failures=$((failures + 1)); }

cached() { sed -n "s/^$1:[A-Z]*=//p" "$dir/CMakeCache.txt"; }
version="$(cached CMAKE_PROJECT_VERSION)-$(cached KORIMBA_PACKAGE_RELEASE)"
arch=$(dpkg --print-architecture)
app=$dir/korimba_${version}_$arch.deb
cli=$dir/korimba-cli_${version}_$arch.deb
for deb in "$app" "$cli"; do [ -f "$deb" ] || { echo "packages: FAIL: no $deb" >&2; exit 1; }; done
others=$(find "$dir" -maxdepth 1 -name '*.deb' ! -path "$app" ! -path "$cli")
[ -z "$others" ] || fail "more packages than korimba and korimba-cli: $others"

# Every file that is no folder: mode, owner and path.
contents() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | sort -k3; }
expect_contents() {
  local deb=$1 expected=$2 got
  got=$(contents "$deb")
  [ "$got" = "$expected" ] || fail "$(basename "$deb") holds other files:
$(diff <(echo "$expected") <(echo "$got"))"
}
expect_contents "$app" "\
-rwxr-xr-x root/root ./usr/bin/korimba
-rw-r--r-- root/root ./usr/share/applications/korimba.desktop
-rw-r--r-- root/root ./usr/share/doc/korimba/changelog.Debian.gz
-rw-r--r-- root/root ./usr/share/doc/korimba/copyright
-rw-r--r-- root/root ./usr/share/icons/hicolor/scalable/apps/korimba.svg
-rw-r--r-- root/root ./usr/share/man/man1/korimba.1.gz"
expect_contents "$cli" "\
-rwxr-xr-x root/root ./usr/bin/korimba-cli
-rw-r--r-- root/root ./usr/lib/systemd/user/korimba-refresh.service
-rw-r--r-- root/root ./usr/lib/systemd/user/korimba-refresh.timer
-rw-r--r-- root/root ./usr/share/bash-completion/completions/korimba-cli
-rw-r--r-- root/root ./usr/share/doc/korimba-cli/changelog.Debian.gz
-rw-r--r-- root/root ./usr/share/doc/korimba-cli/copyright
-rw-r--r-- root/root ./usr/share/doc/korimba-cli/examples/refresh.env
-rw-r--r-- root/root ./usr/share/fish/vendor_completions.d/korimba-cli.fish
-rw-r--r-- root/root ./usr/share/man/man1/korimba-cli.1.gz
-rw-r--r-- root/root ./usr/share/zsh/vendor-completions/_korimba-cli"

field() { dpkg-deb -f "$1" "$2"; }
# The names in Depends, one a line.
dependencies() { field "$1" Depends | tr ',' '\n' | sed -E 's/^ +//; s/[ (].*//' | sort; }
for deb in "$app" "$cli"; do
  name=$(basename "$deb" | sed 's/_.*//')
  [ "$(field "$deb" Package)" = "$name" ] || fail "$name: the Package field says '$(field "$deb" Package)'"
  [ "$(field "$deb" Version)" = "$version" ] || fail "$name: version '$(field "$deb" Version)', not $version"
  [ "$(field "$deb" Architecture)" = "$arch" ] || fail "$name: architecture '$(field "$deb" Architecture)'"
  [[ $(field "$deb" Maintainer) == ?*" <"?*@?*">" ]] || fail "$name: no maintainer with an address"
  [ "$(field "$deb" Description | wc -l)" -gt 1 ] || fail "$name: no long description"
  # The changelog's newest entry is this very package.
  head=$(zcat <(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - "./usr/share/doc/$name/changelog.Debian.gz") | head -n1)
  [[ $head == "$name ($version) "* ]] || fail "$name: the changelog starts with '$head'"
done
app_dependencies=$(dependencies "$app")
for needed in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libqt6svg6 qt6-wayland \
  fonts-ipafont-gothic; do
  grep -qx "$needed" <<<"$app_dependencies" || fail "korimba does not depend on $needed: $(field "$app" Depends)"
done
# A version bound comes only from the libraries' shlibs: dpkg-shlibdeps ran.
field "$app" Depends | grep -qE 'libqt6widgets6 \(>= [0-9]' ||
  fail "korimba's Qt dependencies carry no version: $(field "$app" Depends)"
# The window program's manual and its no-display message send the user to korimba-cli.
[ "$(field "$app" Recommends)" = korimba-cli ] || fail "korimba does not recommend korimba-cli: '$(field "$app" Recommends)'"
cli_dependencies=$(dependencies "$cli")
# libtag1v5: TagLib, for --extended; the window program reads no tags.
for needed in libc6 libstdc++6 libtag1v5; do
  grep -qx "$needed" <<<"$cli_dependencies" || fail "korimba-cli does not depend on $needed"
done
! grep -q qt <<<"$cli_dependencies" || fail "korimba-cli depends on Qt: $(field "$cli" Depends)"
! grep -q libtag <<<"$app_dependencies" || fail "korimba depends on TagLib: $(field "$app" Depends)"

# Every dependency is a package that Debian has (or the machine already holds).
simulated=$(apt-get install -s -o Debug::NoLocking=1 "$app" "$cli" 2>&1) ||
  fail "apt cannot install the packages: $(grep -E '^( |E:)' <<<"$simulated")"

# Kept on purpose; DEVELOPMENT.md's "Packages" says why.
kept=initial-upload-closes-no-bugs
said=$(lintian --fail-on error,warning --suppress-tags "$kept" "$app" "$cli" 2>&1) ||
  fail "lintian: $said"

[ "$failures" -eq 0 ] || exit 1
echo "packages: ok"
