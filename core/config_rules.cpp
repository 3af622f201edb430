// config_rules.cpp - the registry conventions and the number conversion of
// the library's configuration.
#include "core/config_rules.h"

namespace {

const DWORD ULONG_32_MAX = 0xFFFFFFFFu;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The value of c as a digit, or a number >= every base when it is none.
int DigitValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 36;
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

bool KeyNamesPlugin(HKEY tvControlKey)
{
    char name[CONFIG_TVCONTROL_DLL_SIZE];
    return ReadConfigText(tvControlKey, CONFIG_TVCONTROL_DLL, name, sizeof(name)) == CONFIG_TEXT_READ &&
           name[0] != '\0';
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
