// buffer_trace.h - "trace" of a 64-bit program, which a 32-bit debugger
// cannot debug on 64-bit Windows: its debugger output read from the system's
// debug output buffer, where a program writes when no debugger has it.  The
// buffer names the writing process, not the thread.
#ifndef RIVUDAZU_CTL_BUFFER_TRACE_H
#define RIVUDAZU_CTL_BUFFER_TRACE_H

#include <windows.h>

#include "tools/rivudazu-ctl/debuggee_trace.h"

#include <string>
#include <vector>

// The tool's note at the start of such a trace: why the thread column is "-".
extern const char kBufferTraceNote[];

// Takes the buffer (a RunError when another reader has it), then starts the
// program (a UsageError when it cannot be started) and prints its output
// until it exits.
DebuggeeEnd TraceStartedProgramFromBuffer(const std::vector<std::string> &program, const TraceFilter &filter);

// Prints a running process's output until it exits, or until Ctrl-C, which
// stops reading and leaves it running.
DebuggeeEnd TraceProcessFromBuffer(DWORD processId, const TraceFilter &filter);

#endif  // RIVUDAZU_CTL_BUFFER_TRACE_H
