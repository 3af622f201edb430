// trace_binding.cpp - the library's OutputDebugStringA through the trace record.
#include "testdevices/windows/trace_binding.h"

#include "common/proc_cast.h"
#include "testdevices/trace_record.h"
#include "testdevices/windows/import_binding.h"

namespace {

typedef void(WINAPI *OutputDebugStringAProc)(LPCSTR);

// Taken from kernel32 itself, as a redirected slot may point at us.
OutputDebugStringAProc RealOutputDebugStringA()
{
    static const OutputDebugStringAProc real =
        ProcCast<OutputDebugStringAProc>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "OutputDebugStringA"));
    return real;
}

void WINAPI RecordedOutputDebugStringA(LPCSTR text)
{
    RecordTracePiece(text);
    if (RealOutputDebugStringA()) RealOutputDebugStringA()(text);
}

}  // namespace

bool BindTraceRecord(HMODULE module)
{
    RealOutputDebugStringA();  // before any slot points here
    const ImportRedirect redirect = {"OutputDebugStringA", ProcCast<FARPROC>(&RecordedOutputDebugStringA)};
    return RedirectImports(module, "kernel32.dll", &redirect, 1) >= 0;
}
