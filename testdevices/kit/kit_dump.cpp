// kit_dump.cpp - every record and the device state as text, one line each,
// for the log of a failing test.
#include "rivudazu_testdevices.h"
#include "testdevices/kit/kit_install_state.h"
#include "testdevices/kit/kit_trace.h"
#include "testdevices/board_model.h"
#include "testdevices/capture_model.h"
#include "testdevices/device_knobs.h"
#include "testdevices/one_shot_faults.h"
#include "testdevices/plugin_model.h"
#include "testdevices/signal_script.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char *CommandName(int commandId)
{
    switch (commandId) {
    case BOARD_CMD_CHANNEL:
        return "CHANNEL";
    case BOARD_CMD_SOURCE:
        return "SOURCE";
    case BOARD_CMD_MUTE:
        return "MUTE";
    case BOARD_CMD_PICTURE:
        return "PICTURE";
    case BOARD_CMD_SIGNAL_LOCK:
        return "SIGNAL_LOCK";
    default:
        return "?";
    }
}

const char *RequestName(DWORD code)
{
    switch (code) {
    case IOCTL_BOARD_LAST_STATUS:
        return "LAST_STATUS";
    case IOCTL_BOARD_VIDEO_SIZES:
        return "VIDEO_SIZES";
    case IOCTL_BOARD_COMMAND:
        return "COMMAND";
    case IOCTL_BOARD_GET_BLOCK:
        return "GET_BLOCK";
    default:
        return "?";
    }
}

#define FAULT_NAME(name, what) #name,
const char *const kFaultNames[] = {RTD_FAULT_KIND_LIST(FAULT_NAME)};
#undef FAULT_NAME

// Appends one formatted line (a line never comes near the buffer's size).
#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
void Line(std::string &text, const char *format, ...)
{
    char line[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    text += line;
    text += '\n';
}

unsigned long U(DWORD value) { return static_cast<unsigned long>(value); }

// A window as a number, alike on every platform (%p is not).
unsigned long Address(HWND window) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(window)); }

// A buffer of a request: "none" when it was not passed, else its size.
std::string Buffer(bool passed, DWORD size) { return passed ? std::to_string(size) : "none"; }

// The board's knobs that differ from the defaults, one line each.
void BoardKnobLines(std::string &text, const BoardModel &board)
{
    static const BoardModel defaults;
    for (int i = 0; i < static_cast<int>(BoardKnob::Count); ++i) {
        const BoardKnob knob = static_cast<BoardKnob>(i);
        const DWORD value = KnobValue(board, knob);
        if (value != KnobValue(defaults, knob))
            Line(text, "script board %s=%s", InfoOf(knob).name, KnobValueText(InfoOf(knob).type, value).c_str());
    }
}

// The knobs of each slot that differ from the slot after a reset; not the
// format, which the library sets.
void CaptureKnobLines(std::string &text, const CaptureModel &capture)
{
    static const CaptureModel defaults;
    for (int slot = 0; slot < CaptureModel::SLOTS; ++slot) {
        for (int i = 0; i < static_cast<int>(CaptureKnob::Count); ++i) {
            const CaptureKnob knob = static_cast<CaptureKnob>(i);
            const KnobInfo &info = InfoOf(knob);
            if (info.type == KnobType::FORMAT_WIDTH || info.type == KnobType::FORMAT_HEIGHT ||
                info.type == KnobType::FORMAT_BITS)
                continue;
            const CaptureDriverSlot &now = capture.slots[slot];
            const CaptureDriverSlot &before = defaults.slots[slot];
            if (info.type == KnobType::TEXT) {
                if (KnobText(now, knob) != KnobText(before, knob))
                    Line(text, "script capture slot %d %s=\"%s\"", slot, info.name, KnobText(now, knob).c_str());
            } else if (KnobValue(now, knob) != KnobValue(before, knob)) {
                Line(text, "script capture slot %d %s=%s", slot, info.name,
                     KnobValueText(info.type, KnobValue(now, knob)).c_str());
            }
        }
    }
}

// The scripts outside the tables: the board commands and capture messages
// that fail for a count, signal per input and channel, the plug-in's delay.
void OtherScriptLines(std::string &text)
{
    // As "run --script" reads it back, with "script " dropped.
    for (const auto &failing : TheBoard().failCommandNext) {
        const char *name = CommandName(failing.first);
        if (std::strcmp(name, "?") != 0)
            Line(text, "script command %s fails=%d", name, failing.second);
        else
            Line(text, "script command %d fails=%d", failing.first, failing.second);
    }
    for (int input : TheSignals().inputsWithoutSignal) Line(text, "script input %d signal=none", input);
    for (long channel : TheSignals().channelsWithoutLock) Line(text, "script channel %ld lock=none", channel);
    if (ThePlugin().answerDelay) Line(text, "script plugin answerDelay=%lu", U(ThePlugin().answerDelay));
    for (const auto &failing : TheCapture().failMessage) {
        const char *name = RtdCaptureMessageName(failing.first);
        char unnamed[32];
        if (!name) {
            std::snprintf(unnamed, sizeof unnamed, "message 0x%04X", failing.first);
            name = unnamed;
        }
        if (failing.second < 0)
            Line(text, "script capture %s fails=every", name);
        else
            Line(text, "script capture %s fails=%d", name, failing.second);
    }
}

