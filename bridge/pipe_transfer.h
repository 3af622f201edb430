// pipe_transfer.h - moving a whole buffer over an overlapped pipe, chunk by
// chunk; each side waits for a chunk in its own way (the host's while it
// handles the messages sent to its windows, the surrogate's while it watches
// its host), so the wait is the caller's.
#ifndef RIVUDAZU_BRIDGE_PIPE_TRANSFER_H
#define RIVUDAZU_BRIDGE_PIPE_TRANSFER_H

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace bridge {

// finish(overlapped, &done): waits for the chunk started with it; false when
// the wait gives up.  False when the pipe breaks or a chunk moves nothing.
template <class Finish>
bool TransferAll(HANDLE pipe, HANDLE event, bool write, uint8_t *bytes, size_t size, Finish finish)
{
    while (size > 0) {
        OVERLAPPED ov{};
        ov.hEvent = event;
        ResetEvent(ov.hEvent);
        const DWORD chunk = static_cast<DWORD>(size);
        const BOOL started =
            write ? WriteFile(pipe, bytes, chunk, nullptr, &ov) : ReadFile(pipe, bytes, chunk, nullptr, &ov);
        if (!started && GetLastError() != ERROR_IO_PENDING) return false;
        DWORD done = 0;
        if (!finish(ov, &done) || done == 0) return false;
        bytes += done;
        size -= done;
    }
    return true;
}

}  // namespace bridge

#endif  // RIVUDAZU_BRIDGE_PIPE_TRANSFER_H
