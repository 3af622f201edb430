// ratio_table.h - the table the timed benchmark prints: each export's time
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
    // The median of the ratios of rounds measured side by side, and the range
    // of their middle half; 0: the ratio is the two times'.
    double ratio = 0;
    double ratioLow = 0;
    double ratioHigh = 0;
    // A call made in another process (the bridge's surrogate): the time the
    // library itself spent in it there, which the ratio above leaves out of
    // the export's time, and the median ratio with it left in.  < 0: none.
    double libraryNanoseconds = -1;
    double rawRatio = -1;
};

// Prints the rows (with the library's time and the raw ratio when a row has
// them) and names each whose ratio exceeds budget ("over budget: ROW" lines,
// which scripts/run-bench.sh collects).  Returns how many did.
int PrintRatioTable(const std::string &title, const std::vector<TimedRow> &rows, double budget);

}  // namespace bench

#endif  // BENCH_RATIO_TABLE_H
