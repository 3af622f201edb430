// registry_views.cpp - the library's values looked up in the 64-bit view too,
// reported, and copied over on request.
#include "tools/rivudazu-ctl/registry_views.h"

#include "core/config_rules.h"
#include "tools/rivudazu-ctl/command_line.h"
#include "tools/rivudazu-ctl/json_writer.h"
#include "tools/rivudazu-ctl/report_text.h"

#include <cstdio>
#include <cstring>

const char kAdoptCommand[] = "rivudazu-ctl config --adopt-64bit-values";

namespace {

const char kLocalMachine[] = "HKEY_LOCAL_MACHINE\\";
const char kSoftware[] = "SOFTWARE\\";
const char kNotSeen[] = "where Rivudazu.dll (32-bit) does not see it";

// Only HKEY_LOCAL_MACHINE\SOFTWARE is redirected: the Display key lies in
// HKEY_CLASSES_ROOT, which both views share, and "SYSTEM.INI" is a file.
bool InRedirectedPlace(const ConfigValue &value)
{
    return !IsProfileValue(value) && ValuePlace(value).compare(0, std::strlen(kLocalMachine), kLocalMachine) == 0;
}

bool SameStored(const StoredValue &a, const StoredValue &b)
{
    return a.present == b.present && (!a.present || (a.type == b.type && a.data == b.data));
}

bool IsChannelLimit(const ConfigValue &value)
{
    return lstrcmpiA(ValueName(value), CONFIG_MAXIMUM_CHANNEL) == 0 ||
           lstrcmpiA(ValueName(value), CONFIG_MINIMUM_CHANNEL) == 0;
}

std::string Message(const OtherViewFinding &finding)
{
    return std::string(ValueName(*finding.value)) +
           (finding.onlyThere ? " is in the 64-bit registry view, "
                              : " has another value in the 64-bit registry view, ") +
           kNotSeen;
}

std::string StoredJson(const StoredValue &stored)
{
    JsonObject out;
    out.AddBool("present", stored.present).AddBool("keyPresent", stored.containerPresent);
    if (stored.present) {
        out.AddString("type", RegistryTypeName(stored.type)).AddNumber("typeCode", stored.type);
        out.AddString("data", std::string(stored.data.begin(), stored.data.end()));
    }
    out.AddString("described", DescribeStored(stored));
    return out.Text();
}

// The text `set` would be given for what the 64-bit view holds; a
// UsageError when `set` could not write that value at all.
std::string SetTextOf(const OtherViewFinding &finding)
{
    const ConfigValue &value = *finding.value;
    const StoredValue &stored = finding.other;
    const std::string name = ValueName(value);
    if (IsChannelLimit(value)) {
        if (stored.type != REG_DWORD || stored.data.size() != 4)
            throw UsageError(name + " is " + DescribeStored(stored) + ", not a REG_DWORD: set it by hand with " +
                             "rivudazu-ctl set " + name + " NUMBER");
        DWORD number;
        std::memcpy(&number, stored.data.data(), 4);
        return std::to_string(number);
    }
    if (stored.type != REG_SZ)
        throw UsageError(name + " is " + DescribeStored(stored) + ", not REG_SZ: set it by hand with " +
                         "rivudazu-ctl set " + name + " TEXT");
    const std::string text(stored.data.begin(), stored.data.end());
    return text.substr(0, text.find('\0'));
}

}  // namespace

