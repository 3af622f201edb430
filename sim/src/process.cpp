// process.cpp - per-thread last error, the tick count and Sleep.
#include "sim_internal.h"

#include <cerrno>
#include <ctime>

namespace {

thread_local DWORD t_lastError = ERROR_SUCCESS;

}  // namespace

extern "C" SIM_API DWORD WINAPI GetLastError(void) { return t_lastError; }

extern "C" SIM_API void WINAPI SetLastError(DWORD error) { t_lastError = error; }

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
