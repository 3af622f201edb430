// session_platform.h - what the session runner sees differently on the two
// platforms: on the sim every object of the process is counted exactly after
// every step; under Windows (Wine) the real DLL is watched from outside: its
// handles after every step, and per session the process's handles, GDI and
// USER objects, the windows of its classes and the library's registry keys.
#ifndef TESTS_FUZZ_SESSION_PLATFORM_H
#define TESTS_FUZZ_SESSION_PLATFORM_H

#include "tests/fuzz/session_steps.h"

#include <string>
#include <vector>

namespace fuzz {
namespace platform {

// "sim" or "windows", for the summary line.
const char *Name();

// Once, before the first session; prints what this platform checks and what
// it cannot.
void StartRun();

// A fresh machine for a session (devices at their defaults, no configuration,
// no library), and what the session's end is compared with.
void ResetMachine();

// Can a step be taken here?  A step that cannot is counted, not run.
bool CanTake(const Step &step);

// The configuration the host wrote (after each configuration step): the
// library's keys must read the same after its calls and its unload.
void NoteConfiguration();

// Each check returns an empty text or what is wrong.
// After every step: objects the library holds beyond a call (sim: keys, DCs,
// memory blocks and locks; Windows: handles besides the board device's).
std::string HeldBeyondCall();
// After a DeInitKeloVideo: windows and GDI objects beside the host window and
// the class brush (-1 where the platform cannot count them).
int LiveWindows();
int LiveGdiObjects();
// After the unload, with the host window and the capture class gone: nothing
// of the session left in the process, the library's keys as the host left them.
std::string LeftAfterUnload();
// What the platform saw misused since the session began.
std::vector<std::string> Misuses();

}  // namespace platform
}  // namespace fuzz

#endif  // TESTS_FUZZ_SESSION_PLATFORM_H
