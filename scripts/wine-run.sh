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

# Wine copies its DLLs into every prefix it makes (0.6 GB for win32, 1.3 GB
# for win64), and the tests make many prefixes side by side.  So a new prefix
# is made from a template of its architecture beside it: the DLLs and programs
# under drive_c are hard links to the template's, every other file (registry,
# .ini files, profiles) is the prefix's own.  Such a prefix is never updated
# in place by Wine (that would write through the links), so one made by
# another Wine version is refused.
wine_version=$(wine --version)
template=$(dirname "$prefix")/.template-$arch
if [ -f "$prefix/.rivudazu-linked" ] && [ "$(cat "$prefix/.rivudazu-linked")" != "$wine_version" ]; then
    echo "wine-run: $prefix was made by $(cat "$prefix/.rivudazu-linked"), this is $wine_version:" \
        "remove it to have it made again" >&2
    exit 2
fi

# boot DIR: makes a prefix of $arch in DIR, as Wine makes it.
boot() {
    mkdir -p "$1"
    WINEPREFIX=$1 wineboot -i >/dev/null 2>&1 9>&- || true
    WINEPREFIX=$1 wineserver -w 9>&-
    # The registry reaches the disk when the server has ended.
    grep -q "^#arch=$arch" "$1/system.reg" 2>/dev/null ||
        { echo "wine-run: wineboot did not make a $arch prefix in $1" >&2; exit 2; }
}

# link_from_template: makes $prefix from the template (made first if needed);
# fails when the two are not on one file system.
link_from_template() {
    mkdir -p "$(dirname "$template")"
    exec 9>"$template.lock"
    flock 9
    if [ "$(cat "$template/.rivudazu-template" 2>/dev/null)" != "$wine_version" ]; then
        rm -rf "$template"
        boot "$template"
        echo disable >"$template/.update-timestamp" # no update in place, ever
        echo "$wine_version" >"$template/.rivudazu-template"
    fi
    rm -rf "$prefix.new"
    linked=0
    if cp -al "$template" "$prefix.new" 2>/dev/null; then
        linked=1
        (cd "$prefix.new" && rm -f .rivudazu-template &&
            find . -type f ! \( -path './drive_c/*' \( -iname '*.dll' -o -iname '*.exe' -o -iname '*.drv' \
                -o -iname '*.ocx' -o -iname '*.sys' \) \) \
                -exec sh -c 'for f do cp -p "$f" "$f.own" && mv -f "$f.own" "$f"; done' sh {} +) || linked=0
    fi
    exec 9>&-
    if [ "$linked" = 0 ]; then
        rm -rf "$prefix.new"
        return 1
    fi
    echo "$wine_version" >"$prefix.new/.rivudazu-linked"
    rmdir "$prefix" 2>/dev/null || true
    mv "$prefix.new" "$prefix"
}

if [ ! -f "$prefix/.rivudazu-ready" ]; then
    # An empty or missing folder gets a linked prefix; anything else is
    # completed by Wine itself.
    if [ -n "$(ls -A "$prefix" 2>/dev/null)" ] || ! link_from_template; then
        boot "$prefix"
    fi
    [ "$x11" = 1 ] || wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
    wineserver -w
    touch "$prefix/.rivudazu-ready"
fi
exec "$loader" "$@"
