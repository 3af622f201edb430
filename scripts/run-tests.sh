#!/bin/sh
# Installs what is needed, builds both builds and runs every test:
# the suite on the simulated Windows (under AddressSanitizer and
# UndefinedBehaviorSanitizer), the same suite under Wine against the real
# Rivudazu.dll, the kit's hosts, the field tool and the viewer, each under Wine
# in a 32-bit Windows and in a 64-bit one (WoW64), the checks of the DLL's
# export and import tables, a bounded run of every libFuzzer target
# (scripts/libfuzzer.sh), and a check that the tree is formatted
# (scripts/check-format.sh).  The tests run side by side, RIVUDAZU_TEST_JOBS
# at a time (default: one per core): every Wine test has a prefix of its own.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${RIVUDAZU_TEST_JOBS:-$(nproc)}
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
status=0
echo "=== simulated Windows"
ctest --test-dir "$root/build/sim" -j "$jobs" --output-on-failure || status=1
echo "=== Windows build under Wine: 32-bit Windows (label win32) and 64-bit, WoW64 (label wow64)"
ctest --test-dir "$root/build/win" -j "$jobs" --output-on-failure || status=1
echo "=== libFuzzer targets"
"$root/scripts/libfuzzer.sh" || status=1
echo "=== format"
"$root/scripts/check-format.sh" || status=1
[ "$status" = 0 ] && echo "run-tests: all suites passed" || echo "run-tests: FAILED" >&2
exit $status
