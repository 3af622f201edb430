// test_plugin_dll.cpp - the test TV control plug-in DLL: its exports forward
// to the test program that loaded Rivudazu.dll.  The .def of each variant
// decides which of the three entry points it exports.
#include "common/proc_cast.h"
#include "testdevices/windows/test_plugin_callbacks.h"

namespace {

FARPROC ProgramCallback(const char *name) { return GetProcAddress(GetModuleHandleA(nullptr), name); }

}  // namespace

// A plug-in loaded by a program that is not the test program answers
// "refused" to everything.
extern "C" LONG __cdecl SetTVParam(LONG id, LONG value)
{
    TestPluginSetCallback callback = ProcCast<TestPluginSetCallback>(ProgramCallback(TEST_PLUGIN_SET_CALLBACK));
    return callback ? callback(id, value) : -1;
}

extern "C" LONG __cdecl GetTVParam(LONG id)
{
    (void)id;
    TestPluginOtherCallback callback = ProcCast<TestPluginOtherCallback>(ProgramCallback(TEST_PLUGIN_OTHER_CALLBACK));
    return callback ? callback() : -1;
}

extern "C" const char *__cdecl GetTVErrString(LONG code)
{
    (void)code;
    TestPluginOtherCallback callback = ProcCast<TestPluginOtherCallback>(ProgramCallback(TEST_PLUGIN_OTHER_CALLBACK));
    if (callback) callback();
    return "";
}
