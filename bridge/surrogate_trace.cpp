// surrogate_trace.cpp - OutputDebugStringA raises DBG_PRINTEXCEPTION_C with
// the text; a vectored handler first in line sees it before the system's own
// fallback would and ends it there.  Everything that writes to the debugger
// output in this process is caught: the library and a TV plug-in it loaded,
// as both would reach the host's debugger output in the host's own process.
#include "bridge/surrogate_trace.h"

#include <windows.h>

namespace surrogate {

namespace {

const DWORD kDebugPrintException = 0x40010006;

std::vector<std::string> &Pieces()
{
    static std::vector<std::string> pieces;
    return pieces;
}

LONG CALLBACK CatchDebugOutput(EXCEPTION_POINTERS *info)
{
    const EXCEPTION_RECORD *record = info->ExceptionRecord;
    if (record->ExceptionCode != kDebugPrintException || record->NumberParameters < 2) return EXCEPTION_CONTINUE_SEARCH;
    const char *text = reinterpret_cast<const char *>(record->ExceptionInformation[1]);
    const ULONG_PTR length = record->ExceptionInformation[0];  // with the terminator
    if (text && length > 1) Pieces().emplace_back(text, length - 1);
    return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

void StartTraceCapture() { AddVectoredExceptionHandler(1, CatchDebugOutput); }

std::vector<std::string> TakeTracePieces()
{
    std::vector<std::string> taken;
    taken.swap(Pieces());
    return taken;
}

}  // namespace surrogate
