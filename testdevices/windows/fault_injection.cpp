// fault_injection.cpp - the counting and failing wrappers, one per platform
// call whose failure the library must handle, whose use a test counts, or
// that makes or gives back what the accounts follow.
#include "testdevices/windows/fault_injection.h"
#include "common/proc_cast.h"
#include "testdevices/windows/device_binding.h"
#include "testdevices/windows/import_binding.h"

#include <vfw.h>

#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace {

enum Call {
    kRegisterClassA,
    kUnregisterClassA,
    kCreateWindowExA,
    kSetWindowLongA,
    kSetWindowPos,
    kGetWindowDC,
    kReleaseDC,
    kSetClassLongA,
    kSetClipboardData,
    kCreatePalette,
    kCreateSolidBrush,
    kDeleteObject,
    kLocalAlloc,
    kLocalFree,
    kGlobalAlloc,
    kGlobalLock,
    kGlobalUnlock,
    kGlobalFree,
    kCreateFileA,
    kDeviceIoControl,
    kCloseHandle,
    kLoadLibraryA,
    kGetProcAddress,
    kFreeLibrary,
    kDisableThreadLibraryCalls,
    kGetPrivateProfileIntA,
    kWritePrivateProfileStringA,
    kRegOpenKeyExA,
    kRegCloseKey,
    kRegQueryValueExA,
    kRegCreateKeyExA,
    kRegSetValueExA,
    kRegDeleteValueA,
    kRegDeleteKeyA,
    kRegDeleteTreeA,
    kCapCreateCaptureWindowA,
    kCapGetDriverDescriptionA,
    kCallCount
};

struct Fault {
    bool armed = false;
    int skip = 0;
    int times = 0;  // < 0: forever
};

struct CallRecord {
    FARPROC next = nullptr;  // the real function, or the test device's
    int calls = 0;
    Fault fault;
};

CallRecord g_records[kCallCount];

// What was made through the wrappers and not given back yet: what Windows
// lets the suite count of classes, GDI objects, device contexts, keys and
// memory blocks, as the sim counts its own.  Only a moveable block keeps a
// lock count.
std::set<std::pair<std::string, HINSTANCE>> g_classes;  // name in lower case
std::set<HGDIOBJ> g_gdiObjects;
std::set<HDC> g_deviceContexts;
std::set<HKEY> g_openKeys;
std::set<HLOCAL> g_localBlocks;
struct GlobalBlock {
    bool moveable = false;
    int locks = 0;
};
std::map<HGLOBAL, GlobalBlock> g_globalBlocks;

// Counts the call; true when a fault is due now, with the failing call's last
// error set (0: the failing call sets none).
bool Due(Call call, DWORD error = 0)
{
    CallRecord &record = g_records[call];
    ++record.calls;
    Fault &fault = record.fault;
    if (!fault.armed) return false;
    if (fault.skip > 0) {
        --fault.skip;
        return false;
    }
    if (fault.times == 0) return false;
    if (fault.times > 0) --fault.times;
    if (error) SetLastError(error);
    return true;
}

template <class Proc>
Proc Next(Call call)
{
    return ProcCast<Proc>(g_records[call].next);
}

// ------------------------------------------------------------------ user32

std::pair<std::string, HINSTANCE> ClassKey(LPCSTR name, HINSTANCE instance)
{
    std::string lower = name ? name : "";
    for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return std::make_pair(lower, instance);
}

template <class Handle>
void Made(std::set<Handle> &live, Handle handle)
{
    if (handle) live.insert(handle);
}

ATOM WINAPI CountedRegisterClassA(const WNDCLASSA *windowClass)
{
    if (Due(kRegisterClassA)) return 0;
    const ATOM atom = Next<decltype(&RegisterClassA)>(kRegisterClassA)(windowClass);
    if (atom) g_classes.insert(ClassKey(windowClass->lpszClassName, windowClass->hInstance));
    return atom;
}

