// debug_output_catcher.h - the library's trace read in its own process,
// without a debugger: OutputDebugStringA raises an exception that a
// vectored handler sees before any debugger would.  Shared by the test
// harness and the field tool, which both put the test devices in front of
// the real DLL and read what it traced.
#ifndef TESTDEVICES_DEBUG_OUTPUT_CATCHER_H
#define TESTDEVICES_DEBUG_OUTPUT_CATCHER_H

#include <windows.h>

#include <string>
#include <vector>

namespace debug_output {

// OutputDebugStringA raises this; ExceptionInformation[0] is the length with
// the terminator, [1] the text.
const DWORD kDebugPrintException = 0x40010006;

// Every piece caught since the process started or the caller last cleared it.
inline std::vector<std::string> &CaughtPieces()
{
    static std::vector<std::string> pieces;
    return pieces;
}

inline LONG CALLBACK CatchDebugOutput(EXCEPTION_POINTERS *info)
{
    const EXCEPTION_RECORD *record = info->ExceptionRecord;
    if (record->ExceptionCode != kDebugPrintException || record->NumberParameters < 2) return EXCEPTION_CONTINUE_SEARCH;
    const char *text = reinterpret_cast<const char *>(record->ExceptionInformation[1]);
    const ULONG_PTR length = record->ExceptionInformation[0];
    if (text) CaughtPieces().push_back(length > 0 ? std::string(text, length - 1) : std::string(text));
    return EXCEPTION_CONTINUE_EXECUTION;
}

// Installs the handler once, first in line; call it before the library loads
// to see the pieces its load entry writes.
inline void StartCatching()
{
    static PVOID handler = AddVectoredExceptionHandler(1, CatchDebugOutput);
    (void)handler;
}

}  // namespace debug_output

#endif  // TESTDEVICES_DEBUG_OUTPUT_CATCHER_H
