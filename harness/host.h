// host.h - what a test does as a host application: load the library, call its
// exports through stdcall pointers, configure it through the registry and
// "SYSTEM.INI", read its trace, and own a host window.  One interface, two
// implementations: the simulated platform and Windows (run under Wine).
#ifndef TESTS_SUPPORT_HOST_H
#define TESTS_SUPPORT_HOST_H

#include "core/platform.h"
#include "rivudazu.h"
#include "harness_exports.h"  // generated from the export definition

#include <functional>
#include <string>
#include <vector>

namespace host {

// Every export, looked up by its decorated name from the export definition
// and typed as rivudazu.h declares it (null when missing).
struct Library {
    HMODULE module = nullptr;
#define RIVUDAZU_EXPORT_POINTER(name, decorated, argumentBytes) decltype(&::name) name = nullptr;
    RIVUDAZU_FOR_EACH_EXPORT(RIVUDAZU_EXPORT_POINTER)
#undef RIVUDAZU_EXPORT_POINTER
};

// What the harness does when one of its own platform calls fails or a
// request of the caller cannot be met (a fault in a call the platform cannot
// fail, ...): the suite turns it into a failure of the test that ran into it;
// until a reporter is set, it is written to the standard error.
using ProblemReporter = void (*)(const std::string &problem);
void SetProblemReporter(ProblemReporter reporter);

// True in the simulated build, false on Windows / Wine.
bool IsSim();

// Puts every test device back to its defaults (board, capture, plug-in) and,
// on the sim, resets the whole simulated machine.
void ResetMachine();

// Loads Rivudazu.dll with the test devices in front of it (on Windows its
// imports of the device calls are redirected to the models) and looks up all
// exports.  Returns false when LoadLibraryA fails (the load entry said no).
bool Load(Library &library);
// Frees the library and, standing in for the end of the process, unregisters
// the window class it registered, so that the next Load starts afresh.
void Unload(Library &library);

// Trace: every piece written to the debugger output since the last ClearTrace.
void ClearTrace();
std::vector<std::string> TracePieces();
std::string TraceText();  // the pieces joined

// Configuration.  ResetConfig removes every key and "SYSTEM.INI" entry that
// the library reads, and the kit's configuration backup; the setters create
// keys as needed.
void ResetConfig();
void SetRegistryValue(HKEY root, const char *path, const char *name, DWORD type, const void *data, DWORD size);
void SetRegistryString(HKEY root, const char *path, const char *name, const std::string &text, DWORD type = REG_SZ);
void SetRegistryDword(HKEY root, const char *path, const char *name, DWORD value);
void CreateRegistryKey(HKEY root, const char *path);
void DeleteRegistryKey(HKEY root, const char *path);
void SetIniValue(const char *section, const char *key, const char *value);  // null value removes the key

// Paths of the library's keys.
extern const char *const kDriversKey;    // HKLM "SOFTWARE\Orvak\Vendalore\Drivers"
extern const char *const kTvControlKey;  // HKLM "SOFTWARE\Orvak\Vendalore\TVControl"
extern const char *const kDisplayKey;    // HKCR "Vendalore.Display"

// A visible top-level host window of 640 x 480 client pixels.
HWND CreateHostWindow();
void DestroyHostWindow(HWND window);
// Handles every pending message of this thread (paints included).
void PumpMessages();
// Runs work on a thread of its own (a std::thread on the sim, CreateThread
// under Windows) and returns once it has ended: a host that breaks the
// one-thread rule.
void RunOnAnotherThread(const std::function<void()> &work);

// ------------------------------------------------ platform probes and faults
// Makes the named platform call fail (see sim::FailCall for the rules of skip
// and times).  The sim can fail any of its calls; on Windows the calls of the
// test program and of the library go through wrappers (see
// testdevices/windows/fault_injection.cpp).  Naming a call the platform
// cannot fail (a misspelt name, or on Windows a call without a wrapper) is
// reported as a problem and injects nothing.
void FailCall(const char *call, int skip = 0, int times = 1);
void ClearFaults();
// How often a platform call was made since the last ResetMachine (on Windows:
// by the test program and the library, through their imports).
int CallCount(const char *call);

// Live objects of the process, as far as the platform can count them.  On the
// sim every field is exact; on Windows the windows of this thread, the loaded
// test plug-ins and library, the open board handles, and what the test
// program and the library made through their counted imports and did not give
// back (classes, palettes and brushes, window DCs, keys, memory blocks and
// locks).
struct LiveObjects {
    int windows = 0;
    int classes = 0;
    int gdiObjects = 0;
    int deviceContexts = 0;
    int localBlocks = 0;
    int globalBlocks = 0;
    int globalLocks = 0;
    int registryKeys = 0;
    int deviceHandles = 0;
    int modules = 0;
};
LiveObjects CountLiveObjects();
// Misuses the platform saw (double deletes, use after delete, ...); always
// empty on Windows.
std::vector<std::string> Misuses();

// Colour a window shows at a client point after its pending paints ran
// (sim: its surface; Windows: the pixel read from its device context).
// CLR_INVALID where nothing can be read (on Windows also where the capture
// window paints the test picture over the point: the screen shows the picture
// there; see CaptureModel::paintsPicture).
COLORREF WindowPixel(HWND window, int x, int y);
// The children of parent in z-order, top first (GetWindow walk on both).
std::vector<HWND> ChildrenTopFirst(HWND parent);

}  // namespace host

#endif  // TESTS_SUPPORT_HOST_H
