// sim_core.cpp - fault injection, misuse log, handle values, reset and accounts.
#include "sim_internal.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace sim {
namespace internal {
namespace {

// Used up by ShouldFail: skip counts down first, then times. An entry with times at 0 stays but no
// longer fails anything.
struct Fault {
    int skip;
    int times;  // < 0: forever
};

struct PartHooks {
    const char *name;
    void (*reset)();
    void (*count)(Accounts &);
};

std::map<std::string, Fault> &Faults()
{
    static std::map<std::string, Fault> faults;
    return faults;
}
std::map<std::string, int> &Calls()
{
    static std::map<std::string, int> calls;
    return calls;
}
std::vector<std::string> &MisuseLog()
{
    static std::vector<std::string> log;
    return log;
}
// A function-local static, because Part objects in other source files register during static
// initialisation, whose order across files is not fixed. The vector is built on first use.
std::vector<PartHooks> &Parts()
{
    static std::vector<PartHooks> parts;
    return parts;
}
uintptr_t g_nextHandle = 0x1000;

}  // namespace

bool ShouldFail(const char *call)
{
    // The name is checked only when its counter is first made, so later calls skip the lookup.
    // Reset clears the counters and the check runs again.
    auto counted = Calls().emplace(call, 0);
    if (counted.second && !IsFailableCall(call)) {
        std::fprintf(stderr, "sim: ShouldFail(\"%s\"): not a failable call; add it to failable_calls.cpp\n", call);
        std::abort();
    }
    ++counted.first->second;
    auto it = Faults().find(call);
    if (it == Faults().end()) return false;
    Fault &fault = it->second;
    // With skip 2 and times 1, calls one and two pass, the third fails and later ones pass. All of
    // them are counted.
    if (fault.skip > 0) {
        --fault.skip;
        return false;
    }
    if (fault.times == 0) return false;
    if (fault.times > 0) --fault.times;
    return true;
}

void NoteMisuse(const std::string &what) { MisuseLog().push_back(what); }

uintptr_t NewHandleValue()
{
    // Not touched by Reset, which keeps handles from before a reset distinct from new ones.
    g_nextHandle += 4;  // multiples of four, like the platform's own handles
    return g_nextHandle;
}

Part::Part(const char *name, void (*reset)(), void (*count)(Accounts &))
{
    Parts().push_back(PartHooks{name, reset, count});
}

bool EqualNoCase(const std::string &a, const std::string &b) { return Lower(a) == Lower(b); }

std::string Lower(const std::string &text)
{
    std::string out(text);
    // The cast matters: tolower is undefined for negative values other than EOF.
    for (char &c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace internal

using namespace internal;

void Reset()
{
    // The hooks run before the log is cleared, so a misuse noted while resetting is dropped too.
    for (const PartHooks &part : Parts())
        if (part.reset) part.reset();
    Faults().clear();
    Calls().clear();
    MisuseLog().clear();
}

bool CanFail(const std::string &call) { return IsFailableCall(call); }

bool FailCall(const std::string &call, int skip, int times)
{
    if (!IsFailableCall(call)) {
        NoteMisuse("FailCall(\"" + call + "\"): the sim has no call of that name; nothing will fail");
        return false;
    }
    // Replaces an earlier fault for the same call, including what was left of its counts.
    Faults()[call] = Fault{skip, times};
    return true;
}

void ClearFaults() { Faults().clear(); }

int CallCount(const std::string &call)
{
    if (!IsFailableCall(call)) NoteMisuse("CallCount(\"" + call + "\"): the sim counts no call of that name");
    // Uses find so that asking adds no counter; an added one would make ShouldFail skip its name
    // check.
    auto it = Calls().find(call);
    return it == Calls().end() ? 0 : it->second;
}

Accounts Live()
{
    Accounts accounts;
    for (const PartHooks &part : Parts())
        if (part.count) part.count(accounts);
    return accounts;
}

std::vector<std::string> Misuses() { return MisuseLog(); }

}  // namespace sim
