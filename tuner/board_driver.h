// board_driver.h - the channel to the board's kernel driver: the device, its
// four control codes and the control block that the driver shares with us.
#ifndef RIVUDAZU_BOARD_DRIVER_H
#define RIVUDAZU_BOARD_DRIVER_H

#include "core/platform.h"
#include "core/result_code.h"
#include "core/video_state.h"

#include <stddef.h>

#define BOARD_DEVICE_NAME "\\\\.\\KELO_VXD"

// Every request is synchronous and carries no input buffer.
enum BoardIoControl : DWORD {
    IOCTL_BOARD_LAST_STATUS = 0x55B6,  // out: 4-byte ResultCode
    IOCTL_BOARD_VIDEO_SIZES = 0x55B8,  // out: 4-byte size mask
    IOCTL_BOARD_COMMAND = 0x55BB,      // no buffers: carry out the posted command
    IOCTL_BOARD_GET_BLOCK = 0x55BC,    // out: the address of the control block
};

enum BoardCommand : WORD {
    BOARD_CMD_CHANNEL = 85,
    BOARD_CMD_SOURCE = 86,
    BOARD_CMD_MUTE = 87,
    BOARD_CMD_PICTURE = 89,
    BOARD_CMD_SIGNAL_LOCK = 95,
};

// Sub-codes of BOARD_CMD_PICTURE (the low half of its parameter); 1 is unused.
enum PictureControl : WORD {
    PICTURE_BRIGHTNESS = 0,
    PICTURE_HUE = 2,
    PICTURE_SATURATION = 3,
    PICTURE_CONTRAST = 4,
};

enum : DWORD { BOARD_BLOCK_MAGIC = 0x4B414453u };  // bytes 53 44 41 4B in memory order
enum : WORD { BOARD_COMMAND_WORD = 0x55BD };
// Command arguments travel as 16-bit numbers: only these bits are posted.
enum : DWORD { BOARD_VALUE_MASK = 0xFFFFu };

// Memory of the board driver, little-endian and byte-packed.  Only the named
// fields are ours to touch; the rest belongs to the driver, which may make the
// block longer than the part we rely on.
#pragma pack(push, 1)
struct BoardControlBlock {
    DWORD headMagic;       // 0
    BYTE driverOwn0[4];    // 4
    DWORD status;          // 8: result of the last command
    BYTE driverOwn1[116];  // 12
    BYTE commandId;        // 128
    BYTE driverOwn2[5];    // 129
    DWORD parameter;       // 134: argument, or the reply of a query
    WORD commandWord;      // 138
    BYTE driverOwn3[2];    // 140
    DWORD tailMagic;       // 142
};
#pragma pack(pop)

#define BOARD_BLOCK_FIELD(field, offset, size)                                               \
    static_assert(offsetof(BoardControlBlock, field) == (offset), "control block: " #field); \
    static_assert(sizeof(BoardControlBlock::field) == (size), "control block: " #field)
BOARD_BLOCK_FIELD(headMagic, 0, 4);
BOARD_BLOCK_FIELD(driverOwn0, 4, 4);
BOARD_BLOCK_FIELD(status, 8, 4);
BOARD_BLOCK_FIELD(driverOwn1, 12, 116);
BOARD_BLOCK_FIELD(commandId, 128, 1);
BOARD_BLOCK_FIELD(driverOwn2, 129, 5);
BOARD_BLOCK_FIELD(parameter, 134, 4);
BOARD_BLOCK_FIELD(commandWord, 138, 2);
BOARD_BLOCK_FIELD(driverOwn3, 140, 2);
BOARD_BLOCK_FIELD(tailMagic, 142, 4);
#undef BOARD_BLOCK_FIELD
static_assert(sizeof(BoardControlBlock) == 146, "control block: size");
static_assert(alignof(BoardControlBlock) == 1, "control block: packed");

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
