// board_protocol.h - what the board's kernel driver defines: its device name,
// its four control codes, its command ids and the control block it shares.
// The driver's facts alone, with no state of ours, so that the library and
// the test devices that stand in for the driver read one definition.
#ifndef RIVUDAZU_BOARD_PROTOCOL_H
#define RIVUDAZU_BOARD_PROTOCOL_H

#include "core/platform.h"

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

#endif  // RIVUDAZU_BOARD_PROTOCOL_H
