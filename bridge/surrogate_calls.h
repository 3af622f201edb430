// surrogate_calls.h - making a decoded request's call on the real DLL.
#ifndef RIVUDAZU_BRIDGE_SURROGATE_CALLS_H
#define RIVUDAZU_BRIDGE_SURROGATE_CALLS_H

#include "bridge/call_list.h"

namespace bridge {

// The library's exports, looked up by decorated name.
struct LibraryExports {
    FARPROC functions[CALL_COUNT];
};

// Looks every export up in module; false when one is missing.
bool FindExports(HMODULE module, LibraryExports *exports);

// Makes the call a decoded request names, with its arguments, and fills in
// the answer: the result and the values left in the out arguments.
void MakeCall(const LibraryExports &exports, const Request &request, Answer *answer);

}  // namespace bridge

#endif  // RIVUDAZU_BRIDGE_SURROGATE_CALLS_H
