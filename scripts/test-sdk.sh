#!/bin/sh
# Checks the SDK as a host developer receives it: packs the zip of a Windows
# build, unpacks it and works from the unpacked kit alone, for one side of it:
#   scripts/test-sdk.sh BUILD_WIN_DIR VERSION [x86|x64]
# Under Wine in RIVUDAZU_WINEARCH (win32 by default, or win64) with the
# prefix RIVUDAZU_WINEPREFIX (by default the one ctest gives it) and, for the
# plug-in host and the viewer, <prefix>-plugin and <prefix>-viewer.
#
# x86 (the default), the 32-bit library and everything around it:
# - the kit's files: exactly the ones docs/README.md lists (check-sdk-files.py);
# - the DLL: version resource, no symbols, a debug file that maps exports to
#   our source lines (check-kit-dll.py);
# - the import libraries: no build path in them; every host linked with one
#   imports by decorated name with the right hints (check-host-imports.py);
# - the CMake package: find_package(Rivudazu 1.0) gives VERSION and the x86
#   import library, 2.0 is refused;
# - each header alone in each C and C++ dialect under -Werror, with GCC,
#   clang and clang-cl;
# - hosts built from the kit (with the kit's toolchain file for the side) and run under Wine: C89 and C++ through the CMake
#   package (under -Werror), C and C++ through Rivudazu.lib with GNU ld and
#   through pkg-config, loading the DLL at run time, MSVC-style builds of C and
#   C++ (clang-cl, lld-link), hosts linked with libraries made again from
#   lib/x86/Rivudazu.def,
#   and the example TV control plug-in built from the kit and loaded by the
#   library;
# - the prebuilt TV viewer: options, mute state, failures, history pane.
# x64, what a 64-bit host builds against (win64 only: the hosts run under
# Wine's 64-bit loader):
# - the x64 import libraries: no build path in them; every 64-bit host
#   imports by plain name with the right hints;
# - the CMake package gives a 64-bit project the x64 import library;
# - each header alone under _WIN64 in each dialect, with GCC, clang and clang-cl;
# - the same hosts as above built for x64 (through the package, Rivudazu.lib
#   with GNU ld, pkg-config, run-time loading, clang-cl and lld-link, libraries
#   made again from lib/x64/Rivudazu.def), and run through the 64-bit bridge
#   once the kit carries it (bin/x64/Rivudazu.dll); without it they are built
#   and checked but not run, and the script says so and exits with 77, which
#   ctest counts as skipped.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
version=$2
side=${3:-x86}
name=Rivudazu-sdk-$version-windows
case $side in
x86) default_arch=win32 ;;
x64) default_arch=win64 ;;
*)
    echo "usage: $0 BUILD_WIN_DIR VERSION [x86|x64]" >&2
    exit 2
    ;;
esac
export RIVUDAZU_WINEARCH="${RIVUDAZU_WINEARCH:-$default_arch}"
if [ "$side" = x64 ] && [ "$RIVUDAZU_WINEARCH" != win64 ]; then
    echo "test-sdk: the 64-bit hosts run in a 64-bit Windows only (RIVUDAZU_WINEARCH=win64)" >&2
    exit 2
fi
[ "$RIVUDAZU_WINEARCH" = win64 ] && suffix=_wow64 || suffix=
export RIVUDAZU_WINEPREFIX="${RIVUDAZU_WINEPREFIX:-$build/wine/sdk_host$suffix}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python=/usr/bin/python3
status=0
fail() { echo "FAILED: $*"; status=1; }

# What differs between the sides: the compilers and tools (the kit's
# toolchain file is named after the mingw-w64 triplet), the names the DLL
# exports (two of them, which every linked host must import), and how Wine
# runs a host.
case $side in
x86)
    triplet=i686-w64-mingw32 clang_target=i686-w64-windows-gnu
    dlltool="i686-w64-mingw32-dlltool --no-leading-underscore"
    cl_target=i686-pc-windows-msvc cl_cpu=/D_X86_
    required="_DeInitKeloVideo@0 _InitKeloVideo@36"
    wine64=0
    ;;
