// platform.h - the one way the library reaches the platform.
//
// On Windows this is the real Win32 API; in the Linux build it is our
// simulated Windows (sim/), which offers the same calls under the same names.
// Nothing else in the library depends on which one it is built against.
#ifndef RIVUDAZU_PLATFORM_H
#define RIVUDAZU_PLATFORM_H

#ifdef _WIN32
#include <windows.h>
#include <vfw.h>
#else
#include <win32.h>
#endif

#endif  // RIVUDAZU_PLATFORM_H
