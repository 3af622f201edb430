// board_driver.h - the library's channel to the board's kernel driver: the
// device it holds open and the commands it posts into the shared control
// block (the driver's own definitions are in board_protocol.h).
#ifndef RIVUDAZU_BOARD_DRIVER_H
#define RIVUDAZU_BOARD_DRIVER_H

#include "core/platform.h"
#include "core/result_code.h"
#include "core/video_state.h"
#include "tuner/board_protocol.h"

// Opens "\\.\KELO_VXD", gets and validates the control block.  0 with
// boardDevice and controlBlock set, or VERR_BOARD_NOT_OPEN with both cleared.
ResultCode OpenBoardDriver(void);
// Closes the device if open and clears boardDevice and controlBlock.
void CloseBoardDriver(void);
// Sends one synchronous request with no input on boardDevice; the output,
// if any, is the caller's.  FALSE when the platform reports it failed.
inline BOOL SendBoardRequest(DWORD code, void *output, DWORD outputSize)
{
    // The byte count is never examined, but the platform wants somewhere to
    // put it.
    DWORD returned = 0;
    return DeviceIoControl(g_video.boardDevice, code, 0, 0, output, outputSize, &returned, 0);
}

// Writes the command into the block and has the driver carry it out; the
// driver leaves its status (and a query's reply) in the block before the
// request returns.  False when the request itself failed.
inline bool RunPostedCommand(BoardControlBlock *block, WORD command)
{
    block->commandWord = BOARD_COMMAND_WORD;
    block->commandId = static_cast<BYTE>(command & 0xFFu);
    return SendBoardRequest(IOCTL_BOARD_COMMAND, 0, 0) != FALSE;
}

// The command channel is defined here, in the header, because it is the whole
// of every board setter's work: each setter compiles to its own checks and
// one DeviceIoControl, with no calls in between.

// Posts a set command (85, 86, 87, 89) and returns the driver's status, or
// VERR_BOARD_NOT_OPEN, VERR_BAD_COMMAND or VERR_BOARD_CALL.  Only the low 16
// bits of value and highValue are used; highValue only for BOARD_CMD_PICTURE.
inline ResultCode BoardSetCommand(WORD command, LONG value, LONG highValue)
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

// Posts the signal-lock query (95); on a request that went through stores
// parameter in reply and returns the driver's status.  VERR_BOARD_NOT_OPEN,
// VERR_BAD_COMMAND or VERR_BOARD_CALL leave reply unwritten.
inline ResultCode BoardQueryCommand(WORD command, DWORD *reply)
{
    BoardControlBlock *block = g_video.controlBlock;
    if (!block) return VERR_BOARD_NOT_OPEN;
    if (command != BOARD_CMD_SIGNAL_LOCK) return VERR_BAD_COMMAND;

    // parameter is the driver's to fill with the reply: we do not write it.
    if (!RunPostedCommand(block, command)) return VERR_BOARD_CALL;
    *reply = block->parameter;
    return block->status;
}

// The driver's last status; 0 while a plug-in is loaded; VERR_BOARD_NOT_OPEN
// or VERR_BOARD_CALL.
ResultCode BoardLastStatus(void);
// Writes status into the control block, when there is one, so that a status
// still equal to it later shows that the driver did not answer meanwhile.
void PresetBoardStatus(DWORD status);

#endif  // RIVUDAZU_BOARD_DRIVER_H
