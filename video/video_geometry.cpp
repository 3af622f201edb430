// video_geometry.cpp - video size and position, and the capture format that follows the size.
#include "core/caller_thread.h"
#include "core/config_rules.h"
#include "core/platform.h"
#include "core/result_code.h"
#include "core/trace.h"
#include "core/video_state.h"
#include "core/capture_messages.h"
#include "video/video_geometry.h"

#include <stddef.h>

namespace {

// A loaded plug-in drives a board whose capture path cannot deliver more.
const LONG PLUGIN_FORMAT_MAX_WIDTH = 640;
const LONG PLUGIN_FORMAT_MAX_HEIGHT = 480;

// The format block is handed to the driver, which may move it between calls.
const UINT FORMAT_BLOCK_FLAGS = GMEM_MOVEABLE | GMEM_ZEROINIT;

// Everything we touch lies in the header; the driver's bytes after it go back as they came.
const DWORD FORMAT_HEADER_SIZE = sizeof(BITMAPINFOHEADER);
static_assert(sizeof(BITMAPINFOHEADER) == 40, "capture format header layout");
static_assert(offsetof(BITMAPINFOHEADER, biWidth) == 4, "capture format header layout");
static_assert(offsetof(BITMAPINFOHEADER, biHeight) == 8, "capture format header layout");
static_assert(offsetof(BITMAPINFOHEADER, biBitCount) == 14, "capture format header layout");
static_assert(offsetof(BITMAPINFOHEADER, biCompression) == 16, "capture format header layout");
static_assert(offsetof(BITMAPINFOHEADER, biSizeImage) == 20, "capture format header layout");

const UINT APPLY_RECTANGLE_FLAGS = SWP_SHOWWINDOW;
const UINT SHOW_AT_BOTTOM_FLAGS = SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE;

constexpr char T_FORMAT_BLOCK[] = "rivudazu: lpFormatCap = 0x%lX  dwSize = %ld\n";
const char T_NO_FORMAT[] = "Could not get video capture device format\n";
constexpr char T_OLD_FORMAT[] = "old biCompression = 0x%lX, old biBitCount = %ld\n";
constexpr char T_OLD_SIZE_IMAGE[] = "old biSizeImage = %ld\n";
constexpr char T_NEW_FORMAT[] = "new biCompression = 0x%lX, new biBitCount = %ld\n";
constexpr char T_NEW_SIZE_IMAGE[] = "new biSizeImage = %ld\n";
const char T_FORMAT_REFUSED[] = "Could not set video capture device format\n";

// height x width x bits / 8, truncated toward zero, rows not padded.  Done on
// magnitudes in unsigned 64-bit arithmetic so that no size can overflow: the
// result is the exact quotient modulo 2^32, which for every size a driver can
// deliver is the plain 32-bit result.
DWORD FormatImageSize(LONG width, LONG height, WORD bitCount)
{
    const bool negative = (width < 0) != (height < 0);
    const unsigned long long magnitudeWidth =
        width < 0 ? 0ull - static_cast<unsigned long long>(width) : static_cast<unsigned long long>(width);
    const unsigned long long magnitudeHeight =
        height < 0 ? 0ull - static_cast<unsigned long long>(height) : static_cast<unsigned long long>(height);
    const unsigned long long pixels = magnitudeWidth * magnitudeHeight;  // below 2^62
    // pixels x bits / 8 without the product: (8q + r) x bits / 8 = q x bits + r x bits / 8.
    const unsigned long long bytes = (pixels / 8) * bitCount + (pixels % 8) * bitCount / 8;
    const DWORD low = static_cast<DWORD>(bytes);
    return negative ? 0u - low : low;
}

// Moves, sizes, shows and repaints the video parent window at the stored
// rectangle; the forced paint places the capture window and fills the colour key.
void ApplyVideoRectangle()
{
    // No parent window (before bring-up or after teardown): nothing to place.
    if (!g_video.parentWindow) return;
    SetWindowPos(g_video.parentWindow, HWND_BOTTOM, g_video.videoX, g_video.videoY, g_video.videoWidth,
                 g_video.videoHeight, APPLY_RECTANGLE_FLAGS);
    InvalidateRect(g_video.parentWindow, 0, TRUE);
    UpdateWindow(g_video.parentWindow);
}

// The read-failure outcome; also taken when no usable block could be had.
ResultCode FailFormatRead(HGLOBAL block, void *locked, DWORD size)
{
    char line[TRACE_LINE_SIZE];
    FORMAT_FITTING_LINE(line, 0, T_FORMAT_BLOCK, static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(locked)),
                        static_cast<LONG>(size));
    DebugTrace(line);
    if (locked) GlobalUnlock(block);
    if (block) GlobalFree(block);
    DebugTrace(T_NO_FORMAT);
    return VERR_GET_FORMAT;
}

}  // namespace

