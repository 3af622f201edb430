// capture_connection.cpp - the capture window, the driver search and connect, and SetKeloVideoDriver.
#include "video/capture_connection.h"
#include "video/capture_connection_trace.h"

#include "core/caller_thread.h"
#include "core/config_store.h"
#include "core/result_code.h"
#include "core/trace.h"
#include "core/video_state.h"
#include "tuner/board_driver.h"
#include "core/capture_messages.h"
#include "tuner/tuner_settings.h"
#include "video/display_modes.h"
#include "video/video_geometry.h"

#include <string.h>

namespace {

const char CAPTURE_WINDOW_TITLE[] = "Capture Window";
const DWORD CAPTURE_WINDOW_STYLE = WS_CHILD | WS_VISIBLE | WS_DISABLED;
static_assert((WS_CHILD | WS_VISIBLE | WS_DISABLED) == 0x58000000UL, "capture window style");
const int CAPTURE_WINDOW_ID = 1;

// Slots below 0 are always empty and never match, yet each one is asked and
// traced: a start near the bottom of the range would walk some 2^31 of them, a
// hang of the host's thread.  The walk starts no lower than this, far below
// any start a host means, so that only the number of empty lines traced changes.
const LONG LOWEST_SEARCH_START = -1000;

// Preset into the board's status before a connect: still there afterwards
// means the board driver never answered during the attempt.
const DWORD BOARD_STATUS_PRESET = VERR_DRIVER_CONNECT;

// Overlay is the preferred display mode; preview at this rate is the fallback.
const DWORD PICTURE_ON = 1;
const LONG FALLBACK_PREVIEW_RATE = 10;

// The low half of TVERR_CHANNEL: the plug-in refused the tune or found no
// signal, which is no failure of a driver switch.
const DWORD CHANNEL_REFUSED_LOW = ResultLowHalf(TVERR_CHANNEL);

// The lines the field tool reads too are in capture_connection_trace.h.
const char T_CAPTURE_WINDOW_SILENT[] = "Could not make the video capture window report its end\n";
const char T_NO_DESCRIPTION_END[] = "will not load capture driver!\n";
constexpr char T_DEVICE[] = "Rivudazu: device'%s'\n";

// Fills driverName and driverVersion for one slot.  The result is not tested:
// an empty slot leaves the name empty.
void AskDriverDescription(LONG index)
{
    memset(g_video.driverName, 0, sizeof g_video.driverName);
    capGetDriverDescriptionA(static_cast<UINT>(index), g_video.driverName, DRIVER_TEXT_SIZE, g_video.driverVersion,
                             DRIVER_TEXT_SIZE);
    // Traced with %s: keep both terminated whatever the driver wrote.
    g_video.driverName[DRIVER_TEXT_SIZE - 1] = '\0';
    g_video.driverVersion[DRIVER_TEXT_SIZE - 1] = '\0';
}

// The parent window learns that the capture window ended only from its
// WM_PARENTNOTIFY, which a window with WS_EX_NOPARENTNOTIFY never sends; the
// capture library chooses the style, so the bit is cleared here.  False when
// it stays set.
bool MakeCaptureWindowReportItsEnd(HWND window)
{
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE));
    if (!(exStyle & WS_EX_NOPARENTNOTIFY)) return true;
    // The answer is the style replaced, which has the bit: 0 is a failure.
    return SetWindowLongA(window, GWL_EXSTYLE, static_cast<LONG>(exStyle & ~WS_EX_NOPARENTNOTIFY)) != 0;
}

}  // namespace

