// config_store.h - the bring-up's readers of the library's configuration
// (registry and "SYSTEM.INI"), which it never writes: they fill the video
// state and trace what they find.  What each value means is config_rules.h.
#ifndef RIVUDAZU_CONFIG_STORE_H
#define RIVUDAZU_CONFIG_STORE_H

#include "core/config_rules.h"
#include "core/platform.h"
#include "core/result_code.h"

// Sets compressionOverride and bitCountOverride from the Drivers key.
// Always returns 0.
ResultCode ReadFormatOverrides(void);

// Fills description (capacity bytes) with "CaptureDescription", terminated,
// or makes it the empty string.
void ReadCaptureDescription(char *description, DWORD capacity);

#endif  // RIVUDAZU_CONFIG_STORE_H
