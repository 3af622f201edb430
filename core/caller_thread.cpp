// caller_thread.cpp - the one-thread rule, checked: a window's messages are
// handled on the thread that made it, so a message the library sends to it
// from any other thread waits until that thread takes its messages, for ever
// when it never does.  A call from another thread is refused before anything
// is sent.
#include "core/caller_thread.h"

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

}  // namespace

ResultCode RefuseCallerThread(DWORD caller) { return Refuse(caller, g_video.windowThread, false); }

ResultCode RefuseOtherHostThread(HWND host)
{
    // A host window of another process (a bridge's) is never waited on: its
    // messages are not the library's to send.  A handle that is no window
    // (no owner) is left to the bring-up's own check.
    DWORD process = 0;
    const DWORD owner = GetWindowThreadProcessId(host, &process);
    const DWORD caller = GetCurrentThreadId();
    if (owner == 0 || owner == caller || process != GetCurrentProcessId()) return 0;
    return Refuse(caller, owner, true);
}
