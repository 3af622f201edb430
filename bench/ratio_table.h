// ratio_table.h - the table the timed benchmarks print: each export's time
// beside its floor's, measured in the same run, as a ratio.
#ifndef BENCH_RATIO_TABLE_H
#define BENCH_RATIO_TABLE_H

#include <string>
#include <vector>

namespace bench {

struct TimedRow {
    std::string row;
    double exportNanoseconds = 0;
    double floorNanoseconds = 0;  // 0: no floor
};

// Prints the rows and names each whose ratio exceeds budget ("over budget:
// ROW" lines, which scripts/run-bench.sh collects).  Returns how many did.
int PrintRatioTable(const std::string &title, const std::vector<TimedRow> &rows, double budget);

}  // namespace bench

#endif  // BENCH_RATIO_TABLE_H
