// test_plugin_header.cpp - what rivudazu.h tells plug-in writers is what the
// library sends: the entry point's type, the parameter ids, the input codes
// and the audio values.  A difference does not compile.
#include <rivudazu.h>

#include <type_traits>

#include "tuner/plugin_protocol.h"

static_assert(std::is_same<PFN_SetTVParam, SetTVParamProc>::value, "PFN_SetTVParam is not the type called");

static_assert(RIVUDAZU_TVPARAM_VIDEO_INPUT == TVPARAM_VIDEO_INPUT, "id of the input");
static_assert(RIVUDAZU_TVPARAM_CHANNEL == TVPARAM_CHANNEL, "id of the channel");
static_assert(RIVUDAZU_TVPARAM_BRIGHTNESS == TVPARAM_BRIGHTNESS, "id of brightness");
static_assert(RIVUDAZU_TVPARAM_CONTRAST == TVPARAM_CONTRAST, "id of contrast");
static_assert(RIVUDAZU_TVPARAM_HUE == TVPARAM_HUE, "id of hue");
static_assert(RIVUDAZU_TVPARAM_SATURATION == TVPARAM_SATURATION, "id of saturation");
static_assert(RIVUDAZU_TVPARAM_AUDIO == TVPARAM_AUDIO, "id of the audio");

static_assert(RIVUDAZU_TVINPUT_BASEBAND_COMPOSITE == TVINPUT_BASEBAND_COMPOSITE, "composite input code");
static_assert(RIVUDAZU_TVINPUT_BASEBAND_SVIDEO == TVINPUT_BASEBAND_SVIDEO, "S-video input code");
static_assert(RIVUDAZU_TVINPUT_BASEBAND_CAMERA == TVINPUT_BASEBAND_CAMERA, "camera input code");
static_assert(RIVUDAZU_TVINPUT_TUNER_CABLE == TVINPUT_TUNER_CABLE, "cable input code");
static_assert(RIVUDAZU_TVINPUT_TUNER_ANTENNA == TVINPUT_TUNER_ANTENNA, "antenna input code");

static_assert(RIVUDAZU_TVAUDIO_QUIET == TVAUDIO_QUIET, "audio value to mute");
static_assert(RIVUDAZU_TVAUDIO_SOUND == TVAUDIO_SOUND, "audio value for sound");
