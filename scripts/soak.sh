#!/bin/sh
# Runs the session fuzzer for STEPS steps in all, split over the machine's
# cores (each worker its own range of seeds), and prints the steps run, the
# sessions played and every failure with its replay line.  Then runs
# scripts/libfuzzer.sh with RIVUDAZU_LIBFUZZER_RUNS (default 1000000) runs,
# if that script exists, and build/win's reload_cycles.exe under Wine with
# RIVUDAZU_RELOAD_CYCLES (default 10000) cycles, if it is built.  Exits
# non-zero when anything failed.
#
#   scripts/soak.sh STEPS        e.g. scripts/soak.sh 1000000
# Environment: RIVUDAZU_SOAK_JOBS (workers, default nproc),
#   RIVUDAZU_SOAK_SEED (first seed, default 1000), RIVUDAZU_SOAK_SEED_STEPS
#   (steps per seed, default 2000).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -eq 1 ] || { echo "usage: $0 STEPS" >&2; exit 2; }
steps=$1
fuzzer=$root/build/sim/session_fuzzer
[ -x "$fuzzer" ] || { echo "soak: $fuzzer is not built (scripts/build.sh)" >&2; exit 2; }
jobs=${RIVUDAZU_SOAK_JOBS:-$(nproc)}
first=${RIVUDAZU_SOAK_SEED:-1000}
per_seed=${RIVUDAZU_SOAK_SEED_STEPS:-2000}
seeds=$(( (steps + per_seed - 1) / per_seed ))
[ "$seeds" -ge 1 ] || seeds=1
per_job=$(( (seeds + jobs - 1) / jobs ))

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
started=$(date +%s)
job=0
seed=$first
while [ "$job" -lt "$jobs" ] && [ "$seed" -lt $((first + seeds)) ]; do
    count=$per_job
    [ $((seed + count)) -le $((first + seeds)) ] || count=$((first + seeds - seed))
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 "$fuzzer" --seed "$seed" --seeds "$count" \
        --steps "$per_seed" >"$out/job$job.log" 2>&1 &
    seed=$((seed + count))
    job=$((job + 1))
done
status=0
wait || status=1

total_steps=0
total_sessions=0
total_failures=0
for log in "$out"/job*.log; do
    summary=$(grep '^session_fuzzer: seeds' "$log" || true)
    if [ -z "$summary" ]; then
        echo "soak: a worker stopped without its summary (a sanitizer report?):"
        tail -n 40 "$log"
        status=1
        continue
    fi
    set -- $summary
    total_steps=$((total_steps + $4))
    total_sessions=$((total_sessions + $6))
    total_failures=$((total_failures + $8))
    grep -E '^FAIL|^  replay:' "$log" | sed "s|$root/||" || true
    grep -E '^  shrunk|^    [0-9]+\. ' "$log" || true
done
echo "soak: $total_steps step(s) in $total_sessions session(s) on $job worker(s), seeds $first..$((first + seeds - 1)), $(( $(date +%s) - started )) s: $total_failures failure(s)"
cat "$out"/job*.log | grep -E '^  [0-9]+ found by' | sort -k4 | awk '{n[substr($0, index($0,$4))]+=$1} END {for (k in n) print "  " n[k] " found by " k}' || true
[ "$total_failures" -eq 0 ] || status=1

if [ -x "$root/scripts/libfuzzer.sh" ]; then
    runs=${RIVUDAZU_LIBFUZZER_RUNS:-1000000}
    echo "soak: scripts/libfuzzer.sh $runs"
    if "$root/scripts/libfuzzer.sh" "$runs"; then
        echo "soak: libfuzzer.sh passed"
    else
        echo "soak: libfuzzer.sh FAILED"
        status=1
    fi
else
    echo "soak: no scripts/libfuzzer.sh here; skipped"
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
