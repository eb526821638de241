#!/usr/bin/env bash
# ./test.sh and tests/fuzz/run.sh set up what their stages need through
# scripts/setup.sh: copies of them run in a pretend project whose setup.sh,
# package scripts and wine-run.sh are stand-ins, with cmake and ctest on the
# PATH as stand-ins too, all writing down how they were called. The setup
# fails for the parts the case holds back, as it does when apt cannot
# install their packages.
#   test.sh, the Windows packages held back, outside CI  the stage is skipped and said so; status 0
#   the same under CI=true                               the run fails, saying why; no Windows build
#   test.sh under CI=true, nothing held back             the Windows stage builds and runs its tests
#   tests/fuzz/run.sh                                    sets up the fuzz part before it builds; a
#                                                        failed setup ends it
# Usage: stages_check.sh SOURCE_DIR
set -euo pipefail
src=$(realpath "$1")
failures=0
fail() { echo "stages: FAIL: $*" >&2; failures=$((failures + 1)); }

work=$(mktemp -d "${TMPDIR:-/tmp}/korimba-stages-XXXXXX")
trap 'rm -rf "$work"' EXIT
project=$work/project
mkdir -p "$project/scripts" "$project/tests/package" "$project/tests/fuzz" "$project/build-windows" "$work/stubs"
cp "$src/test.sh" "$project/test.sh"
cat >"$project/scripts/setup.sh" <<EOF
#!/bin/sh
echo "setup \$*" >>"$work/called"
for part in "\$@"; do
  case " \${HELD_BACK:-} " in *" \$part "*) echo "E: \$part: held back" >&2; exit 100 ;; esac
done
EOF
for stub in package.sh tests/package/packages_check.sh tests/package/installed_check.sh tests/fuzz/run.sh \
  build-windows/wine-run.sh; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/called"\n' "$stub" "$work" >"$project/$stub"
done
# cmake writes down the build folder it configures (-B) or builds (--build), ctest the one it tests.
cat >"$work/stubs/cmake" <<EOF
#!/bin/sh
while [ \$# -gt 0 ]; do
  case "\$1" in -B | --build) echo "cmake \$1 \$2" >>"$work/called" ;; esac
  shift
done
EOF
printf '#!/bin/sh\necho "ctest $*" >>"%s/called"\n' "$work" >"$work/stubs/ctest"
chmod +x "$project/scripts/setup.sh" "$project/package.sh" "$project"/tests/package/*.sh "$project/tests/fuzz/run.sh" \
  "$project/build-windows/wine-run.sh" "$work/stubs/"*

# Runs test.sh with the settings given (NAME=VALUE...); status in $status, stderr in $said.
run_test_sh() {
  rm -f "$work/called"
  status=0
  said=$(env -u CI "$@" PATH="$work/stubs:$PATH" CMAKE_BUILD_PARALLEL_LEVEL=2 "$project/test.sh" 2>&1 >/dev/null) ||
    status=$?
  called=$(cat "$work/called" 2>/dev/null || true)
}
windows_built() { grep -q -- '-B build-windows' <<<"$called"; }
windows_tested() { grep -qx 'ctest --test-dir build-windows .*-L windows' <<<"$called"; }
# The stages before the Windows one ran.
others_ran() {
  grep -q -- '--build build-tsan' <<<"$called" && grep -qx 'tests/package/installed_check.sh build-package' <<<"$called" &&
    grep -q '^tests/fuzz/run.sh' <<<"$called"
}

run_test_sh HELD_BACK=windows
[ "$status" -eq 0 ] || fail "held back, outside CI: status $status ($said)"
[[ $said == *"scripts/setup.sh windows failed"*"skipped"* ]] || fail "held back, outside CI: it says '$said'"
others_ran || fail "held back, outside CI: the other stages did not run: $called"
! windows_built || fail "held back, outside CI: it built the Windows build: $called"

for ci in true yes; do
  run_test_sh HELD_BACK=windows CI=$ci
  [ "$status" -ne 0 ] || fail "held back, CI=$ci: status 0: the run passed without its Windows stage ($said)"
  [[ $said == *"scripts/setup.sh windows failed"*"under CI"*"may not be skipped"* ]] ||
    fail "held back, CI=$ci: it says '$said'"
  others_ran || fail "held back, CI=$ci: the other stages did not run: $called"
  ! windows_built || fail "held back, CI=$ci: it built the Windows build: $called"
done

run_test_sh CI=true
[ "$status" -eq 0 ] || fail "nothing held back, CI=true: status $status ($said)"
windows_built && windows_tested || fail "nothing held back, CI=true: no Windows stage: $called"

# The real fuzz script, from another folder.
cp "$src/tests/fuzz/run.sh" "$project/tests/fuzz/run.sh"
rm -f "$work/called"
(cd "$work" && PATH="$work/stubs:$PATH" HELD_BACK=fuzz project/tests/fuzz/run.sh 1 settings) >/dev/null 2>&1 &&
  fail "tests/fuzz/run.sh, the fuzz part held back: status 0"
[ "$(cat "$work/called" 2>/dev/null)" = "setup fuzz" ] ||
  fail "tests/fuzz/run.sh, the fuzz part held back: it ran $(cat "$work/called" 2>/dev/null)"
rm -f "$work/called"
# No target gets built by the stand-in: status 2 after the setup and the build.
(cd "$work" && PATH="$work/stubs:$PATH" project/tests/fuzz/run.sh 1 settings) >/dev/null 2>&1 || true
[ "$(head -n 1 "$work/called" 2>/dev/null)" = "setup fuzz" ] && grep -q -- '--build build-fuzz' "$work/called" ||
  fail "tests/fuzz/run.sh: not set up before its build: $(cat "$work/called" 2>/dev/null)"

[ "$failures" -eq 0 ] || exit 1
echo "stages: ok"
