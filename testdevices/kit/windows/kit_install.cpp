// kit_install.cpp - under Windows, RtdInstall: the test devices put in front
// of the Rivudazu.dll loaded in this process by redirecting its imports.
#include <rivudazu_testdevices.h>

#include "testdevices/capture_model.h"
#include "testdevices/kit/kit_install_state.h"
#include "testdevices/test_devices.h"
#include "testdevices/windows/device_binding.h"
#include "testdevices/windows/import_binding.h"
#include "testdevices/windows/trace_binding.h"

namespace {

// Whether the imports of this load already reach the devices.  Asked of the
// module itself rather than remembered: a freed and loaded again DLL comes
// with imports of its own, maybe at the same address.
bool ReachesDevices(HMODULE library)
{
    struct Import {
        const char *dll;
        const char *name;
    };
    const Import kProbes[] = {{"kernel32.dll", "CreateFileA"}, {"avicap32.dll", "capCreateCaptureWindowA"}};
    for (const Import &probe : kProbes) {
        FARPROC now = ImportedAddress(library, probe.dll, probe.name);
        if (now && now == DeviceReplacement(probe.name)) return true;
    }
    return false;
}

}  // namespace

RTD_RESULT RTD_CALL RtdInstall(void)
{
    HMODULE library = GetModuleHandleA("Rivudazu.dll");
    if (!library) return RTD_ERR_NOT_LOADED;
    if (ReachesDevices(library)) return RTD_ERR_ALREADY_INSTALLED;
    if (!BindTestDevices(library) || !BindTraceRecord(library)) return RTD_ERR_BIND_FAILED;
    ResetTestDevices();
    TheCapture().RegisterWindowClass();
    KitInstalledFor(library, ReachesDevices);
    return RTD_OK;
}
