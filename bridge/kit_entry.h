// kit_entry.h - the 64-bit Rivudazu.dll's one private entry, through which
// the 64-bit RivudazuTestDevices.dll sends its calls to the surrogate:
//   payload, length: a kit request's payload (kit_wire.h)
//   receive(context, answer, length): the checked answer's payload, called
//                                     once before the entry returns
// 1 when it was answered; 0 when no surrogate could take it (none could be
// started, or it was lost) or the request did not decode.
#ifndef RIVUDAZU_BRIDGE_KIT_ENTRY_H
#define RIVUDAZU_BRIDGE_KIT_ENTRY_H

#include <cstdint>

// Exported by this ordinal alone (no name: the name table is the 25 exports').
#define RIVUDAZU_BRIDGE_KIT_ORDINAL 64

using KitAnswerReceiver = void (*)(void *context, const uint8_t *answer, uint32_t length);
using KitEntry = int (*)(const uint8_t *payload, uint32_t length, KitAnswerReceiver receive, void *context);

#endif  // RIVUDAZU_BRIDGE_KIT_ENTRY_H
