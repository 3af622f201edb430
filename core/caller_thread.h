// caller_thread.h - refusing a call from a thread that does not own the
// windows it would use.
#ifndef RIVUDAZU_CALLER_THREAD_H
#define RIVUDAZU_CALLER_THREAD_H

#include "core/platform.h"
#include "core/result_code.h"
#include "core/video_state.h"

// Traces that the caller is not the video windows' thread: VERR_WRONG_THREAD
// (in the surrogate: 0 when the record's thread is theirs).
ResultCode RefuseCallerThread(DWORD caller);

// The thread the current call comes from, as the host sees it: in the
// bridge's surrogate, the host's thread in its record (core/bridged_caller.h).
DWORD CallerThread(void);

// 0 when the calling thread owns the video windows (or there are none);
// otherwise VERR_WRONG_THREAD, traced with both threads.  Inline: every
// export that uses the windows or devices pays it.  Without a video parent
// window there is nothing to wait for; its owner is kept from its creation
// (what GetWindowThreadProcessId would answer), so that the check costs one
// platform call.  In the surrogate the owner is a host's thread, which the
// surrogate's own never is (thread ids are unique in the system): the
// record's thread is compared out of line, and a host's process pays nothing.
inline ResultCode RefuseOtherThread(void)
{
    if (!g_video.parentWindow) return 0;
    const DWORD caller = GetCurrentThreadId();
    return caller == g_video.windowThread ? 0 : RefuseCallerThread(caller);
}

// The same for the host window of a bring-up: the video parent window would
// belong to the calling thread, not to the host window's.  Looks for the
// surrogate's record first (a bring-up comes before any window to check).
ResultCode RefuseOtherHostThread(HWND host);

#endif  // RIVUDAZU_CALLER_THREAD_H
