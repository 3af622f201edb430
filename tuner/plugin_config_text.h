// plugin_config_text.h - reading the plug-in board's two registry strings,
// telling a value of the wrong type from one that is absent or too long.
#ifndef RIVUDAZU_PLUGIN_CONFIG_TEXT_H
#define RIVUDAZU_PLUGIN_CONFIG_TEXT_H

#include "core/platform.h"

enum PluginTextResult {
    PLUGIN_TEXT_READ,        // a REG_SZ value, terminated within the buffer
    PLUGIN_TEXT_UNREADABLE,  // absent, or a REG_SZ too long for the buffer
    PLUGIN_TEXT_WRONG_TYPE,  // there, of another type than REG_SZ, fitting or not
};

// One RegQueryValueExA of name into buffer with its full capacity.  Unless the
// result is PLUGIN_TEXT_READ the buffer holds the empty string.  Unlike
// ReadConfigText, a value of another type counts as such also when it is too
// long: "TVControlDLL" and "DisplayBitMask" report the wrong type either way.
PluginTextResult ReadPluginText(HKEY key, const char *name, char *buffer, DWORD capacity);

#endif  // RIVUDAZU_PLUGIN_CONFIG_TEXT_H
