// caller_thread.h - refusing a call from a thread that does not own the
// windows it would use.
#ifndef RIVUDAZU_CALLER_THREAD_H
#define RIVUDAZU_CALLER_THREAD_H

#include "core/platform.h"
#include "core/result_code.h"

// 0 when the calling thread owns the video windows (or there are none);
// otherwise VERR_WRONG_THREAD, traced with both threads.
ResultCode RefuseOtherThread(void);

// The same for the host window of a bring-up: the video parent window would
// belong to the calling thread, not to the host window's.
ResultCode RefuseOtherHostThread(HWND host);

#endif  // RIVUDAZU_CALLER_THREAD_H
