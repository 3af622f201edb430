// config_rules.h - what the library's configuration (registry and
// "SYSTEM.INI") means: where each value lives, the types and sizes read, the
// defaults and limits, and the text conversions.  No module state and no
// trace: the field tool compiles these rules too, so that it reads every
// value exactly as the library does.
#ifndef RIVUDAZU_CONFIG_RULES_H
#define RIVUDAZU_CONFIG_RULES_H

#include "core/platform.h"

#include <stddef.h>

// ------------------------------------------------------------ where values live
// Drivers key: capture driver description, format overrides.
#define CONFIG_DRIVERS_ROOT HKEY_LOCAL_MACHINE
#define CONFIG_DRIVERS_KEY  "SOFTWARE\\Orvak\\Vendalore\\Drivers"
// The same key as the channel range readers spell it (key names ignore case).
#define CONFIG_DRIVERS_KEY_CHANNELS "Software\\Orvak\\Vendalore\\Drivers"
// TV control key: the plug-in's file name.
#define CONFIG_TVCONTROL_ROOT HKEY_LOCAL_MACHINE
#define CONFIG_TVCONTROL_KEY  "SOFTWARE\\Orvak\\Vendalore\\TVControl"
// Display key: the display-size mask for plug-in boards.
#define CONFIG_DISPLAY_ROOT HKEY_CLASSES_ROOT
#define CONFIG_DISPLAY_KEY  "Vendalore.Display"
// Profile file, taken from the Windows directory, and its two section spellings.
#define CONFIG_PROFILE_FILE  "SYSTEM.INI"
#define CONFIG_TRACE_SECTION "ReruZuv"
#define CONFIG_SIZE_SECTION  "Reruzuv"

// ------------------------------------------------------------------ value names
#define CONFIG_TVCONTROL_DLL       "TVControlDLL"
#define CONFIG_CAPTURE_DESCRIPTION "CaptureDescription"
#define CONFIG_COMPRESSION         "biCompression"
#define CONFIG_BIT_COUNT           "biBitCount"
#define CONFIG_MAXIMUM_CHANNEL     "MaximumChannel"
#define CONFIG_MINIMUM_CHANNEL     "MinimumChannel"
#define CONFIG_DISPLAY_BIT_MASK    "DisplayBitMask"
#define CONFIG_TRACE_SWITCH        "dddebug"
#define CONFIG_VALID_SIZE          "ValidSize"

// Buffer sizes, terminator included.
enum {
    CONFIG_TVCONTROL_DLL_SIZE = 100,
    CONFIG_FORMAT_TEXT_SIZE = 30,
    CONFIG_DESCRIPTION_SIZE = 256,
    CONFIG_DISPLAY_MASK_SIZE = 4,
};

// ---------------------------------------------------------- defaults and limits
enum : DWORD {
    // "MaximumChannel" absent: with no plug-in named, and with one.
    CONFIG_MAXIMUM_CHANNEL_WITH_BOARD = 99,
    CONFIG_MAXIMUM_CHANNEL_WITH_PLUGIN = 125,
    // "MinimumChannel" absent.
    CONFIG_MINIMUM_CHANNEL_DEFAULT = 1,
    // "DisplayBitMask" unreadable: bits 0 to 2, what the trace calls s/m/l.
    CONFIG_DISPLAY_MASK_DEFAULT = 7,
    // A channel limit is the low 16 bits of up to this many bytes, whatever
    // the value's registry type; bytes shorter data does not supply count as 0.
    CONFIG_CHANNEL_DATA_SIZE = 4,
    CONFIG_CHANNEL_LIMIT_MAX = 0xFFFF,
    // The capture format takes the low 16 bits of a "biBitCount" override.
    CONFIG_BIT_COUNT_MAX = 0xFFFF,
};

// The profile numbers when the key is absent.
enum : INT {
    CONFIG_TRACE_SWITCH_DEFAULT = 0,  // trace off
    CONFIG_VALID_SIZE_DEFAULT = 15,
};

// The bases "biBitCount" and "DisplayBitMask" are read in.
enum { CONFIG_BIT_COUNT_BASE = 10, CONFIG_DISPLAY_MASK_BASE = 16 };

