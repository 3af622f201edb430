// fault_injection.cpp - the counting and failing wrappers, one per platform
// call whose failure the library must handle or whose use a test counts.
#include "testdevices/windows/fault_injection.h"
#include "common/proc_cast.h"
#include "testdevices/windows/device_binding.h"
#include "testdevices/windows/import_binding.h"

#include <vfw.h>

#include <cstring>

namespace {

enum Call {
    kRegisterClassA,
    kUnregisterClassA,
    kCreateWindowExA,
    kSetWindowLongA,
    kSetWindowPos,
    kGetWindowDC,
    kSetClassLongA,
    kCreatePalette,
    kCreateSolidBrush,
    kDeleteObject,
    kLocalAlloc,
    kGlobalAlloc,
    kGlobalLock,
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

ATOM WINAPI CountedRegisterClassA(const WNDCLASSA *windowClass)
{
    if (Due(kRegisterClassA)) return 0;
    return Next<decltype(&RegisterClassA)>(kRegisterClassA)(windowClass);
}

BOOL WINAPI CountedUnregisterClassA(LPCSTR className, HINSTANCE instance)
{
    if (Due(kUnregisterClassA, ERROR_ACCESS_DENIED)) return FALSE;
    return Next<decltype(&UnregisterClassA)>(kUnregisterClassA)(className, instance);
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
    return Next<decltype(&GetWindowDC)>(kGetWindowDC)(window);
}

DWORD WINAPI CountedSetClassLongA(HWND window, int index, LONG value)
{
    if (Due(kSetClassLongA)) return 0;
    return Next<decltype(&SetClassLongA)>(kSetClassLongA)(window, index, value);
}

// ------------------------------------------------------------------- gdi32

HPALETTE WINAPI CountedCreatePalette(const LOGPALETTE *palette)
{
    if (Due(kCreatePalette)) return nullptr;
    return Next<decltype(&CreatePalette)>(kCreatePalette)(palette);
}

HBRUSH WINAPI CountedCreateSolidBrush(COLORREF colour)
{
    if (Due(kCreateSolidBrush)) return nullptr;
    return Next<decltype(&CreateSolidBrush)>(kCreateSolidBrush)(colour);
}

BOOL WINAPI CountedDeleteObject(HGDIOBJ object)
{
    if (Due(kDeleteObject)) return FALSE;
    return Next<decltype(&DeleteObject)>(kDeleteObject)(object);
}

// ---------------------------------------------------------------- kernel32

HLOCAL WINAPI CountedLocalAlloc(UINT flags, SIZE_T bytes)
{
    if (Due(kLocalAlloc, ERROR_NOT_ENOUGH_MEMORY)) return nullptr;
    return Next<decltype(&LocalAlloc)>(kLocalAlloc)(flags, bytes);
}

HGLOBAL WINAPI CountedGlobalAlloc(UINT flags, SIZE_T bytes)
{
    if (Due(kGlobalAlloc, ERROR_NOT_ENOUGH_MEMORY)) return nullptr;
    return Next<decltype(&GlobalAlloc)>(kGlobalAlloc)(flags, bytes);
}

LPVOID WINAPI CountedGlobalLock(HGLOBAL block)
{
    if (Due(kGlobalLock)) return nullptr;
    return Next<decltype(&GlobalLock)>(kGlobalLock)(block);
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
    return Next<decltype(&RegOpenKeyExA)>(kRegOpenKeyExA)(root, path, options, access, result);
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
    return Next<decltype(&RegCreateKeyExA)>(kRegCreateKeyExA)(root, path, reserved, keyClass, options, access, security,
                                                              result, disposition);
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
    {kSetClassLongA, "SetClassLongA", "user32.dll", AsProc(&CountedSetClassLongA)},
    {kCreatePalette, "CreatePalette", "gdi32.dll", AsProc(&CountedCreatePalette)},
    {kCreateSolidBrush, "CreateSolidBrush", "gdi32.dll", AsProc(&CountedCreateSolidBrush)},
    {kDeleteObject, "DeleteObject", "gdi32.dll", AsProc(&CountedDeleteObject)},
    {kLocalAlloc, "LocalAlloc", "kernel32.dll", AsProc(&CountedLocalAlloc)},
    {kGlobalAlloc, "GlobalAlloc", "kernel32.dll", AsProc(&CountedGlobalAlloc)},
    {kGlobalLock, "GlobalLock", "kernel32.dll", AsProc(&CountedGlobalLock)},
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
}
