// host_windows.cpp - the host harness under Windows (run under Wine): the real
// Rivudazu.dll beside the test program with its device imports redirected to
// the test devices and its platform calls counted and failed on demand (the
// test program's own calls too, as on the sim), and the trace read from the
// debugger output exceptions.
#include "harness/host_internal.h"
#include "testdevices/board_model.h"
#include "testdevices/capture_model.h"
#include "testdevices/plugin_model.h"
#include "testdevices/test_devices.h"
#include "testdevices/windows/debug_output_catcher.h"
#include "testdevices/windows/fault_injection.h"
#include "testdevices/windows/load_notification.h"
#include "testdevices/windows/program_directory.h"
#include "testdevices/windows/trace_binding.h"

namespace host {
namespace {

void EmptyTheClipboard()
{
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
}

struct WindowCount {
    int windows = 0;
};

BOOL CALLBACK CountChild(HWND, LPARAM param)
{
    ++reinterpret_cast<WindowCount *>(param)->windows;
    return TRUE;
}

BOOL CALLBACK CountTopLevel(HWND window, LPARAM param)
{
    ++reinterpret_cast<WindowCount *>(param)->windows;
    EnumChildWindows(window, CountChild, param);  // all descendants
    return TRUE;
}

const char kLibraryFile[] = "Rivudazu.dll";

// Devices first: the fault wrappers forward device calls to them.
bool BindToTestPlatform(HMODULE module)
{
    bool devices = BindTestDevices(module);
    bool faults = BindFaultInjection(module);
    return devices && faults;
}

// The library is bound before its load entry runs, so that what it calls at
// load is counted and can be made to fail as well.
void OnModuleLoaded(HMODULE module, const char *baseName)
{
    if (lstrcmpiA(baseName, kLibraryFile) != 0) return;
    BindToTestPlatform(module);
    BindTraceRecord(module);
}

// A library that an earlier test left loaded would carry its state into the
// next load; that test's own end fails on it, this one starts afresh.
void UnloadLeftLibrary()
{
    for (int i = 0; i < 64; ++i) {
        HMODULE module = GetModuleHandleA(kLibraryFile);
        if (!module) return;
        UnregisterClassA(internal::kLibraryWindowClass, module);
        if (!FreeLibrary(module)) return;
    }
}

// Does a capture window painting the test picture cover that point of the
// window (a child of it, or a child of a child)?
bool PictureCovers(HWND window, POINT point)
{
    for (HWND at = window;;) {
        const HWND child = ChildWindowFromPointEx(at, point, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
        if (!child || child == at) return false;
        if (TheCapture().PaintsPictureIn(child)) return true;
        MapWindowPoints(at, child, &point, 1);
        at = child;
    }
}

}  // namespace

bool IsSim() { return false; }

void ResetMachine()
{
    debug_output::StartCatching();
    static const bool notified = NotifyModuleLoads(OnModuleLoaded);
    if (!notified)
        internal::ReportProblem("no load notification: the library's calls at load are neither counted nor failed");
    BindToTestPlatform(GetModuleHandleA(nullptr));
    ClearInjectedFaults();  // the clean-up must not run into the last test's faults
    UnloadLeftLibrary();
    ReleaseLeftovers();
    ResetTestDevices();
    ResetCallRecord();
    TheCapture().RegisterWindowClass();
    EmptyTheClipboard();
}

bool Load(Library &library)
{
    library = Library();
    std::string path = ProgramDirectory() + kLibraryFile;
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module) return false;
    library.module = module;
    // Again, for a loader that told of the load before it bound the imports.
    if (!BindToTestPlatform(module) || !BindTraceRecord(module))
        internal::ReportProblem("could not read the import table of " + path);
    internal::LookUpExports(library);
    return true;
}

namespace {

const DWORD kOtherThreadLimitMs = 30000;

DWORD WINAPI RunWork(LPVOID work)
{
    (*static_cast<const std::function<void()> *>(work))();
    return 0;
}

}  // namespace

void RunOnAnotherThread(const std::function<void()> &work)
{
    HANDLE thread = CreateThread(nullptr, 0, RunWork, const_cast<std::function<void()> *>(&work), 0, nullptr);
    if (!thread) {
        internal::ReportProblem("CreateThread failed: the work did not run");
        return;
    }
    // Messages sent to this thread's windows meanwhile are handled, so that a
    // call that should have been refused shows as a wrong result, not a hang.
    const DWORD started = GetTickCount();
    for (;;) {
        const DWORD woken = MsgWaitForMultipleObjects(1, &thread, FALSE, 1000, QS_SENDMESSAGE);
        if (woken == WAIT_OBJECT_0) break;
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
        if (GetTickCount() - started > kOtherThreadLimitMs) {
            internal::ReportProblem("the other thread did not end");
            break;
        }
    }
    CloseHandle(thread);
}

void ClearTrace()
{
    debug_output::StartCatching();
    debug_output::CaughtPieces().clear();
}

std::vector<std::string> TracePieces()
{
    debug_output::StartCatching();
    return debug_output::CaughtPieces();
}

void FailCall(const char *call, int skip, int times)
{
    if (!CanInjectInto(call)) {
        internal::ReportProblem(std::string(call) + " cannot be made to fail under Windows: it has no wrapper");
        return;
    }
    InjectFault(call, skip, times);
}

void ClearFaults() { ClearInjectedFaults(); }

int CallCount(const char *call)
{
    if (!CanInjectInto(call))
        internal::ReportProblem(std::string(call) + " is not counted under Windows: it has no wrapper");
    return CallsMade(call);
}

LiveObjects CountLiveObjects()
{
    LiveObjects live;
    WindowCount count;
    EnumThreadWindows(GetCurrentThreadId(), CountTopLevel, reinterpret_cast<LPARAM>(&count));
    live.windows = count.windows;
    live.deviceHandles = TheBoard().OpenHandles();
    const SeenAccounts seen = AccountsSeen();
    live.classes = seen.classes;
    live.gdiObjects = seen.gdiObjects;
    live.deviceContexts = seen.deviceContexts;
    live.registryKeys = seen.registryKeys;
    live.localBlocks = seen.localBlocks;
    live.globalBlocks = seen.globalBlocks;
    live.globalLocks = seen.globalLocks;
    for (PluginModel::Variant variant :
         {PluginModel::Variant::Full, PluginModel::Variant::SetTVParamOnly, PluginModel::Variant::NoSetTVParam})
        if (GetModuleHandleA(PluginModel::FileName(variant))) ++live.modules;
    if (GetModuleHandleA("Rivudazu.dll")) ++live.modules;
    return live;
}

std::vector<std::string> Misuses() { return std::vector<std::string>(); }

COLORREF WindowPixel(HWND window, int x, int y)
{
    PumpMessages();
    // A window's DC reads what the screen shows: where the capture window
    // paints the test picture over it, that is the picture, not this window's
    // own pixel.  A child that paints nothing of its own shows what this
    // window painted under it.
    if (PictureCovers(window, POINT{x, y})) return CLR_INVALID;
    HDC dc = GetDC(window);
    if (!dc) return CLR_INVALID;
    COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return colour;
}

}  // namespace host
