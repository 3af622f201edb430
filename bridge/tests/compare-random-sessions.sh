#!/bin/sh
# Random sessions from one seed through the 32-bit DLL in a 32-bit host and
# through the bridge in a 64-bit host, both in one 64-bit (WoW64) Windows
# prefix: every step's results and out values, the windows' roles, the
# kit's records and the trace must be the same, line by line.
#   compare-random-sessions.sh HOST32.exe HOST64.exe PREFIX SEED SESSIONS STEPS
# Each host is run from its own folder (the 64-bit one beside the bridge and
# the x64 kit, the 32-bit side in x86/ below it).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
run=$here/../../scripts/wine-run.sh
host32=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
host64=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
prefix=$3 seed=$4 sessions=$5 steps=$6
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export RIVUDAZU_WINEARCH=win64 RIVUDAZU_WINEPREFIX="$prefix"
(cd "$(dirname "$host32")" && RIVUDAZU_WINE64=0 "$run" "$host32" "$seed" "$sessions" "$steps") >"$out/x86" 2>&1 ||
    { echo "compare-random-sessions: the 32-bit sessions failed" >&2; tr -d '\r' <"$out/x86" | tail -40; exit 1; }
(cd "$(dirname "$host64")" && RIVUDAZU_WINE64=1 "$run" "$host64" "$seed" "$sessions" "$steps") >"$out/x64" 2>&1 ||
    { echo "compare-random-sessions: the 64-bit sessions failed" >&2; tr -d '\r' <"$out/x64" | tail -40; exit 1; }
tr -d '\r' <"$out/x86" >"$out/x86.txt"
tr -d '\r' <"$out/x64" >"$out/x64.txt"
lines=$(wc -l <"$out/x86.txt")
calls=$(grep -c '^call ' "$out/x86.txt" || true)
records=$(grep -c '^rec ' "$out/x86.txt" || true)
pieces=$(grep -c '^rec piece ' "$out/x86.txt" || true)
ended=$(grep -c '^session [0-9]* exit status 0$' "$out/x86.txt" || true)
# Sessions that made few calls or recorded little compare nothing: at least
# half the steps are calls, and each session leaves records and trace.
if [ "$ended" -ne "$sessions" ] || [ "$calls" -lt $((sessions * steps / 2)) ] ||
    [ "$records" -lt $((sessions * 40)) ] || [ "$pieces" -lt $((sessions * 10)) ]; then
    echo "compare-random-sessions: the 32-bit run printed too little: $ended of $sessions sessions ended," \
        "$calls calls, $records records, $pieces trace pieces" >&2
    exit 1
fi
if diff -u "$out/x86.txt" "$out/x64.txt" >"$out/diff"; then
    echo "compare-random-sessions: seed $seed, $sessions sessions of $steps steps: $lines lines the same" \
        "through the bridge ($calls calls, $records records, $pieces trace pieces)"
else
    echo "compare-random-sessions: seed $seed: the bridged sessions differ (- 32-bit DLL, + bridge):" >&2
    head -200 "$out/diff"
    exit 1
fi
