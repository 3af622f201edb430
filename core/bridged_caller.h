// bridged_caller.h - what the bridge's surrogate tells the library about the
// call it makes: in the surrogate every call runs on its one thread, while
// the call's thread is the 64-bit host's that made it.  The surrogate's
// program exports this record under RIVUDAZU_BRIDGED_CALLER and fills it in
// before each call; the library's thread rule is then the same as in the
// host's own process, with the host's thread ids.
#ifndef RIVUDAZU_BRIDGED_CALLER_H
#define RIVUDAZU_BRIDGED_CALLER_H

#include "core/platform.h"

#define RIVUDAZU_BRIDGED_CALLER "RivudazuBridgedCaller"

struct BridgedCaller {
    DWORD thread;   // the host's thread making the current call
    DWORD process;  // the host process
};

#endif  // RIVUDAZU_BRIDGED_CALLER_H
