#!/bin/sh
# Checks the SDK as a host developer receives it: packs the zip of a Windows
# build, unpacks it and works from the unpacked kit alone.
#   scripts/test-sdk.sh BUILD_WIN_DIR VERSION
# Under Wine in RIVUDAZU_WINEARCH (win32 by default, or win64) with the
# prefix RIVUDAZU_WINEPREFIX (by default the one ctest gives it) and, for the
# plug-in host and the viewer, <prefix>-plugin and <prefix>-viewer.
#
# - the kit's files: exactly the ones docs/README.md lists (check-sdk-files.py);
# - the DLL: version resource, no symbols, a debug file that maps exports to
#   our source lines (check-kit-dll.py);
# - the import libraries: no build path in them; every host linked with one
#   imports by decorated name with the right hints (check-host-imports.py);
# - the CMake package: find_package(Rivudazu 1.0) gives VERSION, 2.0 and a
#   64-bit project are refused; the header refuses a 64-bit compiler;
# - each header alone in each C and C++ dialect under -Werror, with GCC,
#   clang and clang-cl;
# - hosts built from the kit and run under Wine: C89 and C++ through the CMake
#   package (under -Werror), C through Rivudazu.lib with GNU ld, through
#   pkg-config, loading the DLL at run time, an MSVC-style build (clang-cl,
#   lld-link), hosts linked with libraries made again from lib/Rivudazu.def,
#   and the example TV control plug-in built from the kit and loaded by the
#   library;
# - the prebuilt TV viewer: options, mute state, failures, history pane.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
version=$2
name=Rivudazu-sdk-$version-i686
export RIVUDAZU_WINEARCH="${RIVUDAZU_WINEARCH:-win32}"
[ "$RIVUDAZU_WINEARCH" = win64 ] && suffix=_wow64 || suffix=
export RIVUDAZU_WINEPREFIX="${RIVUDAZU_WINEPREFIX:-$build/wine/sdk_host$suffix}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python=/usr/bin/python3
status=0
fail() { echo "FAILED: $*"; status=1; }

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
$python "$root/scripts/check-sdk-files.py" "$kit" || status=1

echo "--- the DLL"
$python "$root/scripts/check-kit-dll.py" "$kit" "$version" || status=1

echo "--- no build path in the import libraries"
for lib in libRivudazu.dll.a Rivudazu.lib; do
    for path in "$build" "$root"; do
        mangled=$(echo "$path" | tr '/.-' '___')
        if grep -q -a -F -e "$path" -e "$mangled" "$kit/lib/$lib"; then
            fail "$lib names $path"
        fi
    done
done

echo "--- CMake package versions"
# probe VERSION_WANTED [TOOLCHAIN]: configures the probe project; prints its output.
probe() {
    rm -rf "$work/probe"
    cmake -S "$root/tests/sdk/version_probe" -B "$work/probe" -DRivudazu_DIR="$kit/cmake" \
        -DWANTED_VERSION="$1" ${2:+-DCMAKE_TOOLCHAIN_FILE="$2"} 2>&1
}
toolchain=$kit/cmake/toolchains/i686-w64-mingw32.cmake # the kit's own, as a host uses it
probe 1.0 "$toolchain" | grep -q "Rivudazu $version accepted" || fail "find_package(Rivudazu 1.0) refused"
if probe 2.0 "$toolchain" >"$work/probe.log"; then
    fail "find_package(Rivudazu 2.0) accepted $version"
fi
if probe 1.0 >"$work/probe.log"; then
    fail "a 64-bit project found the package"
elif ! grep -q "32-bit DLL" "$work/probe.log"; then
    cat "$work/probe.log"
    fail "the refusal of a 64-bit project does not say the DLL is 32-bit"
fi
for target in x86_64-w64-windows-gnu x86_64-pc-windows-msvc; do
    if echo '#include <rivudazu.h>' | clang --target=$target -fsyntax-only -I"$kit/include" -x c - 2>"$work/cc.log"; then
        fail "rivudazu.h compiles for $target"
    elif ! grep -q "32-bit DLL" "$work/cc.log"; then
        cat "$work/cc.log"
        fail "rivudazu.h refuses $target without saying why"
    fi
done

echo "--- the headers in every dialect, warnings as errors"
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
        i686-w64-mingw32-gcc -x $lang -std=$dialect -fsyntax-only -I"$kit/include" -Wall -Wextra -Wpedantic -Werror \
            $flags $gcc_flags "$work/header.h" || fail "$header under GCC -std=$dialect"
        # shellcheck disable=SC2086
        clang --target=i686-w64-windows-gnu -x $lang -std=$dialect -fsyntax-only -I"$kit/include" -Wall -Wextra \
            -Wpedantic -Werror $flags "$work/header.h" || fail "$header under clang -std=$dialect"
        [ "$dialect" = gnu89 ] && continue # no GNU dialects in clang-cl
        # shellcheck disable=SC2086
        clang --driver-mode=cl --target=i686-pc-windows-msvc /nologo /Zs /W4 /WX $cl_lang -Xclang -std=$dialect \
            -fgnuc-version=4.2.1 /D_X86_ -imsvc /usr/share/mingw-w64/include /I"$kit/include" -Wpedantic $flags \
            -- "$work/header.h" || fail "$header under clang-cl -std=$dialect"
    done
done

echo "--- hosts built from the kit"
hosts=$work/hosts
mkdir -p "$hosts"
cmake -S "$root/tests/sdk" -B "$work/host" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DRivudazu_DIR="$kit/cmake" -DEXPECTED_VERSION="$version" >/dev/null
cmake --build "$work/host" >/dev/null
for host in sdk_check_c sdk_check_cpp sdk_check_msvclib sdk_runtime_load; do
    cp "$work/host/$host.exe" "$hosts/"
