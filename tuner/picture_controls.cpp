// picture_controls.cpp - brightness, contrast, hue and saturation, through the
// plug-in while one is loaded and through the board driver otherwise.
#include "core/caller_thread.h"
#include "core/platform.h"
#include "core/result_code.h"
#include "core/trace.h"
#include "rivudazu.h"
#include "tuner/board_driver.h"
#include "tuner/picture_controls_trace.h"
#include "tuner/tv_plugin.h"

namespace {

// The board takes hue centred on 0 where hosts centre it on 128.
const DWORD HUE_CENTRE = 128;
const LONG HALF = 2;

// Conversions from the host's value to the board's.  Only the low 16 bits of
// the result reach the board, so each is done in 32 bits where no host value
// can overflow it: value - 128 in unsigned arithmetic (whose low bits are
// those of the exact difference), the halving as a signed division, which
// truncates toward zero: -3 gives -1, 255 gives 127.
DWORD AsIs(LONG value) { return static_cast<DWORD>(value); }
DWORD Halved(LONG value) { return static_cast<DWORD>(value / HALF); }
DWORD HueCentred(LONG value) { return static_cast<DWORD>(value) - HUE_CENTRE; }

struct PictureSetting {
    TVParamId param;
    const char *trace;
    const char *errorTrace;
    PictureControl subCode;
    DWORD (*convert)(LONG value);
};

const PictureSetting BRIGHTNESS = {TVPARAM_BRIGHTNESS, "Change BRIGHTNESS\n", T_BRIGHTNESS_ERROR, PICTURE_BRIGHTNESS,
                                   AsIs};
const PictureSetting CONTRAST = {TVPARAM_CONTRAST, "Change CONTRAST\n", T_CONTRAST_ERROR, PICTURE_CONTRAST, Halved};
const PictureSetting HUE = {TVPARAM_HUE, "Change HUE\n", T_HUE_ERROR, PICTURE_HUE, HueCentred};
const PictureSetting SATURATION = {TVPARAM_SATURATION, "Change SATURATION\n", T_SATURATION_ERROR, PICTURE_SATURATION,
                                   Halved};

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
    const LONG boardValue = static_cast<LONG>(setting.convert(value) & BOARD_VALUE_MASK);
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