ResultCode ConnectCaptureDriver(LONG startIndex)
{
    g_video.captureWindow =
        capCreateCaptureWindowA(CAPTURE_WINDOW_TITLE, CAPTURE_WINDOW_STYLE, 0, 0, g_video.videoWidth,
                                g_video.videoHeight, g_video.parentWindow, CAPTURE_WINDOW_ID);
    if (!g_video.captureWindow) {
        DebugTrace(T_NO_CAPTURE_WINDOW);
        return VERR_CAPTURE_WINDOW;
    }
    if (!MakeCaptureWindowReportItsEnd(g_video.captureWindow)) {
        // A window whose end we would never hear of is not kept.
        HWND silent = g_video.captureWindow;
        g_video.captureWindow = 0;
        DestroyWindow(silent);
        DebugTrace(T_CAPTURE_WINDOW_SILENT);
        return VERR_CAPTURE_WINDOW;
    }

    char description[CONFIG_DESCRIPTION_SIZE];
    memset(description, 0, sizeof description);
    ReadCaptureDescription(description, sizeof description);
    if (description[0] == '\0') {
        DebugTrace(T_NO_DESCRIPTION);
        DebugTrace(T_NO_DESCRIPTION_END);
        return VERR_DRIVER_CONNECT;
    }

    LONG index = startIndex < LOWEST_SEARCH_START ? LOWEST_SEARCH_START : startIndex;
    bool found = false;
    for (; index < DRIVER_SLOT_END; ++index) {
        AskDriverDescription(index);
        TRACE_FITTING_LINE(DRIVER_TEXT_SIZE - 1, T_DEVICE, g_video.driverName);
        if (DescriptionNamesDriver(description, g_video.driverName)) {
            found = true;
            break;
        }
    }
    if (!found) {
        TraceBoundedLine(T_NOT_FOUND, description);
        return VERR_DRIVER_CONNECT;
    }
    TRACE_FITTING_LINE(0, T_OPENING, static_cast<int>(index));

    if (!g_video.plugin) PresetBoardStatus(BOARD_STATUS_PRESET);

    if (SendCaptureMessage(WM_CAP_DRIVER_CONNECT, static_cast<WPARAM>(index), 0)) {
        TraceBoundedLine(T_CONNECTED, description);
    } else if (g_video.plugin) {
        DebugTrace(T_CONNECT_ERROR);
        SendCaptureMessage(WM_CAP_DRIVER_DISCONNECT, 0, 0);
        return VERR_DRIVER_CONNECT;
    } else {
        if (BoardLastStatus() == BOARD_STATUS_PRESET) {
            DebugTrace(T_NO_RESPONSE);
            SendCaptureMessage(WM_CAP_DRIVER_DISCONNECT, 0, 0);
            return VERR_NO_DRIVER_RESPONSE;
        }
        // The board driver answered (or could not be asked): its matter, not ours to undo.
        return VERR_DRIVER_CONNECT;
    }

    const ResultCode formatResult = ApplyWindowSize(g_video.videoWidth, g_video.videoHeight);
    if (formatResult) return formatResult;

    // Preview first, so that a device without overlay still shows a picture.
    SwitchPreview(PICTURE_ON, FALLBACK_PREVIEW_RATE);
    if (SwitchOverlay(PICTURE_ON)) {
        DebugTrace(T_OVERLAY_FAILED);
        if (SwitchPreview(PICTURE_ON, FALLBACK_PREVIEW_RATE)) {
            DebugTrace(T_PREVIEW_FAILED);
            return VERR_PREVIEW_AT_INIT;
        }
    }

    ShowAtBottomOfZOrder(g_video.parentWindow);
    ShowAtBottomOfZOrder(g_video.captureWindow);
    return 0;
}

// Moves the video to the first driver with the configured description at or
// after startIndex, then applies the source and the last channel again.
// 0, a connection code, the source's code or the channel's (a plug-in's
// channel refusal counts as 0).
RIVUDAZU_RESULT WINAPI SetKeloVideoDriver(LONG startIndex)
{
    if (const ResultCode refused = RefuseOtherThread()) return refused;
    if (g_video.captureWindow) {
        SendCaptureMessage(WM_CAP_DRIVER_DISCONNECT, 0, 0);
        // Nothing addresses the old window again: destroy it now rather than
        // leave a dead capture window in the parent for the rest of its life.
        HWND dropped = g_video.captureWindow;
        g_video.captureWindow = 0;
        DestroyWindow(dropped);
    }

    ResultCode result = ConnectCaptureDriver(startIndex);
    if (result) return result;
    result = SelectVideoSource(g_video.videoSource);
    if (result) return result;
    result = TuneChannel(g_video.lastChannel);
    if (ResultLowHalf(result) == CHANNEL_REFUSED_LOW) return 0;
    return result;
}
