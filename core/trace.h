// trace.h - the library's only diagnostic channel: text on the debugger output.
#ifndef RIVUDAZU_TRACE_H
#define RIVUDAZU_TRACE_H

#include "core/platform.h"

#include <stddef.h>

enum { TRACE_LINE_SIZE = 256 };

// The piece that ends a line traced in several pieces.
inline constexpr char T_LINE_END[] = "\n";

// The module-wide buffer for formatted trace lines.
extern char TraceBuffer[TRACE_LINE_SIZE];

// Writes one piece of text to the debugger output while tracing is on.  The
// first call of the process reads the "dddebug" switch.  A null text is ignored.
void DebugTrace(const char *text);

// wsprintfA of format with its one "%s" argument into TraceBuffer, never past
// its size: a longer line is cut to 255 characters and terminated; then
// DebugTrace(TraceBuffer).  For the lines whose text can make them longer
// than the buffer.
void TraceBoundedLine(const char *format, const char *text);

// The most bytes wsprintfA can write for format, terminator included, when
// each "%s" argument has at most textMax characters.  Conversions it does not
// know count as too long for any buffer.
constexpr size_t MaxFormattedSize(const char *format, size_t textMax = 0)
{
    const size_t unknown = static_cast<size_t>(-1) / 2;
    size_t total = 1;
    for (const char *p = format; *p != '\0'; ++p) {
        if (*p != '%') {
            ++total;
            continue;
        }
        ++p;
        if (*p == '%') {
            ++total;
            continue;
        }
        size_t prefix = 0;
        for (; *p == '-' || *p == '#' || *p == '0'; ++p)
            if (*p == '#') prefix = 2;  // "0x"
        size_t width = 0;
        for (; *p >= '0' && *p <= '9'; ++p) width = width * 10 + static_cast<size_t>(*p - '0');
        if (*p == '.') return unknown;
        if (*p == 'l' || *p == 'h') ++p;
        size_t length = 0;
        switch (*p) {
        case 'd':
        case 'i':
        case 'u':
            length = 11;
            break;  // "-2147483648"
        case 'x':
        case 'X':
            length = 8 + prefix;
            break;
        case 'c':
            length = 1;
            break;
        case 's':
            length = textMax;
            break;
        default:
            return unknown;
        }
        total += length > width ? length : width;
    }
    return total;
}

// Formats a line that always fits its buffer (an array) straight into it with
// wsprintfA: the format's longest result, each "%s" argument at most textMax
// characters, is checked against the buffer when the call is compiled.
#define FORMAT_FITTING_LINE(buffer, textMax, format, ...)                                             \
    do {                                                                                              \
        static_assert(MaxFormattedSize(format, textMax) <= sizeof(buffer), "trace line fits buffer"); \
        wsprintfA(buffer, format, __VA_ARGS__);                                                       \
    } while (0)

// FORMAT_FITTING_LINE into TraceBuffer, then DebugTrace(TraceBuffer).
#define TRACE_FITTING_LINE(textMax, format, ...)                        \
    do {                                                                \
        FORMAT_FITTING_LINE(TraceBuffer, textMax, format, __VA_ARGS__); \
        DebugTrace(TraceBuffer);                                        \
    } while (0)

#endif  // RIVUDAZU_TRACE_H
