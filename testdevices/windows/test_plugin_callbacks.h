// test_plugin_callbacks.h - what the test program exports for the test plug-in
// DLLs, which forward every call to the plug-in model inside the program.
#ifndef TESTDEVICES_TEST_PLUGIN_CALLBACKS_H
#define TESTDEVICES_TEST_PLUGIN_CALLBACKS_H

#include <windows.h>

#define TEST_PLUGIN_SET_CALLBACK   "RivudazuTestPluginSetTVParam"
#define TEST_PLUGIN_OTHER_CALLBACK "RivudazuTestPluginOtherCall"

typedef LONG(__cdecl *TestPluginSetCallback)(LONG id, LONG value);
typedef LONG(__cdecl *TestPluginOtherCallback)(void);

#endif  // TESTDEVICES_TEST_PLUGIN_CALLBACKS_H
