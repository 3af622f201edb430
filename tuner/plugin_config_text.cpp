// plugin_config_text.cpp - the registry string read of "TVControlDLL" and "DisplayBitMask".
#include "tuner/plugin_config_text.h"

PluginTextResult ReadPluginText(HKEY key, const char *name, char *buffer, DWORD capacity)
{
    // The platform reports the type of a value that is there, also when it
    // does not fit; an absent value has none (and may leave this alone).
    DWORD type = REG_NONE;
    DWORD size = capacity;
    const LSTATUS read = RegQueryValueExA(key, name, 0, &type, reinterpret_cast<BYTE *>(buffer), &size);
    const bool there = read == ERROR_SUCCESS || read == ERROR_MORE_DATA;
    if (there && type != REG_SZ) {
        buffer[0] = '\0';
        return PLUGIN_TEXT_WRONG_TYPE;
    }
    if (read != ERROR_SUCCESS || size > capacity) {
        buffer[0] = '\0';
        return PLUGIN_TEXT_UNREADABLE;
    }
    // The registry does not promise a terminator: data that filled the buffer
    // without one had no room for it, which counts as too long.
    for (DWORD i = 0; i < size; ++i)
        if (buffer[i] == '\0') return PLUGIN_TEXT_READ;
    if (size < capacity) {
        buffer[size] = '\0';
        return PLUGIN_TEXT_READ;
    }
    buffer[0] = '\0';
    return PLUGIN_TEXT_UNREADABLE;
}
