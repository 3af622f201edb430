#!/bin/sh
# Installs what is needed, builds both builds and runs the demo hosts:
# - the scripted viewing session against the simulated Windows and its test
#   devices (arguments go to it; try --help), writing build/demo_host.png and
#   build/demo_host_key.png;
# - the Windows TV viewer under Wine on a virtual display, driven by key
#   presses, with the test devices standing in for the board
#   (RIVUDAZU_DEMO_VIEWER=0 skips it), writing build/tv_viewer.png.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
cd "$root/build"
status=0
"$root/build/sim/demo_host" "$@" || status=$?
if [ "${RIVUDAZU_DEMO_VIEWER:-1}" = 1 ]; then
    echo
    echo "=== the Windows TV viewer under Wine (virtual display)"
    "$root/scripts/test-viewer.sh" "$root/build/win" "$root/build/tv_viewer.png" || status=$?
fi
exit $status
