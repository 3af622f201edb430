// config_store.cpp - the two bring-up readers of the Drivers key.
#include "core/config_store.h"
#include "core/config_trace.h"
#include "core/result_code.h"

#include "core/trace.h"
#include "core/video_state.h"

namespace {

// Trace pieces.
const char T_KEY_SUFFIX[] = " (...\\Vendalore\\Drivers)\n";
const char T_NO_KEY_SUFFIX[] = " (...\\Vendalore\\Drivers) !\n";

const char T_LOOK_COMPRESSION[] = "Looking for biCompression Format Registry Key";
const char T_NO_COMPRESSION_KEY[] = "No biCompression Format Registry Key";
const char T_FOUND_COMPRESSION[] = "Found biCompression Format Registry Key";
const char T_NO_COMPRESSION_ENTRY[] = "No biCompression Format Entry!\n";
const char T_BAD_COMPRESSION_ENTRY[] = "Bad biCompression Format Entry -- must be String!\n";
const char T_COMPRESSION_FORMAT[] = "Compression Format: ";
const char T_NON_FOURCC[] = " Non-FOURCC Compression entry, also not BI_RGB!\n";
const char T_COMPRESSION_DEFAULT_1[] = "   -- using default (no Compression Format";
const char T_COMPRESSION_DEFAULT_2[] = " specified to capt driver)!\n";

const char T_LOOK_BIT_COUNT[] = "Looking for biBitCount Registry Key";
const char T_NO_BIT_COUNT_KEY[] = "No biBitCount Registry Key";
const char T_FOUND_BIT_COUNT[] = "Found biBitCount Registry Key";
const char T_NO_BIT_COUNT_ENTRY[] = "No biBitCount Entry!\n";
const char T_BAD_BIT_COUNT_ENTRY[] = "Bad biBitCount Entry -- must be String!\n";
constexpr char F_BIT_COUNT[] = "Compression Bit Count: %ld\n";
const char T_BIT_COUNT_DEFAULT_1[] = "   -- using default (no Compression Bit Count";
const char T_BIT_COUNT_DEFAULT_2[] = " specified to capt driver)!\n";

const char T_LOOK_DESCRIPTION[] = "Looking for Capture Driver Description Registry Key";
const char T_NO_DESCRIPTION_KEY[] = "No Capture Driver Description Registry Key";
const char T_FOUND_DESCRIPTION[] = "Found Capture Driver Description Registry Key";
const char T_NO_DESCRIPTION_ENTRY[] = "No Capture Driver Description Entry!\n";
const char T_BAD_DESCRIPTION_ENTRY_1[] = "Bad Capture Driver Description Entry Format -- ";
const char T_BAD_DESCRIPTION_ENTRY_2[] = "must be String!\n";
const char T_NO_CAPTURE_DRIVER[] = "   -- will not load a capture driver!\n";

void TraceCompressionDefault()
{
    DebugTrace(T_COMPRESSION_DEFAULT_1);
    DebugTrace(T_COMPRESSION_DEFAULT_2);
}

void TraceBitCountDefault()
{
    DebugTrace(T_BIT_COUNT_DEFAULT_1);
    DebugTrace(T_BIT_COUNT_DEFAULT_2);
}

// The opening that every Drivers key reader traces: "Looking for ...", then
// "No ..." or "Found ..." as the key opens or not.  TRUE with *key open.
// Kept out of line: a copy in each of its three readers costs the DLL
// more than the calls.
[[gnu::noinline]] BOOL OpenDriversKeyTraced(const char *looking, const char *none, const char *found, HKEY *key)
{
    DebugTrace(looking);
    DebugTrace(T_KEY_SUFFIX);
    if (!OpenConfigKey(CONFIG_DRIVERS_ROOT, CONFIG_DRIVERS_KEY, key)) {
        DebugTrace(none);
        DebugTrace(T_NO_KEY_SUFFIX);
        return FALSE;
    }
    DebugTrace(found);
    DebugTrace(T_KEY_SUFFIX);
    return TRUE;
}

void ReadCompressionOverride(char *text)
{
    HKEY key;
    if (!OpenDriversKeyTraced(T_LOOK_COMPRESSION, T_NO_COMPRESSION_KEY, T_FOUND_COMPRESSION, &key)) {
        TraceCompressionDefault();
        g_video.compressionOverride = NO_COMPRESSION_OVERRIDE;
        return;
    }

    ConfigTextResult result = ReadConfigText(key, CONFIG_COMPRESSION, text, CONFIG_FORMAT_TEXT_SIZE);
    if (result != CONFIG_TEXT_READ) {
        DebugTrace(result == CONFIG_TEXT_UNREADABLE ? T_NO_COMPRESSION_ENTRY : T_BAD_COMPRESSION_ENTRY);
        TraceCompressionDefault();
        g_video.compressionOverride = NO_COMPRESSION_OVERRIDE;
        RegCloseKey(key);
        return;
    }

    DebugTrace(T_COMPRESSION_FORMAT);
    DebugTrace(text);
    DebugTrace(T_LINE_END);
    if (!CompressionOfText(text, &g_video.compressionOverride)) {
        DebugTrace(T_NON_FOURCC);
        TraceCompressionDefault();
        g_video.compressionOverride = NO_COMPRESSION_OVERRIDE;
    }
    RegCloseKey(key);
}

void ReadBitCountOverride(char *text)
{
    HKEY key;
    if (!OpenDriversKeyTraced(T_LOOK_BIT_COUNT, T_NO_BIT_COUNT_KEY, T_FOUND_BIT_COUNT, &key)) {
        TraceBitCountDefault();
        g_video.bitCountOverride = NO_BIT_COUNT_OVERRIDE;
        return;
    }

    ConfigTextResult result = ReadConfigText(key, CONFIG_BIT_COUNT, text, CONFIG_FORMAT_TEXT_SIZE);
    if (result != CONFIG_TEXT_READ) {
        DebugTrace(result == CONFIG_TEXT_UNREADABLE ? T_NO_BIT_COUNT_ENTRY : T_BAD_BIT_COUNT_ENTRY);
        TraceBitCountDefault();
        g_video.bitCountOverride = NO_BIT_COUNT_OVERRIDE;
        RegCloseKey(key);
        return;
    }

    g_video.bitCountOverride = ParseUnsigned(text, CONFIG_BIT_COUNT_BASE);
    // Printed signed, as the host's logs have always shown it (-8, -1).
    TRACE_FITTING_LINE(0, F_BIT_COUNT, static_cast<LONG>(g_video.bitCountOverride));
    if (g_video.bitCountOverride == NO_BIT_COUNT_OVERRIDE) TraceBitCountDefault();
    RegCloseKey(key);
}

}  // namespace

