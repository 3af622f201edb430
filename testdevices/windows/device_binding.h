// device_binding.h - under Windows, the functions that stand in for the
// device calls, for a layer that wraps those calls too.
#ifndef TESTDEVICES_DEVICE_BINDING_H
#define TESTDEVICES_DEVICE_BINDING_H

#include <windows.h>

// The function that BindTestDevices puts in place of the named import
// ("CreateFileA", "capCreateCaptureWindowA", ...), or null when the test
// devices leave that call alone.
FARPROC DeviceReplacement(const char *name);

#endif  // TESTDEVICES_DEVICE_BINDING_H