std::string Dump()
{
    std::string text;
    const BoardModel &board = TheBoard();
    for (const BoardOpenRecord &open : board.opens)
        Line(text, "board open access=0x%08lX share=0x%lX disposition=%lu flags=0x%lX %s", U(open.access),
             U(open.share), U(open.disposition), U(open.flags), open.refused ? "refused" : "opened");
    for (const BoardRequestRecord &request : board.requests)
        Line(text, "board request 0x%04lX %s in=%s out=%s returned=%s -> %s", U(request.code),
             RequestName(request.code), Buffer(request.hasInput, request.inSize).c_str(),
             Buffer(request.hasOutput, request.outSize).c_str(), request.hasReturned ? "yes" : "no",
             request.failed ? "failed" : "ok");
    for (const BoardCommandRecord &command : board.commands)
        Line(text, "board command %u %s parameter=0x%08lX word=0x%04X status-before=0x%lX", command.commandId,
             CommandName(command.commandId), U(command.parameter), command.commandWord, U(command.statusBefore));

    const CaptureModel &capture = TheCapture();
    for (const CaptureMessageRecord &message : capture.messages) {
        const char *name = RtdCaptureMessageName(message.message);
        char unnamed[32];
        if (!name) {
            std::snprintf(unnamed, sizeof unnamed, "message 0x%04X", message.message);
            name = unnamed;
        }
        Line(text, "capture %s window=0x%lX wParam=%lu lParam=0x%lX", name, Address(message.window),
             static_cast<unsigned long>(message.wParam), static_cast<unsigned long>(message.lParam));
    }

    for (const PluginCall &call : ThePlugin().calls)
        Line(text, "plugin SetTVParam(%ld, %ld) -> %ld", static_cast<long>(call.id), static_cast<long>(call.value),
             static_cast<long>(call.answer));
    AppendTraceDump(text);

    BoardKnobLines(text, board);
    CaptureKnobLines(text, capture);
    OtherScriptLines(text);

    const CaptureWindowState &current = capture.Current();
    Line(text,
         "state board-handles=%d board-closes=%d capture-windows=%d capture-window=0x%lX connected-slot=%d overlay=%s "
         "preview=%s preview-interval=%lu frames-copied=%d plugin-loaded=%s",
         board.OpenHandles(), board.closes, static_cast<int>(capture.windows.size()), Address(current.window),
         current.connectedIndex, current.overlayOn ? "on" : "off", current.previewOn ? "on" : "off",
         U(current.previewInterval), capture.framesCopied, ThePlugin().AnyLoaded() ? "yes" : "no");
    for (int kind = 0; kind < OneShotFaults::KINDS; ++kind) {
        int pending = TheFaults().Pending(static_cast<FaultKind>(kind));
        if (pending) Line(text, "fault %s pending=%d", kFaultNames[kind], pending);
    }
    return text;
}

}  // namespace

RTD_RESULT RTD_CALL RtdDumpRecords(char *text, int size, int *needed)
{
    if (!KitInstalled()) return RTD_ERR_NOT_INSTALLED;
    if (!needed) return RTD_ERR_NULL_POINTER;
    const std::string dump = Dump();
    *needed = static_cast<int>(dump.size() + 1);
    if (!text && size != 0) return RTD_ERR_NULL_POINTER;
    if (!text) return RTD_OK;
    if (size < *needed) return RTD_ERR_BUFFER_TOO_SMALL;
    std::memcpy(text, dump.c_str(), dump.size() + 1);
    return RTD_OK;
}

const char *RTD_CALL RtdCaptureMessageName(UINT message)
{
    switch (message) {
    case WM_CAP_DRIVER_CONNECT:
        return "WM_CAP_DRIVER_CONNECT";
    case WM_CAP_DRIVER_DISCONNECT:
        return "WM_CAP_DRIVER_DISCONNECT";
    case WM_CAP_DRIVER_GET_CAPS:
        return "WM_CAP_DRIVER_GET_CAPS";
    case WM_CAP_EDIT_COPY:
        return "WM_CAP_EDIT_COPY";
    case WM_CAP_GET_VIDEOFORMAT:
        return "WM_CAP_GET_VIDEOFORMAT";
    case WM_CAP_SET_VIDEOFORMAT:
        return "WM_CAP_SET_VIDEOFORMAT";
    case WM_CAP_SET_PREVIEW:
        return "WM_CAP_SET_PREVIEW";
    case WM_CAP_SET_OVERLAY:
        return "WM_CAP_SET_OVERLAY";
    case WM_CAP_SET_PREVIEWRATE:
        return "WM_CAP_SET_PREVIEWRATE";
    case WM_CAP_GRAB_FRAME:
        return "WM_CAP_GRAB_FRAME";
    default:
        return nullptr;
    }
}
