#!/bin/sh
# Runs a Windows program under Wine in the project's own headless prefix:
#   scripts/wine-run.sh PROGRAM.exe [ARGS...]
# The prefix is made on first use (RIVUDAZU_WINEPREFIX, default
# $HOME/.cache/rivudazu/wineprefix) with Wine's null graphics driver, so
# windows can be created without an X display.  With RIVUDAZU_WINE_X11=1 the
# prefix keeps Wine's X11 driver and DISPLAY is passed on (for screenshots
# under Xvfb); use a prefix of its own for that.
set -eu
prefix=${RIVUDAZU_WINEPREFIX:-${HOME:-/root}/.cache/rivudazu/wineprefix}
export WINEPREFIX="$prefix"
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
x11=${RIVUDAZU_WINE_X11:-0}
[ "$x11" = 1 ] || unset DISPLAY
if [ ! -f "$prefix/.rivudazu-ready" ]; then
    mkdir -p "$prefix"
    wineboot -i >/dev/null 2>&1 || true
    [ "$x11" = 1 ] || wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
    wineserver -w
    touch "$prefix/.rivudazu-ready"
fi
exec wine "$@"