// The class's background brush goes with the class.
BOOL WINAPI CountedUnregisterClassA(LPCSTR name, HINSTANCE instance)
{
    if (Due(kUnregisterClassA)) return FALSE;
    WNDCLASSA windowClass;
    const bool known = GetClassInfoA(instance, name, &windowClass) != FALSE;
    const BOOL done = Next<decltype(&UnregisterClassA)>(kUnregisterClassA)(name, instance);
    if (done) {
        g_classes.erase(ClassKey(name, instance));
        if (known) g_gdiObjects.erase(windowClass.hbrBackground);
    }
    return done;
}

LONG WINAPI CountedSetWindowLongA(HWND window, int index, LONG value)
{
    if (Due(kSetWindowLongA, ERROR_ACCESS_DENIED)) return 0;
    return Next<decltype(&SetWindowLongA)>(kSetWindowLongA)(window, index, value);
}

HWND WINAPI CountedCreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                                   int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    if (Due(kCreateWindowExA)) return nullptr;
    return Next<decltype(&CreateWindowExA)>(kCreateWindowExA)(exStyle, className, title, style, x, y, width, height,
                                                              parent, menu, instance, param);
}

BOOL WINAPI CountedSetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    if (Due(kSetWindowPos)) return FALSE;
    return Next<decltype(&SetWindowPos)>(kSetWindowPos)(window, insertAfter, x, y, width, height, flags);
}

HDC WINAPI CountedGetWindowDC(HWND window)
{
    if (Due(kGetWindowDC)) return nullptr;
    HDC dc = Next<decltype(&GetWindowDC)>(kGetWindowDC)(window);
    Made(g_deviceContexts, dc);
    return dc;
}

int WINAPI CountedReleaseDC(HWND window, HDC dc)
{
    if (Due(kReleaseDC)) return 0;
    const int released = Next<decltype(&ReleaseDC)>(kReleaseDC)(window, dc);
    if (released) g_deviceContexts.erase(dc);
    return released;
}

DWORD WINAPI CountedSetClassLongA(HWND window, int index, LONG value)
{
    if (Due(kSetClassLongA)) return 0;
    return Next<decltype(&SetClassLongA)>(kSetClassLongA)(window, index, value);
}

// A block handed to the clipboard is the clipboard's to free.
HANDLE WINAPI CountedSetClipboardData(UINT format, HANDLE data)
{
    if (Due(kSetClipboardData)) return nullptr;
    HANDLE placed = Next<decltype(&SetClipboardData)>(kSetClipboardData)(format, data);
    if (placed) g_globalBlocks.erase(data);
    return placed;
}

// ------------------------------------------------------------------- gdi32

HPALETTE WINAPI CountedCreatePalette(const LOGPALETTE *palette)
{
    if (Due(kCreatePalette)) return nullptr;
    HPALETTE made = Next<decltype(&CreatePalette)>(kCreatePalette)(palette);
    Made<HGDIOBJ>(g_gdiObjects, made);
    return made;
}

HBRUSH WINAPI CountedCreateSolidBrush(COLORREF colour)
{
    if (Due(kCreateSolidBrush)) return nullptr;
    HBRUSH made = Next<decltype(&CreateSolidBrush)>(kCreateSolidBrush)(colour);
    Made<HGDIOBJ>(g_gdiObjects, made);
    return made;
}

BOOL WINAPI CountedDeleteObject(HGDIOBJ object)
{
    if (Due(kDeleteObject)) return FALSE;
    const BOOL deleted = Next<decltype(&DeleteObject)>(kDeleteObject)(object);
    if (deleted) g_gdiObjects.erase(object);
    return deleted;
}

// ---------------------------------------------------------------- kernel32

HLOCAL WINAPI CountedLocalAlloc(UINT flags, SIZE_T bytes)
{
    if (Due(kLocalAlloc, ERROR_NOT_ENOUGH_MEMORY)) return nullptr;
    HLOCAL block = Next<decltype(&LocalAlloc)>(kLocalAlloc)(flags, bytes);
    if (block) g_localBlocks.insert(block);
    return block;
}

HLOCAL WINAPI CountedLocalFree(HLOCAL block)
{
    if (Due(kLocalFree, ERROR_INVALID_HANDLE)) return block;
    HLOCAL left = Next<decltype(&LocalFree)>(kLocalFree)(block);
    if (!left) g_localBlocks.erase(block);
    return left;
}

