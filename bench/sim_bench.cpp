// sim_bench.cpp - Google Benchmark on the simulated platform: every export
// and its floor timed one after the other in the same run, then the ratio
// table.  Timings on a shared machine are noisy: this is no test (the exact
// instruction counts are, see instruction_counts.cpp).
#include "bench/export_cases.h"
#include "bench/ratio_table.h"

#include <benchmark/benchmark.h>

#include <map>

namespace {

// Records are emptied this often, outside the timing, so that a long run
// does not grow them.
const benchmark::IterationCount kForgetEvery = 512;

void Run(benchmark::State &state, void (*call)(), void (*prepare)())
{
    benchmark::IterationCount done = 0;
    for (auto _ : state) {
        if (prepare || ++done % kForgetEvery == 0) {
            state.PauseTiming();
            if (done % kForgetEvery == 0) bench::ForgetRecords();
            if (prepare) prepare();
            state.ResumeTiming();
        }
        call();
    }
    // Repetitions of all the set-up's benchmarks are interleaved: a floor
    // that ended the library's windows must not leave the next benchmark
    // an export that returns at once.
    if (prepare) prepare();
}

// Repetitions of each benchmark, interleaved with the others' (see main):
// the best one counts, the least disturbed by the rest of the machine.
const int kRepetitions = 5;

// Keeps each benchmark's best time per iteration by name.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            const std::string name = run.run_name.function_name;
            // CPU time: a shared machine takes the processor away now and then,
            // which real time would count against whichever call was running.
            const double time = run.GetAdjustedCPUTime();
            if (!times.count(name) || time < times[name]) times[name] = time;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char **argv)
{
    // Repetitions in a random order across all benchmarks of a set-up, so
    // that an export and its floor see the same moments of a noisy machine.
    std::vector<char *> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    std::vector<bench::TimedRow> rows;
    for (const bench::CaseGroup &group : bench::Groups()) {
        if (!group.setUp()) {
            std::fprintf(stderr, "sim_bench: set-up of \"%s\" failed\n", group.name.c_str());
            return 1;
        }
        for (const bench::ExportCase &c : group.cases) {
            const std::string row = bench::RowName(group, c);
            benchmark::RegisterBenchmark(("export " + row).c_str(), Run, c.exportCall, c.prepare)
                ->Unit(benchmark::kNanosecond)
                ->Repetitions(kRepetitions);
            if (c.floorCall)
                benchmark::RegisterBenchmark(("floor " + row).c_str(), Run, c.floorCall, c.prepare)
                    ->Unit(benchmark::kNanosecond)
                    ->Repetitions(kRepetitions);
        }
        Collector collector;
        benchmark::RunSpecifiedBenchmarks(&collector);
        benchmark::ClearRegisteredBenchmarks();
        for (const bench::ExportCase &c : group.cases) {
            const std::string row = bench::RowName(group, c);
            bench::TimedRow timed;
            timed.row = row;
            timed.exportNanoseconds = collector.times["export " + row];
            if (c.floorCall) timed.floorNanoseconds = collector.times["floor " + row];
            rows.push_back(timed);
        }
        group.tearDown();
    }
    bench::PrintRatioTable("Simulated platform, CPU time per call", rows, 1.10);
    return 0;
}
