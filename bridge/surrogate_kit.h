// surrogate_kit.h - a 64-bit host's test kit calls, made on the 32-bit
// RivudazuTestDevices.dll beside the surrogate.
#ifndef RIVUDAZU_BRIDGE_SURROGATE_KIT_H
#define RIVUDAZU_BRIDGE_SURROGATE_KIT_H

#include "bridge/kit_wire.h"

namespace surrogate {

// Loads the kit at the first call (a host that never calls it gets no test
// devices) and makes the call; RTD_ERR_NOT_LOADED when the kit is missing.
bridge::KitAnswer MakeKitCall(const bridge::KitRequest &request);

}  // namespace surrogate

#endif  // RIVUDAZU_BRIDGE_SURROGATE_KIT_H
