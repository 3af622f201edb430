// kit_install_state.h - whether the devices are in front of the Rivudazu.dll
// loaded now.  The scripts, the one-shot faults, the records, the dump and
// the device state answer only then: before, what a test scripts would reach
// devices the library does not talk to.
#ifndef TESTDEVICES_KIT_KIT_INSTALL_STATE_H
#define TESTDEVICES_KIT_KIT_INSTALL_STATE_H

#include "core/platform.h"

// The load the devices were put in front of: by RtdInstall, or by a test
// platform that binds them itself as it loads the library.  stillBound (may
// be null) tells a freed library loaded again at the same address from the
// one installed.
void KitInstalledFor(HMODULE library, bool (*stillBound)(HMODULE) = nullptr);

// Rivudazu.dll is loaded and that load is the one installed.
bool KitInstalled();

#endif
