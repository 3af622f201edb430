// config_trace_sink.cpp - what the library's configuration readers
// (core/config_store.cpp, compiled into the tool so that the tool reads by
// the very same rules) expect around them: the trace, silent here, and the
// module-wide record their bring-up readers fill.
#include "core/trace.h"
#include "core/video_state.h"

char TraceBuffer[TRACE_LINE_SIZE];
VideoState g_video;

void DebugTrace(const char *) {}
void FormatTraceLine(char *buffer, size_t size, const char *, ...)
{
    if (buffer && size) buffer[0] = '\0';
}
void TraceFormatted(const char *, ...) {}
