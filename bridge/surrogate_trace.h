// surrogate_trace.h - what the surrogate's process writes to the debugger
// output, caught in the process instead (no debugger involved), so that it
// can go back to the host with the answer of the call that wrote it.
#ifndef RIVUDAZU_BRIDGE_SURROGATE_TRACE_H
#define RIVUDAZU_BRIDGE_SURROGATE_TRACE_H

#include <string>
#include <vector>

namespace surrogate {

// From now on every OutputDebugStringA of the process is kept, in order, and
// not written anywhere else.  Call it before the library loads, whose load
// entry traces.
void StartTraceCapture();

// The pieces kept since the last call, oldest first; forgets them.
std::vector<std::string> TakeTracePieces();

}  // namespace surrogate

#endif  // RIVUDAZU_BRIDGE_SURROGATE_TRACE_H
