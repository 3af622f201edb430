// failable_calls.cpp - the names of the calls the sim counts and can make
// fail: one for each ShouldFail site.  ShouldFail refuses a name missing here
// at its first use, and FailCall and CallCount refuse a name not here, so a
// misspelt name in a test never passes for a fault that was injected.
#include "sim_internal.h"

#include <iterator>
#include <set>
#include <string>

namespace sim {
namespace internal {
namespace {

const char *const kFailableCalls[] = {
    "BeginPaint",
    "CloseClipboard",
    "CloseHandle",
    "CreateCompatibleBitmap",
    "CreateCompatibleDC",
    "CreateFileA",
    "CreatePalette",
    "CreateSolidBrush",
    "CreateWindowExA",
    "DefWindowProcA",
    "DeleteDC",
    "DeleteObject",
    "DestroyWindow",
    "DeviceIoControl",
    "DisableThreadLibraryCalls",
    "DispatchMessageA",
    "EmptyClipboard",
    "EndPaint",
    "FillRect",
    "FreeLibrary",
    "GetClassLongA",
    "GetClassNameA",
    "GetClientRect",
    "GetClipboardData",
    "GetCurrentProcessId",
    "GetCurrentThreadId",
    "GetDC",
    "GetFocus",
    "GetMessageA",
    "GetModuleHandleA",
    "GetObjectA",
    "GetObjectType",
    "GetPaletteEntries",
    "GetParent",
    "GetPixel",
    "GetPrivateProfileIntA",
    "GetPrivateProfileStringA",
    "GetProcAddress",
    "GetStockObject",
    "GetTickCount",
    "GetUpdateRect",
    "GetWindow",
    "GetWindowDC",
    "GetWindowLongA",
    "GetWindowRect",
    "GetWindowTextA",
    "GetWindowThreadProcessId",
    "GlobalAlloc",
    "GlobalFree",
    "GlobalLock",
    "GlobalSize",
    "GlobalUnlock",
    "InvalidateRect",
    "IsChild",
    "IsClipboardFormatAvailable",
    "IsWindow",
    "IsWindowEnabled",
    "IsWindowVisible",
    "LoadCursorA",
    "LoadLibraryA",
    "LocalAlloc",
    "LocalFree",
    "LocalLock",
    "LocalSize",
    "LocalUnlock",
    "MoveWindow",
    "OpenClipboard",
    "OutputDebugStringA",
    "PeekMessageA",
    "PostMessageA",
    "PostQuitMessage",
    "RealizePalette",
    "RegCloseKey",
    "RegCreateKeyExA",
    "RegDeleteKeyA",
    "RegDeleteTreeA",
    "RegDeleteValueA",
    "RegOpenKeyExA",
    "RegQueryValueExA",
    "RegSetValueExA",
    "RegisterClassA",
    "ReleaseDC",
    "SelectObject",
    "SelectPalette",
    "SendMessageA",
    "SetClassLongA",
    "SetClipboardData",
    "SetDIBitsToDevice",
    "SetFocus",
    "SetPaletteEntries",
    "SetWindowLongA",
    "SetWindowPos",
    "ShowWindow",
    "Sleep",
    "TranslateMessage",
    "UnregisterClassA",
    "UpdateWindow",
    "ValidateRect",
    "WritePrivateProfileStringA",
    "capCreateCaptureWindowA",
    "capGetDriverDescriptionA",
    "lstrcmpiA",
    "lstrcpynA",
    "lstrlenA",
    "wsprintfA",
    "wvsprintfA",
};

}  // namespace

bool IsFailableCall(const std::string &call)
{
    static const std::set<std::string> calls(std::begin(kFailableCalls), std::end(kFailableCalls));
    return calls.count(call) > 0;
}

}  // namespace internal
}  // namespace sim
