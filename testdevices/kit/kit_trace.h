// kit_trace.h - the library's trace lines in the kit's dump.
#ifndef TESTDEVICES_KIT_KIT_TRACE_H
#define TESTDEVICES_KIT_KIT_TRACE_H

#include <string>

// One dump line per recorded trace line: trace "TEXT" as the library wrote
// it (a control character as \xNN, so that the line stays one), and " (no
// line end yet)" after a line the library has not ended.
void AppendTraceDump(std::string &text);

#endif