HGLOBAL WINAPI CountedGlobalAlloc(UINT flags, SIZE_T bytes)
{
    if (Due(kGlobalAlloc, ERROR_NOT_ENOUGH_MEMORY)) return nullptr;
    HGLOBAL block = Next<decltype(&GlobalAlloc)>(kGlobalAlloc)(flags, bytes);
    if (block) g_globalBlocks[block].moveable = (flags & GMEM_MOVEABLE) != 0;
    return block;
}

LPVOID WINAPI CountedGlobalLock(HGLOBAL block)
{
    if (Due(kGlobalLock)) return nullptr;
    LPVOID memory = Next<decltype(&GlobalLock)>(kGlobalLock)(block);
    auto seen = g_globalBlocks.find(block);
    if (memory && seen != g_globalBlocks.end() && seen->second.moveable) ++seen->second.locks;
    return memory;
}

BOOL WINAPI CountedGlobalUnlock(HGLOBAL block)
{
    if (Due(kGlobalUnlock, ERROR_INVALID_HANDLE)) return FALSE;
    auto seen = g_globalBlocks.find(block);
    if (seen != g_globalBlocks.end() && seen->second.locks > 0) --seen->second.locks;
    return Next<decltype(&GlobalUnlock)>(kGlobalUnlock)(block);
}

HGLOBAL WINAPI CountedGlobalFree(HGLOBAL block)
{
    if (Due(kGlobalFree, ERROR_INVALID_HANDLE)) return block;
    HGLOBAL left = Next<decltype(&GlobalFree)>(kGlobalFree)(block);
    if (!left) g_globalBlocks.erase(block);
    return left;
}

HANDLE WINAPI CountedCreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                 DWORD disposition, DWORD flags, HANDLE templateFile)
{
    if (Due(kCreateFileA, ERROR_FILE_NOT_FOUND)) return INVALID_HANDLE_VALUE;
    return Next<decltype(&CreateFileA)>(kCreateFileA)(name, access, share, security, disposition, flags, templateFile);
}

BOOL WINAPI CountedDeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                                   LPDWORD returned, LPOVERLAPPED overlapped)
{
    if (Due(kDeviceIoControl, ERROR_INVALID_PARAMETER)) return FALSE;
    return Next<decltype(&DeviceIoControl)>(kDeviceIoControl)(device, code, in, inSize, out, outSize, returned,
                                                              overlapped);
}

BOOL WINAPI CountedCloseHandle(HANDLE handle)
{
    if (Due(kCloseHandle, ERROR_INVALID_HANDLE)) return FALSE;
    return Next<decltype(&CloseHandle)>(kCloseHandle)(handle);
}

HMODULE WINAPI CountedLoadLibraryA(LPCSTR name)
{
    if (Due(kLoadLibraryA, ERROR_MOD_NOT_FOUND)) return nullptr;
    return Next<decltype(&LoadLibraryA)>(kLoadLibraryA)(name);
}

FARPROC WINAPI CountedGetProcAddress(HMODULE module, LPCSTR name)
{
    if (Due(kGetProcAddress, ERROR_PROC_NOT_FOUND)) return nullptr;
    return Next<decltype(&GetProcAddress)>(kGetProcAddress)(module, name);
}

// A failing free leaves the module loaded.
BOOL WINAPI CountedFreeLibrary(HMODULE module)
{
    if (Due(kFreeLibrary, ERROR_INVALID_HANDLE)) return FALSE;
    return Next<decltype(&FreeLibrary)>(kFreeLibrary)(module);
}

BOOL WINAPI CountedDisableThreadLibraryCalls(HMODULE module)
{
    if (Due(kDisableThreadLibraryCalls)) return FALSE;
    return Next<decltype(&DisableThreadLibraryCalls)>(kDisableThreadLibraryCalls)(module);
}

// Counted only, as on the sim: the read has no failure of its own.
UINT WINAPI CountedGetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName)
{
    Due(kGetPrivateProfileIntA);
    return Next<decltype(&GetPrivateProfileIntA)>(kGetPrivateProfileIntA)(section, key, defaultValue, fileName);
}

