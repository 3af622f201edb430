#!/bin/sh
# Installs what is needed, builds both builds and runs every test:
# the suite on the simulated Windows (under AddressSanitizer and
# UndefinedBehaviorSanitizer), the same suite under Wine against the real
# Rivudazu.dll, the checks of the DLL's export and import tables, and a
# bounded run of every libFuzzer target (scripts/libfuzzer.sh), and a check
# that the tree is formatted (scripts/check-format.sh).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
status=0
echo "=== simulated Windows"
ctest --test-dir "$root/build/sim" --output-on-failure || status=1
echo "=== Windows build under Wine"
ctest --test-dir "$root/build/win" --output-on-failure || status=1
echo "=== libFuzzer targets"
"$root/scripts/libfuzzer.sh" || status=1
echo "=== format"
"$root/scripts/check-format.sh" || status=1
[ "$status" = 0 ] && echo "run-tests: all suites passed" || echo "run-tests: FAILED" >&2
exit $status
