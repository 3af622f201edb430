#!/bin/sh
# Long runs of every fuzzer, each platform and target printed on a line of
# its own; exits non-zero when anything failed.
#  - the session fuzzer on the sim: STEPS steps in all, split over the
#    machine's cores (each worker its own range of seeds);
#  - the session fuzzer on the real DLL under Wine: WINE_STEPS steps (default
#    STEPS / 10: a Wine step costs some ten times a sim step), each worker in
#    a Wine prefix of its own, since a session writes the library's keys;
#  - every libFuzzer target to RIVUDAZU_LIBFUZZER_RUNS executions (default
#    1000000), all at once, each on a copy of its checked-in corpus;
#  - build/win's reload_cycles.exe under Wine with RIVUDAZU_RELOAD_CYCLES
#    (default 10000) cycles, if it is built.
# Every failure is printed with its replay line.
#
#   scripts/soak.sh STEPS [WINE_STEPS]      e.g. scripts/soak.sh 1000000
# Environment: RIVUDAZU_SOAK_JOBS (sim workers, default nproc),
#   RIVUDAZU_SOAK_WINE_JOBS (Wine workers, default 2), RIVUDAZU_SOAK_SEED
#   (first seed, default 1000), RIVUDAZU_SOAK_SEED_STEPS (steps per seed,
#   default 2000), RIVUDAZU_LIBFUZZER_RUNS (0: no libFuzzer run),
#   RIVUDAZU_WINEARCH (win32, the default, or win64: the DLL under WoW64).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 1 ] && [ $# -le 2 ] || { echo "usage: $0 STEPS [WINE_STEPS]" >&2; exit 2; }
steps=$1
wine_steps=${2:-$((steps / 10))}
first=${RIVUDAZU_SOAK_SEED:-1000}
per_seed=${RIVUDAZU_SOAK_SEED_STEPS:-2000}
runs=${RIVUDAZU_LIBFUZZER_RUNS:-1000000}

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0

# start_workers NAME STEPS JOBS COMMAND...: the seeds of STEPS steps split over
# JOBS workers running COMMAND --seed N --seeds COUNT --steps PER_SEED, each
# with WORKER set to its number; logs in $out/NAME.N.log.
start_workers()
{
    name=$1 total=$2 jobs=$3
    shift 3
    seeds=$(( (total + per_seed - 1) / per_seed ))
    [ "$seeds" -ge 1 ] || seeds=1
    per_job=$(( (seeds + jobs - 1) / jobs ))
    job=0
    seed=$first
    while [ "$job" -lt "$jobs" ] && [ "$seed" -lt $((first + seeds)) ]; do
        count=$per_job
        [ $((seed + count)) -le $((first + seeds)) ] || count=$((first + seeds - seed))
        (
            WORKER=$job "$@" --seed "$seed" --seeds "$count" --steps "$per_seed" >"$out/$name.$job.log" 2>&1 || true
            date +%s >"$out/$name.$job.end"
        ) &
        seed=$((seed + count))
        job=$((job + 1))
    done
    echo "$name: seeds $first..$((first + seeds - 1)) on $job worker(s)" >"$out/$name.seeds"
}

# report NAME: the sum of the workers' summaries, then every failure; the
# time is until the last worker of NAME ended.
report()
{
    name=$1
    seconds=$(( $(cat "$out/$name".*.end | sort -n | tail -1) - started ))
    total_steps=0 total_sessions=0 total_failures=0 total_skipped=0
    for log in "$out/$name".*.log; do
        [ -f "$log" ] || continue
        summary=$(grep '^session_fuzzer: seeds' "$log" || true)
        if [ -z "$summary" ]; then
            echo "soak: $name: a worker stopped without its summary (a sanitizer report?):"
            tail -n 40 "$log"
            status=1
            continue
        fi
        set -- $summary
        total_steps=$((total_steps + $4))
        total_sessions=$((total_sessions + $6))
        total_failures=$((total_failures + $8))
        total_skipped=$((total_skipped + ${12}))
        grep -E '^FAIL|^  replay:' "$log" | sed "s|$root/||" || true
        grep -E '^  shrunk|^    [0-9]+\. ' "$log" || true
    done
    echo "soak: $name: $total_steps step(s) in $total_sessions session(s), $total_failures failure(s)," \
        "$total_skipped step(s) not taken there, $seconds s ($(cat "$out/$name.seeds"))"
    cat "$out/$name".*.log | grep -E '^  [0-9]+ (found by|not taken)' |
        awk '{n[substr($0, index($0,$2))]+=$1} END {for (k in n) print "  " n[k] " " k}' | sort || true
    [ "$total_failures" -eq 0 ] || status=1
}

