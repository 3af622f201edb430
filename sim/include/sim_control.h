// sim_control.h - what a test (or the demo host) can do to the simulated Windows
// beyond the Win32 calls themselves: reset it, make calls fail, read its
// accounts of live objects and misuses, look at window surfaces, and plug in
// the test devices (a device file, a capture library, fake modules).
#ifndef SIM_CONTROL_H
#define SIM_CONTROL_H

#include "win32.h"

#include <map>
#include <string>
#include <vector>

namespace sim {

// ------------------------------------------------------------------ state
// Back to a freshly booted machine: empty registry and "SYSTEM.INI", no
// windows, classes, objects, blocks, keys, handles or modules (a library
// still loaded is reported as a leak first), no faults, no debugger output.
// Keeps the registered library files, devices and capture library.
SIM_API void Reset();

// ------------------------------------------------------- fault injection
// Makes the named Win32 call fail ("RegisterClassA", "CreateWindowExA",
// "LocalAlloc", "CreatePalette", "CreateSolidBrush", "GetWindowDC",
// "RegOpenKeyExA", "RegQueryValueExA", "CreateFileA", "DeviceIoControl",
// "LoadLibraryA", "GetProcAddress", "FreeLibrary", "GlobalAlloc",
// "GlobalLock", "capCreateCaptureWindowA", ...): after `skip` calls that
// succeed, the next `times` calls fail (times < 0: every later call fails).
// A failing call returns what the real call returns on failure.  A name the
// sim has no such call for injects nothing: FailCall returns false and notes
// a misuse.
SIM_API bool FailCall(const std::string &call, int skip = 0, int times = 1);
SIM_API void ClearFaults();
// Is there a call of that name that the sim counts and can make fail?
SIM_API bool CanFail(const std::string &call);
// How many times a call was made since the last Reset (a name CanFail
// refuses is noted as a misuse).
SIM_API int CallCount(const std::string &call);

// -------------------------------------------------------------- accounts
struct Accounts {
    int windows = 0;         // live windows
    int classes = 0;         // registered window classes
    int gdiObjects = 0;      // brushes, palettes, bitmaps, memory DCs
    int deviceContexts = 0;  // DCs got with GetDC/GetWindowDC/BeginPaint, not released
    int localBlocks = 0;
    int globalBlocks = 0;
    int globalLocks = 0;    // outstanding GlobalLock counts
    int registryKeys = 0;   // open HKEYs
    int deviceHandles = 0;  // open device files
    int modules = 0;        // loaded modules (fake modules and library files)
};
SIM_API Accounts Live();
// Misuses seen since the last Reset: double deletes, uses after delete,
// keys closed twice, blocks freed while locked, ... one line each.
SIM_API std::vector<std::string> Misuses();

// ------------------------------------------------------------ debug output
// Every piece passed to OutputDebugStringA since the last Reset, in order.
SIM_API std::vector<std::string> DebugPieces();
SIM_API void ClearDebugOutput();
// Told of every piece as it is written, whoever writes it (null: no one);
// kept across Reset.  The test devices record the trace through it.
using DebugOutputListener = void (*)(const char *piece);
SIM_API void SetDebugOutputListener(DebugOutputListener listener);

// --------------------------------------------------------------- windows
// Colour of one pixel of a window's surface (client coordinates), as the
// last FillRect into one of its device contexts left it; CLR_INVALID outside
// the window or before anything was painted there.
SIM_API COLORREF SurfacePixel(HWND window, int x, int y);
// Z-order of the children of parent, top first.
SIM_API std::vector<HWND> ChildrenTopFirst(HWND parent);
// Has the window a pending paint (invalid region)?
SIM_API bool PaintPending(HWND window);
// Colour of a brush, CLR_INVALID for anything that is not a live brush.
SIM_API COLORREF BrushColor(HBRUSH brush);
// The palette selected into a DC (0 when none), and whether it was selected
// as a background palette and realised since.
struct DcPaletteState {
    HPALETTE palette = nullptr;
    bool background = false;
    bool realized = false;
};
SIM_API DcPaletteState PaletteOf(HDC dc);
// What the clipboard holds: format -> handle; empty when nothing.
SIM_API std::map<UINT, HANDLE> Clipboard();

// --------------------------------------------------------------- modules
// A library file on disk that LoadLibraryA can load by name (case-insensitive,
// with or without directory): a shared object exporting "DllMain" and
// "SimExportTable".  Every load to a count of one starts from a fresh copy of
// the object, so its static state is new, as in a new process.
SIM_API void RegisterLibraryFile(const std::string &name, const std::string &path);

// Keeps a registered library file mapped for the rest of the process instead
// of mapping a fresh copy at each load: the object is mapped once, from its
// own path, stays mapped after its last FreeLibrary (the detach still runs),
// and every later load to a count of one first puts its writable data back
// as it was when first mapped, so its statics start anew all the same.  For
// in-process fuzzers, whose coverage counters must stay at one address.
// Kept across Reset.
SIM_API void KeepLibraryFileMapped(const std::string &name);

// One entry of a library file's "SimExportTable" (ended by a null name): the
// decorated export name, its ordinal and its address.
struct SimExport {
    const char *name;
    int ordinal;
    FARPROC address;
};

// A module that exists only in memory, found by LoadLibraryA under its name:
// its exports by plain name.  freeFails: FreeLibrary on it reports failure
// (the module is still unloaded).
struct FakeModule {
    std::map<std::string, FARPROC> exports;
    bool freeFails = false;
};
SIM_API void RegisterFakeModule(const std::string &name, const FakeModule &module);
SIM_API void UnregisterFakeModule(const std::string &name);
// Is a module of that name loaded now, and how many times was it loaded and freed.
SIM_API bool ModuleLoaded(const std::string &name);

// ---------------------------------------------------------------- devices
// A device file that CreateFileA can open by its exact name ("\\.\KELO_VXD").
class Device {
public:
    virtual ~Device() = default;
    // Returns false to refuse the open (CreateFileA then fails).
    virtual bool Open(DWORD access, DWORD share, DWORD disposition, DWORD flags) = 0;
    virtual BOOL Control(DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize, LPDWORD returned) = 0;
    virtual void Close() = 0;
};
SIM_API void RegisterDevice(const std::string &name, Device *device);
SIM_API void UnregisterDevice(const std::string &name);

// ------------------------------------------------------- capture library
// What capCreateCaptureWindowA and capGetDriverDescriptionA do.  Without one
// they behave as on a machine without capture drivers (null, FALSE).
class CaptureLibrary {
public:
    virtual ~CaptureLibrary() = default;
    virtual HWND CreateCaptureWindow(LPCSTR title, DWORD style, int x, int y, int width, int height, HWND parent,
                                     int id) = 0;
    virtual BOOL GetDriverDescription(UINT index, LPSTR name, int nameSize, LPSTR version, int versionSize) = 0;
};
SIM_API void SetCaptureLibrary(CaptureLibrary *library);

}  // namespace sim

#endif  // SIM_CONTROL_H
