// plugin_protocol.h - what a TV control plug-in offers: its entry points, the
// parameter ids of SetTVParam and the values they take.  The plug-in's facts
// alone, with no state of ours, so that the library and the test plug-in read
// one definition.
#ifndef RIVUDAZU_PLUGIN_PROTOCOL_H
#define RIVUDAZU_PLUGIN_PROTOCOL_H

#include "core/platform.h"

// The entry points, by the names the plug-in exports them under (each source
// that uses one keeps its own copy beside its other texts).
constexpr char PROC_SET_TV_PARAM[] = "SetTVParam";
constexpr char PROC_GET_TV_PARAM[] = "GetTVParam";
constexpr char PROC_GET_TV_ERR_STRING[] = "GetTVErrString";

// SetTVParam: the caller removes the arguments.
typedef LONG(__cdecl *SetTVParamProc)(LONG paramId, LONG value);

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

#endif  // RIVUDAZU_PLUGIN_PROTOCOL_H
