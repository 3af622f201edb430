// kit_scripts.cpp - what the devices answer: the board's script and its
// commands, the capture driver slots, the plug-in's answers, and the reset.
#include "rivudazu_testdevices.h"
#include "testdevices/board_model.h"
#include "testdevices/capture_model.h"
#include "testdevices/one_shot_faults.h"
#include "testdevices/plugin_model.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

namespace {

bool KnownCommand(int commandId) { return commandId >= 0 && commandId <= 255; }

bool KnownSlot(int slot) { return slot >= 0 && slot < RTD_CAPTURE_SLOTS; }

// A name array of the kit need not be terminated: at most RTD_NAME_SIZE - 1
// bytes of it are read.
std::string NameFrom(const char (&name)[RTD_NAME_SIZE])
{
    size_t length = 0;
    while (length < RTD_NAME_SIZE - 1 && name[length]) ++length;
    return std::string(name, length);
}

// Cut to the array when longer, always terminated.
void NameTo(char (&out)[RTD_NAME_SIZE], const std::string &name)
{
    size_t count = std::min(name.size(), static_cast<size_t>(RTD_NAME_SIZE - 1));
    std::memset(out, 0, RTD_NAME_SIZE);
    std::memcpy(out, name.data(), count);
}

int Flag(bool value) { return value ? 1 : 0; }

// Puts a command id into a knob's set of ids, or takes it out.
void Include(std::set<int> &ids, int commandId, bool included)
{
    if (included)
        ids.insert(commandId);
    else
        ids.erase(commandId);
}

}  // namespace

void RTD_CALL RtdReset(void)
{
    // The library may hold the board open and keep its capture window: both
    // keep working, with the defaults.
    TheBoard().ResetKeepingDevice();
    TheCapture().ResetKeepingWindows();
    ThePlugin().Reset();
    TheFaults().Reset();
}

RTD_RESULT RTD_CALL RtdGetBoardScript(RTD_BOARD_SCRIPT *script)
{
    if (!script) return RTD_ERR_NULL_POINTER;
    const BoardModel &board = TheBoard();
    RTD_BOARD_SCRIPT out;
    std::memset(&out, 0, sizeof(out));
    out.refuseOpen = Flag(board.refuseOpen);
    out.failGetBlock = Flag(board.failGetBlock);
    out.nullBlock = Flag(board.nullBlock);
    out.badHeadMagic = Flag(board.badHeadMagic);
    out.badTailMagic = Flag(board.badTailMagic);
    out.lastStatusMode = static_cast<int>(board.lastStatusMode);
    out.lastStatusAnswer = board.lastStatusAnswer;
    out.failVideoSizes = Flag(board.failVideoSizes);
    out.videoSizesNoWrite = Flag(board.videoSizesNoWrite);
    out.videoSizes = board.videoSizes;
    auto lock = board.commandReply.find(BOARD_CMD_SIGNAL_LOCK);
    out.inSync = Flag(lock != board.commandReply.end() && lock->second != 0);
    out.writeStatusOnCaptureConnect = Flag(board.writeStatusOnCaptureConnect);
    out.statusOnCaptureConnect = board.statusOnCaptureConnect;
    *script = out;
    return RTD_OK;
}

RTD_RESULT RTD_CALL RtdSetBoardScript(const RTD_BOARD_SCRIPT *script)
{
    if (!script) return RTD_ERR_NULL_POINTER;
    if (script->lastStatusMode < RTD_LAST_STATUS_BLOCK || script->lastStatusMode > RTD_LAST_STATUS_NO_WRITE)
        return RTD_ERR_OUT_OF_RANGE;
    BoardModel &board = TheBoard();
    board.refuseOpen = script->refuseOpen != 0;
    board.failGetBlock = script->failGetBlock != 0;
    board.nullBlock = script->nullBlock != 0;
    board.badHeadMagic = script->badHeadMagic != 0;
    board.badTailMagic = script->badTailMagic != 0;
    board.lastStatusMode = static_cast<BoardModel::LastStatus>(script->lastStatusMode);
    board.lastStatusAnswer = script->lastStatusAnswer;
    board.failVideoSizes = script->failVideoSizes != 0;
    board.videoSizesNoWrite = script->videoSizesNoWrite != 0;
    board.videoSizes = script->videoSizes;
    board.commandReply[BOARD_CMD_SIGNAL_LOCK] = script->inSync ? 1 : 0;
    board.writeStatusOnCaptureConnect = script->writeStatusOnCaptureConnect != 0;
    board.statusOnCaptureConnect = script->statusOnCaptureConnect;
    return RTD_OK;
}

