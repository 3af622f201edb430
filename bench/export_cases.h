// export_cases.h - each export of Rivudazu.dll beside its floor: a function
// that makes exactly the platform calls the export must make, with the same
// arguments, and nothing else.  Shared by the instruction counts and the
// timed benchmark under Wine, both through the test devices.
#ifndef BENCH_EXPORT_CASES_H
#define BENCH_EXPORT_CASES_H

#include <string>
#include <vector>

namespace bench {

struct ExportCase {
    std::string name;      // "SetKeloVideoHue", "SetKeloVideoHue (plugin)", ...
    void (*exportCall)();  // one call of the export
    void (*floorCall)();   // its platform calls alone; null where there is no floor to write
    void (*prepare)();     // before each call of either, outside what is measured; may be null
};

// One machine set-up and the cases measured in it.
struct CaseGroup {
    std::string name;  // "board, trace on", ...
    bool (*setUp)();   // fresh machine, library loaded, video up; false when that failed
    void (*tearDown)();
    std::vector<ExportCase> cases;
};

const std::vector<CaseGroup> &Groups();

// The row name of a case within its group, e.g. "SetKeloVideoHue [board, trace on]".
std::string RowName(const CaseGroup &group, const ExportCase &exportCase);

// Empties what the test devices and the debugger output have recorded (their
// storage is kept), so that a long run neither grows nor reallocates.
void ForgetRecords();

}  // namespace bench

#endif  // BENCH_EXPORT_CASES_H