x64)
    triplet=x86_64-w64-mingw32 clang_target=x86_64-w64-windows-gnu
    dlltool=x86_64-w64-mingw32-dlltool
    cl_target=x86_64-pc-windows-msvc cl_cpu=/D_AMD64_
    required="DeInitKeloVideo InitKeloVideo"
    wine64=1
    ;;
esac
gcc=$triplet-gcc gxx=$triplet-g++

# Packed as the sdk_zip target packs it, but into the work folder, so that
# runs for both architectures go side by side (one install at a time, though:
# each writes the build tree's install_manifest.txt).
flock "$build/install.lock" \
    cmake -DBUILD_DIR="$build" -DSDK_NAME="$name" -DOUT_DIR="$work/pack" -P "$root/cmake/pack_sdk.cmake"
zip=$work/pack/$name.zip
[ -f "$zip" ] || { echo "FAILED: no $name.zip packed from $build"; exit 1; }
(cd "$work" && cmake -E tar xf "$zip")
kit=$work/$name
[ -d "$kit" ] || { echo "FAILED: $name.zip does not hold the folder $name/"; exit 1; }
for file in README.txt LICENSE CHANGELOG.md docs/README.md docs/plugin.md; do
    [ -s "$kit/$file" ] || fail "the kit has no $file"
done
grep -q "^## $version\$" "$kit/CHANGELOG.md" || fail "CHANGELOG.md has no entry for $version"
bin=$kit/bin/$side
lib=$kit/lib/$side
toolchain=$kit/cmake/toolchains/$triplet.cmake # the kit's own, as a host uses it

if [ "$side" = x86 ]; then
    $python "$root/scripts/check-sdk-files.py" "$kit" || status=1
    echo "--- the DLL"
    $python "$root/scripts/check-kit-dll.py" "$kit" "$version" || status=1
fi

echo "--- no build path in the $side import libraries"
for library in libRivudazu.dll.a Rivudazu.lib; do
    for path in "$build" "$root"; do
        mangled=$(echo "$path" | tr '/.-' '___')
        if grep -q -a -F -e "$path" -e "$mangled" "$lib/$library"; then
            fail "lib/$side/$library names $path"
        fi
    done
done

echo "--- CMake package: versions, and the $side import library for this pointer size"
# probe VERSION_WANTED: configures the probe project; prints its output.
probe() {
    rm -rf "$work/probe"
    cmake -S "$root/tests/sdk/version_probe" -B "$work/probe" -DRivudazu_DIR="$kit/cmake" \
        -DWANTED_VERSION="$1" -DCMAKE_TOOLCHAIN_FILE="$toolchain" 2>&1
}
probe 1.0 >"$work/probe.log" || true
grep -q -F "Rivudazu $version accepted: $side, $lib/libRivudazu.dll.a" "$work/probe.log" ||
    { cat "$work/probe.log"; fail "find_package(Rivudazu 1.0) did not give lib/$side/libRivudazu.dll.a"; }
if probe 2.0 >"$work/probe.log"; then
    fail "find_package(Rivudazu 2.0) accepted $version"
fi

