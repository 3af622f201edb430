// session_platform_windows.cpp - the session runner's checks on the real DLL
// under Windows (run under Wine), from outside: after every step the
// process's handles, per session its handle, GDI and USER object counts, the
// windows of the library's and the capture driver's classes, and the
// library's registry keys.
#include "tests/fuzz/session_platform.h"

#include "harness/host.h"
#include "testdevices/capture_model.h"
#include "testdevices/windows/fault_injection.h"

#include <windows.h>
#include <winternl.h>

#include <cstdio>
#include <vector>

namespace fuzz {
namespace platform {

namespace {

const char kLibraryWindowClass[] = "TAMBRILClass";
const ULONG kSystemHandleInformation = 16;

// One row of the system's handle list, as the native call returns it.
struct SystemHandle {
    ULONG processId;
    UCHAR objectType;
    UCHAR flags;
    USHORT value;
    PVOID object;
    ACCESS_MASK access;
};
struct SystemHandles {
    ULONG count;
    SystemHandle handles[1];
};

// Wine answers GetProcessHandleCount with 0; the system's handle list
// counts there as well.
long HandlesFromSystemList()
{
    static std::vector<unsigned char> buffer(1 << 20);
    for (;;) {
        ULONG needed = 0;
        const NTSTATUS status =
            NtQuerySystemInformation(static_cast<SYSTEM_INFORMATION_CLASS>(kSystemHandleInformation), buffer.data(),
                                     static_cast<ULONG>(buffer.size()), &needed);
        if (status == static_cast<NTSTATUS>(0xC0000004L) && buffer.size() < (64u << 20)) {  // too small
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (status != 0) return -1;
        break;
    }
    const SystemHandles *list = reinterpret_cast<const SystemHandles *>(buffer.data());
    const ULONG self = GetCurrentProcessId();
    long count = 0;
    for (ULONG i = 0; i < list->count; ++i)
        if (list->handles[i].processId == self) ++count;
    return count;
}

enum class HandleSource { Process, SystemList, None };
HandleSource g_handleSource = HandleSource::None;
bool g_gdiCounted = false;
bool g_userCounted = false;

long Handles()
{
    if (g_handleSource == HandleSource::Process) {
        DWORD count = 0;
        return GetProcessHandleCount(GetCurrentProcess(), &count) ? static_cast<long>(count) : -1;
    }
    if (g_handleSource == HandleSource::SystemList) return HandlesFromSystemList();
    return -1;
}

long GuiObjects(DWORD which) { return static_cast<long>(GetGuiResources(GetCurrentProcess(), which)); }

// Which counters this platform keeps: each must grow by the object a probe makes.
void ProbeCounters()
{
    DWORD processCount = 0;
    const long systemBefore = HandlesFromSystemList();
    const bool processBefore = GetProcessHandleCount(GetCurrentProcess(), &processCount) && processCount > 0;
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    DWORD processAfter = 0;
    if (processBefore && GetProcessHandleCount(GetCurrentProcess(), &processAfter) && processAfter > processCount)
        g_handleSource = HandleSource::Process;
    else if (systemBefore >= 0 && HandlesFromSystemList() > systemBefore)
        g_handleSource = HandleSource::SystemList;
    CloseHandle(event);

    const long gdiBefore = GuiObjects(GR_GDIOBJECTS);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    g_gdiCounted = GuiObjects(GR_GDIOBJECTS) > gdiBefore;
    DeleteObject(brush);

    const long userBefore = GuiObjects(GR_USEROBJECTS);
    HWND window = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    g_userCounted = GuiObjects(GR_USEROBJECTS) > userBefore;
    if (window) DestroyWindow(window);
}

// ------------------------------------------------------- windows of ours

bool OfOurClasses(HWND window)
{
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return lstrcmpiA(name, kLibraryWindowClass) == 0 || lstrcmpiA(name, CaptureModel::kWindowClass) == 0;
}

BOOL CALLBACK CountOursInChildren(HWND window, LPARAM found)
{
    if (OfOurClasses(window)) ++*reinterpret_cast<int *>(found);
    return TRUE;
}

BOOL CALLBACK CountOurs(HWND window, LPARAM found)
{
    CountOursInChildren(window, found);
    EnumChildWindows(window, CountOursInChildren, found);
    return TRUE;
}

// The system gives each thread with windows an input method window of its own.
bool IsSystemWindow(HWND window)
{
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    return lstrcmpiA(name, "IME") == 0;
}

BOOL CALLBACK CountChildWindow(HWND window, LPARAM found)
{
    if (!IsSystemWindow(window)) ++*reinterpret_cast<int *>(found);
    return TRUE;
}

BOOL CALLBACK CountThreadWindow(HWND window, LPARAM found)
{
    CountChildWindow(window, found);
    EnumChildWindows(window, CountChildWindow, found);
    return TRUE;
}

int WindowsOfThisThread()
{
    int found = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountThreadWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

// Every window of either class in the process: top-level, child or message-only.
int WindowsOfOurClasses()
{
    int found = 0;
    EnumWindows(CountOurs, reinterpret_cast<LPARAM>(&found));
    for (HWND window = FindWindowExA(HWND_MESSAGE, nullptr, nullptr, nullptr); window;
         window = FindWindowExA(HWND_MESSAGE, window, nullptr, nullptr))
        CountOurs(window, reinterpret_cast<LPARAM>(&found));
    return found;
}

// ------------------------------------------------------------- registry

// A key's values and subkeys, as text in the order the registry lists them.
void ImageOf(HKEY root, const std::string &path, std::string &image)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        image += path + ": none\n";
        return;
    }
    image += path + ":\n";
    for (DWORD i = 0;; ++i) {
        char name[512];
        DWORD nameSize = sizeof name;
        DWORD type = 0;
        BYTE data[1024];
        DWORD dataSize = sizeof data;
        if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, data, &dataSize) != ERROR_SUCCESS) break;
        char line[64];
        std::snprintf(line, sizeof line, " type %lu, %lu byte(s):", static_cast<unsigned long>(type),
                      static_cast<unsigned long>(dataSize));
        image += std::string("  \"") + name + "\"" + line;
        for (DWORD b = 0; b < dataSize && b < sizeof data; ++b) {
            std::snprintf(line, sizeof line, " %02X", data[b]);
            image += line;
        }
        image += "\n";
    }
    std::vector<std::string> subkeys;
    for (DWORD i = 0;; ++i) {
        char name[256];
        DWORD nameSize = sizeof name;
        if (RegEnumKeyExA(key, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        subkeys.push_back(name);
    }
    RegCloseKey(key);
    for (const std::string &subkey : subkeys) ImageOf(root, path + "\\" + subkey, image);
}

std::string RegistryImage()
{
    std::string image;
    ImageOf(HKEY_LOCAL_MACHINE, host::kDriversKey, image);
    ImageOf(HKEY_LOCAL_MACHINE, host::kTvControlKey, image);
    ImageOf(HKEY_CLASSES_ROOT, host::kDisplayKey, image);
    return image;
}

// ------------------------------------------------------- the session

struct Counts {
    long handles = -1;
    long gdi = -1;
    long user = -1;
};

Counts Now()
{
    Counts counts;
    counts.handles = Handles();
    if (g_gdiCounted) counts.gdi = GuiObjects(GR_GDIOBJECTS);
    if (g_userCounted) counts.user = GuiObjects(GR_USEROBJECTS);
    return counts;
}

Counts g_before;
std::string g_configuration;

std::string Grown(const char *what, long before, long after)
{
    if (before < 0 || after <= before) return "";
    return std::string(what) + " grew over the session: " + std::to_string(before) + " before, " +
           std::to_string(after) + " after";
}

const char *Counted(bool counted) { return counted ? "counted" : "not counted by this platform (left unchecked)"; }

}  // namespace

const char *Name() { return "windows"; }

void StartRun()
{
    ProbeCounters();
    std::printf(
        "session_fuzzer: the real Rivudazu.dll; per session: handles %s, GDI objects %s, USER objects %s; "
        "windows of \"%s\" and \"%s\" and the library's registry keys checked\n",
        g_handleSource == HandleSource::Process      ? "counted"
        : g_handleSource == HandleSource::SystemList ? "counted (from the system's handle list)"
                                                     : Counted(false),
        Counted(g_gdiCounted), Counted(g_userCounted), kLibraryWindowClass, CaptureModel::kWindowClass);
    std::printf(
        "session_fuzzer: after every step, no handle held beyond a call besides the board's; only the sim "
        "sees DCs, memory blocks and locks held beyond a call, misuses and exact GDI counts\n");
    std::fflush(stdout);
}

void ResetMachine()
{
    host::ResetMachine();
    host::ResetConfig();
    g_configuration = RegistryImage();
    g_before = Now();
}

bool CanTake(const Step &step)
{
    // Only a call with a wrapper can be made to fail.
    if (step.kind == StepKind::FaultRate || step.kind == StepKind::FaultNext)
        return CanInjectInto(FaultCalls()[static_cast<size_t>(step.which)]);
    return true;
}

void NoteConfiguration() { g_configuration = RegistryImage(); }

// A registry key or any other handle the library opened for a call is
// closed before the call returns; only the board device stays open (the
// test devices make each of its handles a real one).
std::string HeldBeyondCall()
{
    const long handles = Handles();
    const long board = host::CountLiveObjects().deviceHandles;
    if (g_before.handles < 0 || handles <= g_before.handles + board) return "";
    return "handles held after the step: " + std::to_string(handles) + ", of which " + std::to_string(board) +
           " the board's; " + std::to_string(g_before.handles) + " at the session's start";
}

int LiveWindows() { return WindowsOfThisThread(); }

int LiveGdiObjects() { return -1; }

std::string LeftAfterUnload()
{
    const int ours = WindowsOfOurClasses();
    if (ours) return std::to_string(ours) + " window(s) of the library's or the capture driver's class left";
    const host::LiveObjects live = host::CountLiveObjects();
    if (live.modules || live.deviceHandles)
        return "left after the unload: modules " + std::to_string(live.modules) + ", board handles " +
               std::to_string(live.deviceHandles);
    const Counts after = Now();
    std::string grown = Grown("handles", g_before.handles, after.handles);
    if (grown.empty()) grown = Grown("GDI objects", g_before.gdi, after.gdi);
    if (grown.empty()) grown = Grown("USER objects", g_before.user, after.user);
    if (!grown.empty()) return grown;
    const std::string configuration = RegistryImage();
    if (configuration != g_configuration)
        return "the library's registry keys changed:\nbefore\n" + g_configuration + "after\n" + configuration;
    return "";
}

std::vector<std::string> Misuses() { return host::Misuses(); }

}  // namespace platform
}  // namespace fuzz
