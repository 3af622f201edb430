// config_store.h - reading the library's configuration (registry and
// "SYSTEM.INI"), which it never writes.
#ifndef RIVUDAZU_CONFIG_STORE_H
#define RIVUDAZU_CONFIG_STORE_H

#include "core/platform.h"

// Sets compressionOverride and bitCountOverride from the Drivers key.
// Always returns 0.
DWORD ReadFormatOverrides(void);

// Fills description (capacity bytes) with "CaptureDescription", terminated,
// or makes it the empty string.
void ReadCaptureDescription(char *description, DWORD capacity);

// The standard unsigned text-to-number conversion (strtoul semantics) in
// base 10 or 16, without a library call.
DWORD ParseUnsigned(const char *text, int base);

// The four-character code of a four-character text, first character lowest.
DWORD FourCharacterCode(const char *text);

#endif  // RIVUDAZU_CONFIG_STORE_H
