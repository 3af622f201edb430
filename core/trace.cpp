// trace.cpp - the trace channel: the "dddebug" switch, DebugTrace and the bounded line.
#include "core/trace.h"

#include "core/config_rules.h"
#include "core/video_state.h"

char TraceBuffer[TRACE_LINE_SIZE];

namespace {

// wsprintfA never writes more than 1024 bytes, terminator included; one byte
// of slack lets us terminate even if an implementation fills all 1024.
enum { WSPRINTF_LIMIT = 1024, SCRATCH_SIZE = WSPRINTF_LIMIT + 1 };

// Only the lines whose text argument can outgrow the buffer come this way;
// every other line is formatted straight into its buffer (FORMAT_FITTING_LINE).
void FormatBoundedLine(char *buffer, size_t size, const char *format, const char *text)
{
    char scratch[SCRATCH_SIZE];
    scratch[0] = '\0';
    // Its result is not used: on an overlong line some implementations report
    // an error although the buffer holds the first 1023 characters.
    wsprintfA(scratch, format, text);
    scratch[SCRATCH_SIZE - 1] = '\0';

    // Copy what fits, cutting a longer line to size - 1 characters.
    size_t length = 0;
    while (length + 1 < size && scratch[length] != '\0') {
        buffer[length] = scratch[length];
        ++length;
    }
    buffer[length] = '\0';
}

}  // namespace

void DebugTrace(const char *text)
{
    // The switch in force is the one "SYSTEM.INI" held when the first trace
    // request of this load came; later edits wait for the next load.
    if (g_video.traceSwitchRead == 0) {
        g_video.traceSwitchRead = 1;
        g_video.traceEnabled = static_cast<LONG>(GetPrivateProfileIntA(
            CONFIG_TRACE_SECTION, CONFIG_TRACE_SWITCH, CONFIG_TRACE_SWITCH_DEFAULT, CONFIG_PROFILE_FILE));
    }
    if (g_video.traceEnabled != 0 && text != 0) OutputDebugStringA(text);
}

void TraceBoundedLine(const char *format, const char *text)
{
    FormatBoundedLine(TraceBuffer, sizeof(TraceBuffer), format, text);
    DebugTrace(TraceBuffer);
}