echo "--- the headers in every dialect, warnings as errors ($side)"
# Each compiler family a host may build with: GCC (mingw-w64), clang for the
# same target, and clang-cl for the MSVC one.  -I, not the -isystem a CMake
# imported target gives: the headers' own code must be clean, not only their
# use.  clang-cl defines _MSC_VER in every dialect, and its lowest /std is
# C++14 (C11), so older ones go to -Xclang.
for header in rivudazu.h rivudazu_testdevices.h; do
    echo "#include <$header>" >"$work/header.h"
    for dialect in c89 c99 c11 c17 gnu89 c++98 c++03 c++11 c++17 c++20; do
        case $dialect in
        c++*) lang=c++ cl_lang=/TP flags="-Wzero-as-null-pointer-constant -Wold-style-cast" gcc_flags=-Wuseless-cast ;;
        *) lang=c cl_lang=/TC flags="-Wstrict-prototypes -Wmissing-prototypes" gcc_flags= ;;
        esac
        # shellcheck disable=SC2086
        $gcc -x $lang -std=$dialect -fsyntax-only -I"$kit/include" -Wall -Wextra -Wpedantic -Werror \
            $flags $gcc_flags "$work/header.h" || fail "$header under $gcc -std=$dialect"
        # shellcheck disable=SC2086
        clang --target=$clang_target -x $lang -std=$dialect -fsyntax-only -I"$kit/include" -Wall -Wextra \
            -Wpedantic -Werror $flags "$work/header.h" || fail "$header under clang --target=$clang_target -std=$dialect"
        [ "$dialect" = gnu89 ] && continue # no GNU dialects in clang-cl
        # shellcheck disable=SC2086
        clang --driver-mode=cl --target=$cl_target /nologo /Zs /W4 /WX $cl_lang -Xclang -std=$dialect \
            -fgnuc-version=4.2.1 $cl_cpu -imsvc /usr/share/mingw-w64/include /I"$kit/include" -Wpedantic $flags \
            -- "$work/header.h" || fail "$header under clang-cl --target=$cl_target -std=$dialect"
    done
done

echo "--- $side hosts built from the kit"
hosts=$work/hosts
mkdir -p "$hosts"
cmake -S "$root/tests/sdk" -B "$work/host" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DRivudazu_DIR="$kit/cmake" -DEXPECTED_VERSION="$version" >/dev/null
cmake --build "$work/host" >/dev/null
for host in sdk_check_c sdk_check_cpp sdk_check_msvclib sdk_check_cpp_msvclib sdk_runtime_load; do
    cp "$work/host/$host.exe" "$hosts/"
done

# pkg-config, as a MinGW host without CMake uses it: each side's folder has
# its own rivudazu.pc.
export PKG_CONFIG_PATH="$lib/pkgconfig"
[ "$(pkg-config --modversion rivudazu)" = "$version" ] || fail "rivudazu.pc says version $(pkg-config --modversion rivudazu)"
set -- $(echo "$version" | tr '.' ' ')
defines="-DEXPECTED_VERSION_MAJOR=$1 -DEXPECTED_VERSION_MINOR=$2 -DEXPECTED_VERSION_PATCH=$3"
# shellcheck disable=SC2046,SC2086
$gcc -std=c89 -Wall -Wextra -Werror $defines "$root/tests/sdk/sdk_check.c" \
    $(pkg-config --cflags --libs rivudazu) -static -o "$hosts/sdk_check_pkgconfig.exe" || fail "pkg-config host"
# shellcheck disable=SC2046,SC2086
$gxx -Wall -Wextra -Werror $defines "$root/tests/sdk/sdk_check_cpp.cpp" \
    $(pkg-config --cflags --libs rivudazu) -static -o "$hosts/sdk_check_cpp_pkgconfig.exe" || fail "pkg-config C++ host"

# MSVC-style: clang-cl and lld-link with the kit's Rivudazu.lib and no C
# runtime, as C and as C++ (/TP).  The mingw-w64 headers stand in for the
# Windows SDK's.
msvc_compile() { # LANGUAGE OBJECT
    clang --driver-mode=cl --target=$cl_target /nologo /c "$1" /O1 /GS- /Zl /W4 /WX \
        -fgnuc-version=4.2.1 $cl_cpu -imsvc /usr/share/mingw-w64/include /I"$kit/include" /Fo"$2" \
        -- "$root/tests/sdk/msvc_host.c"
}
msvc_link() { # OBJECT LIBRARY EXE
    lld-link /nologo /machine:$side /nodefaultlib /entry:HostEntry /subsystem:console /out:"$3" "$1" "$2"
}
msvc_compile /TC "$work/msvc_host.obj" || fail "clang-cl compile of msvc_host.c"
msvc_compile /TP "$work/msvc_host_cpp.obj" || fail "clang-cl compile of msvc_host.c as C++"
msvc_link "$work/msvc_host.obj" "$lib/Rivudazu.lib" "$hosts/msvc_host.exe" || fail "lld-link with lib/$side/Rivudazu.lib"
msvc_link "$work/msvc_host_cpp.obj" "$lib/Rivudazu.lib" "$hosts/msvc_host_cpp.exe" ||
    fail "lld-link of the C++ host with lib/$side/Rivudazu.lib"

