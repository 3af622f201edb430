// picture_controls.cpp - brightness, contrast, hue and saturation, through the
// plug-in while one is loaded and through the board driver otherwise.
#include "core/caller_thread.h"
#include "core/platform.h"
#include "core/result_code.h"
#include "core/trace.h"
#include "rivudazu.h"
#include "tuner/board_driver.h"
#include "tuner/control_rules.h"
#include "tuner/picture_controls_trace.h"
#include "tuner/tv_plugin.h"

namespace {

struct PictureSetting {
    TVParamId param;
    const char *trace;
    const char *errorTrace;
    PictureControl subCode;
};

const PictureSetting BRIGHTNESS = {TVPARAM_BRIGHTNESS, "Change BRIGHTNESS\n", T_BRIGHTNESS_ERROR, PICTURE_BRIGHTNESS};
const PictureSetting CONTRAST = {TVPARAM_CONTRAST, "Change CONTRAST\n", T_CONTRAST_ERROR, PICTURE_CONTRAST};
const PictureSetting HUE = {TVPARAM_HUE, "Change HUE\n", T_HUE_ERROR, PICTURE_HUE};
const PictureSetting SATURATION = {TVPARAM_SATURATION, "Change SATURATION\n", T_SATURATION_ERROR, PICTURE_SATURATION};

// Inline: each export is then its own route, with its setting folded in.
inline ResultCode SetPicture(const PictureSetting &setting, LONG value)
{
    if (const ResultCode refused = RefuseOtherThread()) return refused;
    if (PluginServes()) {
        DebugTrace(setting.trace);
        // A refusal is only traced: on this route the host is always told 0.
        if (CallSetTVParam(setting.param, value) != 0) DebugTrace(setting.errorTrace);
        return 0;
    }
    // The board takes the converted value as a 16-bit two's-complement number
    // in the parameter's high half; its low 16 bits are all that is passed.
    const LONG boardValue = static_cast<LONG>(BoardPictureValue(setting.subCode, value) & BOARD_VALUE_MASK);
    return BoardSetCommand(BOARD_CMD_PICTURE, setting.subCode, boardValue);
}

}  // namespace

// Each of the four returns 0 on the plug-in route whatever the plug-in says,
// and on the board route VERR_BOARD_NOT_OPEN, VERR_BOARD_CALL or the driver's
// status.  No precondition: before bring-up the board route has no block.

RIVUDAZU_RESULT WINAPI SetKeloVideoBrightness(LONG value) { return SetPicture(BRIGHTNESS, value); }

// The board gets value / 2.
RIVUDAZU_RESULT WINAPI SetKeloVideoContrast(LONG value) { return SetPicture(CONTRAST, value); }

// The board gets value - 128, so the host's 128 is the board's neutral 0.
RIVUDAZU_RESULT WINAPI SetKeloVideoHue(LONG value) { return SetPicture(HUE, value); }

// The board gets value / 2.
RIVUDAZU_RESULT WINAPI SetKeloVideoSaturation(LONG value) { return SetPicture(SATURATION, value); }
