// config_findings.h - the stored values the library does not take as they
// are stored (of the wrong type, too long, not a number, ...), each with
// what it breaks and the command that fixes it.  Judged from config's own
// reports (config_values), so that check and config say the same.
#ifndef RIVUDAZU_CTL_CONFIG_FINDINGS_H
#define RIVUDAZU_CTL_CONFIG_FINDINGS_H

#include <string>
#include <vector>

#include "tools/rivudazu-ctl/config_values.h"

struct ConfigFinding {
    std::string name;
    std::string problem;  // config's first problem, or what the text reads as: "wrong type: REG_EXPAND_SZ, ..."
    std::string cause;    // for people: as stored, the problem, what the library takes instead
    std::string fix;      // "rivudazu-ctl set biBitCount 24", or set-or-unset
    bool rewritable;      // fix rewrites the stored text with the type the library reads
};

// The finding for one value; false when the library takes it as stored
// (or it is not stored at all: an absent value is its default, no finding).
bool FindingOf(const ValueReport &report, ConfigFinding *finding);

#endif  // RIVUDAZU_CTL_CONFIG_FINDINGS_H
