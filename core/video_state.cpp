// video_state.cpp - the video state record with its load values.
#include "core/video_state.h"

#include "core/config_store.h"

VideoState g_video = {
    /* hostWindow */ 0,
    /* parentWindow */ 0,
    /* captureWindow */ 0,
    /* palette */ 0,
    /* videoX */ 0,
    /* videoY */ 0,
    /* videoWidth */ 0,
    /* videoHeight */ 0,
    /* videoSource */ VS_BASEBAND_COMPOSITE,
    /* lastChannel */ 16,
    /* videoShown */ 0,
    /* boardDevice */ 0,
    /* controlBlock */ 0,
    /* boardMuted */ 0,
    /* plugin */ 0,
    /* pfnSetTVParam */ 0,
    /* pfnGetTVParam */ 0,
    /* pfnGetTVErrString */ 0,
    /* compressionOverride */ NO_COMPRESSION_OVERRIDE,
    /* bitCountOverride */ NO_BIT_COUNT_OVERRIDE,
    /* colorKey */ 0,
    /* driverName */ {0},
    /* driverVersion */ {0},
    /* traceEnabled */ 0,
    /* traceSwitchRead */ 0,
    /* moduleInstance */ 0,
    /* nativeBoard */ 0,
};
