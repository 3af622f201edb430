// board_driver.cpp - opening and closing the board driver and asking for its
// last status (the command channel is inline in board_driver.h).
#include "tuner/board_driver.h"
#include "core/result_code.h"
#include "tuner/board_driver_trace.h"

#include "core/trace.h"
#include "core/video_state.h"

namespace {

// The open's failures, which the field tool reads too, are in board_driver_trace.h.
const char T_LAST_STATUS_CALL[] = "Error on GetLastError Call to VxD\n";

ResultCode FailOpen(const char *trace)
{
    DebugTrace(trace);
    CloseBoardDriver();
    return VERR_BOARD_NOT_OPEN;
}

}  // namespace

ResultCode OpenBoardDriver(void)
{
    // A bring-up that failed after an earlier open, with no teardown since,
    // still holds that device: close it rather than lose the handle.
    CloseBoardDriver();

    g_video.boardDevice = CreateFileA(BOARD_DEVICE_NAME, GENERIC_READ | GENERIC_WRITE, 0, 0, OPEN_EXISTING, 0, 0);
    if (g_video.boardDevice == INVALID_HANDLE_VALUE || g_video.boardDevice == 0) {
        g_video.boardDevice = 0;
        DebugTrace(T_CANNOT_OPEN);
        return VERR_BOARD_NOT_OPEN;
    }

    // The driver writes the block's address straight into controlBlock; the
    // address is as wide as a pointer of this process (4 bytes on Win32).
    if (!SendBoardRequest(IOCTL_BOARD_GET_BLOCK, &g_video.controlBlock, sizeof(BoardControlBlock *)))
        return FailOpen(T_NO_BLOCK);

    // A driver that answered without an address has handed us no block: that
    // is as unusable as a block with the wrong magic, and reading it would crash.
    const BoardControlBlock *block = g_video.controlBlock;
    if (block && block->headMagic == BOARD_BLOCK_MAGIC && block->tailMagic == BOARD_BLOCK_MAGIC) return 0;
    return FailOpen(T_CORRUPTED);
}

void CloseBoardDriver(void)
{
    if (g_video.boardDevice) CloseHandle(g_video.boardDevice);
    g_video.boardDevice = 0;
    g_video.controlBlock = 0;
}

ResultCode BoardLastStatus(void)
{
    if (g_video.plugin) return 0;
    if (!g_video.boardDevice) return VERR_BOARD_NOT_OPEN;

    // A driver that completes the request without writing leaves this preset.
    DWORD status = VERR_BOARD_NOT_OPEN;
    if (!SendBoardRequest(IOCTL_BOARD_LAST_STATUS, &status, sizeof status)) {
        DebugTrace(T_LAST_STATUS_CALL);
        return VERR_BOARD_CALL;
    }
    return status;
}

void PresetBoardStatus(DWORD status)
{
    if (g_video.controlBlock) g_video.controlBlock->status = status;
}
