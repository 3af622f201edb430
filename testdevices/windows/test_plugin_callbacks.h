// test_plugin_callbacks.h - what RivudazuTestDevices.dll and the test program
// export for the test plug-in DLLs, which forward every call to the plug-in
// model inside the one or the other.
#ifndef TESTDEVICES_TEST_PLUGIN_CALLBACKS_H
#define TESTDEVICES_TEST_PLUGIN_CALLBACKS_H

#include <windows.h>

#define TEST_PLUGIN_SET_CALLBACK   "RivudazuTestPluginSetTVParam"
#define TEST_PLUGIN_OTHER_CALLBACK "RivudazuTestPluginOtherCall"

#define TEST_PLUGIN_KIT_DLL            "RivudazuTestDevices.dll"
#define TEST_PLUGIN_KIT_SET_CALLBACK   "RtdPluginSetTVParam"
#define TEST_PLUGIN_KIT_OTHER_CALLBACK "RtdPluginOtherCall"

typedef LONG(__cdecl *TestPluginSetCallback)(LONG id, LONG value);
typedef LONG(__cdecl *TestPluginOtherCallback)(void);

#endif  // TESTDEVICES_TEST_PLUGIN_CALLBACKS_H
