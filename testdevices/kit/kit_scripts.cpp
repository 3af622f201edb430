// kit_scripts.cpp - what the devices answer: the board's script and its
// commands, the capture driver slots, the plug-in's answers, and the reset.
#include "rivudazu_testdevices.h"
#include "testdevices/kit/kit_install_state.h"
#include "testdevices/board_model.h"
#include "testdevices/capture_model.h"
#include "testdevices/device_knobs.h"
#include "testdevices/one_shot_faults.h"
#include "testdevices/plugin_model.h"
#include "testdevices/signal_script.h"
#include "testdevices/trace_record.h"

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

// A field of the kit's struct from the model's knob, and back: a name as
// text, any other field as the number it holds.
template <size_t N, typename Knob>
void KitOut(char (&field)[N], const CaptureDriverSlot &slot, Knob knob)
{
    NameTo(field, KnobText(slot, knob));
}
template <typename Field, typename Model, typename Knob>
void KitOut(Field &field, const Model &model, Knob knob)
{
    field = static_cast<Field>(KnobValue(model, knob));
}
template <size_t N, typename Knob>
void KitIn(CaptureDriverSlot &slot, Knob knob, const char (&field)[N])
{
    SetKnobText(slot, knob, NameFrom(field));
}
template <typename Model, typename Knob, typename Field>
void KitIn(Model &model, Knob knob, const Field &field)
{
    SetKnob(model, knob, static_cast<DWORD>(field));
}
template <size_t N>
bool KitAccepts(KnobType, const char (&)[N])
{
    return true;
}
template <typename Field>
bool KitAccepts(KnobType type, const Field &field)
{
    return KnobAccepts(type, static_cast<DWORD>(field));
}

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
    if (!KitInstalled()) return;
    // The library may hold the board open and keep its capture window: both
    // keep working, with the defaults.
    TheBoard().ResetKeepingDevice();
    TheCapture().ResetKeepingWindows();
    ThePlugin().Reset();
    TheFaults().Reset();
    TheSignals().Reset();
    TheTrace().Reset();
}

#define BOARD_OUT(type, name, value, what)     KitOut(out.name, board, BoardKnob::name);
#define BOARD_ACCEPTS(type, name, value, what) &&KitAccepts(KnobType::type, script->name)
#define BOARD_IN(type, name, value, what)      KitIn(board, BoardKnob::name, script->name);

RTD_RESULT RTD_CALL RtdGetBoardScript(RTD_BOARD_SCRIPT *script)
{
    if (!KitInstalled()) return RTD_ERR_NOT_INSTALLED;
    if (!script) return RTD_ERR_NULL_POINTER;
    const BoardModel &board = TheBoard();
    RTD_BOARD_SCRIPT out;
    std::memset(&out, 0, sizeof(out));
    RTD_BOARD_SCRIPT_KNOBS(BOARD_OUT)
    *script = out;
    return RTD_OK;
}

RTD_RESULT RTD_CALL RtdSetBoardScript(const RTD_BOARD_SCRIPT *script)
{
    if (!KitInstalled()) return RTD_ERR_NOT_INSTALLED;
    if (!script) return RTD_ERR_NULL_POINTER;
    if (!(true RTD_BOARD_SCRIPT_KNOBS(BOARD_ACCEPTS))) return RTD_ERR_OUT_OF_RANGE;
    BoardModel &board = TheBoard();
    RTD_BOARD_SCRIPT_KNOBS(BOARD_IN)
    return RTD_OK;
}

RTD_RESULT RTD_CALL RtdBoardCommandFails(int commandId, int fails)
{
    if (!KitInstalled()) return RTD_ERR_NOT_INSTALLED;
    if (!KnownCommand(commandId)) return RTD_ERR_OUT_OF_RANGE;
    Include(TheBoard().failCommand, commandId, fails != 0);
    return RTD_OK;
}

RTD_RESULT RTD_CALL RtdBoardCommandFailsNext(int commandId, int count)
{
    if (!KitInstalled()) return RTD_ERR_NOT_INSTALLED;
    if (!KnownCommand(commandId) || count < 0) return RTD_ERR_OUT_OF_RANGE;
    TheBoard().failCommandNext.Set(commandId, count);
    return RTD_OK;
}

