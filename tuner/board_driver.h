// board_driver.h - the channel to the board's kernel driver: the device, its
// four control codes and the control block that the driver shares with us.
#ifndef RIVUDAZU_BOARD_DRIVER_H
#define RIVUDAZU_BOARD_DRIVER_H

#include "core/platform.h"

#define BOARD_DEVICE_NAME "\\\\.\\KELO_VXD"

enum BoardIoControl {
    IOCTL_BOARD_LAST_STATUS = 0x55B6,
    IOCTL_BOARD_VIDEO_SIZES = 0x55B8,
    IOCTL_BOARD_COMMAND = 0x55BB,
    IOCTL_BOARD_GET_BLOCK = 0x55BC,
};

enum BoardCommand {
    BOARD_CMD_CHANNEL = 85,
    BOARD_CMD_SOURCE = 86,
    BOARD_CMD_MUTE = 87,
    BOARD_CMD_PICTURE = 89,
    BOARD_CMD_SIGNAL_LOCK = 95,
};

enum PictureControl {
    PICTURE_BRIGHTNESS = 0,
    PICTURE_HUE = 2,
    PICTURE_SATURATION = 3,
    PICTURE_CONTRAST = 4,
};

enum : DWORD { BOARD_BLOCK_MAGIC = 0x4B414453u };
enum : WORD { BOARD_COMMAND_WORD = 0x55BD };

// Memory of the board driver, little-endian and byte-packed.  Only the named
// fields are ours to touch; the rest belongs to the driver.
#pragma pack(push, 1)
struct BoardControlBlock {
    DWORD headMagic;            // 0
    BYTE driverOwn0[4];         // 4
    DWORD status;               // 8: result of the last command
    BYTE driverOwn1[116];       // 12
    BYTE commandId;             // 128
    BYTE driverOwn2[5];         // 129
    DWORD parameter;            // 134: argument, or the reply of a query
    WORD commandWord;           // 138
    DWORD tailMagic;            // 142
};
#pragma pack(pop)

static_assert(offsetof(BoardControlBlock, headMagic) == 0, "control block layout");
static_assert(offsetof(BoardControlBlock, status) == 8, "control block layout");
static_assert(offsetof(BoardControlBlock, commandId) == 128, "control block layout");
static_assert(offsetof(BoardControlBlock, parameter) == 134, "control block layout");
static_assert(offsetof(BoardControlBlock, commandWord) == 138, "control block layout");
static_assert(offsetof(BoardControlBlock, tailMagic) == 142, "control block layout");
static_assert(sizeof(BoardControlBlock) == 146, "control block layout");

// Opens "\\.\KELO_VXD", gets and validates the control block.
DWORD OpenBoardDriver(void);
// Closes the device if open and clears boardDevice and controlBlock.
void CloseBoardDriver(void);
// Posts a set command (85, 86, 87, 89) and returns the driver's status.
DWORD BoardSetCommand(WORD command, LONG value, LONG highValue);
// Posts the signal-lock query (95); on a request that went through stores
// parameter in reply and returns the driver's status.
DWORD BoardQueryCommand(WORD command, DWORD *reply);
// The driver's last status; 0 while a plug-in is loaded.
DWORD BoardLastStatus(void);

#endif  // RIVUDAZU_BOARD_DRIVER_H
