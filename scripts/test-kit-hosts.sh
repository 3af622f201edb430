#!/bin/sh
# Test programs of a host developer, built from the installed SDK alone with
# the SDK's toolchain and run under Wine:
#   scripts/test-kit-hosts.sh BUILD_WIN_DIR install_misuse|trace_record|install_misuse64|trace_record64|
#                                           example|example64|cpp_host|viewer
#
# install_misuse: tests/sdk/kit_install_misuse.c, linked through the kit's
#   MSVC-format import library with GNU ld, run with the SDK's bin/x86/ on the
#   path rather than beside it (the test plug-ins are named beside the kit DLL,
#   not beside the program);
# trace_record: tests/sdk/kit_trace_record.c, built and run the same way:
#   the library's trace lines in the kit's record and on the debugger output;
# install_misuse64, trace_record64: the same program built for x86 and for
#   x64 (lib/x64's RivudazuTestDevices.lib), each run with its side's bin/
#   on the path in one WoW64 prefix, the x64 one through the bridge and the
#   x64 kit (win64 only; exit 77, skipped, on a kit without them); the two
#   outputs the same line by line, less the lines a program marks [x86] or
#   [x64], where the kits answer differently by design;
# example: examples/host_test of the installed SDK, through its CMake package,
#   run on a machine without the library's keys and on one with its values
#   there (of other types than the kit writes);
# example64: the same example built for x64 with the kit's x86_64 toolchain
#   file, run through the bridge with what the package put beside it;
# cpp_host: examples/cpp_host built with the commands of
#   docs/building-on-linux.md as they stand, run headless with Wine's null
#   display driver; and what that page says goes wrong: built without the
#   static runtime it exits 53 until the runtime DLLs are beside it, and with
#   neither a display nor the null driver it gets no window;
# viewer: examples/tv_viewer built from the SDK, run with the test devices.
# Under Wine in RIVUDAZU_WINEARCH (win32 by default, or win64) with the
# prefix RIVUDAZU_WINEPREFIX (by default the one ctest gives it).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
part=$2
export RIVUDAZU_WINEARCH="${RIVUDAZU_WINEARCH:-win32}"
[ "$RIVUDAZU_WINEARCH" = win64 ] && suffix=_wow64 || suffix=
export RIVUDAZU_WINEPREFIX="${RIVUDAZU_WINEPREFIX:-$build/wine/kit_host_$part$suffix}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
kit=$work/sdk

# One install at a time: each writes the build tree's install_manifest.txt.
flock "$build/install.lock" cmake --install "$build" --prefix "$kit" >/dev/null
toolchain=$kit/cmake/toolchains/i686-w64-mingw32.cmake
# run_host EXE [ARGS...]: runs it under Wine; its output in $work/run.log, its exit status in run_status.
run_host() {
    run_status=0
    "$root/scripts/wine-run.sh" "$@" >"$work/run.out" 2>&1 || run_status=$?
    tr -d '\r' <"$work/run.out" >"$work/run.log"
    cat "$work/run.log"
}

# no_window_says_so EXE: run with neither a display nor Wine's null driver,
# an example stops at once and says why (status 2, "no host window").
no_window_says_so() {
    echo "--- without a display or the null driver"
    (unset DISPLAY && RIVUDAZU_WINE_X11=1 RIVUDAZU_WINEPREFIX="$RIVUDAZU_WINEPREFIX-nodisplay" run_host "$@" &&
        [ "$run_status" = 2 ] && grep -q "no host window" "$work/run.log") && return 0
    echo "FAILED: without a display $1 did not stop for want of a window"
    return 1
}

case $part in
install_misuse | trace_record)
    mkdir -p "$work/host"
    i686-w64-mingw32-gcc -std=c89 -Wall -Wextra -Wpedantic -Werror -I"$kit/include" \
        "$root/tests/sdk/kit_$part.c" "$kit/lib/x86/RivudazuTestDevices.lib" -static \
        -o "$work/host/kit_$part.exe"
    bin=$(echo "Z:$kit/bin/x86" | tr '/' '\\')
    cd "$work/host"
    WINEPATH="$bin" "$root/scripts/wine-run.sh" ./kit_$part.exe
    ;;
