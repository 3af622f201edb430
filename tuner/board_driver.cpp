// board_driver.cpp - opening the board driver, posting commands into its
// control block and asking for its last status.
#include "tuner/board_driver.h"

#include "core/trace.h"
#include "core/video_state.h"

namespace {

const char kTraceCannotOpen[] = "Cannot open VxD\n";
const char kTraceNoBlock[] = "Can't Get VxDControl Pointer\n";
const char kTraceCorrupted[] = "VxD Control Structure Corrupted\n";
const char kTraceLastStatusCall[] = "Error on GetLastError Call to VxD\n";

// Writes the command into the block and has the driver carry it out; the
// driver leaves its status (and a query's reply) in the block before the
// request returns.  False when the request itself failed.
bool RunPostedCommand(BoardControlBlock *block, WORD command)
{
    block->commandWord = BOARD_COMMAND_WORD;
    block->commandId = static_cast<BYTE>(command & 0xFFu);
    return SendBoardRequest(IOCTL_BOARD_COMMAND, 0, 0) != FALSE;
}

DWORD FailOpen(const char *trace)
{
    DebugTrace(trace);
    CloseBoardDriver();
    return VERR_BOARD_NOT_OPEN;
}

}  // namespace

BOOL SendBoardRequest(DWORD code, void *output, DWORD outputSize)
{
    // The byte count is never examined, but the platform wants somewhere to
    // put it.
    DWORD returned = 0;
    return DeviceIoControl(g_video.boardDevice, code, 0, 0, output, outputSize, &returned, 0);
}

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

DWORD BoardSetCommand(WORD command, LONG value, LONG highValue)
{
    // The handle is not tested: it is set and cleared together with the block.
    BoardControlBlock *block = g_video.controlBlock;
    if (!block) return VERR_BOARD_NOT_OPEN;

    const DWORD low = static_cast<DWORD>(value) & BOARD_VALUE_MASK;
    DWORD parameter;
    switch (command) {
    case BOARD_CMD_CHANNEL:
    case BOARD_CMD_SOURCE:
    case BOARD_CMD_MUTE:
        parameter = low;
        break;
    case BOARD_CMD_PICTURE:
        parameter = ((static_cast<DWORD>(highValue) & BOARD_VALUE_MASK) << 16) | low;
        break;
    default:
        return VERR_BAD_COMMAND;
    }
    // The id goes in last, once the rest of the command is in place.
    block->parameter = parameter;
    if (!RunPostedCommand(block, command)) return VERR_BOARD_CALL;
    return block->status;
}

DWORD BoardQueryCommand(WORD command, DWORD *reply)
{
    BoardControlBlock *block = g_video.controlBlock;
    if (!block) return VERR_BOARD_NOT_OPEN;
    if (command != BOARD_CMD_SIGNAL_LOCK) return VERR_BAD_COMMAND;

    // parameter is the driver's to fill with the reply: we do not write it.
    if (!RunPostedCommand(block, command)) return VERR_BOARD_CALL;
    *reply = block->parameter;
    return block->status;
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
