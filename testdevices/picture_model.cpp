// picture_model.cpp - the test pattern's state from the board's commands and
// the plug-in's calls, on the host's scale.
#include "testdevices/picture_model.h"

#include "core/result_code.h"
#include "rivudazu.h"
#include "testdevices/board_model.h"
#include "testdevices/capture_model.h"
#include "testdevices/plugin_model.h"
#include "testdevices/signal_script.h"
#include "tuner/board_protocol.h"
#include "tuner/plugin_protocol.h"

namespace {

// The plug-in's input codes against the host's.
struct InputCode {
    LONG plugin;
    int host;
};
const InputCode kPluginInputs[] = {
    {TVINPUT_BASEBAND_COMPOSITE, VS_BASEBAND_COMPOSITE},
    {TVINPUT_TUNER_ANTENNA, VS_TUNER_ANTENNA},
    {TVINPUT_BASEBAND_CAMERA, VS_BASEBAND_CAMERA},
    {TVINPUT_BASEBAND_SVIDEO, VS_BASEBAND_SVIDEO},
    {TVINPUT_TUNER_CABLE, VS_TUNER_CABLE},
};

bool IsHostInput(DWORD code) { return code <= VS_TUNER_CABLE; }

// The board's picture value: a 16-bit two's-complement number in the high
// half of the parameter.
int BoardValue(DWORD parameter) { return static_cast<int16_t>(static_cast<uint16_t>(parameter >> 16)); }

}  // namespace

PictureModel &ThePicture()
{
    static PictureModel model;
    return model;
}

void PictureModel::Reset() { received_ = PatternState(); }

PatternState PictureModel::Current() const
{
    PatternState state = received_;
    if (!TheSignals().Receives(state.input, state.channel)) {
        state.inSync = false;
    } else if (ThePlugin().AnyLoaded()) {
        state.inSync = true;
    } else {
        // Without a scripted reply the driver leaves the parameter alone, and
        // the query reads whatever the block holds.
        BoardModel &board = TheBoard();
        auto reply = board.commandReply.find(BOARD_CMD_SIGNAL_LOCK);
        state.inSync = (reply != board.commandReply.end() ? reply->second : board.Block()->parameter) != 0;
    }
    return state;
}

void PictureModel::OnBoardCommand(int commandId, DWORD parameter)
{
    const DWORD low = parameter & BOARD_VALUE_MASK;
    switch (commandId) {
    case BOARD_CMD_SOURCE:
        // The board's input codes are the host's.
        if (!IsHostInput(low)) return;
        received_.input = static_cast<int>(low);
        break;
    case BOARD_CMD_CHANNEL:
        received_.channel = static_cast<long>(low);
        break;
    case BOARD_CMD_MUTE:
        received_.muted = low != AUDIO_SOUNDING;
        break;
    case BOARD_CMD_PICTURE:
        // Back to the host's scale: contrast and saturation arrive halved,
        // the hue centred on 0.
        switch (low) {
        case PICTURE_BRIGHTNESS:
            received_.brightness = BoardValue(parameter);
            break;
        case PICTURE_CONTRAST:
            received_.contrast = BoardValue(parameter) * 2;
            break;
        case PICTURE_HUE:
            received_.hue = BoardValue(parameter) + kNeutralControl;
            break;
        case PICTURE_SATURATION:
            received_.saturation = BoardValue(parameter) * 2;
            break;
        default:
            return;
        }
        break;
    default:
        return;
    }
    Changed();
}

void PictureModel::OnPluginCall(LONG id, LONG value)
{
    switch (id) {
    case TVPARAM_VIDEO_INPUT: {
        const InputCode *found = nullptr;
        for (const InputCode &code : kPluginInputs)
            if (code.plugin == value) found = &code;
        if (!found) return;
        received_.input = found->host;
        break;
    }
    case TVPARAM_CHANNEL:
        received_.channel = value;
        break;
    case TVPARAM_AUDIO:
        if (value != TVAUDIO_QUIET && value != TVAUDIO_SOUND) return;
        received_.muted = value == TVAUDIO_QUIET;
        break;
    // The plug-in gets the host's values unchanged.
    case TVPARAM_BRIGHTNESS:
        received_.brightness = value;
        break;
    case TVPARAM_CONTRAST:
        received_.contrast = value;
        break;
    case TVPARAM_HUE:
        received_.hue = value;
        break;
    case TVPARAM_SATURATION:
        received_.saturation = value;
        break;
    default:
        return;
    }
    Changed();
}

void PictureModel::OnFrameGrabbed()
{
    ++received_.frame;
    Changed();
}

void PictureModel::Changed() { TheCapture().PictureChanged(); }
