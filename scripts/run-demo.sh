#!/bin/sh
# Installs what is needed, builds both builds and runs the demo host: a
# scripted viewing session against the simulated Windows and its test devices.
# Arguments go to the demo host (try --help).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
exec "$root/build/sim/demo_host" "$@"
