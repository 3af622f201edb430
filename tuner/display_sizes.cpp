// display_sizes.cpp - the mask of video sizes the host may offer: from the
// board driver, narrowed by "ValidSize", or from the registry for plug-in boards.
#include "tuner/display_sizes.h"

#include "core/config_store.h"
#include "core/trace.h"
#include "core/video_state.h"
#include "tuner/board_driver.h"

namespace {

const int kHexadecimal = 16;
// Bits 0 to 2, what the trace calls s/m/l.
const DWORD kDefaultDisplayMask = 7;

const INT kDefaultValidSize = 15;

const char kTraceLooking[] = "Looking for Display Size Registry Key\n";
const char kTraceNoKey[] = "No Display Size Registry Key -- using default s/m/l\n";
const char kTraceFoundKey[] = "Found Display Size Registry Key\n";
constexpr char kTraceBitmask[] = "Display Size Bitmask: %lx\n";
const char kTraceBadFormat[] = "Bad Display Size Entry Format -- must be String!\n";
const char kTraceNoValidEntry[] = "No Valid Display Size Entry under Key";
const char kTraceUsingDefault[] = " -- using default s/m/l\n";
const char kTraceSizesCall[] = "Error on GetVidSizes Call to VxD\n";

}  // namespace

DWORD ReadDisplayBitMask(void)
{
    DebugTrace(kTraceLooking);
    HKEY key = 0;
    if (!OpenConfigKey(HKEY_CLASSES_ROOT, CONFIG_DISPLAY_KEY, &key)) {
        DebugTrace(kTraceNoKey);
        return kDefaultDisplayMask;
    }
    DebugTrace(kTraceFoundKey);

    // Room for three hexadecimal digits and the terminator.
    char text[CONFIG_DISPLAY_MASK_SIZE];
    // A value of another type is reported as such even when it is too long.
    const ConfigTextResult read =
        ReadConfigText(key, CONFIG_DISPLAY_BIT_MASK, text, sizeof text, CONFIG_TYPE_OF_PRESENT_VALUE);
    if (read == CONFIG_TEXT_READ) {
        const DWORD mask = ParseUnsigned(text, kHexadecimal);
        TRACE_FITTING_LINE(0, kTraceBitmask, mask);
        RegCloseKey(key);
        return mask;
    }
    if (read == CONFIG_TEXT_NOT_STRING) DebugTrace(kTraceBadFormat);
    DebugTrace(kTraceNoValidEntry);
    DebugTrace(kTraceUsingDefault);
    RegCloseKey(key);
    return kDefaultDisplayMask;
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
        // A driver that completes the request without filling it reports no size.
        DWORD boardMask = 0;
        if (!SendBoardRequest(IOCTL_BOARD_VIDEO_SIZES, &boardMask, sizeof boardMask)) {
            DebugTrace(kTraceSizesCall);
            return VERR_BOARD_CALL;
        }
        mask = boardMask & GetPrivateProfileIntA(CONFIG_SIZE_SECTION, CONFIG_VALID_SIZE, kDefaultValidSize, CONFIG_PROFILE_FILE);
    }
    // A host that passes no address has nowhere to receive the mask; answer
    // it all the same instead of writing through null.
    if (sizes) *sizes = mask;
    return 0;
}
