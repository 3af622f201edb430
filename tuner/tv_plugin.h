// tv_plugin.h - the TV control plug-in: loading, freeing and its interface.
#ifndef RIVUDAZU_TV_PLUGIN_H
#define RIVUDAZU_TV_PLUGIN_H

#include "core/platform.h"
#include "core/result_code.h"
#include "core/video_state.h"

// The first argument of SetTVParam; no other id is ever sent.
enum TVParamId : LONG {
    TVPARAM_VIDEO_INPUT = 1,
    TVPARAM_CHANNEL = 2,
    TVPARAM_BRIGHTNESS = 3,
    TVPARAM_CONTRAST = 4,
    TVPARAM_HUE = 5,
    TVPARAM_SATURATION = 6,
    TVPARAM_AUDIO = 16,
};

// The plug-in's input codes (not the host's VideoSource codes); 3 is unused.
enum TVInput : LONG {
    TVINPUT_BASEBAND_COMPOSITE = 0,
    TVINPUT_BASEBAND_SVIDEO = 1,
    TVINPUT_BASEBAND_CAMERA = 2,
    TVINPUT_TUNER_CABLE = 4,
    TVINPUT_TUNER_ANTENNA = 5,
};

// Values of TVPARAM_AUDIO.
enum TVAudio : LONG {
    TVAUDIO_QUIET = 0,
    TVAUDIO_SOUND = 255,
};

// Loads the plug-in named by "TVControlDLL" and looks up its entry points.
// Always 0: an unusable plug-in leaves the board driver in charge.
ResultCode LoadTvControlPlugin(void);
// Frees the plug-in if loaded and clears its fields.
void UnloadTvControlPlugin(void);
// True while a plug-in is loaded: the setters then send every request to it.
// plugin and pfnSetTVParam are set and cleared together; the setters look at
// the entry point they are about to call.  Inline, as CallSetTVParam: they are
// on every setter's path.
inline bool PluginServes(void) { return g_video.pfnSetTVParam != 0; }
// Calls the loaded plug-in's SetTVParam (pfnSetTVParam must be set); 0 is
// acceptance, anything else a refusal.
inline LONG CallSetTVParam(TVParamId id, LONG value) { return g_video.pfnSetTVParam(id, value); }

#endif  // RIVUDAZU_TV_PLUGIN_H
