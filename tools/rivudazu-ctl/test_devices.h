// test_devices.h - --test-devices: the kit's test devices
// (RivudazuTestDevices.dll beside the tool, loaded at run time through its C
// interface, as a host's test program does) stand in for the board driver and
// the capture drivers, with the --fault names scripted into them: the
// failures the doctor names, and the kit's one-shot fault kinds by the names
// of its table.
#ifndef RIVUDAZU_CTL_TEST_DEVICES_H
#define RIVUDAZU_CTL_TEST_DEVICES_H

#include <string>
#include <vector>

#include "tools/rivudazu-ctl/command_line.h"

// Checks the --fault names (a UsageError for a bad one) and loads the kit (a
// RunError when it cannot be loaded).  Nothing when --test-devices is not
// given.  Call before the library is loaded.
void PrepareTestDevices(const CommonOptions &options);
bool TestDevicesPrepared();

// Puts the prepared test devices in front of the Rivudazu.dll loaded now and
// scripts the faults into them: "" when done, or why not.
std::string InstallTestDevices();

// One capture driver slot, as listed.
struct DriverSlot {
    int index;
    bool present;
    std::string name;
    std::string version;
};
// The slots the test devices list, with the faults scripted in.
std::vector<DriverSlot> TestDeviceSlots();

// What the devices received last and applied, on the host's scale (the
// kit's picture state: an input of -1 and a channel of 0 when none arrived
// yet), and whether the library kept the test plug-in, which it does only
// when the plug-in serves.
struct DeviceControls {
    int input;
    long channel;
    int brightness, contrast, hue, saturation;
    bool inSync, muted;
    bool pluginServes;
};
// "" when read, or why not.  Call while the library is loaded.
std::string ReadDeviceControls(DeviceControls &controls);
// How many SetTVParam calls the test plug-in has answered with a refusal
// so far; -1 without the test devices.
long TestPluginRefusals();

// The names --fault knows, each with what it scripts, for --help.
std::string FaultHelp();

#endif  // RIVUDAZU_CTL_TEST_DEVICES_H
