// kit_picture.cpp - the test pattern through the kit's C interface: the state
// it shows and its pixels at any size.
#include "rivudazu_testdevices.h"

#include "testdevices/kit/kit_install_state.h"
#include "testdevices/picture_model.h"

#include <algorithm>

RTD_RESULT RTD_CALL RtdGetPictureState(RTD_PICTURE_STATE *state)
{
    if (!KitInstalled()) return RTD_ERR_NOT_INSTALLED;
    if (!state) return RTD_ERR_NULL_POINTER;
    const PatternState now = ThePicture().Current();
    state->input = now.input;
    state->channel = static_cast<LONG>(now.channel);
    state->brightness = now.brightness;
    state->contrast = now.contrast;
    state->hue = now.hue;
    state->saturation = now.saturation;
    state->inSync = now.inSync ? 1 : 0;
    state->muted = now.muted ? 1 : 0;
    state->frame = static_cast<DWORD>(now.frame);
    return RTD_OK;
}

RTD_RESULT RTD_CALL RtdRenderPicture(int width, int height, DWORD *pixels)
{
    if (!pixels) return RTD_ERR_NULL_POINTER;
    if (width <= 0 || height <= 0 || width > kLargestPictureSide || height > kLargestPictureSide)
        return RTD_ERR_OUT_OF_RANGE;
    const RgbImage image = ThePicture().Render(width, height);
    std::copy(image.pixels.begin(), image.pixels.end(), pixels);
    return RTD_OK;
}
