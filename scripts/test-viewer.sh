#!/bin/sh
# Runs the TV viewer under Wine on a virtual display (Xvfb) with the test
# devices in front of Rivudazu.dll, drives it with real key presses, and
# takes screenshots that show the video window: the plain bars, then after
# hue, saturation and brightness up, whose pixels must show each change.
#   scripts/test-viewer.sh BUILD_WIN_DIR [SCREENSHOT.png]
set -eu
if [ -z "${RIVUDAZU_IN_XVFB:-}" ]; then
    RIVUDAZU_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 800x600x24" "$0" "$@"
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
shot=${2:-$build/tv_viewer.png}
log="$build/tv_viewer.log"
export RIVUDAZU_WINEPREFIX="$build/wineprefix-x11"
export RIVUDAZU_WINE_X11=1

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
shots="$build/tv_viewer_plain.png"
sleep 1
import -window root "$build/tv_viewer_plain.png"
for key in h s b c; do
    xdotool key "$key"
    sleep 1
    import -window root "$build/tv_viewer_$key.png"
    shots="$shots $build/tv_viewer_$key.png"
done
cp "$build/tv_viewer_b.png" "$shot"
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
# shellcheck disable=SC2086
python3 "$root/scripts/viewer-picture-check.py" $shots || status=1
echo "test-viewer: screenshot $shot"
exit $status
