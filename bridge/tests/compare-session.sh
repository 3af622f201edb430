#!/bin/sh
# The same session through the 32-bit DLL in a 32-bit host and through the
# bridge in a 64-bit host, both in a 64-bit (WoW64) Windows: every result,
# out value, window fact and trace piece must be the same.
#   compare-session.sh HOST32.exe HOST64.exe PREFIX_BASE
set -eu
here=$(cd "$(dirname "$0")" && pwd)
run=$here/../../scripts/wine-run.sh
host32=$1 host64=$2 base=$3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
RIVUDAZU_WINEARCH=win64 RIVUDAZU_WINE64=0 RIVUDAZU_WINEPREFIX=$base-x86 "$run" "$host32" >"$out/x86" ||
    { echo "compare-session: the 32-bit session failed" >&2; cat "$out/x86"; exit 1; }
RIVUDAZU_WINEARCH=win64 RIVUDAZU_WINE64=1 RIVUDAZU_WINEPREFIX=$base-x64 "$run" "$host64" >"$out/x64" ||
    { echo "compare-session: the 64-bit session failed" >&2; cat "$out/x64"; exit 1; }
tr -d '\r' <"$out/x86" >"$out/x86.txt"
tr -d '\r' <"$out/x64" >"$out/x64.txt"
calls=$(grep -c ' = 0x' "$out/x86.txt" || true)
pieces=$(grep -c '^  | ' "$out/x86.txt" || true)
# A session that traced nothing or made no call compares nothing.
[ "$calls" -ge 40 ] && [ "$pieces" -ge 10 ] ||
    { echo "compare-session: only $calls calls and $pieces trace pieces in the 32-bit session" >&2; exit 1; }
if diff -u "$out/x86.txt" "$out/x64.txt"; then
    echo "compare-session: $calls calls and $pieces trace pieces the same through the bridge"
else
    echo "compare-session: the bridged session differs (- 32-bit DLL, + bridge)" >&2
    exit 1
fi
