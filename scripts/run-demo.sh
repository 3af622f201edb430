#!/bin/sh
# Installs what is needed, builds both builds and runs the demo host: a
# scripted viewing session against the simulated Windows and its test devices.
# Arguments go to the demo host (try --help).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
# The pictures it writes land in build/.
cd "$root/build"
exec "$root/build/sim/demo_host" "$@"
