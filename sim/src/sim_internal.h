// sim_internal.h - what the parts of the simulated Windows share: fault
// injection, the misuse log, handle values, and the hooks by which each part
// takes part in Reset() and in the accounts of live objects.
#ifndef SIM_INTERNAL_H
#define SIM_INTERNAL_H

#include "sim_control.h"

#include <cstdint>
#include <string>

namespace sim {
namespace internal {

// Counts a call of the named function; true when the test asked it to fail
// now.  The name must be in the list of failable calls (failable_calls.cpp):
// the sim stops at the first use of one that is not.
bool ShouldFail(const char *call);
// Is the name one of a call that counts and can fail?
bool IsFailableCall(const std::string &call);

// Records a misuse (double delete, use after delete, ...) for Misuses().
void NoteMisuse(const std::string &what);

// A new handle value: small (fits 31 bits, as GetClassLongA and friends need),
// distinct and never reused within the process, so a stale handle is always
// recognised as stale.
uintptr_t NewHandleValue();
template <class Handle>
Handle NewHandle()
{
    return reinterpret_cast<Handle>(NewHandleValue());
}
inline uintptr_t HandleValue(const void *handle) { return reinterpret_cast<uintptr_t>(handle); }

// Each part of the sim registers, at static initialisation, how it resets
// and how it counts its live objects.
struct Part {
    Part(const char *name, void (*reset)(), void (*count)(Accounts &));
};

// The calling thread's id, as GetCurrentThreadId answers it (uncounted).
DWORD CurrentThreadId();
DWORD CurrentProcessId();

// Case-insensitive comparison of ASCII text, as the registry, class names and
// file names compare.
bool EqualNoCase(const std::string &a, const std::string &b);
std::string Lower(const std::string &text);

}  // namespace internal
}  // namespace sim

#endif  // SIM_INTERNAL_H
