// plugin_binding.cpp - on the sim, the test plug-in as fake modules whose
// exports forward to the plug-in model.
#include "common/proc_cast.h"
#include "testdevices/plugin_model.h"

#include <sim_control.h>

namespace {

LONG __cdecl TestPluginSetTVParam(LONG id, LONG value) { return ThePlugin().SetTVParam(id, value); }

LONG __cdecl TestPluginGetTVParam(LONG) { return ThePlugin().OtherCall(); }

const char *__cdecl TestPluginGetTVErrString(LONG)
{
    ThePlugin().OtherCall();
    return "";
}

}  // namespace

std::string PluginModel::Install(Variant variant)
{
    sim::FakeModule module;
    if (variant != Variant::NoSetTVParam) module.exports["SetTVParam"] = ProcCast<FARPROC>(&TestPluginSetTVParam);
    if (variant != Variant::SetTVParamOnly) {
        module.exports["GetTVParam"] = ProcCast<FARPROC>(&TestPluginGetTVParam);
        module.exports["GetTVErrString"] = ProcCast<FARPROC>(&TestPluginGetTVErrString);
    }
    module.freeFails = freeFails;
    const char *name = FileName(variant);
    sim::RegisterFakeModule(name, module);
    return name;
}

bool PluginModel::Loaded(const std::string &name) const { return sim::ModuleLoaded(name); }
