// host_common.cpp - the host harness calls that are plain Win32 on both
// platforms: export lookup, configuration, the host window, messages.
#include "harness/host_internal.h"
#include "common/proc_cast.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>

namespace host {

const char *const kDriversKey = "SOFTWARE\\Orvak\\Vendalore\\Drivers";
const char *const kTvControlKey = "SOFTWARE\\Orvak\\Vendalore\\TVControl";
const char *const kDisplayKey = "Vendalore.Display";

namespace {

void WriteToStandardError(const std::string &problem) { std::fprintf(stderr, "host harness: %s\n", problem.c_str()); }

ProblemReporter g_reporter = WriteToStandardError;

// "RegCreateKeyExA(path) gave 5"
std::string CallFailed(const char *call, const char *path, LSTATUS status)
{
    return std::string(call) + "(" + path + ") gave " + std::to_string(status);
}

}  // namespace

void SetProblemReporter(ProblemReporter reporter) { g_reporter = reporter ? reporter : WriteToStandardError; }

namespace internal {

const char *const kLibraryWindowClass = "TAMBRILClass";

void ReportProblem(const std::string &problem) { g_reporter(problem); }

// The harness calls each export through the prototype in rivudazu.h under the
// name in the export definition; these keep the two and the header's
// run-time loading aids in step, so that a prototype changed on one side
// only stops the build here.
namespace {

constexpr bool SameText(const char *a, const char *b) { return *a == *b && (*a == '\0' || SameText(a + 1, b + 1)); }

// Bytes a stdcall argument takes on the stack of 32-bit Windows (a pointer
// counts 4 on the sim too).
template <class Argument>
constexpr int StackBytes()
{
    return std::is_pointer<Argument>::value ? 4 : static_cast<int>((sizeof(Argument) + 3) / 4 * 4);
}

template <class Function>
struct ArgumentBytes;
template <class Result, class... Arguments>
struct ArgumentBytes<Result(WINAPI *)(Arguments...)> {
    static constexpr int value = (0 + ... + StackBytes<Arguments>());
};

#define RIVUDAZU_CHECK_EXPORT(name, decorated, argumentBytes)                                       \
    static_assert(std::is_same<decltype(&::name), PFN_##name>::value,                               \
                  "rivudazu.h: PFN_" #name " is not the type of " #name);                           \
    static_assert(SameText(RIVUDAZU_PROC_##name, decorated),                                        \
                  "rivudazu.h: RIVUDAZU_PROC_" #name " is not the decorated name in Rivudazu.def"); \
    static_assert(ArgumentBytes<decltype(&::name)>::value == argumentBytes,                         \
                  "Rivudazu.def: the decorated name of " #name " does not count its arguments' bytes");
RIVUDAZU_FOR_EACH_EXPORT(RIVUDAZU_CHECK_EXPORT)
#undef RIVUDAZU_CHECK_EXPORT

}  // namespace

int LookUpExports(Library &library)
{
    HMODULE module = library.module;
    int found = 0;
#define RIVUDAZU_LOOK_UP(name, decorated, argumentBytes)                                \
    library.name = ProcCast<decltype(library.name)>(GetProcAddress(module, decorated)); \
    if (library.name) ++found;
    RIVUDAZU_FOR_EACH_EXPORT(RIVUDAZU_LOOK_UP)
#undef RIVUDAZU_LOOK_UP
    return found;
}

}  // namespace internal

// Freeing the library, which removes its window class itself, so that the
// next load registers it afresh.
void Unload(Library &library)
{
    if (library.module) FreeLibrary(library.module);
    library = Library();
}

std::string TraceText()
{
    std::string text;
    for (const std::string &piece : TracePieces()) text += piece;
    return text;
}

// ------------------------------------------------------------- configuration

void ResetConfig()
{
    DeleteRegistryKey(HKEY_LOCAL_MACHINE, kDriversKey);
    DeleteRegistryKey(HKEY_LOCAL_MACHINE, kTvControlKey);
    DeleteRegistryKey(HKEY_CLASSES_ROOT, kDisplayKey);
    DeleteRegistryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak\\Vendalore\\TestDevicesBackup");  // the kit's
#ifdef _WIN32
    // Windows merges the classes root from these two; clear both halves.
    DeleteRegistryKey(HKEY_LOCAL_MACHINE, "Software\\Classes\\Vendalore.Display");
    DeleteRegistryKey(HKEY_CURRENT_USER, "Software\\Classes\\Vendalore.Display");
#endif
    SetIniValue("ReruZuv", "dddebug", nullptr);
    SetIniValue("Reruzuv", "ValidSize", nullptr);
}

void CreateRegistryKey(HKEY root, const char *path)
{
    HKEY key = nullptr;
    LSTATUS status =
        RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) {
        internal::ReportProblem(CallFailed("RegCreateKeyExA", path, status));
        return;
    }
    RegCloseKey(key);
}

void DeleteRegistryKey(HKEY root, const char *path)
{
    LSTATUS status = RegDeleteTreeA(root, path);
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
        internal::ReportProblem(CallFailed("RegDeleteTreeA", path, status));
}

void SetRegistryValue(HKEY root, const char *path, const char *name, DWORD type, const void *data, DWORD size)
{
    HKEY key = nullptr;
    LSTATUS status =
        RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) {
        internal::ReportProblem(CallFailed("RegCreateKeyExA", path, status));
        return;
    }
    status = RegSetValueExA(key, name, 0, type, static_cast<const BYTE *>(data), size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        internal::ReportProblem(
            CallFailed("RegSetValueExA", (std::string(path) + ", " + (name ? name : "(default)")).c_str(), status));
}

void SetRegistryString(HKEY root, const char *path, const char *name, const std::string &text, DWORD type)
{
    SetRegistryValue(root, path, name, type, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

void SetRegistryDword(HKEY root, const char *path, const char *name, DWORD value)
{
    SetRegistryValue(root, path, name, REG_DWORD, &value, sizeof(value));
}

void SetIniValue(const char *section, const char *key, const char *value)
{
    WritePrivateProfileStringA(section, key, value, "SYSTEM.INI");
}

// ---------------------------------------------------------------- host window

namespace {

const char *const kHostWindowClass = "RivudazuTestHost";
const int kHostClientWidth = 640;
const int kHostClientHeight = 480;
// A paint that never validates would keep PumpMessages going for ever.
const int kMaxPumpedMessages = 10000;

LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

HINSTANCE ProcessInstance() { return GetModuleHandleA(nullptr); }

}  // namespace

HWND CreateHostWindow()
{
    WNDCLASSA windowClass;
    std::memset(&windowClass, 0, sizeof(windowClass));
    windowClass.lpfnWndProc = HostWindowProc;
    windowClass.hInstance = ProcessInstance();
    windowClass.lpszClassName = kHostWindowClass;
    RegisterClassA(&windowClass);  // may be left from an earlier test that failed to clean up
    // A popup window has no frame, so its client area is the window itself.
    HWND window = CreateWindowExA(0, kHostWindowClass, "Rivudazu test host", WS_POPUP | WS_VISIBLE, 0, 0,
                                  kHostClientWidth, kHostClientHeight, nullptr, nullptr, ProcessInstance(), nullptr);
    if (window) PumpMessages();
    return window;
}

void DestroyHostWindow(HWND window)
{
    if (window && IsWindow(window)) DestroyWindow(window);
    PumpMessages();
    UnregisterClassA(kHostWindowClass, ProcessInstance());
}

void PumpMessages()
{
    MSG msg;
    for (int handled = 0; handled < kMaxPumpedMessages && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++handled) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

std::vector<HWND> ChildrenTopFirst(HWND parent)
{
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

}  // namespace host
