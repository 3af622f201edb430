#!/bin/sh
# Installs what is needed, builds both builds and runs every test:
# the suite on the simulated Windows (under AddressSanitizer and
# UndefinedBehaviorSanitizer), the same suite under Wine against the real
# Rivudazu.dll, the kit's hosts, the field tool and the viewer, each under Wine
# in a 32-bit Windows and in a 64-bit one (WoW64), the checks of the DLL's
# export and import tables, a bounded run of every libFuzzer target
# (scripts/libfuzzer.sh), and a check that the tree is formatted
# (scripts/check-format.sh).  The Wine tests run side by side,
# RIVUDAZU_TEST_JOBS at a time (default: one per core): each has a prefix of
# its own.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${RIVUDAZU_TEST_JOBS:-$(nproc)}
started=$(date +%s)
# phase TITLE: ends the phase before with its time (CI allows the whole
# command 90 minutes), and starts the next one.
phase_name=
phase() {
    now=$(date +%s)
    [ -z "$phase_name" ] || echo "--- $phase_name: $((now - phase_started)) s"
    phase_name=$1
    phase_started=$now
    [ -z "$phase_name" ] || echo "=== $phase_name"
}
# skip_summary BUILD_DIR: what each suite of the last ctest run could not run
# on its platform, with the reasons (ctest shows no output of a test that
# passed, and a gap must show).
skip_summary() {
    awk '/ Testing: / { test = $3 }
         /^skipped (under|on) / { print "  " test ": " $0; inblock = 1; next }
         inblock && /^  [0-9]+ / { print "    " substr($0, 3); next }
         { inblock = 0 }' "$1/Testing/Temporary/LastTest.log" 2>/dev/null || true
}
phase "set-up and both builds"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
status=0
phase "simulated Windows"
ctest --test-dir "$root/build/sim" --output-on-failure || status=1
skip_summary "$root/build/sim"
phase "Windows build under Wine: 32-bit Windows (label win32) and 64-bit, WoW64 (label wow64)"
ctest --test-dir "$root/build/win" -j "$jobs" --output-on-failure || status=1
skip_summary "$root/build/win"
phase "64-bit hosts through the bridge (build/win64, WoW64)"
ctest --test-dir "$root/build/win64" -j "$jobs" --output-on-failure || status=1
skip_summary "$root/build/win64"
phase "libFuzzer targets"
"$root/scripts/libfuzzer.sh" || status=1
phase "format"
"$root/scripts/check-format.sh" || status=1
phase ""
total="$(($(date +%s) - started)) s"
[ "$status" = 0 ] && echo "run-tests: all suites passed ($total)" || echo "run-tests: FAILED ($total)" >&2
exit $status
