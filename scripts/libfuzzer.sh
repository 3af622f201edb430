#!/bin/sh
# Builds the libFuzzer targets (build/fuzz: clang, -fsanitize=fuzzer with
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs every target for
# RUNS executions on a copy of its checked-in corpus (tests/fuzz/corpus/<target>,
# which a run never grows).  Exits non-zero on any finding; the input that
# found it is kept under build/fuzz/run/<target>/findings/.  Warnings fail
# the build (RIVUDAZU_WERROR).  The targets are those the fuzz build lists
# (tests/fuzz/CMakeLists.txt writes them to build/fuzz/fuzz_targets.txt).
#   scripts/libfuzzer.sh [RUNS]     RUNS per target, default 4000
#   JOBS=N                          build jobs, default every core
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-4000}
jobs=${JOBS:-$(nproc)}
build="$root/build/fuzz"

CC=clang CXX=clang++ cmake -S "$root/tests/fuzz" -B "$build" -DRIVUDAZU_WERROR=ON >/dev/null
cmake --build "$build" -j "$jobs" >/dev/null

status=0
names=$(cat "$build/fuzz_targets.txt")
[ -n "$names" ] || { echo "libfuzzer: no target listed in $build/fuzz_targets.txt" >&2; exit 1; }
for name in $names; do
    target=${name#fuzz_}
    work="$build/run/$target"
    rm -rf "$work"
    mkdir -p "$work/corpus" "$work/findings"
    if [ -d "$root/tests/fuzz/corpus/$target" ]; then
        cp "$root/tests/fuzz/corpus/$target"/* "$work/corpus/"
    fi
    # A hang of the host's thread is a finding too: no input takes seconds.
    if "$build/$name" -runs="$runs" -timeout=10 -print_final_stats=1 \
            -artifact_prefix="$work/findings/" "$work/corpus" >"$work/log" 2>&1; then
        executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
        coverage=$(grep -o 'cov: [0-9]*' "$work/log" | tail -1)
        echo "libfuzzer: $target: ${executed:-?} executions, no finding ($coverage)"
    else
        echo "libfuzzer: $target: FINDING (log: $work/log)" >&2
        grep -v NEW_FUNC "$work/log" | tail -40 >&2
        ls "$work/findings" >&2
        status=1
    fi
done
exit $status
