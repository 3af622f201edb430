// platform_gaps.cpp - the skipped cases and parts counted, and their summary
// printed at the end of the run.
#include "tests/platform_gaps.h"

#include <algorithm>
#include <cstdio>

const char kNoMisuses[] =
    "misuses (double deletes, uses after delete, keys closed twice, blocks freed while locked): only the sim sees "
    "them";
const char kNoMisusesAtTheEnd[] = "the end-of-case check of misuses: only the sim sees them";
const char kUnreadablePixel[] = "a window pixel that Windows would not let the test read";

namespace {

SkipTally &TheTally()
{
    static SkipTally tally;
    return tally;
}

std::string RunningCase()
{
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
}

std::string Counted(int count, const char *what)
{
    return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

// The reason a skipped case gave (GTEST_SKIP() << reason).
std::string SkipReason(const ::testing::TestResult &result)
{
    for (int i = 0; i < result.total_part_count(); ++i) {
        const ::testing::TestPartResult &part = result.GetTestPartResult(i);
        if (part.skipped() && part.message()[0] != '\0') return part.message();
    }
    return "no reason given";
}

class SkipSummary : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo &info) override
    {
        if (info.result()->Skipped()) TheTally().AddCase(SkipReason(*info.result()));
    }

    // After gtest's own summary, so that it closes the run's output.
    void OnTestProgramEnd(const ::testing::UnitTest &) override
    {
        for (const std::string &line : TheTally().Summary(host::IsSim() ? "on the sim" : "under Windows"))
            std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
};

const bool kSummaryListens = (::testing::UnitTest::GetInstance()->listeners().Append(new SkipSummary), true);

}  // namespace

bool SimOnlyPart(const char *reason)
{
    if (host::IsSim()) return true;
    SkipPart(reason);
    return false;
}

void SkipPart(const char *reason) { TheTally().AddPart(RunningCase(), reason); }

void SkipTally::AddCase(const std::string &reason)
{
    ++byReason_[reason].cases;
    ++cases_;
}

void SkipTally::AddPart(const std::string &caseName, const std::string &reason)
{
    if (!partsSeen_.insert(std::make_pair(caseName, reason)).second) return;
    ++byReason_[reason].parts;
    ++parts_;
}

std::vector<std::string> SkipTally::Summary(const std::string &platform) const
{
    std::vector<std::pair<std::string, Count>> reasons(byReason_.begin(), byReason_.end());
    std::stable_sort(reasons.begin(), reasons.end(), [](const auto &a, const auto &b) {
        return a.second.cases + a.second.parts > b.second.cases + b.second.parts;
    });
    std::vector<std::string> lines{"skipped " + platform + ": " + Counted(cases_, "case") + ", " +
                                   Counted(parts_, "part")};
    for (const auto &entry : reasons) {
        const Count &count = entry.second;
        std::string counts;
        if (count.cases) counts = Counted(count.cases, "case");
        if (count.cases && count.parts) counts += ", ";
        if (count.parts) counts += Counted(count.parts, "part");
        lines.push_back("  " + counts + ": " + entry.first);
    }
    return lines;
}
