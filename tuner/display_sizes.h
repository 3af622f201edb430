// display_sizes.h - which video sizes the host may offer.
#ifndef RIVUDAZU_DISPLAY_SIZES_H
#define RIVUDAZU_DISPLAY_SIZES_H

#include "core/platform.h"

// The mask from "DisplayBitMask", or 7.
DWORD ReadDisplayBitMask(void);

#endif  // RIVUDAZU_DISPLAY_SIZES_H
