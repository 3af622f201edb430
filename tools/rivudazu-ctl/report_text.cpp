// report_text.cpp - shared words and JSON.
#include "tools/rivudazu-ctl/report_text.h"

#include <rivudazu.h>
#include <vfw.h>

#include "core/config_rules.h"
#include "tools/rivudazu-ctl/config_findings.h"
#include "tools/rivudazu-ctl/json_writer.h"
#include "tools/rivudazu-ctl/library_session.h"
#include "tools/rivudazu-ctl/trace_lines.h"
#include "tuner/picture_controls_trace.h"

#include <cstdio>
#include <memory>

const char kTestDevicesBanner[] =
    "[test devices] the board driver and capture driver are the test devices, not this machine's hardware";

std::string ResultName(DWORD code)
{
    const char *name = RivudazuResultName(code);
    return name ? name : "board status";
}

std::string ResultText(DWORD code)
{
    char text[160];
    std::snprintf(text, sizeof text, "0x%08lX %s: %s", static_cast<unsigned long>(code), ResultName(code).c_str(),
                  RivudazuResultMeaning(code));
    return text;
}

ChannelLimits AskChannelLimits()
{
    static std::unique_ptr<LibrarySession> session;
    if (!session) session.reset(new LibrarySession(false));
    ChannelLimits limits;
    if (!session->Loaded()) return limits;
    limits.maximum = static_cast<long>(session->Exports().GetKeloMaxChannel());
    limits.minimum = static_cast<long>(session->Exports().GetKeloMinChannel());
    return limits;
}

long ChannelLimitFor(const ConfigValue &value, const ChannelLimits &limits)
{
    const std::string name = ValueName(value);
    if (name == CONFIG_MAXIMUM_CHANNEL) return limits.maximum;
    if (name == CONFIG_MINIMUM_CHANNEL) return limits.minimum;
    return -1;
}

std::string ValueReportText(const ValueReport &report, int number)
{
    const ConfigValue &value = *report.value;
    char head[64];
    std::snprintf(head, sizeof head, "%2d. %-19s ", number, ValueName(value));
    std::string out = head + ValuePlace(value) + "\n";
    out += "    read:     " + std::string(ValueReadWhen(value)) + "\n";
    out += "    stored:   " + DescribeStored(report.stored) + "\n";
    for (const std::string &problem : report.stored.problems)
        if (problem != "absent" && problem != "key missing") out += "    problem:  " + problem + "\n";
    out += "    in force: " + report.inForce.meaning + "\n";
    ConfigFinding finding;
    if (FindingOf(report, &finding)) out += "    fix:      " + finding.fix + "\n";
    return out;
}

std::string ValueReportJson(const ValueReport &report)
{
    const ConfigValue &value = *report.value;
    const StoredValue &stored = report.stored;
    JsonObject place;
    place.AddString("where", ValuePlace(value));
    JsonObject storedJson;
    storedJson.AddBool("present", stored.present);
    if (!stored.profile) storedJson.AddBool("keyPresent", stored.containerPresent);
    if (stored.present) {
        if (!stored.profile) {
            storedJson.AddString("type", RegistryTypeName(stored.type));
            storedJson.AddNumber("typeCode", stored.type);
            storedJson.AddNumber("size", static_cast<long long>(stored.data.size()));
        }
        storedJson.AddString("data", std::string(stored.data.begin(), stored.data.end()));
    }
    JsonArray problems;
    for (const std::string &problem : stored.problems) problems.Add(JsonString(problem));
    storedJson.Add("problems", problems.Text());
    JsonObject force;
    force.AddString("value", report.inForce.value);
    force.AddBool("default", report.inForce.isDefault);
    force.AddString("meaning", report.inForce.meaning);
    JsonObject out;
    out.AddString("name", ValueName(value));
    out.AddString("place", ValuePlace(value));
    out.AddString("read", ValueReadWhen(value));
    out.Add("stored", storedJson.Text());
    out.Add("inForce", force.Text());
    ConfigFinding finding;
    if (FindingOf(report, &finding))
        out.AddString("fix", finding.fix);
    else
        out.AddNull("fix");
    return out.Text();
}

std::vector<DriverSlot> ListDriverSlots()
{
    if (TestDevicesPrepared()) return TestDeviceSlots();
    std::vector<DriverSlot> slots;
    // The slots and the sizes the library's driver search asks for.
    for (LONG index = 0; index < DRIVER_SLOT_END; ++index) {
        char name[DRIVER_TEXT_SIZE] = "";
        char version[DRIVER_TEXT_SIZE] = "";
        DriverSlot slot;
        slot.index = static_cast<int>(index);
        slot.present = capGetDriverDescriptionA(static_cast<UINT>(index), name, sizeof name, version, sizeof version) &&
                       name[0] != '\0';
        name[DRIVER_TEXT_SIZE - 1] = version[DRIVER_TEXT_SIZE - 1] = '\0';
        if (slot.present) {
            slot.name = name;
            slot.version = version;
        }
        slots.push_back(slot);
    }
    return slots;
}

int MatchingSlot(const std::vector<DriverSlot> &slots, const std::string &description)
{
    if (description.empty()) return -1;
    // An empty slot reads as the empty name, which a non-empty description never matches.
    for (const DriverSlot &slot : slots)
        if (DescriptionNamesDriver(description.c_str(), slot.name.c_str())) return slot.index;
    return -1;
}

std::string ConfiguredDescription()
{
    return InspectValue(*FindConfigValue(CONFIG_CAPTURE_DESCRIPTION), -1).inForce.value;
}

bool PluginRefusedSince(size_t tracedBefore, long refusalsBefore)
{
    if (TestPluginRefusals() > refusalsBefore) return true;
    const TraceLines traced(LibrarySession::TracePieces(), tracedBefore);
    for (const char *text : {T_BRIGHTNESS_ERROR, T_CONTRAST_ERROR, T_HUE_ERROR, T_SATURATION_ERROR})
        if (traced.Has(text)) return true;
    return false;
}
