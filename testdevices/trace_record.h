// trace_record.h - what the library writes to the debugger output, joined
// into lines as it arrives.  Each platform's binding hands the model every
// piece (under Windows the library's OutputDebugStringA import, passed on to
// the real call; on the sim its debug output listener, which hears every
// piece of the process); ResetTestDevices clears it.
#ifndef TESTDEVICES_TRACE_RECORD_H
#define TESTDEVICES_TRACE_RECORD_H

#include <string>
#include <vector>

struct TraceLine {
    std::string text;       // without its "\n"
    int pieces = 0;         // the pieces it came in
    bool complete = false;  // ended by "\n"; only the last line can be open
};

class TraceRecord {
public:
    // One piece as written; a null or empty piece adds nothing.
    void OnPiece(const char *piece);
    void Reset() { lines.clear(); }

    std::vector<TraceLine> lines;
};

TraceRecord &TheTrace();

// TheTrace().OnPiece, as a plain function for a platform's hook.
void RecordTracePiece(const char *piece);

#endif  // TESTDEVICES_TRACE_RECORD_H
