// session_platform_sim.cpp - the session runner's checks on the simulated
// platform: every object of the machine counted exactly.
#include "tests/fuzz/session_platform.h"

#include "harness/host.h"

#include <sim_control.h>

#include <sstream>

namespace fuzz {
namespace platform {

namespace {

std::string Describe(const sim::Accounts &a)
{
    std::ostringstream text;
    text << "windows " << a.windows << ", classes " << a.classes << ", GDI objects " << a.gdiObjects << ", DCs "
         << a.deviceContexts << ", local blocks " << a.localBlocks << ", global blocks " << a.globalBlocks
         << ", global locks " << a.globalLocks << ", registry keys " << a.registryKeys << ", device handles "
         << a.deviceHandles << ", modules " << a.modules;
    return text.str();
}

}  // namespace

const char *Name() { return "sim"; }

void StartRun()
{
    // One mapping of the library for the whole run: each load still starts
    // from fresh statics, without the cost of mapping the file anew.
    sim::KeepLibraryFileMapped("Rivudazu.dll");
}

void ResetMachine() { host::ResetMachine(); }

bool CanTake(const Step &) { return true; }

// The sim starts every session from an empty registry and counts every key
// the library opens; what it writes is the libFuzzer targets' check.
void NoteConfiguration() {}

std::string HeldBeyondCall()
{
    const sim::Accounts live = sim::Live();
    if (live.registryKeys || live.deviceContexts || live.localBlocks || live.globalBlocks || live.globalLocks)
        return "held after the step: " + Describe(live);
    return "";
}

int LiveWindows() { return sim::Live().windows; }

int LiveGdiObjects() { return sim::Live().gdiObjects; }

std::string LeftAfterUnload()
{
    const sim::Accounts live = sim::Live();
    if (live.windows || live.classes || live.gdiObjects || live.deviceContexts || live.localBlocks ||
        live.globalBlocks || live.globalLocks || live.registryKeys || live.deviceHandles || live.modules)
        return "left after the unload: " + Describe(live);
    return "";
}

std::vector<std::string> Misuses() { return sim::Misuses(); }

}  // namespace platform
}  // namespace fuzz
