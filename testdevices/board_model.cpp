// board_model.cpp - the board driver test device: control block, requests, scripted answers.
#include "testdevices/board_model.h"
#include "testdevices/one_shot_faults.h"
#include "testdevices/picture_model.h"
#include "testdevices/signal_script.h"

#include <cstring>

namespace {

// Offsets of the bytes of the block that belong to the driver.
struct DriverRange {
    size_t offset;
    size_t size;
};
const DriverRange kDriverRanges[] = {
    {offsetof(BoardControlBlock, driverOwn0), sizeof(BoardControlBlock::driverOwn0)},
    {offsetof(BoardControlBlock, driverOwn1), sizeof(BoardControlBlock::driverOwn1)},
    {offsetof(BoardControlBlock, driverOwn2), sizeof(BoardControlBlock::driverOwn2)},
    {offsetof(BoardControlBlock, driverOwn3), sizeof(BoardControlBlock::driverOwn3)},
    {sizeof(BoardControlBlock), 256 - sizeof(BoardControlBlock)},  // the driver's tail beyond the layout
};

// A magic that is wrong in every byte.
const DWORD kWrongMagic = ~static_cast<DWORD>(BOARD_BLOCK_MAGIC);

void SetReturned(LPDWORD returned, DWORD count)
{
    if (returned) *returned = count;
}

}  // namespace

BoardModel &TheBoard()
{
    static BoardModel model;
    return model;
}

BoardModel::BoardModel() { FillBlock(); }

void BoardModel::Reset() { *this = BoardModel(); }

void BoardModel::ResetKeepingDevice()
{
    const int openHandles = openHandles_;
    unsigned char block[sizeof(block_)];
    std::memcpy(block, block_, sizeof(block));
    Reset();
    openHandles_ = openHandles;
    std::memcpy(block_, block, sizeof(block));
}

void BoardModel::ClearRecords()
{
    opens.clear();
    closes = 0;
    requests.clear();
    commands.clear();
    blockHandedOut = 0;
}

void BoardModel::FillBlock()
{
    std::memset(block_, DRIVER_FILL, sizeof(block_));
    BoardControlBlock *block = Block();
    block->headMagic = badHeadMagic ? kWrongMagic : BOARD_BLOCK_MAGIC;
    block->tailMagic = badTailMagic ? kWrongMagic : BOARD_BLOCK_MAGIC;
    block->status = 0;
    block->commandId = 0;
    block->parameter = 0;
    block->commandWord = 0;
}

std::vector<DWORD> BoardModel::RequestCodes() const
{
    std::vector<DWORD> codes;
    for (const BoardRequestRecord &request : requests) codes.push_back(request.code);
    return codes;
}

std::vector<int> BoardModel::CommandIds() const
{
    std::vector<int> ids;
    for (const BoardCommandRecord &command : commands) ids.push_back(command.commandId);
    return ids;
}

bool BoardModel::DriverBytesUntouched() const
{
    for (const DriverRange &range : kDriverRanges)
        for (size_t i = 0; i < range.size; ++i)
            if (block_[range.offset + i] != DRIVER_FILL) return false;
    return true;
}

void BoardModel::OnCaptureConnect()
{
    if (writeStatusOnCaptureConnect && IsOpen()) Block()->status = statusOnCaptureConnect;
}

bool BoardModel::OnOpen(DWORD access, DWORD share, DWORD disposition, DWORD flags)
{
    const bool refused = TheFaults().Take(FaultKind::BOARD_OPEN) || refuseOpen;
    opens.push_back(BoardOpenRecord{access, share, disposition, flags, refused});
    if (refused) return false;
    ++openHandles_;
    return true;
}

void BoardModel::OnClose()
{
    ++closes;
    if (openHandles_ > 0) --openHandles_;
}

BOOL BoardModel::OnControl(DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize, LPDWORD returned)
{
    const size_t record = requests.size();
    requests.push_back(
        BoardRequestRecord{code, in != nullptr, inSize, out != nullptr, outSize, returned != nullptr, false});
    // A slow driver: the request returns only after the delay, as a synchronous request does.
    if (answerDelay) Sleep(answerDelay);
    const BOOL result = Control(code, out, outSize, returned);
    requests[record].failed = !result;
    return result;
}

BOOL BoardModel::Control(DWORD code, LPVOID out, DWORD outSize, LPDWORD returned)
{
    SetReturned(returned, 0);
    BoardControlBlock *block = Block();

    switch (code) {
    case IOCTL_BOARD_GET_BLOCK: {
        // The address is pointer-sized: 4 bytes on Win32, 8 in a 64-bit sim.
        if (TheFaults().Take(FaultKind::BOARD_GET_BLOCK) || failGetBlock || !out || outSize < sizeof(void *))
            return FALSE;
        // A fresh block for each hand-out, with the magics as scripted now.
        FillBlock();
        void *address = nullBlock ? nullptr : block_;
        std::memcpy(out, &address, sizeof(address));
        SetReturned(returned, sizeof(address));
        ++blockHandedOut;
        return TRUE;
    }
    case IOCTL_BOARD_COMMAND: {
        BYTE id = block->commandId;
        const DWORD parameter = block->parameter;
        commands.push_back(BoardCommandRecord{id, parameter, block->commandWord, block->status});
        // The id's own count goes first, as a capture message's does.
        if (failCommandNext.Take(id) || TheFaults().Take(FaultKind::BOARD_COMMAND) || failCommand.count(id))
            return FALSE;
        if (!keepStatus.count(id)) {
            auto status = commandStatus.find(id);
            block->status = status == commandStatus.end() ? 0 : status->second;
        }
        auto reply = commandReply.find(id);
        if (reply != commandReply.end()) block->parameter = reply->second;
        // No signal on the input the board is on, or no lock on its channel.
        const PatternState picture = ThePicture().Received();
        if (id == BOARD_CMD_SIGNAL_LOCK && !TheSignals().Receives(picture.input, picture.channel)) block->parameter = 0;
        // The board applies what it accepts (status 0) to its picture.
        if (block->status == 0) ThePicture().OnBoardCommand(id, parameter);
        return TRUE;
    }
    case IOCTL_BOARD_LAST_STATUS: {
        if (TheFaults().Take(FaultKind::BOARD_LAST_STATUS) || lastStatusMode == LastStatus::Fail || !out ||
            outSize < sizeof(DWORD))
            return FALSE;
        if (lastStatusMode == LastStatus::NoWrite) return TRUE;
        DWORD value = lastStatusMode == LastStatus::Answer ? lastStatusAnswer : block->status;
        std::memcpy(out, &value, sizeof(value));
        SetReturned(returned, sizeof(value));
        return TRUE;
    }
    case IOCTL_BOARD_VIDEO_SIZES: {
        if (TheFaults().Take(FaultKind::BOARD_VIDEO_SIZES) || failVideoSizes || !out || outSize < sizeof(DWORD))
            return FALSE;
        if (videoSizesNoWrite) return TRUE;
        std::memcpy(out, &videoSizes, sizeof(videoSizes));
        SetReturned(returned, sizeof(videoSizes));
        return TRUE;
    }
    default:
        return FALSE;  // a code the driver does not know
    }
}
