// kit_plugin_callbacks.cpp - what the test plug-in DLLs forward their calls
// to: the plug-in model inside the kit.
#include <rivudazu_testdevices.h>

#include "testdevices/plugin_model.h"

LONG RTD_CALL RtdPluginSetTVParam(LONG id, LONG value) { return ThePlugin().SetTVParam(id, value); }

LONG RTD_CALL RtdPluginOtherCall(void) { return ThePlugin().OtherCall(); }
