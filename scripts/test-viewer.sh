#!/bin/sh
# Runs the TV viewer under Wine on a virtual display (Xvfb) with the test
# devices in front of Rivudazu.dll, drives it with real key presses, and
# takes screenshots that show the video window: the plain bars, then after
# hue, saturation, brightness and contrast up, whose pixels must show each
# change.  The library's trace is on, so that the history pane holds long
# lines too; the viewer reports any status text it had to cut short.
#   scripts/test-viewer.sh BUILD_WIN_DIR [SCREENSHOT.png]
# Under Wine in RIVUDAZU_WINEARCH (win32 by default, or win64) with the
# prefix RIVUDAZU_WINEPREFIX (by default the one ctest gives it), which keeps
# Wine's X11 driver.  The log and the screenshots go to BUILD_WIN_DIR/tv_viewer
# (tv_viewer_wow64 for win64), the last one (the viewer's final state) also to
# SCREENSHOT.png if given.
set -eu
if [ -z "${RIVUDAZU_IN_XVFB:-}" ]; then
    RIVUDAZU_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
export RIVUDAZU_WINEARCH="${RIVUDAZU_WINEARCH:-win32}"
[ "$RIVUDAZU_WINEARCH" = win64 ] && suffix=_wow64 || suffix=
export RIVUDAZU_WINEPREFIX="${RIVUDAZU_WINEPREFIX:-$build/wine/tv_viewer_under_xvfb$suffix}"
export RIVUDAZU_WINE_X11=1
out=$build/tv_viewer$suffix
mkdir -p "$out"
shot=${2:-$out/tv_viewer.png}
log="$out/tv_viewer.log"

# The trace switch, in the prefix's SYSTEM.INI (made with the prefix).
"$root/scripts/wine-run.sh" reg query 'HKCU\Software\Wine' >/dev/null 2>&1 || true
ini=$RIVUDAZU_WINEPREFIX/drive_c/windows/system.ini
grep -q "^dddebug=1" "$ini" 2>/dev/null || printf '[ReruZuv]\r\ndddebug=1\r\n' >>"$ini"
"$root/scripts/wine-run.sh" "$build/bin/tv_viewer.exe" --test-devices >"$log" 2>&1 &
viewer=$!
window=""
for _ in $(seq 1 120); do
    window=$(xdotool search --name "Rivudazu TV viewer" 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && grep -q "InitKeloVideo" "$log" && break
    sleep 0.5
done
if [ -z "$window" ]; then
    echo "test-viewer: the viewer window never appeared" >&2
    cat "$log" >&2
    kill "$viewer" 2>/dev/null || true
    exit 1
fi
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || xdotool windowfocus "$window" >/dev/null 2>&1 || true
sleep 1
# Channel up twice and down once, the input round to the cable tuner, and
# sound on (a bring-up leaves the audio muted).
for key in Prior Prior Next i i i i i m; do
    xdotool key "$key"
    sleep 0.3
done
# A screenshot of the plain bars, then one after each of hue, saturation,
# brightness and contrast up: the checks below read the capture window's bars from them.
shots="$out/tv_viewer_plain.png"
sleep 1
import -window root "$out/tv_viewer_plain.png"
for key in h s b c; do
    xdotool key "$key"
    sleep 1
    import -window root "$out/tv_viewer_$key.png"
    shots="$shots $out/tv_viewer_$key.png"
done
cp "$out/tv_viewer_$key.png" "$shot"
xdotool key Escape
for _ in $(seq 1 20); do
    kill -0 "$viewer" 2>/dev/null || break
    sleep 0.5
done
kill "$viewer" 2>/dev/null || true
wait "$viewer" 2>/dev/null || true

cat "$log"
status=0
grep -q "InitKeloVideo -> 0x00000000" "$log" || { echo "test-viewer: the bring-up failed" >&2; status=1; }
grep -q "SetKeloVideoChannel(8) -> 0x00000000" "$log" || { echo "test-viewer: no channel key reached the viewer" >&2; status=1; }
grep -q "SetKeloAudioMuteOn(0) -> 0x00000000" "$log" || { echo "test-viewer: the mute key did not reach the viewer" >&2; status=1; }
grep -q "^  trace| " "$log" || { echo "test-viewer: no trace line reached the history pane" >&2; status=1; }
grep -q "cut short" "$log" && { echo "test-viewer: the status bar did not show every text whole" >&2; status=1; }
# shellcheck disable=SC2086
python3 "$root/scripts/viewer-picture-check.py" $shots || status=1
echo "test-viewer: screenshot $shot"
exit $status
