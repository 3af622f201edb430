// config_store.cpp - registry conventions, number conversion and the two bring-up readers.
#include "core/config_store.h"
#include "core/result_code.h"

#include "core/trace.h"
#include "core/video_state.h"

const char T_LOOK_TV_CONTROL_KEY[] = "Looking for TV Control DLL Registry Key\n";
const char T_FOUND_TV_CONTROL_KEY[] = "Found TV Control DLL Registry Key\n";

namespace {

const DWORD ULONG_32_MAX = 0xFFFFFFFFu;
const char BI_RGB_TEXT[] = "BI_RGB";
enum { FOURCC_LENGTH = 4 };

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
const char T_DESCRIPTION_IS[] = "Capture Driver Description = ";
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

size_t TextLength(const char *text)
{
    size_t length = 0;
    while (text[length] != '\0') ++length;
    return length;
}

bool TextEquals(const char *a, const char *b)
{
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The value of c as a digit, or a number >= every base when it is none.
int DigitValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 36;
}

// The opening that every Drivers key reader traces: "Looking for ...", then
// "No ..." or "Found ..." as the key opens or not.  TRUE with *key open.
BOOL OpenDriversKeyTraced(const char *looking, const char *none, const char *found, HKEY *key)
{
    DebugTrace(looking);
    DebugTrace(T_KEY_SUFFIX);
    if (!OpenConfigKey(HKEY_LOCAL_MACHINE, CONFIG_DRIVERS_KEY, key)) {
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
    if (TextEquals(text, BI_RGB_TEXT)) {
        g_video.compressionOverride = BI_RGB;
    } else if (TextLength(text) == FOURCC_LENGTH) {
        g_video.compressionOverride = FourCharacterCode(text);
    } else {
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

    g_video.bitCountOverride = ParseUnsigned(text, 10);
    // Printed signed, as the host's logs have always shown it (-8, -1).
    TRACE_FITTING_LINE(0, F_BIT_COUNT, static_cast<LONG>(g_video.bitCountOverride));
    if (g_video.bitCountOverride == NO_BIT_COUNT_OVERRIDE) TraceBitCountDefault();
    RegCloseKey(key);
}

}  // namespace

BOOL OpenConfigKey(HKEY root, const char *path, HKEY *key)
{
    *key = 0;
    HKEY opened = 0;
    if (RegOpenKeyExA(root, path, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) return FALSE;
    *key = opened;
    return TRUE;
}

ConfigTextResult ReadConfigText(HKEY key, const char *name, char *buffer, DWORD capacity, ConfigTypeTest typeTest)
{
    if (buffer == 0 || capacity == 0) return CONFIG_TEXT_UNREADABLE;

    // An absent value has no type (and may leave this alone).
    DWORD type = REG_NONE;
    DWORD size = capacity;
    const LSTATUS status = RegQueryValueExA(key, name, 0, &type, reinterpret_cast<LPBYTE>(buffer), &size);
    const bool read = status == ERROR_SUCCESS && size <= capacity;
    const bool present = status == ERROR_SUCCESS || status == ERROR_MORE_DATA;
    const bool typeCounts = typeTest == CONFIG_TYPE_OF_PRESENT_VALUE ? present : read;
    if (typeCounts && type != REG_SZ) {
        buffer[0] = '\0';
        return CONFIG_TEXT_NOT_STRING;
    }
    if (!read) {
        buffer[0] = '\0';
        return CONFIG_TEXT_UNREADABLE;
    }

    // The registry does not promise a terminator: data that filled the buffer
    // without one had no room for it, which counts as too long.
    for (DWORD i = 0; i < size; ++i)
        if (buffer[i] == '\0') return CONFIG_TEXT_READ;
    if (size < capacity) {
        buffer[size] = '\0';
        return CONFIG_TEXT_READ;
    }
    buffer[0] = '\0';
    return CONFIG_TEXT_UNREADABLE;
}

DWORD ParseUnsigned(const char *text, int base)
{
    if (text == 0 || base < 2 || base > 36) return 0;
    const char *p = text;
    while (IsSpace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = (*p == '-');
        ++p;
    }
    // "0x" introduces the digits only when a hex digit follows; otherwise the
    // "0" alone is the number, as strtoul reads it.
    if (base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && DigitValue(p[2]) < 16) p += 2;

    DWORD value = 0;
    bool overflow = false;
    const DWORD unsignedBase = static_cast<DWORD>(base);
    for (int digit = DigitValue(*p); digit < base; digit = DigitValue(*++p)) {
        if (overflow) continue;
        if (value > (ULONG_32_MAX - static_cast<DWORD>(digit)) / unsignedBase) {
            overflow = true;
            continue;
        }
        value = value * unsignedBase + static_cast<DWORD>(digit);
    }
    if (overflow) return ULONG_32_MAX;
    return negative ? 0u - value : value;
}

DWORD FourCharacterCode(const char *text)
{
    const BYTE *c = reinterpret_cast<const BYTE *>(text);
    return static_cast<DWORD>(c[0]) | (static_cast<DWORD>(c[1]) << 8) | (static_cast<DWORD>(c[2]) << 16) |
           (static_cast<DWORD>(c[3]) << 24);
}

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
