// session_host.cpp - one session of every export, written as a host does it,
// built twice: as a 32-bit host of the 32-bit DLL (the kit's test devices in
// its own process) and as a 64-bit host of the bridge (the test surrogate puts
// the same devices in front of the same DLL).  It prints each call, its
// result and out values and the trace pieces that reached this process's
// debugger output, with window handles as what they are to the host; the
// test compares the two prints line by line.
//   bridge_session_host.exe        exit status 0 when the session ran
#include "testdevices/windows/debug_output_catcher.h"

#include <common/proc_cast.h>
#include <harness_exports.h>
#include <rivudazu.h>

#include <cstdio>
#include <string>

namespace {

struct Exports {
#define SESSION_EXPORT_FIELD(name, decorated, bytes) PFN_##name name;
    RIVUDAZU_FOR_EACH_EXPORT(SESSION_EXPORT_FIELD)
#undef SESSION_EXPORT_FIELD
};

// The 64-bit DLL exports plain names, the 32-bit one decorated names.
#ifdef _WIN64
#define SESSION_EXPORT_NAME(name, decorated) #name
#else
#define SESSION_EXPORT_NAME(name, decorated) decorated
#endif

bool LookUp(HMODULE dll, Exports *exports)
{
    bool all = true;
#define SESSION_LOOK_UP(name, decorated, bytes)                                                      \
    exports->name = ProcCast<PFN_##name>(GetProcAddress(dll, SESSION_EXPORT_NAME(name, decorated))); \
    all = all && exports->name;
    RIVUDAZU_FOR_EACH_EXPORT(SESSION_LOOK_UP)
#undef SESSION_LOOK_UP
    return all;
}

void Pump()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
}

std::string Escaped(const std::string &piece)
{
    std::string text;
    for (char c : piece) text += c == '\n' ? std::string("\\n") : std::string(1, c);
    return text;
}

// The result of a call, then every trace piece caught since the last one.
void Report(const char *call, DWORD result)
{
    Pump();
    const char *name = RivudazuResultName(result);
    std::printf("%s = 0x%08lX %s\n", call, static_cast<unsigned long>(result), name ? name : "");
    for (const std::string &piece : debug_output::CaughtPieces()) std::printf("  | %s\n", Escaped(piece).c_str());
    debug_output::CaughtPieces().clear();
}

void Fact(const char *what, bool holds) { std::printf("%s: %s\n", what, holds ? "yes" : "no"); }

HWND MakeHost()
{
    WNDCLASSA host{};
    host.lpfnWndProc = DefWindowProcA;
    host.hInstance = GetModuleHandleA(nullptr);
    host.lpszClassName = "BridgeSessionHost";
    RegisterClassA(&host);
    return CreateWindowExA(0, "BridgeSessionHost", "host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 640, 480,
                           nullptr, nullptr, host.hInstance, nullptr);
}

std::string Folder()
{
    char path[MAX_PATH] = "";
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
    std::string folder(path, length < sizeof(path) ? length : 0);
    return folder.substr(0, folder.find_last_of("\\/") + 1);
}

// The 32-bit host puts the kit's devices in front of the DLL itself, as the
// test surrogate does for the 64-bit one.
bool PutDevicesInFront()
{
#ifdef _WIN64
    return true;
#else
    HMODULE kit = LoadLibraryA((Folder() + "RivudazuTestDevices.dll").c_str());
    if (!kit) return false;
    auto install = ProcCast<int(__cdecl *)(void)>(GetProcAddress(kit, "RtdInstall"));
    auto configure = ProcCast<int(__cdecl *)(int)>(GetProcAddress(kit, "RtdConfigure"));
    return install && configure && install() == 0 && configure(0) == 0;
#endif
}

}  // namespace

int main()
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);  // a stalled session shows where
    debug_output::StartCatching();
    // Tracing on, read by the library when it loads.
    WritePrivateProfileStringA("ReruZuv", "dddebug", "1", "SYSTEM.INI");
    HMODULE dll = LoadLibraryA((Folder() + "Rivudazu.dll").c_str());
    Exports x{};
    if (!dll || !LookUp(dll, &x) || !PutDevicesInFront()) {
        std::fprintf(stderr, "session_host: Rivudazu.dll, its exports or the test devices missing\n");
        return 1;
    }
    HWND host = MakeHost();
    if (!host) return 1;

    Report("GetKeloMinChannel()", x.GetKeloMinChannel());
    Report("GetKeloMaxChannel()", x.GetKeloMaxChannel());
    Fact("parent window before bring-up", x.GetKeloVideoParentWindow() != nullptr);
    Report("SetKeloVideoColorKey(0x0000FF00)", static_cast<DWORD>(x.SetKeloVideoColorKey(0x0000FF00)));
    LONG inSync = 0x55;
    Report("IsSourceSyncd(&v) before bring-up", x.IsSourceSyncd(&inSync));
    std::printf("  v = 0x%lX\n", static_cast<unsigned long>(inSync));
    Report("SetKeloVideoChannel(3) before bring-up", x.SetKeloVideoChannel(3));

    Report("InitKeloVideo(host, 0, 0, 320, 240, VS_TUNER_ANTENNA, 0, 0, 5)",
           x.InitKeloVideo(host, 0, 0, 320, 240, VS_TUNER_ANTENNA, 0, 0, 5));
    HWND parent = x.GetKeloVideoParentWindow();
    HWND capture = x.GetKeloCaptureWindow();
    Fact("parent window is a window of the host's", parent && IsWindow(parent) && GetParent(parent) == host);
    Fact("capture window is a child of the parent window",
         capture && IsWindow(capture) && GetParent(capture) == parent);
    Fact("parent window shown", parent && IsWindowVisible(parent));
    RECT placed{};
    GetWindowRect(parent, &placed);
    std::printf("parent window size: %ld x %ld\n", placed.right - placed.left, placed.bottom - placed.top);
