#!/bin/sh
# Installs what is needed, builds every build and prints the four benchmark
# tables, each export beside its floor (the platform calls it must make):
#   1. exact instruction counts on the simulated platform (callgrind; the
#      same table is the instruction_budget test of the suite);
#   2. times under Wine against the real Rivudazu.dll, through the test
#      devices: the median of rounds that time each export and its floor
#      side by side, with the spread of the rounds' ratios;
#   3. the stripped DLL's size per section, its imports, and the cost of
#      loading and freeing it;
#   4. 64-bit hosts: each export through the bridge, less the library's own
#      time in it (the test surrogate times it), beside one bare round trip
#      of the same size over the same channel, and a bring-up through
#      the bridge beside the 32-bit bring-up plus one surrogate start
#      (build/win64).
# Ends by naming every row over its budget.  Not part of the test command:
# timings on a shared machine are noisy (the instruction counts are not).
#   scripts/run-bench.sh [--quick]     (--quick: fewer timed rounds)
# Wine runs in a 32-bit Windows, or with RIVUDAZU_WINEARCH=win64 in a 64-bit
# one (under WoW64), each in a prefix of its own in build/win/wine/.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=15
[ "${1:-}" = "--quick" ] && rounds=5
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
log=$(mktemp)
trap 'rm -f "$log"' EXIT

echo "=== 1. instructions per call, simulated platform (exact)"
/usr/bin/python3 "$root/scripts/instruction-budget.py" "$root/build/sim/bench/instruction_counts" \
    "$root/bench/instruction_budgets.txt" | tee -a "$log" || true

echo
export RIVUDAZU_WINEARCH="${RIVUDAZU_WINEARCH:-win32}"
[ "$RIVUDAZU_WINEARCH" = win64 ] && suffix=_wow64 || suffix=
echo "=== 2. time per call under Wine ($RIVUDAZU_WINEARCH), the real DLL; 3b. loading it"
RIVUDAZU_WINEPREFIX="${RIVUDAZU_WINEPREFIX:-$root/build/win/wine/wine_bench$suffix}" \
    "$root/scripts/wine-run.sh" "$root/build/win/bin/wine_bench.exe" --rounds "$rounds" | tee -a "$log" || true

echo
echo "=== 3a. the DLL's size"
/usr/bin/python3 "$root/scripts/dll-size-table.py" "$root/build/win/bin/Rivudazu.dll" i686-w64-mingw32-strip \
    | tee -a "$log" || true

echo
echo "=== 4. 64-bit hosts: each call through the bridge less the library's time, beside one bare round trip of its size"
RIVUDAZU_WINEARCH=win64 RIVUDAZU_WINE64=1 RIVUDAZU_WINEPREFIX="$root/build/win64/wine/bridge_bench" \
    "$root/scripts/wine-run.sh" "$root/build/win64/bin/bridge_bench.exe" --rounds "$rounds" | tee -a "$log" || true

echo
over=$(grep -c '^over budget:' "$log" || true)
if [ "$over" -gt 0 ]; then
    echo "run-bench: $over row(s) over budget:"
    grep '^over budget:' "$log" | sed 's/^over budget: /  /'
else
    echo "run-bench: every row within its budget"
fi
