// board_model.h - test device standing in for the board's kernel driver
// behind "\\.\KELO_VXD".  Scripted by a test, it records every request.
//
// The model knows nothing of handles: the binding of each platform (the sim's
// device table, or the redirected imports under Windows) turns opens, control
// requests and closes of the device into OnOpen / OnControl / OnClose.
#ifndef TESTDEVICES_BOARD_MODEL_H
#define TESTDEVICES_BOARD_MODEL_H

#include "core/platform.h"
#include "testdevices/device_knobs.h"
#include "testdevices/one_shot_faults.h"
#include "tuner/board_protocol.h"

#include <map>
#include <set>
#include <vector>

// One IOCTL_BOARD_COMMAND as the driver found it in the control block.
struct BoardCommandRecord {
    BYTE commandId;
    DWORD parameter;
    WORD commandWord;
    DWORD statusBefore;  // what `status` held when the request arrived
};

// One device I/O control request, whatever its code.
struct BoardRequestRecord {
    DWORD code;
    bool hasInput;  // an input buffer was passed
    DWORD inSize;
    bool hasOutput;
    DWORD outSize;
    bool hasReturned;  // a bytes-returned pointer was passed
    bool failed;       // the request returned FALSE
};

struct BoardOpenRecord {
    DWORD access;
    DWORD share;
    DWORD disposition;
    DWORD flags;
    bool refused;
};

class BoardModel {
public:
    // Bytes the block's driver-owned fields are filled with, so that a write
    // by the library to a byte it does not own shows (DriverBytesUntouched).
    enum : BYTE { DRIVER_FILL = 0xA5 };

    enum class LastStatus {
        ReportBlockStatus,  // writes what `status` holds (the default)
        Answer,             // writes lastStatusAnswer
        Fail,               // the request fails
        NoWrite,            // completes without writing its output
    };

    // --- script (Reset() restores these defaults)
    // The knobs of the kit's board table (refuseOpen, ..., videoSizes,
    // statusOnCaptureConnect), with their defaults.
    RTD_BOARD_SCRIPT_KNOBS(TESTDEVICE_KNOB_FIELD)
    std::set<int> failCommand;           // command ids whose IOCTL_BOARD_COMMAND fails
    FailuresById<int> failCommandNext;   // command ids whose next IOCTL_BOARD_COMMAND requests fail
    std::map<int, DWORD> commandStatus;  // command id -> status written (default 0)
    std::set<int> keepStatus;            // command ids after which `status` is left as it was
    // command id -> value written into `parameter` after the command; by
    // default BOARD_CMD_SIGNAL_LOCK answers as the table's inSync.
    std::map<int, DWORD> commandReply = {{BOARD_CMD_SIGNAL_LOCK, RTD_BOARD_SCRIPT_KNOBS(TESTDEVICE_SYNC_DEFAULT)}};

    // --- record
    std::vector<BoardOpenRecord> opens;  // every open of the device, refused ones too
    int closes = 0;
    std::vector<BoardRequestRecord> requests;  // every control request, in order
    std::vector<BoardCommandRecord> commands;  // every IOCTL_BOARD_COMMAND, in order
    int blockHandedOut = 0;                    // successful IOCTL_BOARD_GET_BLOCK requests

    BoardModel();
    // Back to a model as constructed: the defaults above, nothing recorded.
    void Reset();
    // The defaults and nothing recorded, but the device as the library holds
    // it now: its open handles and the block with what is written in it.
    void ResetKeepingDevice();
    // Every record cleared; the script stays.
    void ClearRecords();

    // --- reading back
    int OpenHandles() const { return openHandles_; }
    bool IsOpen() const { return openHandles_ > 0; }
    // The block the model hands out (also before any open).
    BoardControlBlock *Block() { return reinterpret_cast<BoardControlBlock *>(block_); }
    // The control codes of `requests`, in order.
    std::vector<DWORD> RequestCodes() const;
    // The command ids of `commands`, in order.
    std::vector<int> CommandIds() const;
    // True while every byte of the block that belongs to the driver still
    // holds DRIVER_FILL (the library touches only its named fields).
    bool DriverBytesUntouched() const;

    // Called by the capture model when a capture driver is asked to connect.
    void OnCaptureConnect();

    // --- the device, with the driver's semantics
    // True: the open succeeds.  False: it is refused.
    bool OnOpen(DWORD access, DWORD share, DWORD disposition, DWORD flags);
    // The control request; FALSE when it fails.
    BOOL OnControl(DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize, LPDWORD returned);
    void OnClose();

private:
    void FillBlock();
    // OnControl without the record.
    BOOL Control(DWORD code, LPVOID out, DWORD outSize, LPDWORD returned);

    alignas(8) unsigned char block_[256] = {};
    int openHandles_ = 0;
};

BoardModel &TheBoard();

#endif  // TESTDEVICES_BOARD_MODEL_H
