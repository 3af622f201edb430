// surrogate_test_hooks.cpp - the test build of the surrogate (ctest only,
// never shipped): the kit's test devices in front of the library, as a
// 32-bit test host puts them in its own process, and a way for a test to
// make the surrogate hang in a call.
//   RIVUDAZU_TEST_SURROGATE_HANG=<export>   the call of that export (plain
//                                           name) never returns
#include "bridge/surrogate_test_hooks.h"

#include "bridge/call_list.h"

#include <common/proc_cast.h>
#include <rivudazu_testdevices.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace surrogate {

namespace {

typedef RTD_RESULT(RTD_CALL *InstallFunction)(void);
typedef RTD_RESULT(RTD_CALL *ConfigureFunction)(int);

}  // namespace

void AfterLibraryLoad(HMODULE)
{
    char path[MAX_PATH] = "";
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
    std::string kit(path, length < sizeof(path) ? length : 0);
    kit = kit.substr(0, kit.find_last_of("\\/") + 1) + "RivudazuTestDevices.dll";
    HMODULE devices = LoadLibraryA(kit.c_str());
    if (!devices) return;  // the test's comparison shows it
    auto install = ProcCast<InstallFunction>(GetProcAddress(devices, "RtdInstall"));
    auto configure = ProcCast<ConfigureFunction>(GetProcAddress(devices, "RtdConfigure"));
    if (install) install();
    if (configure) configure(RTD_PLUGIN_NONE);
}

void BeforeCall(uint32_t call)
{
    const char *hang = std::getenv("RIVUDAZU_TEST_SURROGATE_HANG");
    if (hang && call < bridge::CALL_COUNT && std::strcmp(hang, bridge::kPlainNames[call]) == 0) Sleep(INFINITE);
}

}  // namespace surrogate
