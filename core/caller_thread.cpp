// caller_thread.cpp - the one-thread rule, checked: a window's messages are
// handled on the thread that made it, so a message the library sends to it
// from any other thread waits until that thread takes its messages, for ever
// when it never does.  A call from another thread is refused before anything
// is sent.
#include "core/caller_thread.h"

#include "core/bridged_caller.h"
#include "core/trace.h"
#include "core/video_state.h"

namespace {

constexpr char T_WRONG_THREAD_VIDEO[] = "Call from thread %lu refused: the video windows belong to thread %lu\n";
constexpr char T_WRONG_THREAD_HOST[] = "Call from thread %lu refused: the host window belongs to thread %lu\n";

// Names the calling thread and the one whose window it is.
ResultCode Refuse(DWORD caller, DWORD owner, bool hostWindow)
{
    if (hostWindow)
        TRACE_FITTING_LINE(0, T_WRONG_THREAD_HOST, caller, owner);
    else
        TRACE_FITTING_LINE(0, T_WRONG_THREAD_VIDEO, caller, owner);
    return VERR_WRONG_THREAD;
}

// The surrogate's record of the call; null in a host's own process.
const volatile BridgedCaller *g_bridgedCaller;

}  // namespace

DWORD CallerThread(void) { return g_bridgedCaller ? g_bridgedCaller->thread : GetCurrentThreadId(); }

ResultCode RefuseCallerThread(DWORD caller)
{
    if (g_bridgedCaller) caller = g_bridgedCaller->thread;
    return caller == g_video.windowThread ? 0 : Refuse(caller, g_video.windowThread, false);
}

ResultCode RefuseOtherHostThread(HWND host)
{
    // A host window of another process is never waited on: its messages
    // are not the library's to send.  A handle that is no window (no owner)
    // is left to the bring-up's own check.  In the surrogate the host's
    // process is the caller's.
    // Looked for at each bring-up until found (a host's own program has none).
    if (!g_bridgedCaller)
        g_bridgedCaller = reinterpret_cast<const volatile BridgedCaller *>(
            GetProcAddress(GetModuleHandleA(nullptr), RIVUDAZU_BRIDGED_CALLER));
    DWORD process = 0;
    const DWORD owner = GetWindowThreadProcessId(host, &process);
    const DWORD caller = CallerThread();
    const DWORD callerProcess = g_bridgedCaller ? g_bridgedCaller->process : GetCurrentProcessId();
    if (owner == 0 || owner == caller || process != callerProcess) return 0;
    return Refuse(caller, owner, true);
}
