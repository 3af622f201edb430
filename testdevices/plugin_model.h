// plugin_model.h - test device standing in for the TV control plug-in.
#ifndef TESTDEVICES_PLUGIN_MODEL_H
#define TESTDEVICES_PLUGIN_MODEL_H

#include "core/platform.h"

#include <map>
#include <string>
#include <vector>

struct PluginCall {
    LONG id;
    LONG value;
};

class PluginModel {
public:
    enum class Variant {
        Full,           // SetTVParam, GetTVParam, GetTVErrString
        SetTVParamOnly, // SetTVParam alone
        NoSetTVParam,   // GetTVParam and GetTVErrString, no SetTVParam
    };
    // --- script
    std::map<LONG, LONG> answers;  // parameter id -> answer (default 0)
    bool freeFails = false;        // FreeLibrary reports failure (sim only)

    // --- record
    std::vector<PluginCall> calls;  // every SetTVParam, in order

    void Reset();
    // Makes a plug-in of that variant loadable and returns the library name to
    // put into "TVControlDLL".
    std::string Install(Variant variant);
    // Is the plug-in installed under that name loaded now?
    bool Loaded(const std::string &name) const;

    LONG SetTVParam(LONG id, LONG value);
};

PluginModel &ThePlugin();

#endif  // TESTDEVICES_PLUGIN_MODEL_H
