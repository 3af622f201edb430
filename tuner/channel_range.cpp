// channel_range.cpp - the channel range reported to the host, from the registry.
#include "core/config_rules.h"
#include "core/platform.h"
#include "core/video_state.h"

namespace {

// The low 16 bits of a little-endian number of up to 4 bytes, whatever its
// registry type; the default when the key or the value cannot be read.
DWORD ReadChannelLimit(const char *valueName, DWORD fallback)
{
    HKEY key = 0;
    if (!OpenConfigKey(CONFIG_DRIVERS_ROOT, CONFIG_DRIVERS_KEY_CHANNELS, &key)) return fallback;
    // Bytes that shorter data does not supply count as 0.
    BYTE data[CONFIG_CHANNEL_DATA_SIZE] = {0, 0, 0, 0};
    DWORD size = sizeof data;
    const LSTATUS read = RegQueryValueExA(key, valueName, 0, 0, data, &size);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS) return fallback;
    return static_cast<DWORD>(data[0]) | (static_cast<DWORD>(data[1]) << 8);
}

}  // namespace

// The highest channel number, 0 to 65535: "MaximumChannel", else 99 with no
// plug-in named and 125 with one.
DWORD WINAPI GetKeloMaxChannel(void)
{
    return ReadChannelLimit(CONFIG_MAXIMUM_CHANNEL, g_video.nativeBoard ? CONFIG_MAXIMUM_CHANNEL_WITH_BOARD
                                                                        : CONFIG_MAXIMUM_CHANNEL_WITH_PLUGIN);
}

// The lowest channel number, 0 to 65535: "MinimumChannel", else 1.
DWORD WINAPI GetKeloMinChannel(void)
{
    return ReadChannelLimit(CONFIG_MINIMUM_CHANNEL, CONFIG_MINIMUM_CHANNEL_DEFAULT);
}
