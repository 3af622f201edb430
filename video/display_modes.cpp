// display_modes.cpp - overlay, preview, preview rate, video off and the frame grab.
#include "core/caller_thread.h"
#include "core/platform.h"
#include "core/result_code.h"
#include "core/trace.h"
#include "core/video_state.h"
#include "core/capture_messages.h"
#include "video/display_modes.h"

#include <stddef.h>
#include <string.h>

namespace {

// The capture window is asked for the published 44-byte record; only
// fHasOverlay, its second field, is read.
const WPARAM CAPS_RECORD_SIZE = 44;
static_assert(sizeof(CAPDRIVERCAPS) >= CAPS_RECORD_SIZE, "capabilities record layout");
static_assert(offsetof(CAPDRIVERCAPS, fHasOverlay) == 4, "capabilities record layout");

const LONG MILLISECONDS_PER_SECOND = 1000;
// Only a plain "on" carries a rate; any other flag value goes to the driver as it is.
const DWORD PREVIEW_ON_WITH_RATE = 1;

const char T_NO_CAPS[] = "Failure on Driver GetCaps call\n";
const char T_NO_OVERLAY[] = "Video capture device does not support Overlay\n";
const char T_OVERLAY_SWITCH[] = "Video capture device Overlay On/Off call failed\n";
const char T_PREVIEW_RATE[] = "Could not set the video capture Preview rate\n";
const char T_PREVIEW_MODE[] = "Could not set video capture device into Preview mode\n";
const char T_GRAB[] = "Could not grab a video frame\n";
const char T_CLIPBOARD[] = "Could not copy video frame to clipboard\n";

// The capture window takes the interval between frames; rate must be above 0.
ResultCode SendPreviewRate(LONG framesPerSecond)
{
    const WPARAM interval = static_cast<WPARAM>(MILLISECONDS_PER_SECOND / framesPerSecond);
    if (!SendCaptureMessage(WM_CAP_SET_PREVIEWRATE, interval, 0)) {
        DebugTrace(T_PREVIEW_RATE);
        return VERR_PREVIEW_RATE;
    }
    return 0;
}

ResultCode SendPreview(DWORD on)
{
    if (!SendCaptureMessage(WM_CAP_SET_PREVIEW, on, 0)) {
        DebugTrace(T_PREVIEW_MODE);
        return VERR_PREVIEW_MODE;
    }
    return 0;
}

}  // namespace

// Switches overlay on or off on a device that has it.  0, VERR_NOT_INITIALIZED,
// VERR_GET_CAPS, VERR_NO_OVERLAY or VERR_OVERLAY_SWITCH.
RIVUDAZU_RESULT WINAPI SetKeloOverlayModeOn(DWORD on)
{
    if (!g_video.captureWindow) return VERR_NOT_INITIALIZED;
    if (const ResultCode refused = RefuseOtherThread()) return refused;
    return SwitchOverlay(on);
}

ResultCode SwitchOverlay(DWORD on)
{
    if (!g_video.captureWindow) return VERR_NOT_INITIALIZED;
    CAPDRIVERCAPS caps;
    memset(&caps, 0, sizeof caps);
    if (!SendCaptureMessage(WM_CAP_DRIVER_GET_CAPS, CAPS_RECORD_SIZE, reinterpret_cast<LPARAM>(&caps))) {
        DebugTrace(T_NO_CAPS);
        return VERR_GET_CAPS;
    }
    if (!caps.fHasOverlay) {
        DebugTrace(T_NO_OVERLAY);
        return VERR_NO_OVERLAY;
    }
    if (!SendCaptureMessage(WM_CAP_SET_OVERLAY, on, 0)) {
        DebugTrace(T_OVERLAY_SWITCH);
        return VERR_OVERLAY_SWITCH;
    }
    g_video.videoShown = 1;
    return 0;
}

// Switches preview on or off; on exactly 1 with a rate above 0 sets the rate
// first.  0, VERR_NOT_INITIALIZED, VERR_PREVIEW_RATE or VERR_PREVIEW_MODE.
RIVUDAZU_RESULT WINAPI SetKeloPreviewModeOn(DWORD on, LONG framesPerSecond)
{
    if (!g_video.captureWindow) return VERR_NOT_INITIALIZED;
    if (const ResultCode refused = RefuseOtherThread()) return refused;
    return SwitchPreview(on, framesPerSecond);
}

ResultCode SwitchPreview(DWORD on, LONG framesPerSecond)
{
    if (!g_video.captureWindow) return VERR_NOT_INITIALIZED;
    if (on == PREVIEW_ON_WITH_RATE && framesPerSecond > 0) {
        const ResultCode result = SendPreviewRate(framesPerSecond);
        if (result) return result;
    }
    const ResultCode result = SendPreview(on);
    if (result) return result;
    g_video.videoShown = 1;
    return 0;
}

// Sets the preview rate, which also switches preview on; videoShown is left
// alone.  0, VERR_NOT_INITIALIZED, VERR_PREVIEW_RATE or VERR_PREVIEW_MODE.
RIVUDAZU_RESULT WINAPI SetKeloPreviewRate(LONG framesPerSecond)
{
    if (!g_video.captureWindow) return VERR_NOT_INITIALIZED;
    if (const ResultCode refused = RefuseOtherThread()) return refused;

    // A rate of 0 or below has no interval (and would divide by zero): report
    // it as a rate that cannot be set, and send nothing.
    if (framesPerSecond <= 0) {
        DebugTrace(T_PREVIEW_RATE);
        return VERR_PREVIEW_RATE;
    }
    ResultCode result = SendPreviewRate(framesPerSecond);
    if (result) return result;
    result = SendPreview(PREVIEW_ON_WITH_RATE);
    if (result) return result;
    return 0;
}

// Turns the video off when an overlay or preview call last showed it.  0,
// VERR_NOT_INITIALIZED or the preview step's code.
RIVUDAZU_RESULT WINAPI SetKeloVideoDisable(void)
{
    if (!g_video.captureWindow) return VERR_NOT_INITIALIZED;
    if (const ResultCode refused = RefuseOtherThread()) return refused;
    if (g_video.videoShown != 1) return 0;

    const ResultCode result = SwitchPreview(0, 0);
    if (result == 0) g_video.videoShown = 0;
    return result;
}

// Grabs one frame to the clipboard and switches overlay back on, which the
// grab leaves off.  0, VERR_NOT_INITIALIZED, VERR_GRAB_FRAME or VERR_CLIPBOARD_COPY.
RIVUDAZU_RESULT WINAPI StartKeloFrameGrab(void)
{
    if (!g_video.captureWindow) return VERR_NOT_INITIALIZED;
    if (const ResultCode refused = RefuseOtherThread()) return refused;

    if (!SendCaptureMessage(WM_CAP_GRAB_FRAME, 0, 0)) {
        DebugTrace(T_GRAB);
        return VERR_GRAB_FRAME;
    }
    if (!SendCaptureMessage(WM_CAP_EDIT_COPY, 0, 0)) {
        DebugTrace(T_CLIPBOARD);
        return VERR_CLIPBOARD_COPY;
    }
    // Overlay only: preview is never restarted here, and a device without
    // overlay is no failure of the grab.
    SwitchOverlay(1);
    return 0;
}