static_assert(RTD_LAST_STATUS_BLOCK == static_cast<int>(BoardModel::LastStatus::ReportBlockStatus) &&
                  RTD_LAST_STATUS_ANSWER == static_cast<int>(BoardModel::LastStatus::Answer) &&
                  RTD_LAST_STATUS_FAIL == static_cast<int>(BoardModel::LastStatus::Fail) &&
                  RTD_LAST_STATUS_NO_WRITE == static_cast<int>(BoardModel::LastStatus::NoWrite),
              "last-status modes");

RTD_RESULT RTD_CALL RtdBoardCommandFails(int commandId, int fails)
{
    if (!KnownCommand(commandId)) return RTD_ERR_OUT_OF_RANGE;
    Include(TheBoard().failCommand, commandId, fails != 0);
    return RTD_OK;
}

RTD_RESULT RTD_CALL RtdBoardCommandStatus(int commandId, DWORD status)
{
    if (!KnownCommand(commandId)) return RTD_ERR_OUT_OF_RANGE;
    TheBoard().commandStatus[commandId] = status;
    return RTD_OK;
}

RTD_RESULT RTD_CALL RtdBoardCommandKeepsStatus(int commandId, int keep)
{
    if (!KnownCommand(commandId)) return RTD_ERR_OUT_OF_RANGE;
    Include(TheBoard().keepStatus, commandId, keep != 0);
    return RTD_OK;
}

RTD_RESULT RTD_CALL RtdBoardCommandReply(int commandId, int replies, DWORD value)
{
    if (!KnownCommand(commandId)) return RTD_ERR_OUT_OF_RANGE;
    if (replies)
        TheBoard().commandReply[commandId] = value;
    else
        TheBoard().commandReply.erase(commandId);
    return RTD_OK;
}

RTD_RESULT RTD_CALL RtdGetCaptureSlot(int slot, RTD_CAPTURE_SLOT *out)
{
    if (!out) return RTD_ERR_NULL_POINTER;
    if (!KnownSlot(slot)) return RTD_ERR_OUT_OF_RANGE;
    const CaptureDriverSlot &from = TheCapture().slots[slot];
    RTD_CAPTURE_SLOT copy;
    std::memset(&copy, 0, sizeof(copy));
    copy.present = Flag(from.present);
    NameTo(copy.name, from.name);
    NameTo(copy.version, from.version);
    copy.connects = Flag(from.connects);
    copy.getCapsFails = Flag(from.getCapsFails);
    copy.hasOverlay = Flag(from.hasOverlay);
    copy.formatSizeZero = Flag(from.formatSizeZero);
    copy.formatSizeOverride = from.formatSizeOverride;
    copy.getFormatFails = Flag(from.getFormatFails);
    copy.setFormatRefused = Flag(from.setFormatRefused);
    copy.overlayRefused = Flag(from.overlayRefused);
    copy.previewRefused = Flag(from.previewRefused);
    copy.previewRateRefused = Flag(from.previewRateRefused);
    copy.grabFails = Flag(from.grabFails);
    copy.copyFails = Flag(from.copyFails);
    const BITMAPINFOHEADER header = CaptureModel::HeaderOf(from.format);
    copy.width = header.biWidth;
    copy.height = header.biHeight;
    copy.bitCount = header.biBitCount;
    *out = copy;
    return RTD_OK;
}

RTD_RESULT RTD_CALL RtdSetCaptureSlot(int slot, const RTD_CAPTURE_SLOT *in)
{
    if (!in) return RTD_ERR_NULL_POINTER;
    if (!KnownSlot(slot)) return RTD_ERR_OUT_OF_RANGE;
    CaptureDriverSlot &to = TheCapture().slots[slot];
    to.present = in->present != 0;
    to.name = NameFrom(in->name);
    to.version = NameFrom(in->version);
    to.connects = in->connects != 0;
    to.getCapsFails = in->getCapsFails != 0;
    to.hasOverlay = in->hasOverlay != 0;
    to.formatSizeZero = in->formatSizeZero != 0;
    to.formatSizeOverride = in->formatSizeOverride;
    to.getFormatFails = in->getFormatFails != 0;
    to.setFormatRefused = in->setFormatRefused != 0;
    to.overlayRefused = in->overlayRefused != 0;
    to.previewRefused = in->previewRefused != 0;
    to.previewRateRefused = in->previewRateRefused != 0;
    to.grabFails = in->grabFails != 0;
    to.copyFails = in->copyFails != 0;
    // A format the library set stays until the script asks for another size.
    const BITMAPINFOHEADER header = CaptureModel::HeaderOf(to.format);
    if (header.biWidth != in->width || header.biHeight != in->height || header.biBitCount != in->bitCount)
        to.format = CaptureModel::MakeFormat(in->width, in->height, in->bitCount);
    return RTD_OK;
}

void RTD_CALL RtdCaptureFailCreateWindow(int fails) { TheCapture().failCreateWindow = fails != 0; }

void RTD_CALL RtdPluginAnswer(LONG parameterId, LONG answer) { ThePlugin().answers[parameterId] = answer; }
