// config_values.cpp - the library's configuration, read by its own rules
// (core/config_rules), described, and written with the types it expects.
#include "tools/rivudazu-ctl/config_values.h"

#include "core/config_rules.h"
#include "tuner/plugin_protocol.h"
#include "tools/rivudazu-ctl/command_line.h"
#include "tools/rivudazu-ctl/registry_views.h"

#include <cctype>
#include <cstdio>
#include <cstring>

enum class Place { DriversKey, ChannelKey, TvControlKey, DisplayKey, TraceSection, SizeSection };
enum class Kind { PluginName, Description, Compression, BitCount, ChannelLimit, DisplayMask, ProfileNumber };

struct ConfigValue {
    const char *name;
    Place place;
    Kind kind;
    DWORD capacity;  // the library's buffer, terminator included (text values)
    ConfigTypeTest typeTest;
    long defaultNumber;
    const char *readWhen;
};

namespace {

const char kRegHeader[] = "Windows Registry Editor Version 5.00";
// A profile default no one would write, to tell "absent" from a stored text.
const char kAbsentMark[] = "\x01rivudazu-ctl absent\x01";

const ConfigValue kValues[] = {
    {CONFIG_TRACE_SWITCH, Place::TraceSection, Kind::ProfileNumber, 0, CONFIG_TYPE_OF_READ_VALUE,
     CONFIG_TRACE_SWITCH_DEFAULT, "once, while the library is loaded"},
    {CONFIG_TVCONTROL_DLL, Place::TvControlKey, Kind::PluginName, CONFIG_TVCONTROL_DLL_SIZE, CONFIG_TYPE_OF_READ_VALUE,
     0, "at library load (plug-in configured or not), and at every full bring-up"},
    {CONFIG_COMPRESSION, Place::DriversKey, Kind::Compression, CONFIG_FORMAT_TEXT_SIZE, CONFIG_TYPE_OF_READ_VALUE, 0,
     "at every full bring-up"},
    {CONFIG_BIT_COUNT, Place::DriversKey, Kind::BitCount, CONFIG_FORMAT_TEXT_SIZE, CONFIG_TYPE_OF_READ_VALUE, 0,
     "at every full bring-up"},
    {CONFIG_CAPTURE_DESCRIPTION, Place::DriversKey, Kind::Description, CONFIG_DESCRIPTION_SIZE,
     CONFIG_TYPE_OF_READ_VALUE, 0, "at every capture driver connection"},
    {CONFIG_MAXIMUM_CHANNEL, Place::ChannelKey, Kind::ChannelLimit, 0, CONFIG_TYPE_OF_READ_VALUE, 0,
     "at every GetKeloMaxChannel"},
    {CONFIG_MINIMUM_CHANNEL, Place::ChannelKey, Kind::ChannelLimit, 0, CONFIG_TYPE_OF_READ_VALUE,
     CONFIG_MINIMUM_CHANNEL_DEFAULT, "at every GetKeloMinChannel"},
    {CONFIG_DISPLAY_BIT_MASK, Place::DisplayKey, Kind::DisplayMask, CONFIG_DISPLAY_MASK_SIZE,
     CONFIG_TYPE_OF_PRESENT_VALUE, CONFIG_DISPLAY_MASK_DEFAULT,
     "at every GetKeloVideoSizesBitmap with a plug-in configured"},
    {CONFIG_VALID_SIZE, Place::SizeSection, Kind::ProfileNumber, 0, CONFIG_TYPE_OF_READ_VALUE,
     CONFIG_VALID_SIZE_DEFAULT, "at every GetKeloVideoSizesBitmap without a plug-in configured"},
};

HKEY RootOf(Place place)
{
    switch (place) {
    case Place::DriversKey:
    case Place::ChannelKey:
        return CONFIG_DRIVERS_ROOT;
    case Place::TvControlKey:
        return CONFIG_TVCONTROL_ROOT;
    case Place::DisplayKey:
        return CONFIG_DISPLAY_ROOT;
    case Place::TraceSection:
    case Place::SizeSection:
        break;
    }
    return nullptr;
}

const char *RootName(Place place)
{
    const HKEY root = RootOf(place);
    if (root == HKEY_LOCAL_MACHINE) return "HKEY_LOCAL_MACHINE";
    if (root == HKEY_CLASSES_ROOT) return "HKEY_CLASSES_ROOT";
    return "";
}

const char *KeyPath(Place place)
{
    switch (place) {
    case Place::DriversKey:
        return CONFIG_DRIVERS_KEY;
    case Place::ChannelKey:
        return CONFIG_DRIVERS_KEY_CHANNELS;
    case Place::TvControlKey:
        return CONFIG_TVCONTROL_KEY;
    case Place::DisplayKey:
        return CONFIG_DISPLAY_KEY;
    case Place::TraceSection:
        return CONFIG_TRACE_SECTION;
    case Place::SizeSection:
        return CONFIG_SIZE_SECTION;
    }
    return "";
}

// The tool's own registry opens, apart from the library's (OpenConfigKey):
// to look at what is stored in a view, and to change it in the library's.
LONG OpenToInspect(const ConfigValue &value, REGSAM view, HKEY *key)
{
    return RegOpenKeyExA(RootOf(value.place), KeyPath(value.place), 0, KEY_QUERY_VALUE | view, key);
}

LONG OpenToChange(const ConfigValue &value, bool create, HKEY *key)
{
    const REGSAM access = KEY_SET_VALUE | kLibraryView;
    if (!create) return RegOpenKeyExA(RootOf(value.place), KeyPath(value.place), 0, access, key);
    return RegCreateKeyExA(RootOf(value.place), KeyPath(value.place), 0, nullptr, 0, access, nullptr, key, nullptr);
}

std::string Format(const char *format, unsigned long number)
{
    char text[64];
    std::snprintf(text, sizeof text, format, number);
    return text;
}

std::string Text(const std::vector<BYTE> &data) { return std::string(data.begin(), data.end()); }

// The stored text up to its terminator, the way a reader of a REG_SZ sees it.
std::string TerminatedText(const std::vector<BYTE> &data)
{
    std::string text = Text(data);
    const size_t end = text.find('\0');
    return end == std::string::npos ? text : text.substr(0, end);
}

std::string Quoted(const std::string &text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c > 0x7E) {
            out += Format("\\x%02lx", c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string HexBytes(const std::vector<BYTE> &data, const char *separator)
{
    std::string out;
    for (size_t i = 0; i < data.size(); ++i) {
        if (i) out += separator;
        out += Format("%02lx", data[i]);
    }
    return out;
}

StoredValue ReadRegistryStored(const ConfigValue &value, REGSAM view = kLibraryView)
{
    StoredValue stored;
    HKEY key = nullptr;
    if (OpenToInspect(value, view, &key) != ERROR_SUCCESS) {
        stored.problems.push_back("key missing");
        return stored;
    }
    stored.containerPresent = true;
    DWORD type = REG_NONE, size = 0;
    if (RegQueryValueExA(key, value.name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        stored.present = true;
        stored.type = type;
        stored.data.resize(size);
        DWORD got = size;
        if (size && RegQueryValueExA(key, value.name, nullptr, &type, stored.data.data(), &got) == ERROR_SUCCESS)
            stored.data.resize(got);
    } else {
        stored.problems.push_back("absent");
    }
    RegCloseKey(key);
    if (!stored.present) return stored;

    if (value.kind == Kind::ChannelLimit) {
        if (stored.data.size() > CONFIG_CHANNEL_DATA_SIZE)
            stored.problems.push_back(Format("too long: %lu bytes of data", stored.data.size()) +
                                      Format(", at most %lu", CONFIG_CHANNEL_DATA_SIZE));
        else if (stored.type != REG_DWORD)
            stored.problems.push_back(std::string("of type ") + RegistryTypeName(stored.type) +
                                      ", read all the same as a little-endian number");
        return stored;
    }
    if (stored.type != REG_SZ)
        stored.problems.push_back(std::string("wrong type: ") + RegistryTypeName(stored.type) + ", must be REG_SZ");
    const bool terminated = !stored.data.empty() && stored.data.back() == '\0';
    const size_t length = TerminatedText(stored.data).size();
    if (length + 1 > value.capacity)
        stored.problems.push_back(Format("too long: %lu characters", length) +
                                  Format(", at most %lu", value.capacity - 1));
    else if (!terminated)
        stored.problems.push_back("no terminator");
    return stored;
}

StoredValue ReadProfileStored(const ConfigValue &value)
{
    StoredValue stored;
    stored.containerPresent = true;
    stored.profile = true;
    char text[256];
    GetPrivateProfileStringA(KeyPath(value.place), value.name, kAbsentMark, text, sizeof text, CONFIG_PROFILE_FILE);
    if (std::strcmp(text, kAbsentMark) == 0) {
        stored.problems.push_back("absent");
        return stored;
    }
    stored.present = true;
    stored.data.assign(text, text + std::strlen(text));
    const std::string stripped = Text(stored.data);
    if (stripped.empty() || !((stripped[0] >= '0' && stripped[0] <= '9') || stripped[0] == '-'))
        stored.problems.push_back("does not start with a number");
    return stored;
}

// One read of a text value by the library's own convention.
ConfigTextResult ReadAsLibrary(const ConfigValue &value, char *buffer)
{
    buffer[0] = '\0';
    HKEY key = nullptr;
    if (!OpenConfigKey(RootOf(value.place), KeyPath(value.place), &key)) return CONFIG_TEXT_UNREADABLE;
    const ConfigTextResult result = ReadConfigText(key, value.name, buffer, value.capacity, value.typeTest);
    RegCloseKey(key);
    return result;
}

void Judge(const ConfigValue &value, long channelLimit, ValueReport &report)
{
    ValueInForce &force = report.inForce;
    char text[CONFIG_DESCRIPTION_SIZE];
    const char *why = report.stored.present ? "unreadable" : "absent";
    switch (value.kind) {
    case Kind::ProfileNumber: {
        const UINT number =
            GetPrivateProfileIntA(KeyPath(value.place), value.name, value.defaultNumber, CONFIG_PROFILE_FILE);
        force.value = std::to_string(number);
        force.isDefault = !report.stored.present || !report.stored.problems.empty();
        if (value.place == Place::TraceSection)
            force.meaning = number ? "trace on (for libraries loaded from now on)" : "trace off";
        else
            force.meaning = Format("0x%lX ANDed with the board driver's size mask", number) +
                            (PluginConfigured() ? " (not used now: a plug-in is configured)" : "");
        if (force.isDefault) force.meaning += " (default)";
        return;
    }
    case Kind::ChannelLimit: {
        if (channelLimit < 0) {
            force.value = "";
            force.meaning = "unknown: Rivudazu.dll could not be asked";
            return;
        }
        force.value = std::to_string(channelLimit);
        force.isDefault = !report.stored.present || report.stored.data.size() > CONFIG_CHANNEL_DATA_SIZE;
        force.meaning = force.value;
        if (force.isDefault)
            force.meaning += value.defaultNumber ? " (default)"
                                                 : (PluginConfigured() ? " (default with a plug-in configured)"
                                                                       : " (default without a plug-in configured)");
        return;
    }
    default:
        break;
    }

    const ConfigTextResult read = ReadAsLibrary(value, text);
    if (read == CONFIG_TEXT_NOT_STRING) why = "not a string";
    const bool usable = read == CONFIG_TEXT_READ;
    force.isDefault = !usable;
    switch (value.kind) {
    case Kind::PluginName:
        if (usable && text[0] != '\0') {
            force.value = text;
            force.meaning = std::string("plug-in configured: ") + text +
                            " (loaded at every full bring-up; if it cannot be loaded or lacks " + PROC_SET_TV_PARAM +
                            ", the board driver serves tuner and picture)";
        } else {
            force.isDefault = true;
            force.meaning = std::string("no plug-in configured (") + (usable ? "empty name" : why) +
                            "): the board driver serves tuner and picture";
        }
        return;
    case Kind::Description:
        if (usable && text[0] != '\0') {
            force.value = text;
            force.meaning =
                std::string("connects the first capture driver named \"") + text + "\" (case of A to Z ignored)";
        } else {
            force.isDefault = true;
            force.meaning = std::string("none (") + (usable ? "empty" : why) +
                            "): no capture driver is connected, bring-up fails with VERR_DRIVER_CONNECT";
        }
        return;
    case Kind::Compression: {
        DWORD compression = NO_COMPRESSION_OVERRIDE;
        const bool asked = usable && CompressionOfText(text, &compression);
        if (asked && compression == BI_RGB) {
            force.value = std::to_string(compression);
            force.meaning = force.value + ": uncompressed (" CONFIG_COMPRESSION_UNCOMPRESSED ")";
        } else if (asked && compression != NO_COMPRESSION_OVERRIDE) {
            force.value = Format("0x%08lX", compression);
            force.meaning = force.value + ": four-character code " + text;
        } else {
            force.isDefault = true;
            force.meaning = std::string("no override (") +
                            (usable ? "neither " CONFIG_COMPRESSION_UNCOMPRESSED " nor four characters" : why) +
                            "): the capture driver's own compression";
        }
        return;
    }
    case Kind::BitCount: {
        const DWORD number = usable ? ParseUnsigned(text, CONFIG_BIT_COUNT_BASE) : NO_BIT_COUNT_OVERRIDE;
        if (number != NO_BIT_COUNT_OVERRIDE) {
            force.value = std::to_string(number);
            force.meaning =
                force.value + Format(": bit count 0x%04lX into the capture format", number & CONFIG_BIT_COUNT_MAX);
        } else {
            force.isDefault = true;
            force.meaning =
                std::string("no override (") + (usable ? "reads as 0" : why) + "): the capture driver's own bit count";
        }
        return;
    }
    case Kind::DisplayMask: {
        const DWORD mask =
            usable ? ParseUnsigned(text, CONFIG_DISPLAY_MASK_BASE) : static_cast<DWORD>(value.defaultNumber);
        force.value = Format("0x%lX", mask);
        force.meaning = force.value + (usable ? "" : std::string(" (default, ") + why + ")") +
                        (PluginConfigured() ? "" : " (not used now: no plug-in configured)");
        return;
    }
    default:
        return;
    }
}

std::string RemoveProfileValue(const ConfigValue &value)
{
    if (!WritePrivateProfileStringA(KeyPath(value.place), value.name, nullptr, CONFIG_PROFILE_FILE))
        return "cannot write " CONFIG_PROFILE_FILE " (error " + std::to_string(GetLastError()) + ")";
    return "";
}

}  // namespace

const std::vector<const ConfigValue *> &ConfigValues()
{
    static std::vector<const ConfigValue *> values = [] {
        std::vector<const ConfigValue *> list;
        for (const ConfigValue &value : kValues) list.push_back(&value);
        return list;
    }();
    return values;
}

const ConfigValue *FindConfigValue(const std::string &name)
{
    for (const ConfigValue &value : kValues)
        if (lstrcmpiA(value.name, name.c_str()) == 0) return &value;
    return nullptr;
}

const char *ValueName(const ConfigValue &value) { return value.name; }
const char *ValueReadWhen(const ConfigValue &value) { return value.readWhen; }
bool IsProfileValue(const ConfigValue &value) { return value.kind == Kind::ProfileNumber; }

std::string ValuePlace(const ConfigValue &value)
{
    if (IsProfileValue(value)) return std::string(CONFIG_PROFILE_FILE " [") + KeyPath(value.place) + "]";
    return std::string(RootName(value.place)) + "\\" + KeyPath(value.place);
}

bool PluginConfigured()
{
    HKEY key = nullptr;
    if (!OpenConfigKey(CONFIG_TVCONTROL_ROOT, CONFIG_TVCONTROL_KEY, &key)) return false;
    const bool named = KeyNamesPlugin(key);
    RegCloseKey(key);
    return named;
}

StoredValue ReadRegistryValueInView(const ConfigValue &value, REGSAM view) { return ReadRegistryStored(value, view); }

ValueReport InspectValue(const ConfigValue &value, long channelLimit)
{
    ValueReport report;
    report.value = &value;
    report.stored = IsProfileValue(value) ? ReadProfileStored(value) : ReadRegistryStored(value);
    Judge(value, channelLimit, report);
    return report;
}

const char *RegistryTypeName(DWORD type)
{
    switch (type) {
    case REG_NONE:
        return "REG_NONE";
    case REG_SZ:
        return "REG_SZ";
    case REG_EXPAND_SZ:
        return "REG_EXPAND_SZ";
    case REG_BINARY:
        return "REG_BINARY";
    case REG_DWORD:
        return "REG_DWORD";
    case REG_DWORD_BIG_ENDIAN:
        return "REG_DWORD_BIG_ENDIAN";
    case REG_LINK:
        return "REG_LINK";
    case REG_MULTI_SZ:
        return "REG_MULTI_SZ";
    case REG_QWORD:
        return "REG_QWORD";
    default:
        return "REG_(other)";
    }
}

std::string DescribeStored(const StoredValue &stored)
{
    if (!stored.present) return stored.containerPresent ? "absent" : "absent (key missing)";
    if (stored.profile) return Quoted(Text(stored.data));
    std::string out = std::string(RegistryTypeName(stored.type)) + Format(", %lu bytes: ", stored.data.size());
    if (stored.type == REG_SZ || stored.type == REG_EXPAND_SZ || stored.type == REG_MULTI_SZ) {
        std::vector<BYTE> shown = stored.data;
        // The terminator is what a string should end in: show it only when missing or doubled.
        if (!shown.empty() && shown.back() == '\0') shown.pop_back();
        return out + Quoted(Text(shown));
    }
    if (stored.type == REG_DWORD && stored.data.size() == sizeof(DWORD)) {
        DWORD number;
        std::memcpy(&number, stored.data.data(), sizeof number);
        return out + Format("0x%08lX", number) + Format(" (%lu)", number);
    }
    return out + (stored.data.empty() ? std::string("(no data)") : HexBytes(stored.data, " "));
}

PlannedWrite PlanWrite(const ConfigValue &value, const std::string &text)
{
    PlannedWrite write;
    write.type = REG_SZ;
    const std::string name = value.name;
    auto asText = [&write](const std::string &t) {
        write.data.assign(t.begin(), t.end());
        write.data.push_back('\0');
    };
    switch (value.kind) {
    case Kind::PluginName:
    case Kind::Description:
        if (text.size() + 1 > value.capacity)
            throw UsageError(name + Format(" takes at most %lu characters", value.capacity - 1) +
                             Format(", not %lu: the library would read it as absent", text.size()));
        asText(text);
        return write;
    case Kind::Compression: {
        DWORD compression;
        if (!CompressionOfText(text.c_str(), &compression))
            throw UsageError(
                name + " must be " CONFIG_COMPRESSION_UNCOMPRESSED " or a four-character code such as YUY2, not '" +
                text + "': the library would ignore it");
        asText(text);
        return write;
    }
    case Kind::BitCount: {
        const long number = ParseNumber(text, name.c_str());
        if (number < 0 || number > static_cast<long>(CONFIG_BIT_COUNT_MAX))
            throw UsageError(name + Format(" must be a bit count from 0 to %lu", CONFIG_BIT_COUNT_MAX) + ", not '" +
                             text + "'");
        asText(std::to_string(number));
        return write;
    }
    case Kind::ChannelLimit: {
        const long number = ParseNumber(text, name.c_str());
        if (number < 0 || number > static_cast<long>(CONFIG_CHANNEL_LIMIT_MAX))
            throw UsageError(name + Format(" must be a channel number from 0 to %lu", CONFIG_CHANNEL_LIMIT_MAX) +
                             ", not '" + text + "'");
        write.type = REG_DWORD;
        const DWORD dword = static_cast<DWORD>(number);
        write.data.assign(reinterpret_cast<const BYTE *>(&dword), reinterpret_cast<const BYTE *>(&dword + 1));
        return write;
    }
    case Kind::DisplayMask: {
        std::string digits = text;
        if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits = digits.substr(2);
        // The library's buffer holds this many digits and the terminator.
        const size_t mostDigits = value.capacity - 1;
        bool ok = !digits.empty() && digits.size() <= mostDigits;
        for (char c : digits) ok = ok && std::isxdigit(static_cast<unsigned char>(c));
        if (!ok)
            throw UsageError(name + " must be a hexadecimal mask from 0 to " + std::string(mostDigits, 'f') +
                             ", not '" + text + "'" +
                             Format(": the library reads at most %lu hexadecimal digits", mostDigits));
        asText(Format("%lx", ParseUnsigned(digits.c_str(), CONFIG_DISPLAY_MASK_BASE)));
        return write;
    }
    case Kind::ProfileNumber: {
        const long number = ParseNumber(text, name.c_str());
        if (number < 0) throw UsageError(name + " must be a number from 0 up, not '" + text + "'");
        const std::string decimal = std::to_string(number);
        write.data.assign(decimal.begin(), decimal.end());
        return write;
    }
    }
    return write;
}

std::string WriteValue(const ConfigValue &value, const PlannedWrite &write)
{
    if (IsProfileValue(value)) {
        const std::string text = Text(write.data);
        if (!WritePrivateProfileStringA(KeyPath(value.place), value.name, text.c_str(), CONFIG_PROFILE_FILE))
            return "cannot write " CONFIG_PROFILE_FILE " (error " + std::to_string(GetLastError()) + ")";
        return "";
    }
    HKEY key = nullptr;
    LONG status = OpenToChange(value, true, &key);
    if (status != ERROR_SUCCESS)
        return "registry access refused: cannot open " + ValuePlace(value) + " for writing (error " +
               std::to_string(status) + ")";
    status = RegSetValueExA(key, value.name, 0, write.type, write.data.data(), static_cast<DWORD>(write.data.size()));
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return std::string("registry access refused: cannot write ") + value.name + " (error " +
               std::to_string(status) + ")";
    return "";
}

std::string RemoveValue(const ConfigValue &value, bool *wasPresent)
{
    const StoredValue before = IsProfileValue(value) ? ReadProfileStored(value) : ReadRegistryStored(value);
    *wasPresent = before.present;
    if (!before.present) return "";
    if (IsProfileValue(value)) return RemoveProfileValue(value);
    HKEY key = nullptr;
    LONG status = OpenToChange(value, false, &key);
    if (status == ERROR_SUCCESS) {
        status = RegDeleteValueA(key, value.name);
        RegCloseKey(key);
    }
    if (status != ERROR_SUCCESS)
        return std::string("registry access refused: cannot remove ") + value.name + " (error " +
               std::to_string(status) + ")";
    return "";
}

std::string RegFileText()
{
    std::string out = std::string(kRegHeader) + "\r\n";
    out += "; the configuration of Rivudazu.dll as stored, written by rivudazu-ctl config --reg\r\n";
    std::string profileLines;
    std::string lastKey;
    for (const ConfigValue &value : kValues) {
        if (IsProfileValue(value)) {
            const StoredValue stored = ReadProfileStored(value);
            profileLines += std::string("; ") + CONFIG_PROFILE_FILE + " [" + KeyPath(value.place) + "] " + value.name +
                            (stored.present ? "=" + Text(stored.data) : " is not set") + "\r\n";
            continue;
        }
        const StoredValue stored = ReadRegistryStored(value);
        if (!stored.present) continue;
        // The channel readers' spelling names the same key as the Drivers key.
        const Place place = value.place == Place::ChannelKey ? Place::DriversKey : value.place;
        const std::string keyName = std::string(RootName(place)) + "\\" + KeyPath(place);
        if (keyName != lastKey) {
            out += "\r\n[" + keyName + "]\r\n";
            lastKey = keyName;
        }
        const std::string text = TerminatedText(stored.data);
        bool plainText = stored.type == REG_SZ && stored.data.size() == text.size() + 1;
        for (unsigned char c : text) plainText = plainText && c >= 0x20 && c <= 0x7E;
        out += std::string("\"") + value.name + "\"=";
        if (plainText) {
            std::string escaped;
            for (char c : text) {
                if (c == '"' || c == '\\') escaped += '\\';
                escaped += c;
            }
            out += "\"" + escaped + "\"";
        } else if (stored.type == REG_DWORD && stored.data.size() == sizeof(DWORD)) {
            DWORD number;
            std::memcpy(&number, stored.data.data(), sizeof number);
            out += Format("dword:%08lx", number);
        } else {
            out += stored.type == REG_BINARY ? "hex:" : Format("hex(%lx):", stored.type);
            out += HexBytes(stored.data, ",");
        }
        out += "\r\n";
    }
    if (!profileLines.empty()) out += "\r\n" + profileLines;
    return out;
}
