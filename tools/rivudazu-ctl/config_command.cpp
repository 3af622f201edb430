// config_command.cpp - "config": every value the library reads, as stored
// and as the library takes it; "--reg" the stored values as a .reg file.
#include "core/config_rules.h"
#include "tools/rivudazu-ctl/commands.h"
#include "tools/rivudazu-ctl/config_values.h"
#include "tools/rivudazu-ctl/json_writer.h"
#include "tools/rivudazu-ctl/registry_views.h"
#include "tools/rivudazu-ctl/report_text.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>

namespace {

const char kHelp[] =
    "usage: rivudazu-ctl config [--json | --reg | --adopt-64bit-values | --restore-backup]\n"
    "Shows every value Rivudazu.dll reads, in the order a bring-up reads it: where\n"
    "it lives, what is stored there (absent, wrong type, too long, no terminator)\n"
    "and what the library makes of it (the value in force, or the default and why).\n"
    "  --reg   print the stored registry values as a .reg file that imports back\n"
    "          unchanged (\"" CONFIG_PROFILE_FILE
    "\" keys appear as comments)\n"
    "On 64-bit Windows it also looks in the 64-bit registry view, which the 32-bit\n"
    "library does not see, and names each of the library's values found there.\n"
    "  --adopt-64bit-values  copy those values into the library's view, each checked\n"
    "          as set checks it first (one refused: exit code 2, nothing written)\n"
    "  --restore-backup  put back the configuration a test program of the kit left\n"
    "          in its backup when it died between RtdConfigure and the restore\n";

}  // namespace

int RunConfig(Arguments &arguments)
{
    const CommonOptions options = arguments.TakeCommonOptions(true, false);
    const bool reg = arguments.TakeFlag("--reg");
    const bool adopt = arguments.TakeFlag("--adopt-64bit-values");
    const bool restoreBackup = arguments.TakeFlag("--restore-backup");
    if (options.help) {
        std::fputs(kHelp, stdout);
        return EXIT_OK;
    }
    arguments.ExpectEnd();
    if (reg && options.json) throw UsageError("config: --reg and --json exclude each other");
    if (adopt && (reg || options.json)) throw UsageError("config: --adopt-64bit-values stands alone");
    if (restoreBackup && (adopt || reg || options.json)) throw UsageError("config: --restore-backup stands alone");
    if (adopt) return AdoptOtherViewValues();
    if (restoreBackup) return RunRestoreBackup();

    if (reg) {
        // Binary: the CR LF line ends of a .reg file stay as written.
        std::fflush(stdout);
        _setmode(_fileno(stdout), _O_BINARY);
        const std::string text = RegFileText();
        std::fwrite(text.data(), 1, text.size(), stdout);
        return EXIT_OK;
    }

    const ChannelLimits limits = AskChannelLimits();
    JsonArray values;
    int number = 0;
    if (!options.json) std::printf("Configuration of Rivudazu.dll, in the order it is read\n\n");
    for (const ConfigValue *value : ConfigValues()) {
        const ValueReport report = InspectValue(*value, ChannelLimitFor(*value, limits));
        if (options.json)
            values.Add(ValueReportJson(report));
        else
            std::printf("%s\n", ValueReportText(report, ++number).c_str());
    }
    if (options.json) {
        JsonObject out;
        out.AddBool("pluginConfigured", PluginConfigured());
        out.Add("values", values.Text()).Add("registryViews", OtherViewJson(InspectOtherView()));
        std::printf("%s\n", out.Text().c_str());
    } else {
        std::printf("A plug-in is %sconfigured.\n\n%s", PluginConfigured() ? "" : "not ",
                    OtherViewText(InspectOtherView()).c_str());
    }
    return EXIT_OK;
}
