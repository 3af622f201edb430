// kit_plugin_binding.cpp - inside RivudazuTestDevices.dll, the test plug-in
// DLLs beside the kit DLL; they call back through RtdPluginSetTVParam and
// RtdPluginOtherCall.
#include "testdevices/plugin_model.h"
#include "testdevices/windows/program_directory.h"

#include <string>

namespace {

// "TVControlDLL" holds at most 99 characters.
const size_t kMaxPluginName = 99;

// The kit DLL itself, wherever the program that loaded it lives.
HMODULE KitModule()
{
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&KitModule), &module);
    return module;
}

}  // namespace

std::string PluginModel::Install(Variant variant)
{
    std::string path = ModuleDirectory(KitModule()) + FileName(variant);
    return path.size() <= kMaxPluginName ? path : std::string(FileName(variant));
}

bool PluginModel::Loaded(const std::string &name) const { return GetModuleHandleA(name.c_str()) != nullptr; }
