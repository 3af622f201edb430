// sim_test_module.cpp - a library file for the sim's own module tests: a static count, a refusable attach.
#include "common/proc_cast.h"

#include <sim_control.h>

namespace {

LONG g_count = 0;  // starts at 0 in every fresh load
HINSTANCE g_instance = nullptr;

}  // namespace

template <class Function>
FARPROC AsExport(Function *function)
{
    return ProcCast<FARPROC>(function);
}

extern "C" {

LONG WINAPI Bump(void) { return ++g_count; }
LONG WINAPI Add(LONG a, LONG b) { return a + b; }
HINSTANCE WINAPI Instance(void) { return g_instance; }

// Writes "DllMain <reason> <count>\n" for every call; refuses the attach when
// "SYSTEM.INI" [TestModule] RefuseAttach is non-zero.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)reserved;
    char line[64];
    wsprintfA(line, "DllMain %lu %ld\n", reason, g_count);
    OutputDebugStringA(line);
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    g_instance = instance;
    DisableThreadLibraryCalls(instance);
    return GetPrivateProfileIntA("TestModule", "RefuseAttach", 0, "SYSTEM.INI") == 0;
}

extern const sim::SimExport SimExportTable[] = {
    {"_Add@8", 1, AsExport(&Add)},
    {"_Bump@0", 2, AsExport(&Bump)},
    {"_Instance@0", 3, AsExport(&Instance)},
    {nullptr, 0, nullptr},
};

}  // extern "C"
