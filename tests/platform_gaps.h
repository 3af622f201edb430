// platform_gaps.h - what one platform cannot run is skipped with its reason
// and counted, never left out in silence: a whole case starts with
// SIM_ONLY(reason); a part of a case runs under `if (SimOnlyPart(reason))`,
// or calls SkipPart(reason) where the platform refused it at run time.  The
// run ends with the count of both, by reason (platform_gaps.cpp).
#ifndef TESTS_PLATFORM_GAPS_H
#define TESTS_PLATFORM_GAPS_H

#include "harness/host.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

// A case that needs what only the simulated platform offers; elsewhere it is
// skipped (gtest counts it) with the reason, which the summary groups by.
#define SIM_ONLY(reason)                              \
    do {                                              \
        if (!host::IsSim()) GTEST_SKIP() << (reason); \
    } while (0)

// Whether a part of the running case that only the sim can run runs here;
// elsewhere the part is recorded as skipped with the reason.
bool SimOnlyPart(const char *reason);

// Records a part of the running case as skipped with the reason (the part
// could not run here this time, e.g. a pixel the platform would not give).
void SkipPart(const char *reason);

// Reasons shared by many cases.
// The misuses seen (double deletes, uses after delete, keys closed twice,
// blocks freed while locked): the sim notes them, Windows shows none.
extern const char kNoMisuses[];
// The same in the fixtures' end-of-case checks.
extern const char kNoMisusesAtTheEnd[];
// A window's pixel that Windows does not let the test read.
extern const char kUnreadablePixel[];

// The counts behind the summary: skipped cases, and skipped parts once per
// case and reason.
class SkipTally {
public:
    void AddCase(const std::string &reason);
    void AddPart(const std::string &caseName, const std::string &reason);
    // "skipped <platform>: N cases, M parts", then one line per reason, the
    // most frequent first.
    std::vector<std::string> Summary(const std::string &platform) const;

private:
    struct Count {
        int cases = 0;
        int parts = 0;
    };
    std::map<std::string, Count> byReason_;
    std::set<std::pair<std::string, std::string>> partsSeen_;
    int cases_ = 0;
    int parts_ = 0;
};

#endif  // TESTS_PLATFORM_GAPS_H
