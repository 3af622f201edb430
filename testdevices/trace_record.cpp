// trace_record.cpp - pieces of debugger output into lines.
#include "testdevices/trace_record.h"

#include <cstring>

void TraceRecord::OnPiece(const char *piece)
{
    for (const char *at = piece; at && *at;) {
        if (lines.empty() || lines.back().complete) lines.emplace_back();
        TraceLine &line = lines.back();
        ++line.pieces;
        const char *end = std::strchr(at, '\n');
        if (!end) {
            line.text += at;
            return;
        }
        line.text.append(at, end);
        line.complete = true;
        at = end + 1;
    }
}

TraceRecord &TheTrace()
{
    static TraceRecord record;
    return record;
}

void RecordTracePiece(const char *piece) { TheTrace().OnPiece(piece); }
