// config_findings.cpp - a stored value the library ignores or misreads,
// and its fix.
#include "tools/rivudazu-ctl/config_findings.h"

#include "core/config_rules.h"
#include "tools/rivudazu-ctl/command_line.h"

#include <cstring>

namespace {

// What the person who stored it meant, as `set` takes it: a number stored
// as a REG_DWORD in decimal, a text up to its terminator; "" when unknown.
std::string IntendedText(const StoredValue &stored)
{
    if (stored.profile) return std::string(stored.data.begin(), stored.data.end());
    if (stored.type == REG_DWORD && stored.data.size() == sizeof(DWORD)) {
        DWORD number;
        std::memcpy(&number, stored.data.data(), sizeof number);
        return std::to_string(number);
    }
    if (stored.type != REG_SZ && stored.type != REG_EXPAND_SZ && stored.type != REG_MULTI_SZ) return "";
    const std::string text(stored.data.begin(), stored.data.end());
    return text.substr(0, text.find('\0'));
}

std::string Argument(const std::string &text)
{
    return text.find_first_of(" \t\"") == std::string::npos ? text : "\"" + text + "\"";
}

}  // namespace

bool FindingOf(const ValueReport &report, ConfigFinding *finding)
{
    const StoredValue &stored = report.stored;
    if (!stored.present || (report.inForce.isDefault == false && stored.problems.empty())) return false;
    const std::string name = ValueName(*report.value);
    finding->name = name;
    finding->problem = stored.problems.empty() ? "" : stored.problems.front();
    finding->cause = name + " is stored as " + DescribeStored(stored) +
                     (finding->problem.empty() ? "" : ": " + finding->problem) +
                     "; the library takes: " + report.inForce.meaning;
    const std::string intended = IntendedText(stored);
    finding->rewritable = false;
    if (!intended.empty()) {
        try {
            const PlannedWrite write = PlanWrite(*report.value, intended);
            // Only a write that changes what is stored fixes anything.
            finding->rewritable = write.data != stored.data || (!stored.profile && write.type != stored.type);
        } catch (const UsageError &) {
        }
    }
    if (finding->rewritable)
        finding->fix = "rivudazu-ctl set " + name + " " + Argument(intended);
    else if (name == CONFIG_CAPTURE_DESCRIPTION)
        finding->fix = "rivudazu-ctl use-driver INDEX (rivudazu-ctl drivers lists the slots)";
    else
        finding->fix = "rivudazu-ctl set " + name + " VALUE (one the library reads), or rivudazu-ctl unset " + name;
    return true;
}
