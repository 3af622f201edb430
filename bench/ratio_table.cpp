// ratio_table.cpp - printing the timed ratio table.
#include "bench/ratio_table.h"

#include <cstdio>

namespace bench {

namespace {

// The guard row weighs a safety check beside the same message without it: a
// figure to read, not an export held to the budget.
bool IsReferenceRow(const TimedRow &row) { return row.row.rfind("capture message guard", 0) == 0; }

}  // namespace

int PrintRatioTable(const std::string &title, const std::vector<TimedRow> &rows, double budget)
{
    std::printf("\n%s (budget %.2f)\n", title.c_str(), budget);
    std::printf("%-58s %12s %12s %7s\n", "export [set-up]", "export ns", "floor ns", "ratio");
    int over = 0;
    for (const TimedRow &row : rows) {
        if (row.floorNanoseconds <= 0) {
            std::printf("%-58s %12.1f %12s %7s\n", row.row.c_str(), row.exportNanoseconds, "-", "-");
            continue;
        }
        const double ratio = row.exportNanoseconds / row.floorNanoseconds;
        const bool reference = IsReferenceRow(row);
        const bool exceeds = !reference && ratio > budget;
        std::printf("%-58s %12.1f %12.1f %7.3f%s\n", row.row.c_str(), row.exportNanoseconds, row.floorNanoseconds,
                    ratio,
                    reference ? "  (reference)"
                    : exceeds ? "  OVER"
                              : "");
        if (exceeds) ++over;
    }
    for (const TimedRow &row : rows)
        if (row.floorNanoseconds > 0 && !IsReferenceRow(row) && row.exportNanoseconds / row.floorNanoseconds > budget)
            std::printf("over budget: %s: %.3f\n", row.row.c_str(), row.exportNanoseconds / row.floorNanoseconds);
    return over;
}

}  // namespace bench
