// test_devices.h - putting the three test devices (board driver, capture
// library, TV control plug-in) in front of the platform.
#ifndef TESTDEVICES_TEST_DEVICES_H
#define TESTDEVICES_TEST_DEVICES_H

#include "core/platform.h"

// Makes this process's device calls reach the models: on the sim, registers
// the board as the device "\\.\KELO_VXD", the capture model as the capture
// library and the trace record as the debug output listener; on Windows, redirects this program's own imports of CreateFileA,
// DeviceIoControl, CloseHandle, FreeLibrary and the two capture library
// calls.  Safe to call again.
void InstallTestDevices();

// Redirects a loaded module's imports of the same calls to the models (on
// Windows; the sim's calls reach the models anyway).  Returns false when the
// module's import table could not be read.
bool BindTestDevices(HMODULE module);

// Reset() of all three models and of the picture they show, no one-shot
// fault pending and the trace record empty.
void ResetTestDevices();

// Releases what an earlier test left behind in the process, so that its leak
// fails that test alone: on Windows, closes board handles still open and
// frees test plug-ins still loaded; on the sim (whose reset releases
// everything) nothing.
void ReleaseLeftovers();

#endif  // TESTDEVICES_TEST_DEVICES_H
