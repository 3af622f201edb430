#!/bin/sh
# Runs a Windows program under Wine in the project's own headless prefix:
#   scripts/wine-run.sh PROGRAM.exe [ARGS...]
# The prefix is made on first use with Wine's null graphics driver, so windows
# can be created without an X display.  Environment:
#   RIVUDAZU_WINEARCH    win32 (the default): a 32-bit Windows; win64: a 64-bit
#                        one, where our 32-bit programs run under WoW64 as on
#                        every current Windows.  A prefix keeps the architecture
#                        it was made with, so an existing prefix of the other
#                        one is refused rather than used.
#   RIVUDAZU_WINEPREFIX  the prefix (default $HOME/.cache/rivudazu/wineprefix,
#                        or .../wineprefix-wow64 for win64).
#   RIVUDAZU_WINE64=1    runs PROGRAM with Wine's 64-bit loader (a 64-bit
#                        program, such as the 64-bit reg.exe; win64 only).
#   RIVUDAZU_WINE_X11=1  keeps Wine's X11 driver and passes DISPLAY on (for
#                        screenshots under Xvfb); use a prefix of its own.
set -eu
arch=${RIVUDAZU_WINEARCH:-win32}
case $arch in
win32) default_prefix=wineprefix ;;
win64) default_prefix=wineprefix-wow64 ;;
*)
    echo "wine-run: RIVUDAZU_WINEARCH is '$arch': win32 or win64" >&2
    exit 2
    ;;
esac
prefix=${RIVUDAZU_WINEPREFIX:-${HOME:-/root}/.cache/rivudazu/$default_prefix}
case $prefix in
/*) ;;
*) prefix=$PWD/$prefix ;; # Wine takes absolute prefixes only
esac
export WINEPREFIX="$prefix"
export WINEARCH="$arch"
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
x11=${RIVUDAZU_WINE_X11:-0}
[ "$x11" = 1 ] || unset DISPLAY

loader=wine
if [ "${RIVUDAZU_WINE64:-0}" = 1 ]; then
    # Debian puts no 64-bit loader on PATH.
    loader=/usr/lib/wine/wine64
    [ "$arch" = win64 ] || { echo "wine-run: RIVUDAZU_WINE64=1 needs RIVUDAZU_WINEARCH=win64" >&2; exit 2; }
    [ -x "$loader" ] || { echo "wine-run: no $loader (Debian's wine64 package)" >&2; exit 2; }
fi

# The architecture is fixed when a prefix is made: Wine writes it to system.reg.
if [ -f "$prefix/system.reg" ]; then
    made=$(sed -n 's/^#arch=//p' "$prefix/system.reg" | tr -d '\r')
    if [ "$made" != "$arch" ]; then
        echo "wine-run: $prefix is a ${made:-unknown}-architecture prefix, not the $arch one asked for" \
            "(RIVUDAZU_WINEARCH=$arch): name another RIVUDAZU_WINEPREFIX, or remove that one" >&2
        exit 2
    fi
fi
if [ ! -f "$prefix/.rivudazu-ready" ]; then
    mkdir -p "$prefix"
    wineboot -i >/dev/null 2>&1 || true
    [ "$x11" = 1 ] || wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
    wineserver -w
    # The registry reaches the disk when the server has ended.
    grep -q "^#arch=$arch" "$prefix/system.reg" 2>/dev/null ||
        { echo "wine-run: wineboot did not make a $arch prefix in $prefix" >&2; exit 2; }
    touch "$prefix/.rivudazu-ready"
fi
exec "$loader" "$@"