bool OnWow64()
{
    BOOL wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

std::string PlaceInView(const ConfigValue &value, REGSAM view)
{
    const std::string place = ValuePlace(value);
    const size_t software = std::strlen(kLocalMachine) + std::strlen(kSoftware);
    if (view != kLibraryView || !InRedirectedPlace(value) || place.size() < software) return place;
    return place.substr(0, software) + "WOW6432Node\\" + place.substr(software);
}

OtherViewReport InspectOtherView()
{
    OtherViewReport report;
    report.wow64 = OnWow64();
    if (!report.wow64) return report;
    for (const ConfigValue *value : ConfigValues()) {
        if (!InRedirectedPlace(*value)) continue;
        OtherViewFinding finding{value, ReadRegistryValueInView(*value, kOtherView),
                                 ReadRegistryValueInView(*value, kLibraryView), false};
        if (!finding.other.present || SameStored(finding.other, finding.library)) continue;
        finding.onlyThere = !finding.library.present;
        report.findings.push_back(finding);
    }
    return report;
}

std::string OtherViewText(const OtherViewReport &report)
{
    if (!report.wow64) return "registry views: 32-bit Windows, one view (the one Rivudazu.dll reads)\n";
    if (report.findings.empty())
        return "registry views: 64-bit Windows; Rivudazu.dll (32-bit) reads the 32-bit view (WOW6432Node);\n"
               "                the 64-bit view holds none of its values, or only the same ones\n";
    std::string out =
        "registry views: 64-bit Windows; Rivudazu.dll (32-bit) reads the 32-bit view (WOW6432Node) only:\n";
    for (const OtherViewFinding &finding : report.findings) {
        const ConfigValue &value = *finding.value;
        out += "  " + Message(finding) + "\n";
        out += "      64-bit view:   " + PlaceInView(value, kOtherView) + ": " + DescribeStored(finding.other) + "\n";
        out +=
            "      library view:  " + PlaceInView(value, kLibraryView) + ": " + DescribeStored(finding.library) + "\n";
    }
    out += std::string("  what to do: ") + kAdoptCommand + " (copies each into the library's view)\n";
    return out;
}

std::string OtherViewJson(const OtherViewReport &report)
{
    JsonArray findings;
    for (const OtherViewFinding &finding : report.findings) {
        JsonObject item;
        item.AddString("name", ValueName(*finding.value)).AddBool("onlyThere", finding.onlyThere);
        item.AddString("message", Message(finding)).AddString("fix", kAdoptCommand);
        item.AddString("otherPlace", PlaceInView(*finding.value, kOtherView)).Add("other", StoredJson(finding.other));
        item.AddString("libraryPlace", PlaceInView(*finding.value, kLibraryView));
        item.Add("library", StoredJson(finding.library));
        findings.Add(item.Text());
    }
    JsonObject out;
    out.AddBool("wow64", report.wow64).AddString("libraryView", "32-bit").Add("otherView", findings.Text());
    if (report.findings.empty())
        out.AddNull("fix");
    else
        out.AddString("fix", kAdoptCommand);
    return out.Text();
}

int AdoptOtherViewValues()
{
    const OtherViewReport report = InspectOtherView();
    if (!report.wow64) {
        std::printf("32-bit Windows: one registry view, the one Rivudazu.dll reads; nothing to adopt\n");
        return EXIT_OK;
    }
    if (report.findings.empty()) {
        std::printf(
            "the 64-bit registry view holds no value of Rivudazu.dll's that its own view lacks; "
            "nothing to adopt\n");
        return EXIT_OK;
    }
    // Every value is checked before the first is written.
    std::vector<PlannedWrite> writes;
    std::string refused;
    for (const OtherViewFinding &finding : report.findings) {
        try {
            writes.push_back(PlanWrite(*finding.value, SetTextOf(finding)));
        } catch (const UsageError &error) {
            refused += std::string("\n  ") + ValueName(*finding.value) + " in the 64-bit view: " + error.what();
        }
    }
    if (!refused.empty())
        throw UsageError("config --adopt-64bit-values: nothing written; the library would not read back as meant:" +
                         refused);
    for (size_t i = 0; i < writes.size(); ++i) {
        const OtherViewFinding &finding = report.findings[i];
        const ConfigValue &value = *finding.value;
        const std::string failure = WriteValue(value, writes[i]);
        if (!failure.empty()) {
            std::fflush(stdout);
            std::fprintf(stderr, "rivudazu-ctl config: %s; %s and the values after it not written\n", failure.c_str(),
                         ValueName(value));
            return EXIT_USAGE;
        }
        std::printf("adopted %s: %s\n    from %s (64-bit view)\n    to   %s (32-bit view, read by Rivudazu.dll)%s\n",
                    ValueName(value), DescribeStored(ReadRegistryValueInView(value, kLibraryView)).c_str(),
                    PlaceInView(value, kOtherView).c_str(), PlaceInView(value, kLibraryView).c_str(),
                    finding.onlyThere ? "" : ("\n    replacing " + DescribeStored(finding.library)).c_str());
    }
    const ChannelLimits limits = AskChannelLimits();
    std::printf("\n");
    for (const OtherViewFinding &finding : report.findings) {
        const ValueReport read = InspectValue(*finding.value, ChannelLimitFor(*finding.value, limits));
        std::printf("%-19s in force: %s\n", ValueName(*finding.value), read.inForce.meaning.c_str());
    }
    return EXIT_OK;
}
