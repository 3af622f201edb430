// config_values.h - every value the library reads, in the order a bring-up
// reads it: where it lives, what is stored there, what the library makes of
// it, and how the tool writes it.
#ifndef RIVUDAZU_CTL_CONFIG_VALUES_H
#define RIVUDAZU_CTL_CONFIG_VALUES_H

#include <windows.h>

#include <string>
#include <vector>

struct ConfigValue;

// What is stored in one place, as found.
struct StoredValue {
    bool profile = false;           // a "SYSTEM.INI" key rather than a registry value
    bool containerPresent = false;  // the registry key (always true for a profile key)
    bool present = false;
    DWORD type = REG_NONE;              // registry values only
    std::vector<BYTE> data;             // registry data, or the profile text
    std::vector<std::string> problems;  // "wrong type", "too long", "no terminator", ...
};

// What the library does with it.
struct ValueInForce {
    std::string value;  // "1", "0x32595559", "Test Capture Driver", "" for none
    bool isDefault = true;
    std::string meaning;  // for people: the value in force, or the default and why
};

struct ValueReport {
    const ConfigValue *value;
    StoredValue stored;
    ValueInForce inForce;
};

// The values in reading order.
const std::vector<const ConfigValue *> &ConfigValues();
// The value of that name, case ignored as the registry and profile files do;
// null when unknown.
const ConfigValue *FindConfigValue(const std::string &name);

const char *ValueName(const ConfigValue &value);
// "HKEY_LOCAL_MACHINE\SOFTWARE\...\Drivers" or "SYSTEM.INI [ReruZuv]".
std::string ValuePlace(const ConfigValue &value);
// When the library reads it.
const char *ValueReadWhen(const ConfigValue &value);
bool IsProfileValue(const ConfigValue &value);

// Reads and judges one value.  channelLimit is what the library itself
// answers for the channel limits (GetKeloMaxChannel / GetKeloMinChannel), or
// a negative number when it could not be asked.
ValueReport InspectValue(const ConfigValue &value, long channelLimit);

// One registry value as stored in the view given (KEY_WOW64_32KEY or
// KEY_WOW64_64KEY); the tool otherwise reads the library's view.
StoredValue ReadRegistryValueInView(const ConfigValue &value, REGSAM view);

// Whether a plug-in counts as configured, by the rule of the library's load.
bool PluginConfigured();

// The registry data one `set` would write for text, after checking that the
// library reads it back as meant; a UsageError otherwise.
struct PlannedWrite {
    DWORD type;
    std::vector<BYTE> data;  // registry data, or the profile text without terminator
};
PlannedWrite PlanWrite(const ConfigValue &value, const std::string &text);

// Write or remove one value.  "" on success, or what the platform refused.
std::string WriteValue(const ConfigValue &value, const PlannedWrite &write);
std::string RemoveValue(const ConfigValue &value, bool *wasPresent);

// Helpers shared by the printers.
const char *RegistryTypeName(DWORD type);
std::string DescribeStored(const StoredValue &stored);

// The stored registry values as a .reg file that imports back unchanged; the
// profile values as comments.
std::string RegFileText();

#endif  // RIVUDAZU_CTL_CONFIG_VALUES_H