RTD_RESULT RTD_CALL RtdBoardCommandStatus(int commandId, DWORD status)
{
    if (!KitInstalled()) return RTD_ERR_NOT_INSTALLED;
    if (!KnownCommand(commandId)) return RTD_ERR_OUT_OF_RANGE;
    TheBoard().commandStatus[commandId] = status;
    return RTD_OK;
}

RTD_RESULT RTD_CALL RtdBoardCommandKeepsStatus(int commandId, int keep)
{
    if (!KitInstalled()) return RTD_ERR_NOT_INSTALLED;
    if (!KnownCommand(commandId)) return RTD_ERR_OUT_OF_RANGE;
    Include(TheBoard().keepStatus, commandId, keep != 0);
    return RTD_OK;
}

RTD_RESULT RTD_CALL RtdBoardCommandReply(int commandId, int replies, DWORD value)
{
    if (!KitInstalled()) return RTD_ERR_NOT_INSTALLED;
    if (!KnownCommand(commandId)) return RTD_ERR_OUT_OF_RANGE;
    if (replies)
        TheBoard().commandReply[commandId] = value;
    else
        TheBoard().commandReply.erase(commandId);
    return RTD_OK;
}

#define SLOT_OUT(type, name, value, what)     KitOut(copy.name, from, CaptureKnob::name);
#define SLOT_ACCEPTS(type, name, value, what) &&KitAccepts(KnobType::type, in->name)
#define SLOT_IN(type, name, value, what)      KitIn(to, CaptureKnob::name, in->name);

RTD_RESULT RTD_CALL RtdGetCaptureSlot(int slot, RTD_CAPTURE_SLOT *out)
{
    if (!KitInstalled()) return RTD_ERR_NOT_INSTALLED;
    if (!out) return RTD_ERR_NULL_POINTER;
    if (!KnownSlot(slot)) return RTD_ERR_OUT_OF_RANGE;
    const CaptureDriverSlot &from = TheCapture().slots[slot];
    RTD_CAPTURE_SLOT copy;
    std::memset(&copy, 0, sizeof(copy));
    RTD_CAPTURE_SLOT_KNOBS(SLOT_OUT)
    *out = copy;
    return RTD_OK;
}

RTD_RESULT RTD_CALL RtdSetCaptureSlot(int slot, const RTD_CAPTURE_SLOT *in)
{
    if (!KitInstalled()) return RTD_ERR_NOT_INSTALLED;
    if (!in) return RTD_ERR_NULL_POINTER;
    if (!KnownSlot(slot)) return RTD_ERR_OUT_OF_RANGE;
    if (!(true RTD_CAPTURE_SLOT_KNOBS(SLOT_ACCEPTS))) return RTD_ERR_OUT_OF_RANGE;
    CaptureDriverSlot &to = TheCapture().slots[slot];
    RTD_CAPTURE_SLOT_KNOBS(SLOT_IN)
    return RTD_OK;
}

void RTD_CALL RtdCaptureFailCreateWindow(int fails)
{
    if (!KitInstalled()) return;
    TheCapture().failCreateWindow = fails != 0;
}
void RTD_CALL RtdCaptureNoParentNotify(int on)
{
    if (!KitInstalled()) return;
    TheCapture().noParentNotify = on != 0;
}

RTD_RESULT RTD_CALL RtdCaptureMessageFails(UINT message, int count)
{
    if (!KitInstalled()) return RTD_ERR_NOT_INSTALLED;
    if (!CaptureModel::IsCaptureMessage(message)) return RTD_ERR_OUT_OF_RANGE;
    TheCapture().failMessage.Set(message, count);
    return RTD_OK;
}

void RTD_CALL RtdPluginAnswer(LONG parameterId, LONG answer)
{
    if (!KitInstalled()) return;
    ThePlugin().answers[parameterId] = answer;
}

RTD_RESULT RTD_CALL RtdPluginAnswerDelay(DWORD milliseconds)
{
    if (!KitInstalled()) return RTD_ERR_NOT_INSTALLED;
    if (milliseconds > RTD_MAX_DELAY) return RTD_ERR_OUT_OF_RANGE;
    ThePlugin().answerDelay = milliseconds;
    return RTD_OK;
}