ResultCode ReadFormatOverrides(void)
{
    char text[CONFIG_FORMAT_TEXT_SIZE];
    text[0] = '\0';
    ReadCompressionOverride(text);
    ReadBitCountOverride(text);
    return 0;
}

void ReadCaptureDescription(char *description, DWORD capacity)
{
    HKEY key;
    if (!OpenDriversKeyTraced(T_LOOK_DESCRIPTION, T_NO_DESCRIPTION_KEY, T_FOUND_DESCRIPTION, &key)) {
        DebugTrace(T_NO_CAPTURE_DRIVER);
        if (description != 0 && capacity != 0) description[0] = '\0';
        return;
    }

    ConfigTextResult result = ReadConfigText(key, CONFIG_CAPTURE_DESCRIPTION, description, capacity);
    if (result == CONFIG_TEXT_READ) {
        DebugTrace(T_DESCRIPTION_IS);
        DebugTrace(description);
        DebugTrace(T_LINE_END);
        RegCloseKey(key);
        return;
    }
    if (result == CONFIG_TEXT_UNREADABLE) {
        DebugTrace(T_NO_DESCRIPTION_ENTRY);
    } else {
        DebugTrace(T_BAD_DESCRIPTION_ENTRY_1);
        DebugTrace(T_BAD_DESCRIPTION_ENTRY_2);
    }
    DebugTrace(T_NO_CAPTURE_DRIVER);
    RegCloseKey(key);
}
