#!/bin/sh
# Installs the SDK from a Windows build, builds the check host from the SDK
# alone (C and C++, through each import library) and runs it under Wine.
#   scripts/test-sdk.sh BUILD_WIN_DIR
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/sdk" >/dev/null
cmake -S "$root/tests/sdk" -B "$work/host" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DRivudazu_DIR="$work/sdk/cmake" >/dev/null
cmake --build "$work/host" >/dev/null
status=0
for host in sdk_check_c sdk_check_cpp sdk_check_msvclib; do
    cp "$work/sdk/bin/Rivudazu.dll" "$work/host/"
    echo "--- $host"
    (cd "$work/host" && "$root/scripts/wine-run.sh" "./$host.exe") || status=1
done
exit $status
