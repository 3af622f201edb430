// viewer_devices.cpp - test devices for the TV viewer.
#include "examples/tv_viewer/viewer_devices.h"

#include <rivudazu.h>

#include "testdevices/capture_model.h"
#include "testdevices/test_devices.h"

const char *InstallViewerTestDevices()
{
    HMODULE library = GetModuleHandleA("Rivudazu.dll");
    if (!library) return "Rivudazu.dll is not loaded";
    InstallTestDevices();
    ResetTestDevices();
    if (!BindTestDevices(library)) return "cannot redirect the imports of Rivudazu.dll";
    TheCapture().RegisterWindowClass();
    HKEY key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak\\Vendalore\\Drivers", 0, nullptr, 0, KEY_SET_VALUE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return "cannot configure the capture driver description";
    const char *name = CaptureModel::kStandardDriverName;
    RegSetValueExA(key, "CaptureDescription", 0, REG_SZ, reinterpret_cast<const BYTE *>(name),
                   static_cast<DWORD>(lstrlenA(name) + 1));
    RegCloseKey(key);
    return nullptr;
}
