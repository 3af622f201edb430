// picture_controls.cpp - brightness, contrast, hue and saturation, through the
// plug-in while one is loaded and through the board driver otherwise.
#include "core/platform.h"
#include "core/trace.h"
#include "rivudazu.h"
#include "tuner/board_driver.h"
#include "tuner/tv_plugin.h"

#include <stdint.h>

namespace {

// The board takes hue centred on 0 where hosts centre it on 128.
const int64_t kHueCentre = 128;
const int64_t kHalf = 2;

// Conversions from the host's value to the board's, in 64 bits so that no
// host value can overflow them (value - 128 does at the bottom of the range).
// The division truncates toward zero: -3 gives -1, 255 gives 127.
int64_t AsIs(LONG value) { return value; }
int64_t Halved(LONG value) { return static_cast<int64_t>(value) / kHalf; }
int64_t HueCentred(LONG value) { return static_cast<int64_t>(value) - kHueCentre; }

struct PictureSetting {
    TVParamId param;
    const char *trace;
    const char *errorTrace;
    PictureControl subCode;
    int64_t (*convert)(LONG value);
};

const PictureSetting kBrightness = {TVPARAM_BRIGHTNESS, "Change BRIGHTNESS\n", "Error from BRIGHTNESS change\n",
                                    PICTURE_BRIGHTNESS, AsIs};
const PictureSetting kContrast = {TVPARAM_CONTRAST, "Change CONTRAST\n", "Error from CONTRAST change\n",
                                  PICTURE_CONTRAST, Halved};
const PictureSetting kHue = {TVPARAM_HUE, "Change HUE\n", "Error from HUE change\n", PICTURE_HUE, HueCentred};
const PictureSetting kSaturation = {TVPARAM_SATURATION, "Change SATURATION\n", "Error from SATURATION change\n",
                                    PICTURE_SATURATION, Halved};

RIVUDAZU_RESULT SetPicture(const PictureSetting &setting, LONG value)
{
    if (PluginServes()) {
        DebugTrace(setting.trace);
        // A refusal is only traced: on this route the host is always told 0.
        if (CallSetTVParam(setting.param, value) != 0) DebugTrace(setting.errorTrace);
        return 0;
    }
    // The board takes the converted value as a 16-bit two's-complement number
    // in the parameter's high half; its low 16 bits are all that is passed.
    const LONG boardValue = static_cast<LONG>(static_cast<uint64_t>(setting.convert(value)) & BOARD_VALUE_MASK);
    return BoardSetCommand(BOARD_CMD_PICTURE, setting.subCode, boardValue);
}

}  // namespace

// Each of the four returns 0 on the plug-in route whatever the plug-in says,
// and on the board route VERR_BOARD_NOT_OPEN, VERR_BOARD_CALL or the driver's
// status.  No precondition: before bring-up the board route has no block.

RIVUDAZU_RESULT WINAPI SetKeloVideoBrightness(LONG value)
{
    return SetPicture(kBrightness, value);
}

// The board gets value / 2.
RIVUDAZU_RESULT WINAPI SetKeloVideoContrast(LONG value)
{
    return SetPicture(kContrast, value);
}

// The board gets value - 128, so the host's 128 is the board's neutral 0.
RIVUDAZU_RESULT WINAPI SetKeloVideoHue(LONG value)
{
    return SetPicture(kHue, value);
}

// The board gets value / 2.
RIVUDAZU_RESULT WINAPI SetKeloVideoSaturation(LONG value)
{
    return SetPicture(kSaturation, value);
}