BOOL WINAPI CountedWritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName)
{
    if (Due(kWritePrivateProfileStringA)) return FALSE;
    return Next<decltype(&WritePrivateProfileStringA)>(kWritePrivateProfileStringA)(section, key, value, fileName);
}

// ---------------------------------------------------------------- advapi32

LONG WINAPI CountedRegOpenKeyExA(HKEY root, LPCSTR path, DWORD options, REGSAM access, PHKEY result)
{
    if (Due(kRegOpenKeyExA)) return ERROR_ACCESS_DENIED;
    const LONG status = Next<decltype(&RegOpenKeyExA)>(kRegOpenKeyExA)(root, path, options, access, result);
    if (status == ERROR_SUCCESS && result) g_openKeys.insert(*result);
    return status;
}

LONG WINAPI CountedRegCloseKey(HKEY key)
{
    if (Due(kRegCloseKey)) return ERROR_INVALID_HANDLE;
    const LONG status = Next<decltype(&RegCloseKey)>(kRegCloseKey)(key);
    if (status == ERROR_SUCCESS) g_openKeys.erase(key);
    return status;
}

LONG WINAPI CountedRegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size)
{
    if (Due(kRegQueryValueExA)) return ERROR_ACCESS_DENIED;
    return Next<decltype(&RegQueryValueExA)>(kRegQueryValueExA)(key, name, reserved, type, data, size);
}

LONG WINAPI CountedRegCreateKeyExA(HKEY root, LPCSTR path, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM access,
                                   LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition)
{
    if (Due(kRegCreateKeyExA)) return ERROR_ACCESS_DENIED;
    const LONG status = Next<decltype(&RegCreateKeyExA)>(kRegCreateKeyExA)(root, path, reserved, keyClass, options,
                                                                           access, security, result, disposition);
    if (status == ERROR_SUCCESS && result) g_openKeys.insert(*result);
    return status;
}

LONG WINAPI CountedRegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE *data, DWORD size)
{
    if (Due(kRegSetValueExA)) return ERROR_ACCESS_DENIED;
    return Next<decltype(&RegSetValueExA)>(kRegSetValueExA)(key, name, reserved, type, data, size);
}

LONG WINAPI CountedRegDeleteValueA(HKEY key, LPCSTR name)
{
    if (Due(kRegDeleteValueA)) return ERROR_ACCESS_DENIED;
    return Next<decltype(&RegDeleteValueA)>(kRegDeleteValueA)(key, name);
}

LONG WINAPI CountedRegDeleteKeyA(HKEY key, LPCSTR path)
{
    if (Due(kRegDeleteKeyA)) return ERROR_ACCESS_DENIED;
    return Next<decltype(&RegDeleteKeyA)>(kRegDeleteKeyA)(key, path);
}

LONG WINAPI CountedRegDeleteTreeA(HKEY key, LPCSTR path)
{
    if (Due(kRegDeleteTreeA)) return ERROR_ACCESS_DENIED;
    return Next<decltype(&RegDeleteTreeA)>(kRegDeleteTreeA)(key, path);
}

// ---------------------------------------------------------------- avicap32

HWND VFWAPI CountedCapCreateCaptureWindowA(LPCSTR title, DWORD style, int x, int y, int width, int height, HWND parent,
                                           int id)
{
    if (Due(kCapCreateCaptureWindowA)) return nullptr;
    return Next<decltype(&capCreateCaptureWindowA)>(kCapCreateCaptureWindowA)(title, style, x, y, width, height, parent,
                                                                              id);
}

BOOL VFWAPI CountedCapGetDriverDescriptionA(UINT index, LPSTR name, int nameSize, LPSTR version, int versionSize)
{
    if (Due(kCapGetDriverDescriptionA)) return FALSE;
    return Next<decltype(&capGetDriverDescriptionA)>(kCapGetDriverDescriptionA)(index, name, nameSize, version,
                                                                                versionSize);
}

// ------------------------------------------------------------------ table

struct Wrapper {
    Call call;
    const char *name;
    const char *dll;
    FARPROC function;
};

