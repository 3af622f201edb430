// host_common.cpp - the host harness calls that are plain Win32 on both
// platforms: export lookup, configuration, the host window, messages.
#include "tests/support/host_internal.h"
#include "common/proc_cast.h"

#include <gtest/gtest.h>

#include <cstring>

namespace host {

const char *const kDriversKey = "SOFTWARE\\Orvak\\Vendalore\\Drivers";
const char *const kTvControlKey = "SOFTWARE\\Orvak\\Vendalore\\TVControl";
const char *const kDisplayKey = "Vendalore.Display";

namespace internal {

const char *const kLibraryWindowClass = "TAMBRILClass";

int LookUpExports(Library &library) {
    HMODULE module = library.module;
    int found = 0;
#define RIVUDAZU_LOOK_UP(field, decorated)                                                    \
    library.field = ProcCast<decltype(library.field)>(GetProcAddress(module, decorated)); \
    if (library.field) ++found;
    RIVUDAZU_LOOK_UP(InitKeloVideo, "_InitKeloVideo@36")
    RIVUDAZU_LOOK_UP(DeInitKeloVideo, "_DeInitKeloVideo@0")
    RIVUDAZU_LOOK_UP(GetKeloCaptureWindow, "_GetKeloCaptureWindow@0")
    RIVUDAZU_LOOK_UP(GetKeloVideoParentWindow, "_GetKeloVideoParentWindow@0")
    RIVUDAZU_LOOK_UP(SetKeloVideoColorKey, "_SetKeloVideoColorKey@4")
    RIVUDAZU_LOOK_UP(SetKeloWindowSize, "_SetKeloWindowSize@8")
    RIVUDAZU_LOOK_UP(SetKeloWindowPos, "_SetKeloWindowPos@16")
    RIVUDAZU_LOOK_UP(SetKeloToResizeNow, "_SetKeloToResizeNow@0")
    RIVUDAZU_LOOK_UP(SetKeloOverlayModeOn, "_SetKeloOverlayModeOn@4")
    RIVUDAZU_LOOK_UP(SetKeloPreviewModeOn, "_SetKeloPreviewModeOn@8")
    RIVUDAZU_LOOK_UP(SetKeloPreviewRate, "_SetKeloPreviewRate@4")
    RIVUDAZU_LOOK_UP(SetKeloVideoDisable, "_SetKeloVideoDisable@0")
    RIVUDAZU_LOOK_UP(StartKeloFrameGrab, "_StartKeloFrameGrab@0")
    RIVUDAZU_LOOK_UP(SetKeloVideoDriver, "_SetKeloVideoDriver@4")
    RIVUDAZU_LOOK_UP(SetKeloVideoSource, "_SetKeloVideoSource@4")
    RIVUDAZU_LOOK_UP(SetKeloVideoChannel, "_SetKeloVideoChannel@4")
    RIVUDAZU_LOOK_UP(SetKeloAudioMuteOn, "_SetKeloAudioMuteOn@4")
    RIVUDAZU_LOOK_UP(SetKeloVideoBrightness, "_SetKeloVideoBrightness@4")
    RIVUDAZU_LOOK_UP(SetKeloVideoContrast, "_SetKeloVideoContrast@4")
    RIVUDAZU_LOOK_UP(SetKeloVideoHue, "_SetKeloVideoHue@4")
    RIVUDAZU_LOOK_UP(SetKeloVideoSaturation, "_SetKeloVideoSaturation@4")
    RIVUDAZU_LOOK_UP(IsSourceSyncd, "_IsSourceSyncd@4")
    RIVUDAZU_LOOK_UP(GetKeloMaxChannel, "_GetKeloMaxChannel@0")
    RIVUDAZU_LOOK_UP(GetKeloMinChannel, "_GetKeloMinChannel@0")
    RIVUDAZU_LOOK_UP(GetKeloVideoSizesBitmap, "_GetKeloVideoSizesBitmap@4")
#undef RIVUDAZU_LOOK_UP
    return found;
}

}  // namespace internal

// Freeing the library; unregistering its class stands in for the end of the
// process, so that the next load registers it afresh.
void Unload(Library &library) {
    if (library.module) {
        UnregisterClassA(internal::kLibraryWindowClass, library.module);
        FreeLibrary(library.module);
    }
    library = Library();
}

std::string TraceText() {
    std::string text;
    for (const std::string &piece : TracePieces()) text += piece;
    return text;
}

// ------------------------------------------------------------- configuration

void ResetConfig() {
    DeleteRegistryKey(HKEY_LOCAL_MACHINE, kDriversKey);
    DeleteRegistryKey(HKEY_LOCAL_MACHINE, kTvControlKey);
    DeleteRegistryKey(HKEY_CLASSES_ROOT, kDisplayKey);
#ifdef _WIN32
    // Windows merges the classes root from these two; clear both halves.
    DeleteRegistryKey(HKEY_LOCAL_MACHINE, "Software\\Classes\\Vendalore.Display");
    DeleteRegistryKey(HKEY_CURRENT_USER, "Software\\Classes\\Vendalore.Display");
#endif
    SetIniValue("ReruZuv", "dddebug", nullptr);
    SetIniValue("Reruzuv", "ValidSize", nullptr);
}

void CreateRegistryKey(HKEY root, const char *path) {
    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr);
    ASSERT_EQ(status, ERROR_SUCCESS) << "RegCreateKeyExA(" << path << ")";
    RegCloseKey(key);
}

void DeleteRegistryKey(HKEY root, const char *path) {
    LSTATUS status = RegDeleteTreeA(root, path);
    EXPECT_TRUE(status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND)
        << "RegDeleteTreeA(" << path << ") gave " << status;
}

void SetRegistryValue(HKEY root, const char *path, const char *name, DWORD type, const void *data, DWORD size) {
    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr);
    ASSERT_EQ(status, ERROR_SUCCESS) << "RegCreateKeyExA(" << path << ")";
    status = RegSetValueExA(key, name, 0, type, static_cast<const BYTE *>(data), size);
    RegCloseKey(key);
    ASSERT_EQ(status, ERROR_SUCCESS) << "RegSetValueExA(" << path << ", " << (name ? name : "(default)") << ")";
}

void SetRegistryString(HKEY root, const char *path, const char *name, const std::string &text, DWORD type) {
    SetRegistryValue(root, path, name, type, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

void SetRegistryDword(HKEY root, const char *path, const char *name, DWORD value) {
    SetRegistryValue(root, path, name, REG_DWORD, &value, sizeof(value));
}

void SetIniValue(const char *section, const char *key, const char *value) {
    WritePrivateProfileStringA(section, key, value, "SYSTEM.INI");
}

// ---------------------------------------------------------------- host window

namespace {

const char *const kHostWindowClass = "RivudazuTestHost";
const int kHostClientWidth = 640;
const int kHostClientHeight = 480;
// A paint that never validates would keep PumpMessages going for ever.
const int kMaxPumpedMessages = 10000;

LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

HINSTANCE ProcessInstance() { return GetModuleHandleA(nullptr); }

}  // namespace

HWND CreateHostWindow() {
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

void DestroyHostWindow(HWND window) {
    if (window && IsWindow(window)) DestroyWindow(window);
    PumpMessages();
    UnregisterClassA(kHostWindowClass, ProcessInstance());
}

void PumpMessages() {
    MSG msg;
    for (int handled = 0; handled < kMaxPumpedMessages && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++handled) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

std::vector<HWND> ChildrenTopFirst(HWND parent) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

}  // namespace host