// compressionOverride / bitCountOverride when the registry asks for nothing.
enum : DWORD {
    NO_COMPRESSION_OVERRIDE = 0xFFFFFFFFu,
    NO_BIT_COUNT_OVERRIDE = 0,
};

// The one "biCompression" text that is no four-character code.
#define CONFIG_COMPRESSION_UNCOMPRESSED "BI_RGB"
enum { FOURCC_LENGTH = 4 };

// ----------------------------------------------- the driver a description names
// Capture drivers live in slots 0 to 9; the search never looks past the last.
const LONG DRIVER_SLOT_END = 10;
// Each slot's name and version are asked for in this many bytes.
enum { DRIVER_TEXT_SIZE = 80 };

// ------------------------------------------------------- registry conventions
// Opens root\path for reading values only.  TRUE with *key set, or FALSE
// (nothing to close).
BOOL OpenConfigKey(HKEY root, const char *path, HKEY *key);

enum ConfigTextResult {
    CONFIG_TEXT_READ,        // a REG_SZ value, terminated within the buffer
    CONFIG_TEXT_UNREADABLE,  // absent, or too long for the buffer with its terminator
    CONFIG_TEXT_NOT_STRING,  // of another type than REG_SZ (see ConfigTypeTest)
};

// Whether a value too long for the buffer can still count as not a string.
// The platform reports the type of a value that is there also when it does
// not fit; the Drivers key readers call such a value unreadable whatever its
// type, the plug-in board's readers ("TVControlDLL" at bring-up,
// "DisplayBitMask") go by the type it reports.
enum ConfigTypeTest {
    CONFIG_TYPE_OF_READ_VALUE,     // too long: CONFIG_TEXT_UNREADABLE
    CONFIG_TYPE_OF_PRESENT_VALUE,  // too long and not REG_SZ: CONFIG_TEXT_NOT_STRING
};

// One RegQueryValueExA of name into buffer with its full capacity.  Unless the
// result is CONFIG_TEXT_READ the buffer holds the empty string.
ConfigTextResult ReadConfigText(HKEY key, const char *name, char *buffer, DWORD capacity,
                                ConfigTypeTest typeTest = CONFIG_TYPE_OF_READ_VALUE);

// Whether the open TV control key names a plug-in, as the library decides it
// at its load: "TVControlDLL" read as text and not empty.
bool KeyNamesPlugin(HKEY tvControlKey);

// ------------------------------------------------------------ text conversions
// The standard unsigned text-to-number conversion (strtoul semantics) in
// base 10 or 16, without a library call.
DWORD ParseUnsigned(const char *text, int base);

// The four-character code of a four-character text, first character lowest.
inline DWORD FourCharacterCode(const char *text)
{
    const BYTE *c = reinterpret_cast<const BYTE *>(text);
    return static_cast<DWORD>(c[0]) | (static_cast<DWORD>(c[1]) << 8) | (static_cast<DWORD>(c[2]) << 16) |
           (static_cast<DWORD>(c[3]) << 24);
}

// The compression a "biCompression" text asks for: BI_RGB for its name, the
// four-character code of four characters; false for any other text.
inline bool CompressionOfText(const char *text, DWORD *compression)
{
    const char *name = CONFIG_COMPRESSION_UNCOMPRESSED;
    const char *t = text;
    while (*name != '\0' && *name == *t) {
        ++name;
        ++t;
    }
    if (*name == *t) {
        *compression = BI_RGB;
        return true;
    }
    size_t length = 0;
    while (text[length] != '\0') ++length;
    if (length != FOURCC_LENGTH) return false;
    *compression = FourCharacterCode(text);
    return true;
}

// Whether a driver's name is the configured description: equal but for the
// case of the letters A to Z (inline: the driver search asks it of every slot).
inline bool DescriptionNamesDriver(const char *description, const char *driverName)
{
    const auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    for (;; ++description, ++driverName) {
        if (fold(*description) != fold(*driverName)) return false;
        if (*description == '\0') return true;
    }
}

#endif  // RIVUDAZU_CONFIG_RULES_H
