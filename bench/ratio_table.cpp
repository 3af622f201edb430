// ratio_table.cpp - printing the timed ratio table.
#include "bench/ratio_table.h"

#include <cstdio>

namespace bench {

namespace {

// The guard row weighs a safety check beside the same message without it: a
// figure to read, not an export held to the budget.
bool IsReferenceRow(const TimedRow &row) { return row.row.rfind("capture message guard", 0) == 0; }

double RatioOf(const TimedRow &row) { return row.ratio > 0 ? row.ratio : row.exportNanoseconds / row.floorNanoseconds; }

bool Exceeds(const TimedRow &row, double budget)
{
    return row.floorNanoseconds > 0 && !IsReferenceRow(row) && RatioOf(row) > budget;
}

}  // namespace

int PrintRatioTable(const std::string &title, const std::vector<TimedRow> &rows, double budget)
{
    bool withLibrary = false;
    for (const TimedRow &row : rows) withLibrary = withLibrary || row.libraryNanoseconds >= 0;
    std::printf("\n%s (budget %.2f)\n", title.c_str(), budget);
    std::printf("%-58s %12s", "export [set-up]", "export ns");
    if (withLibrary) std::printf(" %12s", "library ns");
    std::printf(" %12s", "floor ns");
    if (withLibrary) std::printf(" %7s", "raw");
    std::printf(" %7s  %s\n", "ratio", "middle half");
    int over = 0;
    for (const TimedRow &row : rows) {
        std::printf("%-58s %12.1f", row.row.c_str(), row.exportNanoseconds);
        if (withLibrary) {
            if (row.libraryNanoseconds >= 0)
                std::printf(" %12.1f", row.libraryNanoseconds);
            else
                std::printf(" %12s", "-");
        }
        if (row.floorNanoseconds <= 0) {
            std::printf(" %12s%s %7s\n", "-", withLibrary ? "        " : "", "-");
            continue;
        }
        std::printf(" %12.1f", row.floorNanoseconds);
        if (withLibrary) {
            if (row.rawRatio >= 0)
                std::printf(" %7.3f", row.rawRatio);
            else
                std::printf(" %7s", "-");
        }
        char spread[32] = "";
        if (row.ratio > 0) std::snprintf(spread, sizeof spread, "%.3f-%.3f", row.ratioLow, row.ratioHigh);
        std::printf(" %7.3f  %-11s%s\n", RatioOf(row), spread,
                    IsReferenceRow(row)    ? "  (reference)"
                    : Exceeds(row, budget) ? "  OVER"
                                           : "");
        if (Exceeds(row, budget)) ++over;
    }
    for (const TimedRow &row : rows)
        if (Exceeds(row, budget)) std::printf("over budget: %s: %.3f\n", row.row.c_str(), RatioOf(row));
    return over;
}

}  // namespace bench