# Import libraries made again from the kit's Rivudazu.def, as its README says.
regen=$work/regen
mkdir -p "$regen"
# shellcheck disable=SC2086
(cd "$regen" && cp "$lib/Rivudazu.def" . &&
    $dlltool -d Rivudazu.def -D Rivudazu.dll -l libRivudazu.dll.a &&
    lld-link /machine:$side /def:Rivudazu.def /out:Rivudazu.lib) || fail "regenerating the import libraries"
# shellcheck disable=SC2086
$gcc -Wall -Wextra -Werror $defines -I"$kit/include" "$root/tests/sdk/sdk_check.c" \
    "$regen/libRivudazu.dll.a" -static -o "$hosts/sdk_check_regenerated.exe" || fail "GNU ld with the regenerated library"
msvc_link "$work/msvc_host.obj" "$regen/Rivudazu.lib" "$hosts/msvc_host_regenerated.exe" ||
    fail "lld-link with the regenerated library"

echo "--- what each host imports"
# From the DLL's export table; the x64 side's .def stands in for a bridge the
# kit does not carry yet.
exports=$bin/Rivudazu.dll
[ -f "$exports" ] || [ "$side" = x86 ] || exports=$lib/Rivudazu.def
for exe in "$hosts"/*.exe; do
    case $(basename "$exe") in
    sdk_runtime_load.exe) continue ;; # imports nothing from the DLL
    *regenerated.exe) hints=--any-hint ;; # the tools write ordinals as hints
    *) hints= ;;
    esac
    # shellcheck disable=SC2086
    $python "$root/scripts/check-host-imports.py" $hints "$exe" "$exports" $required || status=1
done

# run_hosts: each host beside the kit's DLL of its side.  A 64-bit host needs
# the bridge, and beside it, in x86/, the 32-bit library with the surrogate
# that serves it, as a 64-bit host ships them.
run_hosts() {
    cp "$bin/Rivudazu.dll" "$hosts/"
    if [ "$side" = x64 ]; then
        mkdir -p "$hosts/x86"
        cp "$kit/bin/x86/Rivudazu.dll" "$kit/bin/x86/RivudazuSurrogate.exe" "$hosts/x86/" ||
            { fail "the kit has the bridge but not bin/x86/RivudazuSurrogate.exe"; return; }
    fi
    for exe in "$hosts"/*.exe; do
        host=$(basename "$exe")
        echo "--- $host"
        (cd "$hosts" && RIVUDAZU_WINE64=$wine64 "$root/scripts/wine-run.sh" "./$host") || fail "$host exited with $?"
    done
}

# run_kit_session: one test program's whole session with the test kit, built
# from the kit for x86 (the 32-bit library and kit beside it) and for x64
# (through pkg-config: the bridge and the x64 kit beside it, the 32-bit side
# of both in x86/): the same results and records, the library's trace lines
# among them, line by line.  And the x64 kit in a program without the bridge,
# and in one built by clang-cl and lld-link.
run_kit_session() {
    echo "--- kit_session.exe: the test kit on x86 and through the bridge on x64"
    session=$work/kit_session
    mkdir -p "$session/x86" "$session/x64/x86"
    i686-w64-mingw32-gcc -Wall -Wextra -Werror -I"$kit/include" "$root/tests/sdk/kit_session.c" -L"$kit/lib/x86" \
        -lRivudazu -lRivudazuTestDevices -static -o "$session/x86/kit_session.exe" ||
        { fail "building kit_session for x86"; return; }
    # shellcheck disable=SC2046
    $gcc -Wall -Wextra -Werror "$root/tests/sdk/kit_session.c" \
        $(PKG_CONFIG_PATH="$lib/pkgconfig" pkg-config --cflags --libs rivudazu-testdevices) -static \
        -o "$session/x64/kit_session.exe" || { fail "building kit_session for x64 through pkg-config"; return; }
    $gcc -Wall -Wextra -Werror -I"$kit/include" "$root/tests/sdk/kit_no_bridge.c" -L"$lib" -lRivudazuTestDevices \
        -static -o "$session/x64/kit_no_bridge.exe" || { fail "building kit_no_bridge"; return; }
    x86_kit="$kit/bin/x86/Rivudazu.dll $kit/bin/x86/RivudazuTestDevices.dll $kit/bin/x86/testplugin_full.dll"
    x86_kit="$x86_kit $kit/bin/x86/testplugin_setonly.dll $kit/bin/x86/testplugin_noset.dll"
    # shellcheck disable=SC2086
    if ! { cp $x86_kit "$session/x86/" && cp $x86_kit "$kit/bin/x86/RivudazuSurrogate.exe" "$session/x64/x86/" &&
        cp "$bin/Rivudazu.dll" "$bin/RivudazuTestDevices.dll" "$session/x64/"; }; then
        fail "the kit lacks a file of the test kit's layout"
        return
    fi
    # One WoW64 prefix for both loaders, the library's trace on in it (the
    # session reads its lines); the first program run makes it.
    kit_prefix=$RIVUDAZU_WINEPREFIX-kit
    echo "--- kit_no_bridge.exe"
    (cd "$session/x64" && RIVUDAZU_WINE64=1 RIVUDAZU_WINEPREFIX="$kit_prefix" \
        "$root/scripts/wine-run.sh" ./kit_no_bridge.exe) || fail "kit_no_bridge.exe exited with $?"
    ini=$kit_prefix/drive_c/windows/system.ini
    grep -q "^dddebug=1" "$ini" 2>/dev/null || printf '[ReruZuv]\r\ndddebug=1\r\n' >>"$ini"
    (cd "$session/x86" && RIVUDAZU_WINE64=0 RIVUDAZU_WINEPREFIX="$kit_prefix" \
        "$root/scripts/wine-run.sh" ./kit_session.exe) >"$session/x86.out" || fail "kit_session.exe on x86 exited with $?"
    (cd "$session/x64" && RIVUDAZU_WINE64=1 RIVUDAZU_WINEPREFIX="$kit_prefix" \
        "$root/scripts/wine-run.sh" ./kit_session.exe) >"$session/x64.out" || fail "kit_session.exe on x64 exited with $?"
    tr -d '\r' <"$session/x86.out" >"$session/x86.txt"
    tr -d '\r' <"$session/x64.out" >"$session/x64.txt"
    # A session that did not get as far as its records compares nothing.
    records=$(grep -c -e '^  command ' -e '^  message ' -e '^  | ' "$session/x86.txt" || true)
    trace=$(sed -n 's/^  \([0-9]*\) lines$/\1/p' "$session/x86.txt")
    if ! grep -q '^SetKeloVideoChannel(12) with the channel command failing once = 0x70044014$' "$session/x86.txt" ||
        [ "$records" -lt 40 ] || [ "${trace:-0}" -lt 10 ]; then
        cat "$session/x86.txt"
        fail "kit_session on x86: no scripted failure, or $records records and ${trace:-no} trace lines"
    fi
    if diff -u "$session/x86.txt" "$session/x64.txt"; then
        echo "kit_session: $(wc -l <"$session/x86.txt") lines ($records records, $trace trace lines) the same through the x64 kit"
    else
        fail "kit_session through the x64 kit differs (- x86, + x64)"
    fi
    # The same session built as docs/building-on-linux.md builds a 64-bit
    # host with clang-cl and lld-link: its block, run as it stands.
    echo "--- kit_session.exe built with clang-cl and lld-link, by the page's block"
    page=$kit/docs/building-on-linux.md
    block=$(sed -n '/^<!-- test-sdk.sh runs this block -->$/,/^```$/p' "$page" | sed '1,2d;$d')
    mkdir -p "$work/cl_host"
    cp "$root/tests/sdk/kit_session.c" "$work/cl_host/host.c"
    if [ -z "$block" ]; then
        fail "no clang-cl block in $page"
    elif ! (cd "$work/cl_host" && SDK=$kit sh -eu -c "$block") >"$work/cl_host/build.log" 2>&1; then
        cat "$work/cl_host/build.log"
        fail "the page's clang-cl block did not build kit_session"
    else
        cp "$work/cl_host/host.exe" "$session/x64/kit_session_cl.exe"
        (cd "$session/x64" && RIVUDAZU_WINE64=1 RIVUDAZU_WINEPREFIX="$kit_prefix" \
            "$root/scripts/wine-run.sh" ./kit_session_cl.exe) >"$session/x64_cl.out" ||
            fail "kit_session_cl.exe exited with $?"
        tr -d '\r' <"$session/x64_cl.out" >"$session/x64_cl.txt"
        if diff -u "$session/x86.txt" "$session/x64_cl.txt"; then
            echo "kit_session: the same $(wc -l <"$session/x86.txt") lines built with clang-cl and lld-link"
        else
            fail "kit_session built with clang-cl and lld-link differs (- x86, + x64)"
        fi
    fi
    echo "--- msvc_kit_host.exe: clang-cl and lld-link with lib/x64's two .lib files"
    clang --driver-mode=cl --target="$cl_target" /nologo /c /TC /O1 /GS- /Zl /W4 /WX -fgnuc-version=4.2.1 "$cl_cpu" \
        -imsvc /usr/share/mingw-w64/include /I"$kit/include" /Fo"$work/msvc_kit_host.obj" \
        -- "$root/tests/sdk/msvc_kit_host.c" || { fail "clang-cl compile of msvc_kit_host.c"; return; }
    lld-link /nologo /machine:"$side" /nodefaultlib /entry:HostEntry /subsystem:console \
        /out:"$session/x64/msvc_kit_host.exe" "$work/msvc_kit_host.obj" "$lib/Rivudazu.lib" \
        "$lib/RivudazuTestDevices.lib" || { fail "lld-link with lib/x64/RivudazuTestDevices.lib"; return; }
    (cd "$session/x64" && RIVUDAZU_WINE64=1 RIVUDAZU_WINEPREFIX="$kit_prefix" \
        "$root/scripts/wine-run.sh" ./msvc_kit_host.exe) || fail "msvc_kit_host.exe exited with $?"
}

# The example TV control plug-in, built from the kit as docs/plugin.md says,
# loaded through the library by a host of its own in a Wine prefix of its own
# (the host names the plug-in in the registry).
run_plugin_host() {
    (cd "$kit" && i686-w64-mingw32-gcc -Wall -Wextra -Werror -shared examples/tv_plugin/tv_plugin.c -Iinclude \
        -o "$work/tv_plugin.dll") || fail "building examples/tv_plugin from the kit"
    i686-w64-mingw32-gcc -Wall -Wextra -Werror -I"$kit/include" "$root/tests/sdk/plugin_host.c" -static \
        -o "$work/plugin_host.exe" || fail "building plugin_host"
    echo "--- plugin_host.exe with examples/tv_plugin"
    mkdir -p "$work/plugin"
    cp "$bin/Rivudazu.dll" "$work/tv_plugin.dll" "$work/plugin_host.exe" "$work/plugin/"
    (cd "$work/plugin" && RIVUDAZU_WINEPREFIX="$RIVUDAZU_WINEPREFIX-plugin" "$root/scripts/wine-run.sh" ./plugin_host.exe) ||
        fail "plugin_host.exe exited with $?"
}

run_viewer() {
    echo "--- bin/x86/tv_viewer.exe"
    # viewer ARGS...: runs the kit's viewer in a Wine prefix of its own with the
    # library's trace switched on, for at most a minute (a viewer that ignores its
    # options starts a session and waits for keys); its exit status is left in
    # viewer_status, its output in $work/viewer.log with Unix line ends.
    viewer_prefix=$RIVUDAZU_WINEPREFIX-viewer
    viewer() {
        viewer_status=0
        RIVUDAZU_WINEPREFIX="$viewer_prefix" timeout 60 "$root/scripts/wine-run.sh" "$kit/bin/x86/tv_viewer.exe" "$@" \
            >"$work/viewer.out" 2>&1 || viewer_status=$?
        tr -d '\r' <"$work/viewer.out" >"$work/viewer.log"
        return $viewer_status
    }
    viewer --help && grep -q "^usage: tv_viewer" "$work/viewer.log" || fail "tv_viewer --help"
    viewer --no-such-option || true
    [ "$viewer_status" = 2 ] && grep -q "unknown option --no-such-option" "$work/viewer.log" ||
        fail "tv_viewer --no-such-option: exit status $viewer_status, not 2 with the option named"
    ini=$viewer_prefix/drive_c/windows/system.ini
    grep -q "^dddebug=1" "$ini" 2>/dev/null || printf '[ReruZuv]\r\ndddebug=1\r\n' >>"$ini"
    # Without the board every call fails: the viewer's state must not move, and
    # the failed bring-up must stay in the history pane.
    viewer --keys mmq || fail "tv_viewer without the board exited with $?"
    pane=$(sed -n '/^--- history pane$/,/^--- end of history pane$/p' "$work/viewer.log")
    echo "$pane" | grep -q "^InitKeloVideo -> 0x70044013" || fail "the failed bring-up is not in the history pane"
    echo "$pane" | grep -q "^  trace| " || fail "the library's trace is not in the history pane"
    [ "$(echo "$pane" | grep -c '^SetKeloAudioMuteOn(0) -> 0x70044013 .*(muted)$')" = 2 ] ||
        fail "a failed unmute changed the viewer's mute state"
    if grep -q "cut short" "$work/viewer.log"; then fail "the viewer's status bar cut a failure's text short"; fi
    # With the test devices the bring-up leaves the audio muted: M unmutes first.
    viewer --test-devices --keys mmq || fail "tv_viewer --test-devices exited with $?"
    grep -A1 "^InitKeloVideo -> 0x00000000" "$work/viewer.log" | grep -q "^SetKeloAudioMuteOn(0) -> 0x00000000" &&
        grep -q "^SetKeloAudioMuteOn(1) -> 0x00000000 .*(muted)$" "$work/viewer.log" ||
        { cat "$work/viewer.log"; fail "the viewer's first M did not unmute"; }
}

if [ "$side" = x86 ]; then
    run_hosts
    run_plugin_host
    run_viewer
elif [ -f "$bin/Rivudazu.dll" ]; then
    run_hosts
    run_kit_session
else
    # Where the 64-bit bridge joins this test: the kit carries it once
    # build/win64 has built it (cmake/sdk.cmake, RIVUDAZU_BRIDGE_DLL).
    # "skipped on" lines are what scripts/run-tests.sh sums up.
    echo "skipped on this kit: running the 64-bit hosts (built and checked above): no bin/x64/Rivudazu.dll"
    echo "  (build the bridge in build/win64, or point RIVUDAZU_BRIDGE_DLL at it, and install again)"
    [ "$status" = 0 ] && { echo "test-sdk: the $side side of $name passed as far as it goes, hosts not run"; exit 77; }
fi

[ "$status" = 0 ] && echo "test-sdk: the $side side of $name passed" || echo "test-sdk: FAILED" >&2
exit $status
