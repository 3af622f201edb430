// video_bringup.cpp - InitKeloVideo and DeInitKeloVideo.
#include "core/caller_thread.h"
#include "core/config_store.h"
#include "core/platform.h"
#include "core/result_code.h"
#include "core/video_state.h"
#include "tuner/board_driver.h"
#include "tuner/control_rules.h"
#include "tuner/tv_plugin.h"
#include "tuner/tuner_settings.h"
#include "video/capture_connection.h"
#include "core/capture_messages.h"
#include "video/parent_window.h"
#include "video/video_geometry.h"

namespace {

// The middle of the host's hue range: reaches the board as 0, no shift.
const LONG INITIAL_HUE = HUE_CENTRE;
const LONG NO_CHANNEL = 0;

}  // namespace

// Puts live video into hostWindow: parent window, configuration, back end,
// capture driver, input and channel; with a capture window already there only
// the parent window, the status check and the showing.  Any failure before the
// status check returns at once and undoes nothing; a bad status takes
// everything down and is returned.
RIVUDAZU_RESULT WINAPI InitKeloVideo(HWND hostWindow, LONG left, LONG top, LONG width, LONG height, DWORD source,
                                     LONG driverIndex, DWORD ignored, LONG channel)
{
    (void)ignored;
    // The video parent window would be the calling thread's: a host window
    // of another thread of ours could not take it without waiting on that thread.
    if (const ResultCode refused = RefuseOtherThread()) return refused;
    if (const ResultCode refused = RefuseOtherHostThread(hostWindow)) return refused;

    // Video lives in one host window at a time.  A bring-up in another window
    // first takes the earlier video down, so that no parent window, capture
    // window, plug-in or board handle is left behind, and the bring-up that
    // follows is a full one in the new window.  A host that cannot take the
    // video (none, not a window, or one of our own windows, which would go
    // down with it) is refused and the running video stays up.
    if (g_video.parentWindow && hostWindow != g_video.hostWindow) {
        if (!hostWindow || IsVideoWindow(hostWindow) || !IsWindow(hostWindow)) return RefuseHost();
        // A host that our windows owned goes with them: PrepareParentWindow
        // then finds it is no window and refuses it.
        DeInitKeloVideo();
    }

    ResultCode result = PrepareParentWindow(hostWindow, left, top, width, height);
    if (result) return result;

    if (!g_video.captureWindow) {
        g_video.videoX = left;
        g_video.videoY = top;
        g_video.videoWidth = width;
        g_video.videoHeight = height;

        ReadFormatOverrides();
        result = LoadTvControlPlugin();
        if (result) return result;
        if (!g_video.plugin) {
            result = OpenBoardDriver();
            if (result) return result;
        }

        // Muted before the capture driver connects and again after it, as a
        // connect may reset the board's audio; the host unmutes when it wants sound.
        SwitchAudioMute(AUDIO_MUTED);
        result = ConnectCaptureDriver(driverIndex);
        if (result) return result;
        SwitchAudioMute(AUDIO_MUTED);

        result = SelectVideoSource(source);
        if (result) return result;
        if (channel != NO_CHANNEL) TuneChannel(channel);
        SetKeloVideoHue(INITIAL_HUE);
    }

    const DWORD status = BoardLastStatus();
    // The board counts a status whose low 16 bits are 0 as no error.
    if (!RivudazuBoardStatusOk(status)) {
        DeInitKeloVideo();
        return status;
    }

    ShowAtBottomOfZOrder(g_video.captureWindow);
    ShowAtBottomOfZOrder(g_video.parentWindow);
    return 0;
}

// Closes the board device, frees the plug-in, disconnects the capture driver
// and destroys the windows and the palette; the settings stay for the next
// bring-up.  Accepted in every state, any number of times.  0, or
// VERR_WRONG_THREAD with nothing released.
RIVUDAZU_RESULT WINAPI DeInitKeloVideo(void)
{
    if (const ResultCode refused = RefuseOtherThread()) return refused;
    CloseBoardDriver();
    UnloadTvControlPlugin();
    if (g_video.captureWindow) SendCaptureMessage(WM_CAP_DRIVER_DISCONNECT, 0, 0);
    // The capture window, its child, goes with it.  A parent window that
    // someone else ended is off the record already: nothing left to destroy.
    if (g_video.parentWindow) DestroyWindow(g_video.parentWindow);

    g_video.captureWindow = 0;
    g_video.parentWindow = 0;
    g_video.hostWindow = 0;
    g_video.videoShown = 0;
    g_video.controlBlock = 0;

    if (g_video.palette) {
        DeleteObject(g_video.palette);
        g_video.palette = 0;
    }
    return 0;
}
