// instruction_counts.cpp - runs every export and its floor once each, between
// callgrind's collection toggles, and dumps one profile per call.  Run it
// under valgrind --tool=callgrind --collect-atstart=no (scripts/
// instruction-budget.py does, and reads the profiles); on its own it only
// makes the calls.
#include "bench/export_cases.h"

#include <valgrind/callgrind.h>

#include <cstdio>
#include <string>

namespace {

// Calls before the counted one: the first resolves lazily bound calls, the
// second leaves every record at its steady capacity.
const int kWarmUpCalls = 2;

void Counted(const std::string &label, void (*call)(), void (*prepare)())
{
    bench::ForgetRecords();
    if (prepare) prepare();
    CALLGRIND_TOGGLE_COLLECT;
    call();
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_DUMP_STATS_AT(label.c_str());
}

}  // namespace

int main()
{
    int status = 0;
    for (const bench::CaseGroup &group : bench::Groups()) {
        if (!group.setUp()) {
            std::fprintf(stderr, "instruction_counts: set-up of \"%s\" failed\n", group.name.c_str());
            status = 1;
            group.tearDown();
            continue;
        }
        for (const bench::ExportCase &c : group.cases) {
            for (int i = 0; i < kWarmUpCalls; ++i) {
                bench::ForgetRecords();
                if (c.prepare) c.prepare();
                c.exportCall();
                if (c.floorCall) {
                    if (c.prepare) c.prepare();
                    c.floorCall();
                }
            }
            const std::string row = bench::RowName(group, c);
            Counted("export " + row, c.exportCall, c.prepare);
            if (c.floorCall) Counted("floor " + row, c.floorCall, c.prepare);
        }
        group.tearDown();
    }
    return status;
}