template <class Function>
FARPROC AsProc(Function function)
{
    return ProcCast<FARPROC>(function);
}

const Wrapper kWrappers[] = {
    {kRegisterClassA, "RegisterClassA", "user32.dll", AsProc(&CountedRegisterClassA)},
    {kUnregisterClassA, "UnregisterClassA", "user32.dll", AsProc(&CountedUnregisterClassA)},
    {kCreateWindowExA, "CreateWindowExA", "user32.dll", AsProc(&CountedCreateWindowExA)},
    {kSetWindowLongA, "SetWindowLongA", "user32.dll", AsProc(&CountedSetWindowLongA)},
    {kSetWindowPos, "SetWindowPos", "user32.dll", AsProc(&CountedSetWindowPos)},
    {kGetWindowDC, "GetWindowDC", "user32.dll", AsProc(&CountedGetWindowDC)},
    {kReleaseDC, "ReleaseDC", "user32.dll", AsProc(&CountedReleaseDC)},
    {kSetClassLongA, "SetClassLongA", "user32.dll", AsProc(&CountedSetClassLongA)},
    {kSetClipboardData, "SetClipboardData", "user32.dll", AsProc(&CountedSetClipboardData)},
    {kCreatePalette, "CreatePalette", "gdi32.dll", AsProc(&CountedCreatePalette)},
    {kCreateSolidBrush, "CreateSolidBrush", "gdi32.dll", AsProc(&CountedCreateSolidBrush)},
    {kDeleteObject, "DeleteObject", "gdi32.dll", AsProc(&CountedDeleteObject)},
    {kLocalAlloc, "LocalAlloc", "kernel32.dll", AsProc(&CountedLocalAlloc)},
    {kLocalFree, "LocalFree", "kernel32.dll", AsProc(&CountedLocalFree)},
    {kGlobalAlloc, "GlobalAlloc", "kernel32.dll", AsProc(&CountedGlobalAlloc)},
    {kGlobalLock, "GlobalLock", "kernel32.dll", AsProc(&CountedGlobalLock)},
    {kGlobalUnlock, "GlobalUnlock", "kernel32.dll", AsProc(&CountedGlobalUnlock)},
    {kGlobalFree, "GlobalFree", "kernel32.dll", AsProc(&CountedGlobalFree)},
    {kCreateFileA, "CreateFileA", "kernel32.dll", AsProc(&CountedCreateFileA)},
    {kDeviceIoControl, "DeviceIoControl", "kernel32.dll", AsProc(&CountedDeviceIoControl)},
    {kCloseHandle, "CloseHandle", "kernel32.dll", AsProc(&CountedCloseHandle)},
    {kLoadLibraryA, "LoadLibraryA", "kernel32.dll", AsProc(&CountedLoadLibraryA)},
    {kGetProcAddress, "GetProcAddress", "kernel32.dll", AsProc(&CountedGetProcAddress)},
    {kFreeLibrary, "FreeLibrary", "kernel32.dll", AsProc(&CountedFreeLibrary)},
    {kDisableThreadLibraryCalls, "DisableThreadLibraryCalls", "kernel32.dll",
     AsProc(&CountedDisableThreadLibraryCalls)},
    {kGetPrivateProfileIntA, "GetPrivateProfileIntA", "kernel32.dll", AsProc(&CountedGetPrivateProfileIntA)},
    {kWritePrivateProfileStringA, "WritePrivateProfileStringA", "kernel32.dll",
     AsProc(&CountedWritePrivateProfileStringA)},
    {kRegOpenKeyExA, "RegOpenKeyExA", "advapi32.dll", AsProc(&CountedRegOpenKeyExA)},
    {kRegCloseKey, "RegCloseKey", "advapi32.dll", AsProc(&CountedRegCloseKey)},
    {kRegQueryValueExA, "RegQueryValueExA", "advapi32.dll", AsProc(&CountedRegQueryValueExA)},
    {kRegCreateKeyExA, "RegCreateKeyExA", "advapi32.dll", AsProc(&CountedRegCreateKeyExA)},
    {kRegSetValueExA, "RegSetValueExA", "advapi32.dll", AsProc(&CountedRegSetValueExA)},
    {kRegDeleteValueA, "RegDeleteValueA", "advapi32.dll", AsProc(&CountedRegDeleteValueA)},
    {kRegDeleteKeyA, "RegDeleteKeyA", "advapi32.dll", AsProc(&CountedRegDeleteKeyA)},
    {kRegDeleteTreeA, "RegDeleteTreeA", "advapi32.dll", AsProc(&CountedRegDeleteTreeA)},
    {kCapCreateCaptureWindowA, "capCreateCaptureWindowA", "avicap32.dll", AsProc(&CountedCapCreateCaptureWindowA)},
    {kCapGetDriverDescriptionA, "capGetDriverDescriptionA", "avicap32.dll", AsProc(&CountedCapGetDriverDescriptionA)},
};
const size_t kWrapperCount = sizeof(kWrappers) / sizeof(kWrappers[0]);
static_assert(kWrapperCount == kCallCount, "one wrapper per call");

