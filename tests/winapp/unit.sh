#!/bin/bash
# The window program's in-process suite (winapp_tests.exe) under Wine, on a
# display and in a prefix of its own, as the end-to-end scripts run.
# Usage: unit.sh WINAPP_TESTS.EXE WORK-FOLDER [GTEST-OPTION]...
set -eu
suite=$(realpath "$1") work=$(realpath -m "$2")
shift 2
# shellcheck source=tests/winapp/harness.sh
. "$(dirname "$0")/harness.sh"
winapp_begin "$work" 96
status=0
"$winapp_wine" "$suite" "$@" </dev/null || status=$?
[ "$status" -eq 0 ] || fail "winapp_tests.exe failed (status $status)"
