// tuner_settings.cpp - input, channel, audio mute and signal lock, through the
// plug-in while one is loaded and through the board driver otherwise.
#include "core/caller_thread.h"
#include "core/platform.h"
#include "core/result_code.h"
#include "core/trace.h"
#include "core/video_state.h"
#include "tuner/board_driver.h"
#include "tuner/control_rules.h"
#include "tuner/tv_plugin.h"
#include "core/capture_messages.h"
#include "tuner/tuner_settings.h"

namespace {

// What the plug-in route traces for each VideoSource code.
const char *const T_SOURCE_CHANGES[] = {
    /* VS_BASEBAND_COMPOSITE */ "Change Source to BASEBAND COMPOSITE\n",
    /* VS_TUNER_ANTENNA */ "Change Source to TUNER ANTENNA\n",
    /* VS_BASEBAND_CAMERA */ "Change Source to BASEBAND CAMERA\n",
    /* VS_BASEBAND_SVIDEO */ "Change Source to BASEBAND SVIDEO\n",
    /* VS_TUNER_CABLE */ "Change Source to TUNER CABLE\n",
};
static_assert(sizeof T_SOURCE_CHANGES / sizeof T_SOURCE_CHANGES[0] == LAST_VIDEO_SOURCE + 1,
              "one trace per VideoSource");

const char T_SOURCE_ERROR[] = "Error from VIDEO SOURCE change\n";
const char T_CHANNEL[] = "Change CHANNEL\n";
const char T_CHANNEL_ERROR[] = "Error or No Signal from CHANNEL change\n";
const char T_MUTE_QUIET[] = "Change Mute to QUIET\n";
const char T_MUTE_SOUND[] = "Change Mute to SOUND\n";
const char T_MUTE_ERROR[] = "Error from MUTE change\n";

}  // namespace

// Selects the video input.  0, VERR_NOT_INITIALIZED, VERR_BAD_SOURCE,
// TVERR_SOURCE or a board driver result; videoSource changes on 0 only.
RIVUDAZU_RESULT WINAPI SetKeloVideoSource(DWORD source)
{
    if (!g_video.captureWindow) return VERR_NOT_INITIALIZED;
    if (const ResultCode refused = RefuseOtherThread()) return refused;
    return SelectVideoSource(source);
}

ResultCode SelectVideoSource(DWORD source)
{
    if (!g_video.captureWindow) return VERR_NOT_INITIALIZED;
    if (source > LAST_VIDEO_SOURCE) return VERR_BAD_SOURCE;

    ResultCode result;
    if (PluginServes()) {
        DebugTrace(T_SOURCE_CHANGES[source]);
        result = 0;
        if (CallSetTVParam(TVPARAM_VIDEO_INPUT, PLUGIN_INPUT_OF_SOURCE[source]) != 0) {
            DebugTrace(T_SOURCE_ERROR);
            result = TVERR_SOURCE;
        }
    } else {
        result = BoardSetCommand(BOARD_CMD_SOURCE, static_cast<LONG>(source), 0);
    }
    if (result == 0) g_video.videoSource = source;
    return result;
}

// Tunes a channel on a tuner input.  0, VERR_NOT_INITIALIZED,
// VERR_NOT_TUNER_SOURCE, TVERR_CHANNEL or a board driver result.  A successful
// tune is remembered and switches overlay on again.
RIVUDAZU_RESULT WINAPI SetKeloVideoChannel(LONG channel)
{
    if (!g_video.captureWindow) return VERR_NOT_INITIALIZED;
    if (const ResultCode refused = RefuseOtherThread()) return refused;
    return TuneChannel(channel);
}

ResultCode TuneChannel(LONG channel)
{
    if (!g_video.captureWindow) return VERR_NOT_INITIALIZED;
    if (!IsTunerSource(g_video.videoSource)) return VERR_NOT_TUNER_SOURCE;

    ResultCode result;
    if (PluginServes()) {
        DebugTrace(T_CHANNEL);
        result = 0;
        if (CallSetTVParam(TVPARAM_CHANNEL, channel) != 0) {
            DebugTrace(T_CHANNEL_ERROR);
            result = TVERR_CHANNEL;
        }
    } else {
        // The board is silenced while it retunes, unless the host has it
        // muted already; the host's unmuted state comes back even after a
        // failed tune.
        const bool wasSounding = g_video.boardMuted == 0;
        if (wasSounding) SwitchAudioMute(AUDIO_MUTED);
        result = BoardSetCommand(BOARD_CMD_CHANNEL, channel, 0);
        if (wasSounding) SwitchAudioMute(AUDIO_SOUNDING);
    }
    if (result == 0) {
        g_video.lastChannel = channel;
        // A tune can leave the picture off: overlay goes on again after every
        // successful one, in overlay and preview alike; its answer does not
        // change the outcome of the tune.
        SendCaptureMessage(WM_CAP_SET_OVERLAY, 1, 0);
    }
    return result;
}

// Mutes (on non-zero) or unmutes the audio.  0, TVERR_MUTE,
// VERR_BOARD_NOT_OPEN or a board driver result.
RIVUDAZU_RESULT WINAPI SetKeloAudioMuteOn(DWORD on)
{
    if (const ResultCode refused = RefuseOtherThread()) return refused;
    return SwitchAudioMute(on);
}

ResultCode SwitchAudioMute(DWORD on)
{
    if (PluginServes()) {
        DebugTrace(on ? T_MUTE_QUIET : T_MUTE_SOUND);
        if (CallSetTVParam(TVPARAM_AUDIO, on ? TVAUDIO_QUIET : TVAUDIO_SOUND) != 0) {
            DebugTrace(T_MUTE_ERROR);
            return TVERR_MUTE;
        }
        return 0;
    }
    if (!g_video.boardDevice) return VERR_BOARD_NOT_OPEN;
    // The board reads only the flag's low 16 bits: a flag that means mute but
    // has none set there must still reach it as mute.
    const DWORD posted = (on != AUDIO_SOUNDING && (on & BOARD_VALUE_MASK) == 0) ? AUDIO_MUTED : on;
    const ResultCode result = BoardSetCommand(BOARD_CMD_MUTE, static_cast<LONG>(posted), 0);
    // Remembered even when refused: the tune's mute bracket follows what was
    // last asked of the board.
    g_video.boardMuted = on;
    return result;
}

// Reports whether the input is in sync.  0, VERR_NOT_INITIALIZED,
// VERR_BOARD_NOT_OPEN, VERR_BOARD_CALL or a board driver status.  The flag is
// 0 unless the plug-in is loaded (1) or the driver answered (its reply).  A
// null inSync gets the same result and nothing written.
RIVUDAZU_RESULT WINAPI IsSourceSyncd(LONG *inSync)
{
    // A host that passes no address has nowhere to receive the flag; answer
    // it all the same instead of writing through null.
    LONG ignored = 0;
    LONG *flag = inSync ? inSync : &ignored;

    *flag = 0;
    if (!g_video.captureWindow) return VERR_NOT_INITIALIZED;
    if (const ResultCode refused = RefuseOtherThread()) return refused;
    if (g_video.plugin) {
        *flag = 1;
        return 0;
    }
    if (!g_video.boardDevice) return VERR_BOARD_NOT_OPEN;

    DWORD reply = 0;
    const ResultCode result = BoardQueryCommand(BOARD_CMD_SIGNAL_LOCK, &reply);
    *flag = static_cast<LONG>(reply);
    return result;
}
