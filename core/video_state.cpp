// video_state.cpp - the video state record and its load values.
#include "core/video_state.h"

#include "core/config_rules.h"

// Zero until the load entry gives it its load values (SetLoadValues): a
// record with no initialised data costs the DLL no data section.
VideoState g_video;

void SetLoadValues(HINSTANCE instance)
{
    // Everything not named here starts at 0 (null handles, no key, no size).
    g_video.moduleInstance = instance;
    g_video.videoSource = VS_BASEBAND_COMPOSITE;
    g_video.lastChannel = INITIAL_LAST_CHANNEL;
    g_video.compressionOverride = NO_COMPRESSION_OVERRIDE;
    g_video.bitCountOverride = NO_BIT_COUNT_OVERRIDE;
}
