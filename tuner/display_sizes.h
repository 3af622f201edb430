// display_sizes.h - which video sizes the host may offer.
#ifndef RIVUDAZU_DISPLAY_SIZES_H
#define RIVUDAZU_DISPLAY_SIZES_H

#include "core/platform.h"

// The mask from "DisplayBitMask" under HKEY_CLASSES_ROOT "Vendalore.Display",
// or 7 when it cannot be read.  Called by GetKeloVideoSizesBitmap only.
DWORD ReadDisplayBitMask(void);

#endif  // RIVUDAZU_DISPLAY_SIZES_H
