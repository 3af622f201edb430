// kit_trace.cpp - the trace record as the kit's plain structs, and its dump lines.
#include "rivudazu_testdevices.h"
#include "testdevices/kit/kit_install_state.h"
#include "testdevices/kit/kit_trace.h"
#include "testdevices/trace_record.h"

#include <cstdio>
#include <cstring>

namespace {

RTD_TRACE_LINE ToKit(const TraceLine &from)
{
    RTD_TRACE_LINE to;
    std::memset(&to, 0, sizeof to);
    const size_t length = from.text.size() < RTD_TRACE_LINE_SIZE ? from.text.size() : RTD_TRACE_LINE_SIZE - 1;
    std::memcpy(to.text, from.text.data(), length);
    to.pieces = from.pieces;
    to.complete = from.complete ? 1 : 0;
    return to;
}

}  // namespace

// The rules every record array is read by (rivudazu_testdevices.h).
RTD_RESULT RTD_CALL RtdTraceLines(RTD_TRACE_LINE *records, int capacity, int *count)
{
    if (!KitInstalled()) return RTD_ERR_NOT_INSTALLED;
    if (!count) return RTD_ERR_NULL_POINTER;
    const std::vector<TraceLine> &lines = TheTrace().lines;
    *count = static_cast<int>(lines.size());
    if (!records && capacity != 0) return RTD_ERR_NULL_POINTER;
    if (!records) return RTD_OK;
    if (capacity < 0 || static_cast<size_t>(capacity) < lines.size()) return RTD_ERR_BUFFER_TOO_SMALL;
    for (size_t i = 0; i < lines.size(); ++i) records[i] = ToKit(lines[i]);
    return RTD_OK;
}

RTD_RESULT RTD_CALL RtdTraceLineAt(int index, RTD_TRACE_LINE *record)
{
    if (!KitInstalled()) return RTD_ERR_NOT_INSTALLED;
    if (!record) return RTD_ERR_NULL_POINTER;
    const std::vector<TraceLine> &lines = TheTrace().lines;
    if (index < 0 || static_cast<size_t>(index) >= lines.size()) return RTD_ERR_OUT_OF_RANGE;
    *record = ToKit(lines[static_cast<size_t>(index)]);
    return RTD_OK;
}

void AppendTraceDump(std::string &text)
{
    for (const TraceLine &line : TheTrace().lines) {
        text += "trace \"";
        for (char c : line.text) {
            const unsigned char byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte == 0x7F) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
                text += escaped;
            } else {
                text += c;
            }
        }
        text += line.complete ? "\"\n" : "\" (no line end yet)\n";
    }
}
