#!/usr/bin/env bash
# Builds the libFuzzer targets into build-fuzz (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for SECONDS (default 20) on a
# copy of its corpus in a temporary folder, so that the inputs it makes on the
# way never land in the sources. Fails when a target finds an input that
# crashes or breaks one of its properties; that input is kept in
# build-fuzz/findings/ (add it to the corpus, with a unit test of the fix).
# Usage: tests/fuzz/run.sh [SECONDS [TARGET...]]   TARGET: settings, uri_list, normalised_path,
#   hand_over, user_dirs, time, files_from, options
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-20}
[[ "$seconds" =~ ^[1-9][0-9]*$ ]] || { echo "fuzz: SECONDS must be a whole number, not '$seconds'." >&2; exit 2; }
shift $(($# > 0 ? 1 : 0))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(settings uri_list normalised_path hand_over user_dirs time files_from options)

# clang and its libFuzzer, as every script sets up what it needs.
scripts/setup.sh fuzz

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DKORIMBA_FUZZ=ON \
  -DKORIMBA_WERROR=ON >/dev/null
cmake --build build-fuzz

work=$(mktemp -d "${TMPDIR:-/tmp}/korimba-fuzz-XXXXXX")
trap 'rm -rf "$work"' EXIT
findings=$PWD/build-fuzz/findings
mkdir -p "$findings"
status=0
for target in "${targets[@]}"; do
  program=build-fuzz/tests/fuzz/${target}_fuzz
  [ -x "$program" ] || { echo "fuzz: no target '$target'." >&2; exit 2; }
  mkdir "$work/$target"
  cp tests/fuzz/corpus/"$target"/* "$work/$target/"
  log=$work/$target.log
  if "$program" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$findings/$target-" \
      "$work/$target" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz: $target: nothing found in $seconds s (${runs:-?} runs, $(ls "$work/$target" | wc -l) inputs in the corpus)."
  else
    echo "fuzz: $target found an input that fails; it is kept in $findings/:" >&2
    grep -v '^#[0-9]' "$log" | tail -n 40 >&2
    status=1
  fi
done
exit $status
