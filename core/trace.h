// trace.h - the library's only diagnostic channel: text on the debugger output.
#ifndef RIVUDAZU_TRACE_H
#define RIVUDAZU_TRACE_H

#include "core/platform.h"

enum { TRACE_LINE_SIZE = 256 };

// The module-wide buffer for formatted trace lines.
extern char TraceBuffer[TRACE_LINE_SIZE];

// Writes one piece of text to the debugger output while tracing is on.  The
// first call of the process reads the "dddebug" switch.  A null text is ignored.
void DebugTrace(const char *text);

// wsprintfA into buffer, never past its size: a longer line is cut to
// size - 1 characters and terminated.
void FormatTraceLine(char *buffer, size_t size, const char *format, ...);

// FormatTraceLine into TraceBuffer, then DebugTrace(TraceBuffer).
void TraceFormatted(const char *format, ...);

#endif  // RIVUDAZU_TRACE_H
