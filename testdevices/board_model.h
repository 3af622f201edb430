// board_model.h - test device standing in for the board's kernel driver
// behind "\\.\KELO_VXD".  Scripted by a test, it records every request.
#ifndef TESTDEVICES_BOARD_MODEL_H
#define TESTDEVICES_BOARD_MODEL_H

#include "core/platform.h"
#include "tuner/board_driver.h"

#include <map>
#include <vector>

struct BoardCommandRecord {
    BYTE commandId;
    DWORD parameter;
    WORD commandWord;
};

class BoardModel {
public:
    // --- script (Reset() restores these defaults)
    bool refuseOpen = false;        // CreateFileA fails
    bool failGetBlock = false;      // IOCTL_BOARD_GET_BLOCK fails
    bool badHeadMagic = false;      // block carries a wrong headMagic
    bool badTailMagic = false;      // block carries a wrong tailMagic
    std::map<int, bool> failCommand;      // command id -> IOCTL_BOARD_COMMAND fails
    std::map<int, DWORD> commandStatus;   // command id -> status written (default 0)
    DWORD signalLockReply = 1;            // parameter written by BOARD_CMD_SIGNAL_LOCK
    enum class LastStatus { ReportBlockStatus, Answer, Fail, NoWrite };
    LastStatus lastStatusMode = LastStatus::ReportBlockStatus;  // default: what `status` holds
    DWORD lastStatusAnswer = 0;           // for LastStatus::Answer
    bool failVideoSizes = false;
    DWORD videoSizes = 0x1F;
    // While a capture driver connects, the board may write `status`
    // (has value) or leave it untouched (the default).
    bool writeStatusOnCaptureConnect = false;
    DWORD statusOnCaptureConnect = 0;

    // --- record
    std::vector<BoardCommandRecord> commands;  // every IOCTL_BOARD_COMMAND, in order
    std::vector<DWORD> ioctls;                 // every control code received, in order
    int opens = 0;
    int closes = 0;

    void Reset();
    bool IsOpen() const { return openHandles_ > 0; }
    BoardControlBlock *Block() { return reinterpret_cast<BoardControlBlock *>(block_); }

    // Called by the capture model when a capture driver connects.
    void OnCaptureConnect();

    // The device calls, with Win32 semantics, for handles of this device.
    HANDLE Open(LPCSTR name, DWORD access, DWORD share, DWORD disposition, DWORD flags);
    BOOL Control(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                 LPDWORD returned);
    BOOL Close(HANDLE device);
    bool Owns(HANDLE handle) const;

private:
    alignas(8) unsigned char block_[256] = {};
    int openHandles_ = 0;
};

BoardModel &TheBoard();

#endif  // TESTDEVICES_BOARD_MODEL_H
