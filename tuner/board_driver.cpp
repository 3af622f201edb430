// board_driver.cpp - opening and closing the board driver and asking for its
// last status (the command channel is inline in board_driver.h).
#include "tuner/board_driver.h"

#include "core/trace.h"
#include "core/video_state.h"

namespace {

const char kTraceCannotOpen[] = "Cannot open VxD\n";
const char kTraceNoBlock[] = "Can't Get VxDControl Pointer\n";
const char kTraceCorrupted[] = "VxD Control Structure Corrupted\n";
const char kTraceLastStatusCall[] = "Error on GetLastError Call to VxD\n";

DWORD FailOpen(const char *trace)
{
    DebugTrace(trace);
    CloseBoardDriver();
    return VERR_BOARD_NOT_OPEN;
}

}  // namespace

DWORD OpenBoardDriver(void)
{
    // A bring-up that failed after an earlier open, with no teardown since,
    // still holds that device: close it rather than lose the handle.
    CloseBoardDriver();

    g_video.boardDevice = CreateFileA(BOARD_DEVICE_NAME, GENERIC_READ | GENERIC_WRITE, 0, 0, OPEN_EXISTING, 0, 0);
    if (g_video.boardDevice == INVALID_HANDLE_VALUE || g_video.boardDevice == 0) {
        g_video.boardDevice = 0;
        DebugTrace(kTraceCannotOpen);
        return VERR_BOARD_NOT_OPEN;
    }

    // The driver writes the block's address straight into controlBlock; the
    // address is as wide as a pointer of this process (4 bytes on Win32).
    if (!SendBoardRequest(IOCTL_BOARD_GET_BLOCK, &g_video.controlBlock, sizeof(BoardControlBlock *)))
        return FailOpen(kTraceNoBlock);

    // A driver that answered without an address has handed us no block: that
    // is as unusable as a block with the wrong magic, and reading it would crash.
    const BoardControlBlock *block = g_video.controlBlock;
    if (block && block->headMagic == BOARD_BLOCK_MAGIC && block->tailMagic == BOARD_BLOCK_MAGIC) return 0;
    return FailOpen(kTraceCorrupted);
}

void CloseBoardDriver(void)
{
    if (g_video.boardDevice) CloseHandle(g_video.boardDevice);
    g_video.boardDevice = 0;
    g_video.controlBlock = 0;
}

DWORD BoardLastStatus(void)
{
    if (g_video.plugin) return 0;
    if (!g_video.boardDevice) return VERR_BOARD_NOT_OPEN;

    // A driver that completes the request without writing leaves this preset.
    DWORD status = VERR_BOARD_NOT_OPEN;
    if (!SendBoardRequest(IOCTL_BOARD_LAST_STATUS, &status, sizeof status)) {
        DebugTrace(kTraceLastStatusCall);
        return VERR_BOARD_CALL;
    }
    return status;
}

void PresetBoardStatus(DWORD status)
{
    if (g_video.controlBlock) g_video.controlBlock->status = status;
}
