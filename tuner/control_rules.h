// control_rules.h - what the tuner and picture settings take: the inputs and
// the plug-in's code for each, which of them tune channels, the hue that
// hosts centre on, and the value the board receives for a picture value.
// Rules alone, with no state: the field tool's "controls" lists them from
// here, so what it says is what the library does.
#ifndef RIVUDAZU_CONTROL_RULES_H
#define RIVUDAZU_CONTROL_RULES_H

#include "core/platform.h"
#include "rivudazu.h"
#include "tuner/board_protocol.h"
#include "tuner/plugin_protocol.h"

// The plug-in's input code for each VideoSource, by VideoSource code; the
// board receives the VideoSource code itself.
constexpr TVInput PLUGIN_INPUT_OF_SOURCE[] = {
    /* VS_BASEBAND_COMPOSITE */ TVINPUT_BASEBAND_COMPOSITE,
    /* VS_TUNER_ANTENNA */ TVINPUT_TUNER_ANTENNA,
    /* VS_BASEBAND_CAMERA */ TVINPUT_BASEBAND_CAMERA,
    /* VS_BASEBAND_SVIDEO */ TVINPUT_BASEBAND_SVIDEO,
    /* VS_TUNER_CABLE */ TVINPUT_TUNER_CABLE,
};
static_assert(sizeof PLUGIN_INPUT_OF_SOURCE / sizeof PLUGIN_INPUT_OF_SOURCE[0] == VS_TUNER_CABLE + 1,
              "one plug-in input per VideoSource");

// The highest VideoSource code; a higher one is VERR_BAD_SOURCE.
constexpr DWORD LAST_VIDEO_SOURCE = VS_TUNER_CABLE;

// A channel can be tuned only while one of these is the current input.
constexpr bool IsTunerSource(DWORD source) { return source == VS_TUNER_ANTENNA || source == VS_TUNER_CABLE; }

// Hosts centre hue on 128: bring-up sets it, and the board, which takes hue
// centred on 0, receives it as 0.
constexpr LONG HUE_CENTRE = 128;

// The board's value for a host's picture value, before its low 16 bits are
// posted: brightness as is, contrast and saturation halved (a signed
// division, toward zero: -3 gives -1, 255 gives 127), hue less HUE_CENTRE in
// unsigned arithmetic, whose low bits are those of the exact difference.
// The plug-in receives the host's value unchanged.
constexpr DWORD BoardPictureValue(PictureControl control, LONG value)
{
    return control == PICTURE_HUE ? static_cast<DWORD>(value) - static_cast<DWORD>(HUE_CENTRE)
           : control == PICTURE_CONTRAST || control == PICTURE_SATURATION ? static_cast<DWORD>(value / 2)
                                                                          : static_cast<DWORD>(value);
}

#endif  // RIVUDAZU_CONTROL_RULES_H
