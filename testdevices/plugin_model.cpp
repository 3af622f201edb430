// plugin_model.cpp - the TV control plug-in test device: scripted answers, recorded calls.
#include "testdevices/plugin_model.h"
#include "testdevices/one_shot_faults.h"
#include "testdevices/picture_model.h"
#include "testdevices/signal_script.h"

PluginModel &ThePlugin()
{
    static PluginModel model;
    return model;
}

void PluginModel::Reset() { *this = PluginModel(); }

void PluginModel::ClearRecords()
{
    calls.clear();
    otherCalls = 0;
}

const char *PluginModel::FileName(Variant variant)
{
    switch (variant) {
    case Variant::Full:
        return "testplugin_full.dll";
    case Variant::SetTVParamOnly:
        return "testplugin_setonly.dll";
    case Variant::NoSetTVParam:
        return "testplugin_noset.dll";
    }
    return "testplugin_full.dll";
}

bool PluginModel::AnyLoaded() const
{
    for (Variant variant : {Variant::Full, Variant::SetTVParamOnly, Variant::NoSetTVParam})
        if (Loaded(FileName(variant))) return true;
    return false;
}

std::vector<LONG> PluginModel::Ids() const
{
    std::vector<LONG> ids;
    for (const PluginCall &call : calls) ids.push_back(call.id);
    return ids;
}

std::vector<LONG> PluginModel::ValuesOf(LONG id) const
{
    std::vector<LONG> values;
    for (const PluginCall &call : calls)
        if (call.id == id) values.push_back(call.value);
    return values;
}

LONG PluginModel::SetTVParam(LONG id, LONG value)
{
    if (answerDelay) Sleep(answerDelay);
    LONG answer = 0;
    // A one-shot refusal goes before the scripted answers and leaves them queued.
    if (TheFaults().Take(FaultKind::PLUGIN_SET)) {
        answer = 1;
    } else if (!queuedAnswers.empty()) {
        answer = queuedAnswers.front();
        queuedAnswers.pop_front();
    } else {
        auto scripted = answers.find(id);
        if (scripted != answers.end()) answer = scripted->second;
    }
    // The tuner finds no lock on that channel.
    if (answer == 0 && id == TVPARAM_CHANNEL && !TheSignals().Locks(value)) answer = 1;
    calls.push_back(PluginCall{id, value, answer});
    if (answer == 0) ThePicture().OnPluginCall(id, value);  // what it refuses it does not apply
    return answer;
}

LONG PluginModel::OtherCall()
{
    ++otherCalls;
    return 0;
}