# --- the sim and Wine session fuzzers, side by side
sim_fuzzer=$root/build/sim/session_fuzzer
wine_fuzzer=$root/build/win/bin/session_fuzzer.exe
[ -x "$sim_fuzzer" ] || { echo "soak: $sim_fuzzer is not built (scripts/build.sh)" >&2; exit 2; }
[ -f "$wine_fuzzer" ] || { echo "soak: $wine_fuzzer is not built (scripts/build.sh)" >&2; exit 2; }

sim_worker()
{
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 "$sim_fuzzer" "$@"
}

wine_worker()
{
    RIVUDAZU_WINEPREFIX=$root/build/win/wine/soak-${RIVUDAZU_WINEARCH:-win32}-$WORKER \
        "$root/scripts/wine-run.sh" "$wine_fuzzer" "$@"
}

started=$(date +%s)
start_workers sim "$steps" "${RIVUDAZU_SOAK_JOBS:-$(nproc)}" sim_worker
[ "$wine_steps" -le 0 ] || start_workers wine "$wine_steps" "${RIVUDAZU_SOAK_WINE_JOBS:-2}" wine_worker
wait
report sim
[ "$wine_steps" -le 0 ] || report wine

# --- the libFuzzer targets, all at once
if [ "$runs" -gt 0 ]; then
    # Builds build/fuzz (one execution per seed checks the build).
    "$root/scripts/libfuzzer.sh" 1 >/dev/null || { echo "soak: scripts/libfuzzer.sh FAILED"; exit 1; }
    build=$root/build/fuzz
    rm -rf "$build/soak"
    for name in $(cat "$build/fuzz_targets.txt"); do
        program=$build/$name
        target=${name#fuzz_}
        work=$build/soak/$target
        mkdir -p "$work/corpus" "$work/findings"
        [ ! -d "$root/tests/fuzz/corpus/$target" ] || cp "$root/tests/fuzz/corpus/$target"/* "$work/corpus/"
        (
            begun=$(date +%s.%N)
            "$program" -runs="$runs" -timeout=10 -print_final_stats=1 -artifact_prefix="$work/findings/" \
                "$work/corpus" >"$work/log" 2>&1 || true
            echo "$begun $(date +%s.%N)" >"$work/time"
        ) &
    done
    wait || true
    for log in "$build"/soak/*/log; do
        work=${log%/log}
        target=${work##*/}
        executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        # By the wall clock: libFuzzer's own figure divides by whole seconds.
        rate=$(awk -v n="${executed:-0}" '{ if ($2 > $1) printf "%d", n / ($2 - $1) }' "$work/time")
        coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
        findings=$(ls "$work/findings" | wc -l)
        echo "soak: libFuzzer $target: ${executed:-?} executions, ${rate:-?} per second, $findings finding(s) (${coverage:-no cov})"
        if [ "$findings" -gt 0 ] || [ -z "$executed" ]; then
            ls "$work/findings" | sed "s|^|  $work/findings/|"
            status=1
        fi
    done
fi
# The real DLL freed and loaded again in one process under Wine, its counts
# flat (ctest's reload_cycles runs 1000 of these).
reload=$root/build/win/bin/reload_cycles.exe
if [ -f "$reload" ]; then
    cycles=${RIVUDAZU_RELOAD_CYCLES:-10000}
    echo "soak: reload_cycles.exe $cycles"
    if (cd "$(dirname "$reload")" && RIVUDAZU_WINEPREFIX=${RIVUDAZU_WINEPREFIX:-$root/build/win/wine/reload_cycles-soak} \
        "$root/scripts/wine-run.sh" ./reload_cycles.exe "$cycles"); then
        echo "soak: reload_cycles passed"
    else
        echo "soak: reload_cycles FAILED"
        status=1
    fi
fi
exit $status