example64)
    # examples/host_test as a 64-bit developer builds it: the x64 toolchain
    # file and the package, which copy the bridge, the x64 kit and the
    # 32-bit side in x86/ beside it; run through the bridge as it is.
    if [ "$RIVUDAZU_WINEARCH" != win64 ]; then
        echo "test-kit-hosts: $part runs in a 64-bit Windows only (RIVUDAZU_WINEARCH=win64)" >&2
        exit 2
    fi
    if [ ! -f "$kit/bin/x64/Rivudazu.dll" ]; then
        echo "skipped on this kit: the example through the bridge: no bin/x64/Rivudazu.dll"
        exit 77
    fi
    cmake -S "$kit/examples/host_test" -B "$work/host_test64" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$kit/cmake/toolchains/x86_64-w64-mingw32.cmake" -DRivudazu_DIR="$kit/cmake" \
        -DCMAKE_C_FLAGS="-Wall -Wextra -Werror" >/dev/null
    cmake --build "$work/host_test64" >/dev/null
    for file in host_test.exe Rivudazu.dll RivudazuTestDevices.dll x86/RivudazuSurrogate.exe x86/Rivudazu.dll \
        x86/RivudazuTestDevices.dll x86/testplugin_full.dll; do
        [ -f "$work/host_test64/$file" ] || { echo "FAILED: the build put no $file beside host_test.exe"; exit 1; }
    done
    x86_64-w64-mingw32-objdump -f "$work/host_test64/host_test.exe" | grep -q 'x86-64' ||
        { echo "FAILED: host_test.exe is not a 64-bit program"; exit 1; }
    cd "$work/host_test64"
    RIVUDAZU_WINE64=1 run_host ./host_test.exe
    [ "$run_status" = 0 ] || { echo "FAILED: host_test.exe through the bridge exited $run_status"; exit 1; }
    RIVUDAZU_WINE64=1 no_window_says_so ./host_test.exe
    ;;
install_misuse64 | trace_record64)
    program=kit_${part%64}
    if [ "$RIVUDAZU_WINEARCH" != win64 ]; then
        echo "test-kit-hosts: $part runs in a 64-bit Windows only (RIVUDAZU_WINEARCH=win64)" >&2
        exit 2
    fi
    if [ ! -f "$kit/bin/x64/Rivudazu.dll" ] || [ ! -f "$kit/bin/x64/RivudazuTestDevices.dll" ]; then
        echo "skipped on this kit: $program through the bridge: no bin/x64/Rivudazu.dll and RivudazuTestDevices.dll"
        exit 77
    fi
    status=0
    for side in x86 x64; do
        [ $side = x86 ] && gcc=i686-w64-mingw32-gcc wine64=0 || gcc=x86_64-w64-mingw32-gcc wine64=1
        mkdir -p "$work/$side"
        $gcc -std=c89 -Wall -Wextra -Wpedantic -Werror -I"$kit/include" "$root/tests/sdk/$program.c" \
            "$kit/lib/$side/RivudazuTestDevices.lib" -static -o "$work/$side/$program.exe"
        bin=$(echo "Z:$kit/bin/$side" | tr '/' '\\')
        echo "--- $program.exe, $side"
        (cd "$work/$side" && WINEPATH="$bin" RIVUDAZU_WINE64=$wine64 "$root/scripts/wine-run.sh" "./$program.exe") \
            >"$work/$side.out" 2>&1 || { echo "FAILED: $program.exe on $side exited with $?"; status=1; }
        tr -d '\r' <"$work/$side.out" >"$work/$side.txt"
        cat "$work/$side.txt"
        grep -v -e '\[x86\]' -e '\[x64\]' "$work/$side.txt" >"$work/$side.common" || true
    done
    echo "--- the lines both sides print (- x86, + x64)"
    if diff -u "$work/x86.common" "$work/x64.common"; then
        echo "$program: $(wc -l <"$work/x86.common") lines the same on x86 and through the bridge on x64" \
            "($(grep -c -e '\[x86\]' "$work/x86.txt") and $(grep -c -e '\[x64\]' "$work/x64.txt") lines of their own)"
    else
        echo "FAILED: $program through the bridge differs"
        status=1
    fi
    exit $status
    ;;