const char *const kDlls[] = {"user32.dll", "gdi32.dll", "kernel32.dll", "advapi32.dll", "avicap32.dll"};

const Wrapper *Find(const char *name)
{
    for (const Wrapper &wrapper : kWrappers)
        if (name && std::strcmp(wrapper.name, name) == 0) return &wrapper;
    return nullptr;
}

// Where each wrapper forwards, looked up once and before any of this
// program's own imports (GetProcAddress among them) point at a wrapper.
bool ResolveNextCalls()
{
    static const bool resolved = [] {
        for (const Wrapper &wrapper : kWrappers) {
            FARPROC next = DeviceReplacement(wrapper.name);
            if (!next) {
                HMODULE dll = GetModuleHandleA(wrapper.dll);
                next = dll ? GetProcAddress(dll, wrapper.name) : nullptr;
            }
            g_records[wrapper.call].next = next;
        }
        return true;
    }();
    return resolved;
}

}  // namespace

bool BindFaultInjection(HMODULE module)
{
    ResolveNextCalls();
    bool readable = true;
    for (const char *dll : kDlls) {
        ImportRedirect redirects[kWrapperCount];
        size_t count = 0;
        for (const Wrapper &wrapper : kWrappers)
            // A call with nowhere to forward to keeps the module's own slot.
            if (std::strcmp(wrapper.dll, dll) == 0 && g_records[wrapper.call].next)
                redirects[count++] = ImportRedirect{wrapper.name, wrapper.function};
        if (RedirectImports(module, dll, redirects, count) < 0) readable = false;
    }
    return readable;
}

bool CanInjectInto(const char *call) { return Find(call) != nullptr; }

void InjectFault(const char *call, int skip, int times)
{
    if (const Wrapper *wrapper = Find(call)) {
        Fault &fault = g_records[wrapper->call].fault;
        fault.armed = true;
        fault.skip = skip;
        fault.times = times;
    }
}

void ClearInjectedFaults()
{
    for (CallRecord &record : g_records) record.fault = Fault();
}

int CallsMade(const char *call)
{
    const Wrapper *wrapper = Find(call);
    return wrapper ? g_records[wrapper->call].calls : -1;
}

void ResetCallRecord()
{
    for (CallRecord &record : g_records) {
        record.calls = 0;
        record.fault = Fault();
    }
    g_classes.clear();
    g_gdiObjects.clear();
    g_deviceContexts.clear();
    g_openKeys.clear();
    g_localBlocks.clear();
    g_globalBlocks.clear();
}

SeenAccounts AccountsSeen()
{
    SeenAccounts seen;
    seen.classes = static_cast<int>(g_classes.size());
    seen.gdiObjects = static_cast<int>(g_gdiObjects.size());
    seen.deviceContexts = static_cast<int>(g_deviceContexts.size());
    seen.registryKeys = static_cast<int>(g_openKeys.size());
    seen.localBlocks = static_cast<int>(g_localBlocks.size());
    seen.globalBlocks = static_cast<int>(g_globalBlocks.size());
    for (const auto &entry : g_globalBlocks) seen.globalLocks += entry.second.locks;
    return seen;
}
