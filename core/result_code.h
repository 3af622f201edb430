// result_code.h - ResultCode, the library's own name for what its exports return.
#ifndef RIVUDAZU_RESULT_CODE_H
#define RIVUDAZU_RESULT_CODE_H

#include "rivudazu.h"

// The host header keeps its prefixed name so that no host's own ResultCode
// clashes with ours; inside the library the two are one type.
typedef RIVUDAZU_RESULT ResultCode;

// The low half of a result: where the board driver and the plug-in's codes
// say what went wrong (a board status whose low half is 0 is no error).
constexpr DWORD ResultLowHalf(ResultCode result) { return result & 0xFFFFu; }

// The flag the library itself passes to SetKeloAudioMuteOn.
enum : DWORD {
    AUDIO_SOUNDING = 0,
    AUDIO_MUTED = 1,
};

#endif  // RIVUDAZU_RESULT_CODE_H
