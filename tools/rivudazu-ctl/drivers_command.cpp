// drivers_command.cpp - "drivers": the ten capture driver slots and the one
// the configured description selects.
#include "core/config_rules.h"
#include "tools/rivudazu-ctl/commands.h"
#include "tools/rivudazu-ctl/json_writer.h"
#include "tools/rivudazu-ctl/library_session.h"
#include "tools/rivudazu-ctl/report_text.h"

#include <cstdio>

namespace {

const char kHelp[] =
    "usage: rivudazu-ctl drivers [--json] [--test-devices [--fault no-drivers]]\n"
    "Lists the capture driver slots as the capture library reports them\n"
    "(index, name, version) and marks the one the configured \"" CONFIG_CAPTURE_DESCRIPTION
    "\"\n"
    "selects: the first slot whose name equals it, ignoring the case of A to Z.\n"
    "  --fault no-drivers  (with --test-devices) the test devices list no slot; the\n"
    "                      other faults change nothing a listing shows and are refused\n";

// The one fault that changes what the slots list.
const char kListingFault[] = "no-drivers";

}  // namespace

int RunDrivers(Arguments &arguments)
{
    const CommonOptions options = arguments.TakeCommonOptions(true, true);
    if (options.help) {
        std::fputs(kHelp, stdout);
        return EXIT_OK;
    }
    arguments.ExpectEnd();
    for (const std::string &fault : options.faults)
        if (fault != kListingFault)
            throw UsageError("drivers: --fault " + fault + " changes nothing the listing shows (only --fault " +
                             kListingFault + " does; check and tune take the others)");
    PrepareTestDevices(options);

    const std::vector<DriverSlot> slots = ListDriverSlots();
    const std::string description = ConfiguredDescription();
    const int match = MatchingSlot(slots, description);

    if (options.json) {
        JsonArray list;
        for (const DriverSlot &slot : slots) {
            JsonObject item;
            item.AddNumber("index", slot.index).AddBool("present", slot.present);
            item.AddString("name", slot.name).AddString("version", slot.version);
            item.AddBool("selected", slot.index == match);
            list.Add(item.Text());
        }
        JsonObject out;
        out.AddBool("testDevices", options.testDevices);
        out.Add("slots", list.Text());
        out.AddString("description", description);
        if (match >= 0)
            out.AddNumber("selected", match);
        else
            out.AddNull("selected");
        std::printf("%s\n", out.Text().c_str());
        return EXIT_OK;
    }

    if (options.testDevices) std::printf("%s\n", kTestDevicesBanner);
    std::printf("slot  name                                      version\n");
    for (const DriverSlot &slot : slots) {
        if (!slot.present) {
            std::printf("  %d   (empty)\n", slot.index);
            continue;
        }
        std::printf("%s %d   %-41s %s\n", slot.index == match ? "*" : " ", slot.index, slot.name.c_str(),
                    slot.version.c_str());
    }
    bool anyPresent = false;
    for (const DriverSlot &slot : slots) anyPresent = anyPresent || slot.present;
    if (!anyPresent)
        std::printf("No capture driver slot is present: install the board's capture driver.\n");
    else if (description.empty())
        std::printf("No \"" CONFIG_CAPTURE_DESCRIPTION
                    "\" is configured: bring-up connects no capture driver.\n"
                    "Pick a slot with: rivudazu-ctl use-driver INDEX\n");
    else if (match < 0)
        std::printf("\"" CONFIG_CAPTURE_DESCRIPTION
                    "\" is \"%s\": no slot matches it.\n"
                    "Pick a slot with: rivudazu-ctl use-driver INDEX\n",
                    description.c_str());
    else
        std::printf("* \"" CONFIG_CAPTURE_DESCRIPTION "\" \"%s\" selects slot %d.\n", description.c_str(), match);
    return EXIT_OK;
}
