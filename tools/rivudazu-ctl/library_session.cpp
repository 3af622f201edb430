// library_session.cpp - loading Rivudazu.dll as a host does, and catching
// its trace without a debugger.
#include "tools/rivudazu-ctl/library_session.h"

#include "common/proc_cast.h"
#include "testdevices/windows/debug_output_catcher.h"
#include "testdevices/windows/program_directory.h"
#include "tools/rivudazu-ctl/plugin_load_failure.h"
#include "tools/rivudazu-ctl/test_devices.h"

namespace {

const char kHostClass[] = "RivudazuCtlHost";
const int kHostWidth = 640;
const int kHostHeight = 480;

}  // namespace

std::string LibraryPath() { return ProgramDirectory() + "Rivudazu.dll"; }

LibrarySession::LibrarySession(bool testDevices)
{
    // First in line, before the library's load writes its first piece.
    debug_output::StartCatching();
    const std::string path = LibraryPath();
    module_ = LoadLibraryA(path.c_str());
    if (!module_) {
        loadError_ = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
        return;
    }
    RivudazuExports &e = exports_;
    bool complete = true;
#define RIVUDAZU_CTL_LOOK_UP(name, decorated, argumentBytes)                      \
    e.name = ProcCast<PFN_##name>(GetProcAddress(module_, RIVUDAZU_PROC_##name)); \
    complete = complete && e.name != nullptr;
    RIVUDAZU_FOR_EACH_EXPORT(RIVUDAZU_CTL_LOOK_UP)
#undef RIVUDAZU_CTL_LOOK_UP
    if (!complete) {
        Fail(path + " lacks some of the exports (is it Rivudazu.dll?)");
        return;
    }
    if (testDevices && TestDevicesPrepared()) {
        const std::string failure = InstallTestDevices();
        if (!failure.empty()) Fail(failure);
    }
}

void LibrarySession::Fail(const std::string &why)
{
    loadError_ = why;
    FreeLibrary(module_);
    module_ = nullptr;
    exports_ = RivudazuExports();
}

LibrarySession::~LibrarySession()
{
    if (hostWindow_) DestroyWindow(hostWindow_);
    PumpMessages();
    if (module_) FreeLibrary(module_);
}

HWND LibrarySession::HostWindow()
{
    if (hostWindow_) return hostWindow_;
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kHostClass;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    RegisterClassA(&windowClass);  // fails harmlessly when it is registered already
    hostWindow_ = CreateWindowExA(0, kHostClass, "rivudazu-ctl", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0,
                                  kHostWidth, kHostHeight, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    return hostWindow_;
}

void LibrarySession::PumpMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

std::string HostWindowFailure()
{
    const DWORD error = GetLastError();
    // Windows always gives a reason; Wine, whose graphics driver could not
    // reach a display, gives none.
    const bool wine = GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
    if (error != 0 || !wine)
        return "the tool could not make its own host window: " + SystemErrorText(error) +
               (error == 0 ? " (the session may have no desktop: a service, or a closed remote session)" : "");
    char display[256] = "";
    const DWORD length = GetEnvironmentVariableA("DISPLAY", display, sizeof display);
    const std::string which = length && length < sizeof display
                                  ? std::string("DISPLAY is ") + display + ", which cannot be opened"
                                  : std::string("DISPLAY is not set");
    return "there is no display: Wine's graphics driver has none to open (" + which +
           "), so no window can be made, and the library needs one.\n"
           "Run under xvfb-run, set DISPLAY, or switch Wine to its null graphics driver:\n"
           "  wine reg add 'HKCU\\Software\\Wine\\Drivers' /v Graphics /d null /f && wineserver -k";
}

const std::vector<std::string> &LibrarySession::TracePieces() { return debug_output::CaughtPieces(); }
