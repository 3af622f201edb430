// plugin_model.h - test device standing in for the TV control plug-in.
//
// On the sim the plug-in is a fake module whose exports call into this model;
// on Windows it is a real DLL (testplugin_<variant>.dll beside the test
// program) whose exports call back into the test program, which forwards to
// this model.  Either way SetTVParam is a cdecl LONG (LONG id, LONG value).
#ifndef TESTDEVICES_PLUGIN_MODEL_H
#define TESTDEVICES_PLUGIN_MODEL_H

#include "core/platform.h"
#include "tuner/plugin_protocol.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

struct PluginCall {
    LONG id;
    LONG value;
    LONG answer;  // what SetTVParam returned
};

class PluginModel {
public:
    enum class Variant {
        Full,            // SetTVParam, GetTVParam, GetTVErrString
        SetTVParamOnly,  // SetTVParam alone
        NoSetTVParam,    // GetTVParam and GetTVErrString, no SetTVParam
    };
    // --- script (Reset() restores these defaults)
    std::map<LONG, LONG> answers;  // parameter id -> SetTVParam's answer (default 0)
    // Answers taken one by one, in order, by the next SetTVParam calls
    // whatever their id; `answers` serves once these run out.
    std::deque<LONG> queuedAnswers;
    // FreeLibrary of the plug-in reports failure (the module is still
    // unloaded).  Set it before Install: the sim reads it there.
    bool freeFails = false;
    // Milliseconds every SetTVParam takes before it answers.
    DWORD answerDelay = 0;

    // --- record
    std::vector<PluginCall> calls;  // every SetTVParam, in order
    int otherCalls = 0;             // calls of GetTVParam and GetTVErrString

    // Back to a model as constructed: the defaults above, nothing recorded.
    void Reset();
    // Every record cleared; the script stays.
    void ClearRecords();
    // Makes a plug-in of that variant loadable and returns the library name to
    // put into "TVControlDLL" (sim: a module name; Windows: the DLL's full
    // path, or its bare name when the path would not fit the 99 characters).
    std::string Install(Variant variant);
    // Is the plug-in installed under that name loaded now?
    bool Loaded(const std::string &name) const;
    // Is any variant of the test plug-in loaded now?
    bool AnyLoaded() const;
    // The file name of a variant, e.g. "testplugin_full.dll".
    static const char *FileName(Variant variant);

    // --- reading back
    std::vector<LONG> Ids() const;              // ids of `calls`, in order
    std::vector<LONG> ValuesOf(LONG id) const;  // values sent with that id, in order

    // --- the plug-in's entry points
    LONG SetTVParam(LONG id, LONG value);
    LONG OtherCall();
};

PluginModel &ThePlugin();

#endif  // TESTDEVICES_PLUGIN_MODEL_H
