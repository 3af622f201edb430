// process.cpp - per-thread last error, the tick count and Sleep.
#include "sim_internal.h"

#include <atomic>
#include <cerrno>
#include <ctime>

namespace {

thread_local DWORD t_lastError = ERROR_SUCCESS;
// Each thread is numbered at its first question, never 0 (which no real
// thread has either).
std::atomic<DWORD> g_lastThreadId{0};
thread_local DWORD t_threadId = 0;
const DWORD kProcessId = 0x1000;  // the one process the sim runs

}  // namespace

namespace sim {
namespace internal {

DWORD CurrentProcessId() { return kProcessId; }

DWORD CurrentThreadId()
{
    if (t_threadId == 0) t_threadId = ++g_lastThreadId;
    return t_threadId;
}

}  // namespace internal
}  // namespace sim

extern "C" SIM_API DWORD WINAPI GetLastError(void) { return t_lastError; }

extern "C" SIM_API void WINAPI SetLastError(DWORD error) { t_lastError = error; }

extern "C" SIM_API DWORD WINAPI GetCurrentProcessId(void)
{
    sim::internal::ShouldFail("GetCurrentProcessId");
    return sim::internal::CurrentProcessId();
}

extern "C" SIM_API DWORD WINAPI GetCurrentThreadId(void)
{
    sim::internal::ShouldFail("GetCurrentThreadId");
    return sim::internal::CurrentThreadId();
}

// Milliseconds of a monotonic clock, wrapping at 32 bits as the real count does.
extern "C" SIM_API DWORD WINAPI GetTickCount(void)
{
    sim::internal::ShouldFail("GetTickCount");
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<DWORD>(ms);
}

extern "C" SIM_API void WINAPI Sleep(DWORD milliseconds)
{
    sim::internal::ShouldFail("Sleep");
    timespec wait{};
    wait.tv_sec = static_cast<time_t>(milliseconds / 1000u);
    wait.tv_nsec = static_cast<long>(milliseconds % 1000u) * 1000000L;
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}