done

# pkg-config, as a MinGW host without CMake uses it.
export PKG_CONFIG_PATH="$kit/lib/pkgconfig"
[ "$(pkg-config --modversion rivudazu)" = "$version" ] || fail "rivudazu.pc says version $(pkg-config --modversion rivudazu)"
set -- $(echo "$version" | tr '.' ' ')
defines="-DEXPECTED_VERSION_MAJOR=$1 -DEXPECTED_VERSION_MINOR=$2 -DEXPECTED_VERSION_PATCH=$3"
# shellcheck disable=SC2046,SC2086
i686-w64-mingw32-gcc -std=c89 -Wall -Wextra -Werror $defines "$root/tests/sdk/sdk_check.c" \
    $(pkg-config --cflags --libs rivudazu) -static -o "$hosts/sdk_check_pkgconfig.exe" || fail "pkg-config host"

# MSVC-style: clang-cl and lld-link with the kit's Rivudazu.lib and no C
# runtime.  The mingw-w64 headers stand in for the Windows SDK's.
msvc_compile() {
    clang --driver-mode=cl --target=i686-pc-windows-msvc /nologo /c /O1 /GS- /Zl /W4 /WX \
        -fgnuc-version=4.2.1 /D_X86_ -imsvc /usr/share/mingw-w64/include /I"$kit/include" /Fo"$work/msvc_host.obj" \
        -- "$root/tests/sdk/msvc_host.c"
}
msvc_link() { # LIBRARY EXE
    lld-link /nologo /machine:x86 /nodefaultlib /entry:HostEntry /subsystem:console \
        /out:"$2" "$work/msvc_host.obj" "$1"
}
msvc_compile || fail "clang-cl compile of msvc_host.c"
msvc_link "$kit/lib/Rivudazu.lib" "$hosts/msvc_host.exe" || fail "lld-link with Rivudazu.lib"

# The example TV control plug-in, built from the kit as docs/plugin.md says,
# loaded through the library by a host of its own in a Wine prefix of its own
# (the host names the plug-in in the registry).
(cd "$kit" && i686-w64-mingw32-gcc -Wall -Wextra -Werror -shared examples/tv_plugin/tv_plugin.c -Iinclude \
    -o "$work/tv_plugin.dll") || fail "building examples/tv_plugin from the kit"
i686-w64-mingw32-gcc -Wall -Wextra -Werror -I"$kit/include" "$root/tests/sdk/plugin_host.c" -static \
    -o "$work/plugin_host.exe" || fail "building plugin_host"

# Import libraries made again from the kit's Rivudazu.def, as its README says.
regen=$work/regen
mkdir -p "$regen"
(cd "$regen" && cp "$kit/lib/Rivudazu.def" . &&
    i686-w64-mingw32-dlltool --no-leading-underscore -d Rivudazu.def -D Rivudazu.dll -l libRivudazu.dll.a &&
    lld-link /machine:x86 /def:Rivudazu.def /out:Rivudazu.lib) || fail "regenerating the import libraries"
# shellcheck disable=SC2086
i686-w64-mingw32-gcc -Wall -Wextra -Werror $defines -I"$kit/include" "$root/tests/sdk/sdk_check.c" \
    "$regen/libRivudazu.dll.a" -static -o "$hosts/sdk_check_regenerated.exe" || fail "GNU ld with the regenerated library"
msvc_link "$regen/Rivudazu.lib" "$hosts/msvc_host_regenerated.exe" || fail "lld-link with the regenerated library"

echo "--- what each host imports"
for exe in "$hosts"/*.exe; do
    case $(basename "$exe") in
    sdk_runtime_load.exe) continue ;; # imports nothing from the DLL
    *regenerated.exe) hints=--any-hint ;; # the tools write ordinals as hints
    *) hints= ;;
    esac
    $python "$root/scripts/check-host-imports.py" $hints "$exe" "$kit/bin/Rivudazu.dll" \
        _DeInitKeloVideo@0 _InitKeloVideo@36 || status=1
done

cp "$kit/bin/Rivudazu.dll" "$hosts/"
for exe in "$hosts"/*.exe; do
    host=$(basename "$exe")
    echo "--- $host"
    (cd "$hosts" && "$root/scripts/wine-run.sh" "./$host") || fail "$host exited with $?"
done
echo "--- plugin_host.exe with examples/tv_plugin"
mkdir -p "$work/plugin"
cp "$kit/bin/Rivudazu.dll" "$work/tv_plugin.dll" "$work/plugin_host.exe" "$work/plugin/"
(cd "$work/plugin" && RIVUDAZU_WINEPREFIX="$RIVUDAZU_WINEPREFIX-plugin" "$root/scripts/wine-run.sh" ./plugin_host.exe) ||
    fail "plugin_host.exe exited with $?"
echo "--- bin/tv_viewer.exe"
# viewer ARGS...: runs the kit's viewer in a Wine prefix of its own with the
# library's trace switched on, for at most a minute (a viewer that ignores its
# options starts a session and waits for keys); its exit status is left in
# viewer_status, its output in $work/viewer.log with Unix line ends.
viewer_prefix=$RIVUDAZU_WINEPREFIX-viewer
viewer() {
    viewer_status=0
    RIVUDAZU_WINEPREFIX="$viewer_prefix" timeout 60 "$root/scripts/wine-run.sh" "$kit/bin/tv_viewer.exe" "$@" \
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

[ "$status" = 0 ] && echo "test-sdk: the kit $name passed" || echo "test-sdk: FAILED" >&2
exit $status
