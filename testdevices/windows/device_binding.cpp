// device_binding.cpp - under Windows, the board driver and capture library
// calls of the test program and of Rivudazu.dll redirected to the models.
//
// Neither "\\.\KELO_VXD" nor a working capture library exists under Wine, so
// the imports of these calls are pointed at the functions below: board
// handles are served by the board model, every other handle goes on to the
// real call.
#include "testdevices/test_devices.h"
#include "common/proc_cast.h"
#include "testdevices/board_model.h"
#include "testdevices/capture_model.h"
#include "testdevices/plugin_model.h"
#include "testdevices/windows/import_binding.h"

#include <cstring>
#include <set>

namespace {

typedef HANDLE(WINAPI *CreateFileAProc)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
typedef BOOL(WINAPI *DeviceIoControlProc)(HANDLE, DWORD, LPVOID, DWORD, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
typedef BOOL(WINAPI *CloseHandleProc)(HANDLE);
typedef BOOL(WINAPI *FreeLibraryProc)(HMODULE);

struct RealCalls {
    CreateFileAProc createFile = nullptr;
    DeviceIoControlProc deviceIoControl = nullptr;
    CloseHandleProc closeHandle = nullptr;
    FreeLibraryProc freeLibrary = nullptr;
};

// The real calls, taken from kernel32 itself: our own imports are redirected.
const RealCalls &Real()
{
    static RealCalls calls = [] {
        RealCalls found;
        HMODULE kernel = GetModuleHandleA("kernel32.dll");
        found.createFile = ProcCast<CreateFileAProc>(GetProcAddress(kernel, "CreateFileA"));
        found.deviceIoControl = ProcCast<DeviceIoControlProc>(GetProcAddress(kernel, "DeviceIoControl"));
        found.closeHandle = ProcCast<CloseHandleProc>(GetProcAddress(kernel, "CloseHandle"));
        found.freeLibrary = ProcCast<FreeLibraryProc>(GetProcAddress(kernel, "FreeLibrary"));
        return found;
    }();
    return calls;
}

// Each open board handle is a real event handle, so that it can never be
// mistaken for a handle of anything else in the process.
std::set<HANDLE> &BoardHandles()
{
    static std::set<HANDLE> handles;
    return handles;
}

bool IsBoard(HANDLE handle) { return BoardHandles().count(handle) != 0; }

HANDLE WINAPI BoundCreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                               DWORD disposition, DWORD flags, HANDLE templateFile)
{
    if (!name || lstrcmpiA(name, BOARD_DEVICE_NAME) != 0)
        return Real().createFile(name, access, share, security, disposition, flags, templateFile);
    if (!TheBoard().OnOpen(access, share, disposition, flags)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE handle = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!handle) {
        TheBoard().OnClose();
        return INVALID_HANDLE_VALUE;
    }
    BoardHandles().insert(handle);
    return handle;
}

BOOL WINAPI BoundDeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                                 LPDWORD returned, LPOVERLAPPED overlapped)
{
    if (!IsBoard(device)) return Real().deviceIoControl(device, code, in, inSize, out, outSize, returned, overlapped);
    // The board driver serves synchronous requests only.
    if (overlapped) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    BOOL done = TheBoard().OnControl(code, in, inSize, out, outSize, returned);
    if (!done) SetLastError(ERROR_GEN_FAILURE);
    return done;
}

BOOL WINAPI BoundCloseHandle(HANDLE handle)
{
    if (IsBoard(handle)) {
        BoardHandles().erase(handle);
        TheBoard().OnClose();
    }
    return Real().closeHandle(handle);
}

bool IsTestPlugin(HMODULE module)
{
    for (PluginModel::Variant variant :
         {PluginModel::Variant::Full, PluginModel::Variant::SetTVParamOnly, PluginModel::Variant::NoSetTVParam})
        if (module && module == GetModuleHandleA(PluginModel::FileName(variant))) return true;
    return false;
}

// As a plug-in that fails to free itself: the module goes all the same, and
// the caller is told it did not.
BOOL WINAPI BoundFreeLibrary(HMODULE module)
{
    bool reportsFailure = ThePlugin().freeFails && IsTestPlugin(module);
    BOOL freed = Real().freeLibrary(module);
    if (freed && reportsFailure) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return freed;
}

HWND WINAPI BoundCapCreateCaptureWindowA(LPCSTR title, DWORD style, int x, int y, int width, int height, HWND parent,
                                         int id)
{
    return TheCapture().CreateCaptureWindow(title, style, x, y, width, height, parent, id);
}

BOOL WINAPI BoundCapGetDriverDescriptionA(UINT index, LPSTR name, int nameSize, LPSTR version, int versionSize)
{
    return TheCapture().GetDriverDescription(index, name, nameSize, version, versionSize);
}

const ImportRedirect kKernelRedirects[] = {
    {"CreateFileA", ProcCast<FARPROC>(&BoundCreateFileA)},
    {"DeviceIoControl", ProcCast<FARPROC>(&BoundDeviceIoControl)},
    {"CloseHandle", ProcCast<FARPROC>(&BoundCloseHandle)},
    {"FreeLibrary", ProcCast<FARPROC>(&BoundFreeLibrary)},
};
const ImportRedirect kCaptureRedirects[] = {
    {"capCreateCaptureWindowA", ProcCast<FARPROC>(&BoundCapCreateCaptureWindowA)},
    {"capGetDriverDescriptionA", ProcCast<FARPROC>(&BoundCapGetDriverDescriptionA)},
};

template <size_t N>
FARPROC Find(const ImportRedirect (&redirects)[N], const char *name)
{
    for (const ImportRedirect &redirect : redirects)
        if (std::strcmp(redirect.name, name) == 0) return redirect.replacement;
    return nullptr;
}

}  // namespace

FARPROC DeviceReplacement(const char *name)
{
    Real();
    if (FARPROC found = Find(kKernelRedirects, name)) return found;
    return Find(kCaptureRedirects, name);
}

bool BindTestDevices(HMODULE module)
{
    Real();  // before any slot of ours points elsewhere
    int kernel = RedirectImports(module, "kernel32.dll", kKernelRedirects,
                                 sizeof(kKernelRedirects) / sizeof(kKernelRedirects[0]));
    int capture = RedirectImports(module, "avicap32.dll", kCaptureRedirects,
                                  sizeof(kCaptureRedirects) / sizeof(kCaptureRedirects[0]));
    return kernel >= 0 || capture >= 0;
}

void InstallTestDevices() { BindTestDevices(GetModuleHandleA(nullptr)); }

void ReleaseLeftovers()
{
    // A copy, not a swap: g++ 12 takes a swap with a local set for a dangling pointer.
    std::set<HANDLE> left = BoardHandles();
    BoardHandles().clear();
    for (HANDLE handle : left) Real().closeHandle(handle);
    for (PluginModel::Variant variant :
         {PluginModel::Variant::Full, PluginModel::Variant::SetTVParamOnly, PluginModel::Variant::NoSetTVParam}) {
        // Each load counts; free until the module is gone (with the real
        // call: this program's own imports may be bound to ours).
        for (int i = 0; i < 64; ++i) {
            HMODULE module = GetModuleHandleA(PluginModel::FileName(variant));
            if (!module || !Real().freeLibrary(module)) break;
        }
    }
}
