// plugin_binding.cpp - under Windows, the test plug-in DLLs beside the test
// program, and the callbacks through which they reach the plug-in model.
#include "testdevices/plugin_model.h"
#include "testdevices/windows/test_plugin_callbacks.h"
#include "testdevices/windows/program_directory.h"

#include <string>

// Found by the plug-in DLLs with GetProcAddress on the program's own module.
extern "C" __declspec(dllexport) LONG __cdecl RivudazuTestPluginSetTVParam(LONG id, LONG value)
{
    return ThePlugin().SetTVParam(id, value);
}

extern "C" __declspec(dllexport) LONG __cdecl RivudazuTestPluginOtherCall(void) { return ThePlugin().OtherCall(); }

namespace {

// "TVControlDLL" holds at most 99 characters.
const size_t kMaxPluginName = 99;

}  // namespace

std::string PluginModel::Install(Variant variant)
{
    // The DLLs are built beside the program; a bare name is found there too,
    // since the loader searches the program's directory first.
    std::string path = ProgramDirectory() + FileName(variant);
    return path.size() <= kMaxPluginName ? path : std::string(FileName(variant));
}

bool PluginModel::Loaded(const std::string &name) const { return GetModuleHandleA(name.c_str()) != nullptr; }
