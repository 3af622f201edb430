// kit_install.cpp - on the sim, RtdInstall: the devices registered with the
// simulated platform for the Rivudazu.dll loaded now.
#include <rivudazu_testdevices.h>

#include "testdevices/capture_model.h"
#include "testdevices/kit/kit_install_state.h"
#include "testdevices/test_devices.h"

RTD_RESULT RTD_CALL RtdInstall(void)
{
    HMODULE library = GetModuleHandleA("Rivudazu.dll");
    if (!library) return RTD_ERR_NOT_LOADED;
    // The sim hands out a new module handle at every load, so a freed and
    // loaded again library is told apart from the one installed.
    if (KitInstalled()) return RTD_ERR_ALREADY_INSTALLED;
    InstallTestDevices();
    if (!BindTestDevices(library)) return RTD_ERR_BIND_FAILED;
    ResetTestDevices();
    TheCapture().RegisterWindowClass();
    KitInstalledFor(library);
    return RTD_OK;
}
