// set_command.cpp - "set", "unset", "use-driver" and "trace on|off": one
// value written with the type the library expects, checked before anything
// is written, and read back by the library's rules.
#include "core/config_store.h"
#include "tools/rivudazu-ctl/commands.h"
#include "tools/rivudazu-ctl/config_values.h"
#include "tools/rivudazu-ctl/library_session.h"
#include "tools/rivudazu-ctl/report_text.h"

#include <cstdio>

namespace {

const char kSetHelp[] =
    "usage: rivudazu-ctl set NAME VALUE\n"
    "Writes one value with the type the library expects, then shows what the\n"
    "library will now do with it.  Names (case ignored):\n"
    "  TVControlDLL        text, at most 99 characters (plug-in file name)\n"
    "  CaptureDescription  text, at most 255 characters (capture driver name)\n"
    "  biCompression       BI_RGB or a four-character code (YUY2)\n"
    "  biBitCount          a bit count, 0 to 65535 (0: no override)\n"
    "  MaximumChannel      a channel number, 0 to 65535 (written as REG_DWORD)\n"
    "  MinimumChannel      a channel number, 0 to 65535 (written as REG_DWORD)\n"
    "  DisplayBitMask      a hexadecimal mask of up to three digits (1f, 0x7)\n"
    "  dddebug             a number into \"SYSTEM.INI\" [ReruZuv] (non-zero: trace on)\n"
    "  ValidSize           a number into \"SYSTEM.INI\" [Reruzuv]\n"
    "A value the library would not read back as meant is refused: a message,\n"
    "exit code 2, nothing written.\n";

const char kUnsetHelp[] =
    "usage: rivudazu-ctl unset NAME\n"
    "Removes one value (names as for set), so that the library's default is in\n"
    "force, and shows what the library will now do.\n";

const char kUseDriverHelp[] =
    "usage: rivudazu-ctl use-driver INDEX [--test-devices]\n"
    "Writes the name of capture driver slot INDEX (0 to 9, see \"drivers\") as\n"
    "\"CaptureDescription\".\n";

const char kTraceHelp[] =
    "usage: rivudazu-ctl trace on|off\n"
    "       rivudazu-ctl trace -- PROGRAM [ARGS...]\n"
    "on|off writes the trace switch (\"SYSTEM.INI\" [ReruZuv] dddebug); it takes\n"
    "effect for libraries loaded from then on (a new process).\n"
    "-- PROGRAM runs a host program as a debuggee and prints, live, every piece it\n"
    "writes to the debugger output, with the seconds since start and the thread\n"
    "id, until it exits; the program's exit code is passed through.  A piece that\n"
    "does not end a line is shown with a trailing '\\'.  Windows (and Wine) only.\n";

const ConfigValue &KnownValue(const std::string &command, const std::string &name)
{
    const ConfigValue *value = FindConfigValue(name);
    if (!value) throw UsageError(command + ": unknown value name '" + name + "' (see rivudazu-ctl set --help)");
    return *value;
}

// The write failed at the platform: said on standard error, exit 2.
int Refused(const std::string &command, const std::string &why)
{
    std::fprintf(stderr, "rivudazu-ctl %s: %s; nothing written\n", command.c_str(), why.c_str());
    return EXIT_USAGE;
}

int ShowReadBack(const ConfigValue &value, const char *what)
{
    const ValueReport report = InspectValue(value, ChannelLimitFor(value, AskChannelLimits()));
    std::printf("%s %s\n\n%s", what, ValueName(value), ValueReportText(report, 1).c_str());
    return EXIT_OK;
}

int SetValue(const std::string &command, const ConfigValue &value, const std::string &text)
{
    const PlannedWrite write = PlanWrite(value, text);
    const std::string failure = WriteValue(value, write);
    if (!failure.empty()) return Refused(command, failure);
    return ShowReadBack(value, "wrote");
}

bool HelpOnly(Arguments &arguments, const char *help, bool allowDevices, CommonOptions *options = nullptr)
{
    const CommonOptions taken = arguments.TakeCommonOptions(false, allowDevices);
    if (options) *options = taken;
    if (!taken.help) return false;
    std::fputs(help, stdout);
    return true;
}

}  // namespace

int RunSet(Arguments &arguments)
{
    if (HelpOnly(arguments, kSetHelp, false)) return EXIT_OK;
    const std::string name = arguments.Take("value name");
    const ConfigValue &value = KnownValue("set", name);
    const std::string text = arguments.Take("value");
    arguments.ExpectEnd();
    return SetValue("set", value, text);
}

int RunUnset(Arguments &arguments)
{
    if (HelpOnly(arguments, kUnsetHelp, false)) return EXIT_OK;
    const ConfigValue &value = KnownValue("unset", arguments.Take("value name"));
    arguments.ExpectEnd();
    bool wasPresent = false;
    const std::string failure = RemoveValue(value, &wasPresent);
    if (!failure.empty()) return Refused("unset", failure);
    return ShowReadBack(value, wasPresent ? "removed" : "was not set:");
}

int RunUseDriver(Arguments &arguments)
{
    CommonOptions options;
    if (HelpOnly(arguments, kUseDriverHelp, true, &options)) return EXIT_OK;
    const std::string indexText = arguments.Take("slot index");
    arguments.ExpectEnd();
    const long index = ParseNumber(indexText, "the slot index");
    if (index < 0 || index > 9) throw UsageError("use-driver: the slot index must be 0 to 9, not " + indexText);
    PrepareTestDevices(options);
    if (options.testDevices) std::printf("%s\n", kTestDevicesBanner);
    const DriverSlot slot = ListDriverSlots()[static_cast<size_t>(index)];
    if (!slot.present) throw UsageError("use-driver: slot " + indexText + " is empty (see rivudazu-ctl drivers)");
    return SetValue("use-driver", *FindConfigValue(CONFIG_CAPTURE_DESCRIPTION), slot.name);
}

int RunTrace(Arguments &arguments)
{
    if (!arguments.Empty() && arguments.Peek() == "--") {
        arguments.Take("--");
        std::vector<std::string> program = arguments.Rest();
        if (program.empty()) throw UsageError("trace: missing the program after --");
        return RunDebuggee(program);
    }
    if (HelpOnly(arguments, kTraceHelp, false)) return EXIT_OK;
    const bool on = ParseOnOff(arguments.Take("on or off"), "trace");
    arguments.ExpectEnd();
    return SetValue("trace", *FindConfigValue(CONFIG_TRACE_SWITCH), on ? "1" : "0");
}
