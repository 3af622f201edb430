// config_store.h - reading the library's configuration (registry and
// "SYSTEM.INI"), which it never writes.
#ifndef RIVUDAZU_CONFIG_STORE_H
#define RIVUDAZU_CONFIG_STORE_H

#include "core/platform.h"
#include "core/result_code.h"

// ------------------------------------------------------------ where values live
// Drivers key (HKEY_LOCAL_MACHINE): capture driver description, format overrides.
#define CONFIG_DRIVERS_KEY "SOFTWARE\\Orvak\\Vendalore\\Drivers"
// The same key as the channel range readers spell it (key names ignore case).
#define CONFIG_DRIVERS_KEY_CHANNELS "Software\\Orvak\\Vendalore\\Drivers"
// TV control key (HKEY_LOCAL_MACHINE): the plug-in's file name.
#define CONFIG_TVCONTROL_KEY "SOFTWARE\\Orvak\\Vendalore\\TVControl"
// Display key (HKEY_CLASSES_ROOT): the display-size mask for plug-in boards.
#define CONFIG_DISPLAY_KEY "Vendalore.Display"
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

// compressionOverride / bitCountOverride when the registry asks for nothing.
enum : DWORD {
    NO_COMPRESSION_OVERRIDE = 0xFFFFFFFFu,
    NO_BIT_COUNT_OVERRIDE = 0,
};

// ------------------------------------------------------------------ readers
// Sets compressionOverride and bitCountOverride from the Drivers key.
// Always returns 0.
ResultCode ReadFormatOverrides(void);

// Fills description (capacity bytes) with "CaptureDescription", terminated,
// or makes it the empty string.
void ReadCaptureDescription(char *description, DWORD capacity);

// The standard unsigned text-to-number conversion (strtoul semantics) in
// base 10 or 16, without a library call.
DWORD ParseUnsigned(const char *text, int base);

// The four-character code of a four-character text, first character lowest.
DWORD FourCharacterCode(const char *text);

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

// The two trace lines of opening the TV control key, written both when the
// library loads and when a bring-up loads the plug-in.
extern const char T_LOOK_TV_CONTROL_KEY[];
extern const char T_FOUND_TV_CONTROL_KEY[];

#endif  // RIVUDAZU_CONFIG_STORE_H
