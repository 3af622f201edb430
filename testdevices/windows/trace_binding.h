// trace_binding.h - under Windows, the library's debugger output recorded
// on its way out.
#ifndef TESTDEVICES_TRACE_BINDING_H
#define TESTDEVICES_TRACE_BINDING_H

#include <windows.h>

// Points module's import of OutputDebugStringA at a function that records
// each piece (TheTrace()) and passes it on to the real call.  Meant for the
// library, not the test program.  False without a readable import table.
bool BindTraceRecord(HMODULE module);

#endif  // TESTDEVICES_TRACE_BINDING_H
