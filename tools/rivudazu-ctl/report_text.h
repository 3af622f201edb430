// report_text.h - the words and JSON that several sub-commands share:
// result codes by name, one configuration value, the capture driver slots.
#ifndef RIVUDAZU_CTL_REPORT_TEXT_H
#define RIVUDAZU_CTL_REPORT_TEXT_H

#include <windows.h>

#include <string>
#include <vector>

#include "tools/rivudazu-ctl/config_values.h"
#include "tools/rivudazu-ctl/test_devices.h"

// "0x70044007 VERR_DRIVER_CONNECT: no capture driver configured, found or connected".
std::string ResultText(DWORD code);
// "VERR_DRIVER_CONNECT", or "board status" for a code that is not the library's.
std::string ResultName(DWORD code);

// The line every run with the test devices prints first, so that no one
// mistakes its findings for the machine's.
extern const char kTestDevicesBanner[];

// Channel limits as the library answers them (GetKeloMaxChannel /
// GetKeloMinChannel of the loaded DLL); -1 each when it cannot be loaded.
struct ChannelLimits {
    long maximum = -1;
    long minimum = -1;
};
// Loads the library once for the process (a second load is not a fresh one).
ChannelLimits AskChannelLimits();
long ChannelLimitFor(const ConfigValue &value, const ChannelLimits &limits);

std::string ValueReportText(const ValueReport &report, int number);
std::string ValueReportJson(const ValueReport &report);

// The ten slots as the capture library lists them (the test devices' when
// they are prepared).
std::vector<DriverSlot> ListDriverSlots();
// The slot that the library's driver search (from slot 0) picks for the
// description, or -1.
int MatchingSlot(const std::vector<DriverSlot> &slots, const std::string &description);
// Whether the plug-in refused a picture control since the trace held
// `tracedBefore` pieces and the test plug-in had answered `refusalsBefore`
// refusals (TestPluginRefusals): the library returns 0 all the same.
bool PluginRefusedSince(size_t tracedBefore, long refusalsBefore);

// The configured description as the library reads it ("" for none).
std::string ConfiguredDescription();

#endif  // RIVUDAZU_CTL_REPORT_TEXT_H
