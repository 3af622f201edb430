// viewer_devices.cpp - the viewer's test mode through the kit's test devices.
//
// RivudazuTestDevices.dll is loaded at run time, only in the test mode, so
// that the viewer runs beside Rivudazu.dll alone on a machine with the board.
#include "viewer_devices.h"

#include <rivudazu_testdevices.h>

#include <cstdio>

namespace {

typedef RTD_RESULT(RTD_CALL *InstallProc)(void);
typedef RTD_RESULT(RTD_CALL *ConfigureProc)(int);
typedef RTD_RESULT(RTD_CALL *RestoreProc)(void);
typedef const char *(RTD_CALL *ResultNameProc)(RTD_RESULT);

RestoreProc g_restore = nullptr;

// GetProcAddress hands back one pointer type for every export; the cast goes
// through the generic function pointer type, as the compiler asks.
template <typename Proc>
Proc Find(HMODULE kit, const char *name)
{
    return reinterpret_cast<Proc>(reinterpret_cast<void (*)(void)>(GetProcAddress(kit, name)));
}

const char *Describe(const char *step, RTD_RESULT result, ResultNameProc resultName)
{
    static char text[128];
    std::snprintf(text, sizeof(text), "%s: %s", step, resultName ? resultName(result) : "failed");
    return text;
}

}  // namespace

const char *InstallViewerTestDevices()
{
    HMODULE kit = LoadLibraryA("RivudazuTestDevices.dll");
    if (!kit) return "RivudazuTestDevices.dll cannot be loaded (keep it beside the viewer)";
    InstallProc install = Find<InstallProc>(kit, "RtdInstall");
    ConfigureProc configure = Find<ConfigureProc>(kit, "RtdConfigure");
    RestoreProc restore = Find<RestoreProc>(kit, "RtdRestoreConfiguration");
    ResultNameProc resultName = Find<ResultNameProc>(kit, "RtdResultName");
    if (!install || !configure || !restore) return "RivudazuTestDevices.dll lacks the kit's functions";
    RTD_RESULT result = configure(RTD_PLUGIN_NONE);
    if (result != RTD_OK) return Describe("RtdConfigure", result, resultName);
    g_restore = restore;
    result = install();
    if (result != RTD_OK) return Describe("RtdInstall", result, resultName);
    return nullptr;
}

void RemoveViewerTestDevices()
{
    if (g_restore) g_restore();
    g_restore = nullptr;
}
