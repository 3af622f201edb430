// test_plugin_dll.cpp - the test TV control plug-in DLL: its exports forward
// to the plug-in model, in RivudazuTestDevices.dll when that is loaded, or
// else in the test program that loaded Rivudazu.dll.  The .def of each
// variant decides which of the three entry points it exports.
#include "common/proc_cast.h"
#include "testdevices/windows/test_plugin_callbacks.h"

namespace {

// The kit's name of a callback first, then the test program's.
FARPROC Callback(const char *kitName, const char *programName)
{
    if (HMODULE kit = GetModuleHandleA(TEST_PLUGIN_KIT_DLL))
        if (FARPROC found = GetProcAddress(kit, kitName)) return found;
    return GetProcAddress(GetModuleHandleA(nullptr), programName);
}

TestPluginSetCallback SetCallback()
{
    return ProcCast<TestPluginSetCallback>(Callback(TEST_PLUGIN_KIT_SET_CALLBACK, TEST_PLUGIN_SET_CALLBACK));
}

TestPluginOtherCallback OtherCallback()
{
    return ProcCast<TestPluginOtherCallback>(Callback(TEST_PLUGIN_KIT_OTHER_CALLBACK, TEST_PLUGIN_OTHER_CALLBACK));
}

}  // namespace

// A plug-in loaded where neither the kit nor the test program is answers
// "refused" to everything.
extern "C" LONG __cdecl SetTVParam(LONG id, LONG value)
{
    TestPluginSetCallback callback = SetCallback();
    return callback ? callback(id, value) : -1;
}

extern "C" LONG __cdecl GetTVParam(LONG id)
{
    (void)id;
    TestPluginOtherCallback callback = OtherCallback();
    return callback ? callback() : -1;
}

extern "C" const char *__cdecl GetTVErrString(LONG code)
{
    (void)code;
    TestPluginOtherCallback callback = OtherCallback();
    if (callback) callback();
    return "";
}