void ShowAtBottomOfZOrder(HWND window) { SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SHOW_AT_BOTTOM_FLAGS); }

// Stores the size and gives the capture driver a format of that size (held to
// 640 x 480 while a plug-in is loaded).  0, VERR_NOT_INITIALIZED,
// VERR_GET_FORMAT or VERR_SET_FORMAT.
RIVUDAZU_RESULT WINAPI SetKeloWindowSize(LONG width, LONG height)
{
    if (!g_video.captureWindow) return VERR_NOT_INITIALIZED;
    if (const ResultCode refused = RefuseOtherThread()) return refused;
    return ApplyWindowSize(width, height);
}

ResultCode ApplyWindowSize(LONG width, LONG height)
{
    if (!g_video.captureWindow) return VERR_NOT_INITIALIZED;
    // The window keeps the size the host asked for, whatever the format gets.
    g_video.videoWidth = width;
    g_video.videoHeight = height;

    LONG formatWidth = width;
    LONG formatHeight = height;
    if (g_video.plugin) {
        if (formatWidth > PLUGIN_FORMAT_MAX_WIDTH) formatWidth = PLUGIN_FORMAT_MAX_WIDTH;
        if (formatHeight > PLUGIN_FORMAT_MAX_HEIGHT) formatHeight = PLUGIN_FORMAT_MAX_HEIGHT;
    }

    const DWORD size = static_cast<DWORD>(SendCaptureMessage(WM_CAP_GET_VIDEOFORMAT, 0, 0));
    // A block that cannot hold the header would be read and written past its end.
    if (size < FORMAT_HEADER_SIZE) return FailFormatRead(0, 0, size);
    HGLOBAL block = GlobalAlloc(FORMAT_BLOCK_FLAGS, size);
    if (!block) return FailFormatRead(0, 0, size);
    void *locked = GlobalLock(block);
    if (!locked) return FailFormatRead(block, 0, size);

    if (!SendCaptureMessage(WM_CAP_GET_VIDEOFORMAT, size, reinterpret_cast<LPARAM>(locked)))
        return FailFormatRead(block, locked, size);

    // The lines of this operation use a buffer of their own, not TraceBuffer,
    // and are formatted whether tracing is on or not.
    char line[TRACE_LINE_SIZE];
    BITMAPINFOHEADER *header = static_cast<BITMAPINFOHEADER *>(locked);
    FORMAT_FITTING_LINE(line, 0, T_OLD_FORMAT, header->biCompression, static_cast<LONG>(header->biBitCount));
    DebugTrace(line);
    FORMAT_FITTING_LINE(line, 0, T_OLD_SIZE_IMAGE, static_cast<LONG>(header->biSizeImage));
    DebugTrace(line);

    header->biHeight = formatHeight;
    header->biWidth = formatWidth;
    if (g_video.compressionOverride != NO_COMPRESSION_OVERRIDE) header->biCompression = g_video.compressionOverride;
    if (g_video.bitCountOverride != NO_BIT_COUNT_OVERRIDE)
        header->biBitCount = static_cast<WORD>(g_video.bitCountOverride & CONFIG_BIT_COUNT_MAX);
    header->biSizeImage = FormatImageSize(formatWidth, formatHeight, header->biBitCount);

    FORMAT_FITTING_LINE(line, 0, T_NEW_FORMAT, header->biCompression, static_cast<LONG>(header->biBitCount));
    DebugTrace(line);
    FORMAT_FITTING_LINE(line, 0, T_NEW_SIZE_IMAGE, static_cast<LONG>(header->biSizeImage));
    DebugTrace(line);

    const LRESULT accepted = SendCaptureMessage(WM_CAP_SET_VIDEOFORMAT, size, reinterpret_cast<LPARAM>(locked));
    GlobalUnlock(block);
    GlobalFree(block);
    if (!accepted) {
        DebugTrace(T_FORMAT_REFUSED);
        return VERR_SET_FORMAT;
    }
    return 0;
}

// Stores the rectangle, sets the format for its size and moves the video
// there.  0, VERR_NOT_INITIALIZED or the format step's code (window not moved).
RIVUDAZU_RESULT WINAPI SetKeloWindowPos(LONG x, LONG y, LONG width, LONG height)
{
    if (!g_video.captureWindow) return VERR_NOT_INITIALIZED;
    if (const ResultCode refused = RefuseOtherThread()) return refused;
    g_video.videoX = x;
    g_video.videoY = y;
    const ResultCode result = ApplyWindowSize(width, height);
    if (result) return result;
    ApplyVideoRectangle();
    return 0;
}

// Applies the stored rectangle to the video again.  0, or VERR_WRONG_THREAD.
RIVUDAZU_RESULT WINAPI SetKeloToResizeNow(void)
{
    if (const ResultCode refused = RefuseOtherThread()) return refused;
    ApplyVideoRectangle();
    return 0;
}
