// fault_injection.h - under Windows, counting a module's platform calls and
// making them fail on demand, by pointing its imports at wrappers.
//
// The rules are the sim's: FailCall(call, skip, times) lets the next `skip`
// calls succeed and fails the `times` calls after them (times < 0: every
// later call); a failing call returns what the real call returns on failure
// and sets the same last error as the sim.  Any other call goes on to the
// real function, or to the test device that stands in for it.
#ifndef TESTDEVICES_FAULT_INJECTION_H
#define TESTDEVICES_FAULT_INJECTION_H

#include <windows.h>

// Points the module's imports of every call that has a wrapper at it.  Bind
// after BindTestDevices: the wrappers forward device calls to the devices.
// Returns false when the module's import table could not be read.
bool BindFaultInjection(HMODULE module);

// Is there a wrapper for the named call ("CreateWindowExA", ...)?
bool CanInjectInto(const char *call);

// Only calls with a wrapper can be made to fail or be counted.
void InjectFault(const char *call, int skip, int times);
void ClearInjectedFaults();
// Calls made through bound imports since the last ResetCallRecord; -1 for a
// call without a wrapper.
int CallsMade(const char *call);
// Forgets every count, every fault and what was made.
void ResetCallRecord();

// What was made through bound imports since the last ResetCallRecord and not
// given back: window classes registered, palettes and brushes not deleted (a
// class's brush goes with the class), window DCs not released, registry keys
// open, memory blocks not freed (a block handed to the clipboard is the
// clipboard's), outstanding locks of moveable blocks.
struct SeenAccounts {
    int classes = 0;
    int gdiObjects = 0;
    int deviceContexts = 0;
    int registryKeys = 0;
    int localBlocks = 0;
    int globalBlocks = 0;
    int globalLocks = 0;
};
SeenAccounts AccountsSeen();

#endif  // TESTDEVICES_FAULT_INJECTION_H