example)
    cmake -S "$kit/examples/host_test" -B "$work/host_test" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DRivudazu_DIR="$kit/cmake" -DCMAKE_C_FLAGS="-Wall -Wextra -Werror" \
        >/dev/null
    cmake --build "$work/host_test" >/dev/null
    cd "$work/host_test"
    reg() { "$root/scripts/wine-run.sh" reg "$@" >/dev/null 2>&1; }
    # On a machine without the library's keys, then on one where the values
    # the kit changes are there with other types, beside one it leaves alone:
    # the test compares the registry before and after in each.
    echo "--- without the library's keys"
    reg delete 'HKLM\SOFTWARE\Orvak' /f || true
    "$root/scripts/wine-run.sh" ./host_test.exe
    echo "--- with the values there, of other types"
    drivers='HKLM\SOFTWARE\Orvak\Vendalore\Drivers'
    reg add "$drivers" /v CaptureDescription /t REG_DWORD /d 7 /f
    reg add "$drivers" /v biBitCount /t REG_SZ /d 24 /f
    reg add 'HKLM\SOFTWARE\Orvak\Vendalore\TVControl' /v TVControlDLL /t REG_BINARY /d 00ff01 /f
    status=0
    "$root/scripts/wine-run.sh" ./host_test.exe || status=$?
    reg delete 'HKLM\SOFTWARE\Orvak' /f || true
    no_window_says_so ./host_test.exe || status=1
    exit $status
    ;;
cpp_host)
    page=$kit/docs/building-on-linux.md
    block=$(sed -n '/^<!-- test-kit-hosts.sh runs this block -->$/,/^```$/p' "$page" | sed '1,2d;$d')
    [ -n "$block" ] || { echo "FAILED: no build block in $page"; exit 1; }
    cd "$work"
    echo "--- the page's build block"
    SDK=$kit sh -eux -c "$block" >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
    status=0
    fail() { echo "FAILED: $*"; status=1; }
    echo "--- headless, with the null display driver"
    run_host build-cpp_host/cpp_host.exe
    [ "$run_status" = 0 ] && grep -q "^cpp_host: passed" "$work/run.log" || fail "cpp_host exited $run_status"
    no_window_says_so build-cpp_host/cpp_host.exe || status=1
    echo "--- the C++ runtime left out"
    cmake -S "$kit/examples/cpp_host" -B shared-runtime -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DRivudazu_DIR="$kit/cmake" \
        -DCPP_HOST_STATIC_RUNTIME=OFF >/dev/null
    cmake --build shared-runtime >/dev/null
    run_host shared-runtime/cpp_host.exe
    [ "$run_status" = 53 ] && [ ! -s "$work/run.log" ] || fail "without its runtime DLLs: exit $run_status, not 53 and silent"
    for dll in libstdc++-6.dll libgcc_s_dw2-1.dll; do
        cp "$(i686-w64-mingw32-g++ -print-file-name=$dll)" shared-runtime/
    done
    run_host shared-runtime/cpp_host.exe
    [ "$run_status" = 0 ] || fail "with the runtime DLLs beside it cpp_host exited $run_status"
    exit $status
    ;;
viewer)
    cmake -S "$kit/examples/tv_viewer" -B "$work/viewer" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DRivudazu_DIR="$kit/cmake" -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" >/dev/null
    cmake --build "$work/viewer" >/dev/null
    run_host "$work/viewer/tv_viewer.exe" --test-devices --keys +mq
    [ "$run_status" = 0 ] && grep -q "^SetKeloVideoChannel(8) -> 0x00000000" "$work/run.log" &&
        grep -q "^--- end of history pane" "$work/run.log" || { echo "FAILED: the viewer built from the SDK"; exit 1; }
    ;;
*)
    echo "usage: $0 BUILD_WIN_DIR install_misuse|trace_record|install_misuse64|trace_record64|example|example64|cpp_host|viewer" >&2
    exit 2
    ;;
esac
