// surrogate_test_hooks.cpp - the test build of the surrogate (ctest only,
// never shipped): the kit's test devices in front of the library, as a
// 32-bit test host puts them in its own process, and a way for a test to
// make the surrogate hang in a call, and the library's own time in each call
// counted for the benchmark (surrogate_library_time.h).
//   RIVUDAZU_TEST_SURROGATE_HANG=<export>   the call of that export (plain
//                                           name) never returns
#include "bridge/surrogate_test_hooks.h"

#include "bridge/call_list.h"
#include "bridge/surrogate_library_time.h"

#include <common/proc_cast.h>
#include <rivudazu_testdevices.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace surrogate {

namespace {

typedef RTD_RESULT(RTD_CALL *InstallFunction)(void);
typedef RTD_RESULT(RTD_CALL *ConfigureFunction)(int);

// Null when the record could not be made: the benchmark then sees no calls counted.
volatile bridge::LibraryTime *g_libraryTime;
LARGE_INTEGER g_callStart;

void MapLibraryTime(DWORD hostId)
{
    char name[bridge::kLibraryTimeNameBytes];
    bridge::LibraryTimeName(hostId, name);
    // Made by whichever end comes first; kept for the life of the process.
    HANDLE mapping =
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(bridge::LibraryTime), name);
    if (!mapping) return;
    void *view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(bridge::LibraryTime));
    if (!view) return;
    g_libraryTime = static_cast<volatile bridge::LibraryTime *>(view);
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    g_libraryTime->frequency = frequency.QuadPart;
}

}  // namespace

void AfterLibraryLoad(HMODULE, DWORD hostId)
{
    MapLibraryTime(hostId);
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
    QueryPerformanceCounter(&g_callStart);
}

void AfterCall(uint32_t)
{
    LARGE_INTEGER end;
    QueryPerformanceCounter(&end);
    if (!g_libraryTime) return;
    g_libraryTime->ticks = g_libraryTime->ticks + (end.QuadPart - g_callStart.QuadPart);
    g_libraryTime->calls = g_libraryTime->calls + 1;
}

}  // namespace surrogate