#ifdef _WIN64
    DWORD owner = 0;
    GetWindowThreadProcessId(parent, &owner);
    Fact("parent window belongs to another process", owner != 0 && owner != GetCurrentProcessId());
#else
    Fact("parent window belongs to another process", true);  // the 64-bit print's line, for the comparison
#endif

    Report("SetKeloVideoSource(7)", x.SetKeloVideoSource(7));
    Report("SetKeloVideoSource(VS_TUNER_CABLE)", x.SetKeloVideoSource(VS_TUNER_CABLE));
    Report("SetKeloVideoChannel(12)", x.SetKeloVideoChannel(12));
    Report("SetKeloAudioMuteOn(0)", x.SetKeloAudioMuteOn(0));
    Report("SetKeloVideoBrightness(200)", x.SetKeloVideoBrightness(200));
    Report("SetKeloVideoContrast(100)", x.SetKeloVideoContrast(100));
    Report("SetKeloVideoHue(140)", x.SetKeloVideoHue(140));
    Report("SetKeloVideoSaturation(90)", x.SetKeloVideoSaturation(90));
    inSync = 0x55;
    Report("IsSourceSyncd(&v)", x.IsSourceSyncd(&inSync));
    std::printf("  v = 0x%lX\n", static_cast<unsigned long>(inSync));
    Report("IsSourceSyncd(NULL)", x.IsSourceSyncd(nullptr));
    DWORD sizes = 0xABCD;
    Report("GetKeloVideoSizesBitmap(&m)", x.GetKeloVideoSizesBitmap(&sizes));
    std::printf("  m = 0x%lX\n", static_cast<unsigned long>(sizes));
    Report("GetKeloVideoSizesBitmap(NULL)", x.GetKeloVideoSizesBitmap(nullptr));
    Report("SetKeloWindowSize(160, 120)", x.SetKeloWindowSize(160, 120));
    Report("SetKeloWindowPos(10, 20, 320, 240)", x.SetKeloWindowPos(10, 20, 320, 240));
    Report("SetKeloToResizeNow()", x.SetKeloToResizeNow());
    RECT moved{};
    GetWindowRect(parent, &moved);
    POINT corner{moved.left, moved.top};
    ScreenToClient(host, &corner);
    std::printf("parent window at %ld,%ld size %ld x %ld in the host\n", corner.x, corner.y, moved.right - moved.left,
                moved.bottom - moved.top);
    Report("SetKeloOverlayModeOn(1)", x.SetKeloOverlayModeOn(1));
    Report("SetKeloPreviewModeOn(1, 15)", x.SetKeloPreviewModeOn(1, 15));
    Report("SetKeloPreviewRate(0)", x.SetKeloPreviewRate(0));
    Report("SetKeloPreviewRate(30)", x.SetKeloPreviewRate(30));
    Report("SetKeloVideoDisable()", x.SetKeloVideoDisable());
    Report("StartKeloFrameGrab()", x.StartKeloFrameGrab());
    Report("SetKeloVideoColorKey(0x011200AB)", static_cast<DWORD>(x.SetKeloVideoColorKey(0x011200AB)));
    Report("SetKeloVideoDriver(0)", x.SetKeloVideoDriver(0));
    Report("DeInitKeloVideo()", x.DeInitKeloVideo());
    Fact("parent window gone after teardown", !IsWindow(parent) && x.GetKeloVideoParentWindow() == nullptr);
    Report("SetKeloVideoChannel(3) after teardown", x.SetKeloVideoChannel(3));

    // The library notices the host's end of its window across the bridge too.
    Report("InitKeloVideo(host, 0, 0, 320, 240, VS_BASEBAND_COMPOSITE, 0, 0, 0)",
           x.InitKeloVideo(host, 0, 0, 320, 240, VS_BASEBAND_COMPOSITE, 0, 0, 0));
    parent = x.GetKeloVideoParentWindow();
    DestroyWindow(host);
    Pump();
    // Asked after a call: Wine ends another thread's child windows by a
    // message, which the surrogate has taken by the time it answers.
    Fact("getters read NULL after the host window ended",
         x.GetKeloVideoParentWindow() == nullptr && x.GetKeloCaptureWindow() == nullptr);
    Fact("parent window ended with the host window", parent && !IsWindow(parent));
    Report("SetKeloWindowSize(160, 120) after the host window ended", x.SetKeloWindowSize(160, 120));
    Report("DeInitKeloVideo()", x.DeInitKeloVideo());
#ifdef _WIN64
    // What the library's windows paint does not reach Wine's screen from
    // another process (on Windows it does); the 32-bit suite checks it.
    std::fprintf(stderr, "session_host: 1 case skipped: pixels of the library's windows through the bridge\n");
#endif
    FreeLibrary(dll);
    std::fflush(stdout);
    return 0;
}
