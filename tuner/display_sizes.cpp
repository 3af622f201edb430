// display_sizes.cpp - the mask of video sizes the host may offer: from the
// board driver, narrowed by "ValidSize", or from the registry for plug-in boards.
#include "tuner/display_sizes.h"

#include "core/caller_thread.h"
#include "core/config_rules.h"
#include "core/trace.h"
#include "core/video_state.h"
#include "tuner/board_driver.h"

namespace {

const char T_LOOKING[] = "Looking for Display Size Registry Key\n";
const char T_NO_KEY[] = "No Display Size Registry Key -- using default s/m/l\n";
const char T_FOUND_KEY[] = "Found Display Size Registry Key\n";
constexpr char T_BITMASK[] = "Display Size Bitmask: %lx\n";
const char T_BAD_FORMAT[] = "Bad Display Size Entry Format -- must be String!\n";
const char T_NO_VALID_ENTRY[] = "No Valid Display Size Entry under Key";
const char T_USING_DEFAULT[] = " -- using default s/m/l\n";
const char T_SIZES_CALL[] = "Error on GetVidSizes Call to VxD\n";

}  // namespace

DWORD ReadDisplayBitMask(void)
{
    DebugTrace(T_LOOKING);
    HKEY key = 0;
    if (!OpenConfigKey(CONFIG_DISPLAY_ROOT, CONFIG_DISPLAY_KEY, &key)) {
        DebugTrace(T_NO_KEY);
        return CONFIG_DISPLAY_MASK_DEFAULT;
    }
    DebugTrace(T_FOUND_KEY);

    // Room for three hexadecimal digits and the terminator.
    char text[CONFIG_DISPLAY_MASK_SIZE];
    // A value of another type is reported as such even when it is too long.
    const ConfigTextResult read =
        ReadConfigText(key, CONFIG_DISPLAY_BIT_MASK, text, sizeof text, CONFIG_TYPE_OF_PRESENT_VALUE);
    if (read == CONFIG_TEXT_READ) {
        const DWORD mask = ParseUnsigned(text, CONFIG_DISPLAY_MASK_BASE);
        TRACE_FITTING_LINE(0, T_BITMASK, mask);
        RegCloseKey(key);
        return mask;
    }
    if (read == CONFIG_TEXT_NOT_STRING) DebugTrace(T_BAD_FORMAT);
    DebugTrace(T_NO_VALID_ENTRY);
    DebugTrace(T_USING_DEFAULT);
    RegCloseKey(key);
    return CONFIG_DISPLAY_MASK_DEFAULT;
}

// Stores the size mask in *sizes.  0, VERR_BOARD_NOT_OPEN or VERR_BOARD_CALL,
// which leave *sizes unwritten.  A null sizes gets the same result and
// nothing written.
RIVUDAZU_RESULT WINAPI GetKeloVideoSizesBitmap(DWORD *sizes)
{
    DWORD mask;
    // Chosen by what is configured, not by what loaded: a plug-in board whose
    // plug-in failed to load still has its sizes in the registry.
    if (!g_video.nativeBoard) {
        mask = ReadDisplayBitMask();
    } else {
        if (!g_video.boardDevice) return VERR_BOARD_NOT_OPEN;
        if (const ResultCode refused = RefuseOtherThread()) return refused;
        // A driver that completes the request without filling it reports no size.
        DWORD boardMask = 0;
        if (!SendBoardRequest(IOCTL_BOARD_VIDEO_SIZES, &boardMask, sizeof boardMask)) {
            DebugTrace(T_SIZES_CALL);
            return VERR_BOARD_CALL;
        }
        mask = boardMask & GetPrivateProfileIntA(CONFIG_SIZE_SECTION, CONFIG_VALID_SIZE, CONFIG_VALID_SIZE_DEFAULT,
                                                 CONFIG_PROFILE_FILE);
    }
    // A host that passes no address has nowhere to receive the mask; answer
    // it all the same instead of writing through null.
    if (sizes) *sizes = mask;
    return 0;
}
