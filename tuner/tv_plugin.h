// tv_plugin.h - the TV control plug-in: loading, freeing and its interface.
#ifndef RIVUDAZU_TV_PLUGIN_H
#define RIVUDAZU_TV_PLUGIN_H

#include "core/platform.h"

enum TVParamId {
    TVPARAM_VIDEO_INPUT = 1,
    TVPARAM_CHANNEL = 2,
    TVPARAM_BRIGHTNESS = 3,
    TVPARAM_CONTRAST = 4,
    TVPARAM_HUE = 5,
    TVPARAM_SATURATION = 6,
    TVPARAM_AUDIO = 16,
};

enum TVInput {
    TVINPUT_BASEBAND_COMPOSITE = 0,
    TVINPUT_BASEBAND_SVIDEO = 1,
    TVINPUT_BASEBAND_CAMERA = 2,
    TVINPUT_TUNER_CABLE = 4,
    TVINPUT_TUNER_ANTENNA = 5,
};

enum TVAudio {
    TVAUDIO_QUIET = 0,
    TVAUDIO_SOUND = 255,
};

// Loads the plug-in named by "TVControlDLL" and looks up its entry points.
// Always 0: an unusable plug-in leaves the board driver in charge.
DWORD LoadTvControlPlugin(void);
// Frees the plug-in if loaded and clears its fields.
void UnloadTvControlPlugin(void);

#endif  // RIVUDAZU_TV_PLUGIN_H
