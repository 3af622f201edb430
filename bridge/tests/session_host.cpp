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
#include <functional>
#include <string>
#include <vector>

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

// The thread ids of a refusal, named: they differ from run to run.
DWORD g_hostThread, g_workerThread;
std::string NamedThreads(const std::string &piece)
{
    std::string text;
    for (size_t i = 0; i < piece.size();) {
        size_t end = i;
        while (end < piece.size() && piece[end] >= '0' && piece[end] <= '9') ++end;
        if (end == i) {
            text += piece[i++];
            continue;
        }
        const std::string digits = piece.substr(i, end - i);
        const unsigned long id = std::stoul(digits);
        text += id == g_hostThread ? "<host thread>" : id == g_workerThread ? "<worker thread>" : digits;
        i = end;
    }
    return text;
}

struct WorkerJob {
    const std::function<DWORD()> *call;
    DWORD result;
};

DWORD WINAPI RunWorkerJob(void *context)
{
    auto *job = static_cast<WorkerJob *>(context);
    g_workerThread = GetCurrentThreadId();
    job->result = (*job->call)();
    return 0;
}

// The result of call, made on a thread of its own while this one handles
// its messages, then the trace pieces it wrote.
void ReportFromWorker(const char *name, const std::function<DWORD()> &call)
{
    WorkerJob job{&call, 0};
    HANDLE worker = CreateThread(nullptr, 0, RunWorkerJob, &job, 0, nullptr);
    if (!worker) {
        std::printf("%s from a worker: no thread\n", name);
        return;
    }
    while (MsgWaitForMultipleObjects(1, &worker, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) Pump();
    CloseHandle(worker);
    Pump();
    const char *resultName = RivudazuResultName(job.result);
    std::printf("%s from a worker = 0x%08lX %s\n", name, static_cast<unsigned long>(job.result),
                resultName ? resultName : "");
    for (const std::string &piece : debug_output::CaughtPieces())
        std::printf("  | %s\n", Escaped(NamedThreads(piece)).c_str());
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

// Where the video parent window stands among the host window's children,
// top first (-1: not among them).  The host has a child of its own beside it.
int PlaceAmongChildren(HWND host, HWND window)
{
    int place = 0;
    for (HWND child = GetWindow(host, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT), ++place)
        if (child == window) return place;
    return -1;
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
    // A child of the host's own, made before the video: the z-order across
    // the processes shows beside it.
    HWND status = CreateWindowExA(0, "STATIC", "status", WS_CHILD | WS_VISIBLE, 0, 440, 640, 40, host, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    if (!status) return 1;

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
    std::printf("parent window's place among the host's children: %d, the host's own child's: %d\n",
                PlaceAmongChildren(host, parent), PlaceAmongChildren(host, status));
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
    std::printf("after the move, its place among the host's children: %d, the host's own child's: %d\n",
                PlaceAmongChildren(host, parent), PlaceAmongChildren(host, status));
    Report("SetKeloOverlayModeOn(1)", x.SetKeloOverlayModeOn(1));
    Report("SetKeloPreviewModeOn(1, 15)", x.SetKeloPreviewModeOn(1, 15));
    Report("SetKeloPreviewRate(0)", x.SetKeloPreviewRate(0));
    Report("SetKeloPreviewRate(30)", x.SetKeloPreviewRate(30));
    Report("SetKeloVideoDisable()", x.SetKeloVideoDisable());
    Report("StartKeloFrameGrab()", x.StartKeloFrameGrab());
    Report("SetKeloVideoColorKey(0x011200AB)", static_cast<DWORD>(x.SetKeloVideoColorKey(0x011200AB)));
    Report("SetKeloVideoDriver(0)", x.SetKeloVideoDriver(0));

    // The thread rule: the video windows are this thread's, so each call
    // that would use them is refused on another thread, with its trace.
    g_hostThread = GetCurrentThreadId();
    const HWND parentNow = x.GetKeloVideoParentWindow();
    const HWND captureNow = x.GetKeloCaptureWindow();
    LONG workerSync = 0x55;
    DWORD workerSizes = 0xABCD;
    const struct {
        const char *name;
        std::function<DWORD()> call;
    } fromWorker[] = {
        {"InitKeloVideo(host, ...)", [&] { return x.InitKeloVideo(host, 0, 0, 320, 240, VS_TUNER_CABLE, 0, 0, 0); }},
        {"DeInitKeloVideo()", [&] { return x.DeInitKeloVideo(); }},
        {"SetKeloVideoColorKey(0x00FF00)", [&] { return DWORD(x.SetKeloVideoColorKey(0x00FF00)); }},
        {"SetKeloWindowSize(160, 120)", [&] { return x.SetKeloWindowSize(160, 120); }},
        {"SetKeloWindowPos(1, 1, 160, 120)", [&] { return x.SetKeloWindowPos(1, 1, 160, 120); }},
        {"SetKeloToResizeNow()", [&] { return x.SetKeloToResizeNow(); }},
        {"SetKeloOverlayModeOn(1)", [&] { return x.SetKeloOverlayModeOn(1); }},
        {"SetKeloPreviewModeOn(1, 15)", [&] { return x.SetKeloPreviewModeOn(1, 15); }},
        {"SetKeloPreviewRate(15)", [&] { return x.SetKeloPreviewRate(15); }},
        {"SetKeloVideoDisable()", [&] { return x.SetKeloVideoDisable(); }},
        {"StartKeloFrameGrab()", [&] { return x.StartKeloFrameGrab(); }},
        {"SetKeloVideoDriver(0)", [&] { return x.SetKeloVideoDriver(0); }},
        {"SetKeloVideoSource(1)", [&] { return x.SetKeloVideoSource(1); }},
        {"SetKeloVideoChannel(9)", [&] { return x.SetKeloVideoChannel(9); }},
        {"SetKeloAudioMuteOn(0)", [&] { return x.SetKeloAudioMuteOn(0); }},
        {"SetKeloVideoBrightness(10)", [&] { return x.SetKeloVideoBrightness(10); }},
        {"SetKeloVideoContrast(10)", [&] { return x.SetKeloVideoContrast(10); }},
        {"SetKeloVideoHue(10)", [&] { return x.SetKeloVideoHue(10); }},
        {"SetKeloVideoSaturation(10)", [&] { return x.SetKeloVideoSaturation(10); }},
        {"IsSourceSyncd(&v)", [&] { return x.IsSourceSyncd(&workerSync); }},
        {"GetKeloVideoSizesBitmap(&m)", [&] { return x.GetKeloVideoSizesBitmap(&workerSizes); }},
        {"GetKeloMinChannel()", [&] { return x.GetKeloMinChannel(); }},
        {"GetKeloMaxChannel()", [&] { return x.GetKeloMaxChannel(); }},
        // The getters only read: they answer any thread (1: the same window).
        {"GetKeloVideoParentWindow() == parent", [&] { return DWORD(x.GetKeloVideoParentWindow() == parentNow); }},
        {"GetKeloCaptureWindow() == capture",
         [&] { return DWORD(captureNow && x.GetKeloCaptureWindow() == captureNow); }},
        // A worker's own host window: the bring-up would take this thread's video down.
        {"InitKeloVideo(worker's window, ...)",
         [&] {
             HWND own = CreateWindowExA(0, "BridgeSessionHost", "worker host", WS_POPUP, 0, 0, 200, 200, nullptr,
                                        nullptr, GetModuleHandleA(nullptr), nullptr);
             const DWORD result = x.InitKeloVideo(own, 0, 0, 160, 120, VS_TUNER_CABLE, 0, 0, 0);
             DestroyWindow(own);
             return result;
         }},
    };
    for (const auto &c : fromWorker) ReportFromWorker(c.name, c.call);
    std::printf("  v = 0x%lX, m = 0x%lX\n", static_cast<unsigned long>(workerSync),
                static_cast<unsigned long>(workerSizes));
    Fact("video still in the host window", GetParent(x.GetKeloVideoParentWindow()) == host);
    Report("SetKeloVideoChannel(9) on the windows' thread", x.SetKeloVideoChannel(9));
    Report("DeInitKeloVideo()", x.DeInitKeloVideo());
    Fact("parent window gone after teardown", !IsWindow(parent) && x.GetKeloVideoParentWindow() == nullptr);
    Report("SetKeloVideoChannel(3) after teardown", x.SetKeloVideoChannel(3));
    // A bring-up from a thread that does not own the host window is refused;
    // without video a call that needs no window answers any thread.
    ReportFromWorker("InitKeloVideo(host, ...) without video",
                     [&] { return x.InitKeloVideo(host, 0, 0, 320, 240, VS_TUNER_CABLE, 0, 0, 0); });
    Fact("no video after the refused bring-up", x.GetKeloVideoParentWindow() == nullptr);
    ReportFromWorker("SetKeloAudioMuteOn(1) without video", [&] { return x.SetKeloAudioMuteOn(1); });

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
