// set_command.cpp - "set", "unset", "use-driver" and "trace on|off": one
// value written with the type the library expects, checked before anything
// is written, and read back by the library's rules.
#include "core/config_rules.h"
#include "tools/rivudazu-ctl/commands.h"
#include "tools/rivudazu-ctl/config_values.h"
#include "tools/rivudazu-ctl/library_session.h"
#include "tools/rivudazu-ctl/report_text.h"

#include <cstdio>

namespace {

// One name of the set help, its column padded.
std::string HelpLine(const char *name, const std::string &what)
{
    std::string line = std::string("  ") + name;
    line.resize(22, ' ');
    return line + what + "\n";
}

std::string Number(unsigned long number) { return std::to_string(number); }

std::string SetHelp()
{
    const std::string channel =
        "a channel number, 0 to " + Number(CONFIG_CHANNEL_LIMIT_MAX) + " (written as REG_DWORD)";
    return "usage: rivudazu-ctl set NAME VALUE\n"
           "Writes one value with the type the library expects, then shows what the\n"
           "library will now do with it.  Names (case ignored):\n" +
           HelpLine(CONFIG_TVCONTROL_DLL,
                    "text, at most " + Number(CONFIG_TVCONTROL_DLL_SIZE - 1) + " characters (plug-in file name)") +
           HelpLine(CONFIG_CAPTURE_DESCRIPTION,
                    "text, at most " + Number(CONFIG_DESCRIPTION_SIZE - 1) + " characters (capture driver name)") +
           HelpLine(CONFIG_COMPRESSION, CONFIG_COMPRESSION_UNCOMPRESSED " or a four-character code (YUY2)") +
           HelpLine(CONFIG_BIT_COUNT, "a bit count, 0 to " + Number(CONFIG_BIT_COUNT_MAX) + " (0: no override)") +
           HelpLine(CONFIG_MAXIMUM_CHANNEL, channel) + HelpLine(CONFIG_MINIMUM_CHANNEL, channel) +
           HelpLine(CONFIG_DISPLAY_BIT_MASK,
                    "a hexadecimal mask of up to " + Number(CONFIG_DISPLAY_MASK_SIZE - 1) + " digits (1f, 0x7)") +
           HelpLine(CONFIG_TRACE_SWITCH,
                    "a number into \"" CONFIG_PROFILE_FILE "\" [" CONFIG_TRACE_SECTION "] (non-zero: trace on)") +
           HelpLine(CONFIG_VALID_SIZE, "a number into \"" CONFIG_PROFILE_FILE "\" [" CONFIG_SIZE_SECTION "]") +
           "A value the library would not read back as meant is refused: a message,\n"
           "exit code 2, nothing written.\n";
}

const char kUnsetHelp[] =
    "usage: rivudazu-ctl unset NAME\n"
    "Removes one value (names as for set), so that the library's default is in\n"
    "force, and shows what the library will now do.\n";

const char kUseDriverHelp[] =
    "usage: rivudazu-ctl use-driver INDEX [--test-devices]\n"
    "Writes the name of a capture driver slot (see \"drivers\") as\n"
    "\"" CONFIG_CAPTURE_DESCRIPTION "\".\n";

const char kTraceHelp[] =
    "usage: rivudazu-ctl trace on|off\n"
    "       rivudazu-ctl trace [--filter TEXT] -- PROGRAM [ARGS...]\n"
    "       rivudazu-ctl trace [--filter TEXT] --attach PID\n"
    "on|off writes the trace switch (\"" CONFIG_PROFILE_FILE "\" [" CONFIG_TRACE_SECTION "] " CONFIG_TRACE_SWITCH
    "); it takes\n"
    "effect for libraries loaded from then on (a new process).\n"
    "-- PROGRAM runs a host program as a debuggee and prints, live, every line it\n"
    "writes to the debugger output (a line written in pieces is joined), with the\n"
    "seconds since start and the thread id, until it exits; the program's exit\n"
    "code is passed through.  --attach PID does the same for a running process\n"
    "until it exits (its exit code is passed through) or Ctrl-C, which detaches\n"
    "and leaves it running (exit code 0).  --filter TEXT (repeatable) prints only\n"
    "the lines that hold TEXT.  A 64-bit program (or process), which this 32-bit\n"
    "tool cannot debug, is read from the system's debug output buffer instead:\n"
    "that names no thread (the column reads -) and has one reader at a time.\n"
    "Windows (and Wine) only.\n";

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

bool HelpOnly(Arguments &arguments, const std::string &help, bool allowDevices, CommonOptions *options = nullptr)
{
    const CommonOptions taken = arguments.TakeCommonOptions(false, allowDevices);
    if (options) *options = taken;
    if (!taken.help) return false;
    std::fputs(help.c_str(), stdout);
    return true;
}

}  // namespace

int RunSet(Arguments &arguments)
{
    if (HelpOnly(arguments, SetHelp(), false)) return EXIT_OK;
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
    if (index < 0 || index >= DRIVER_SLOT_END)
        throw UsageError("use-driver: the slot index must be 0 to " + std::to_string(DRIVER_SLOT_END - 1) + ", not " +
                         indexText);
    PrepareTestDevices(options);
    if (options.testDevices) std::printf("%s\n", kTestDevicesBanner);
    const DriverSlot slot = ListDriverSlots()[static_cast<size_t>(index)];
    if (!slot.present) throw UsageError("use-driver: slot " + indexText + " is empty (see rivudazu-ctl drivers)");
    return SetValue("use-driver", *FindConfigValue(CONFIG_CAPTURE_DESCRIPTION), slot.name);
}

int RunTrace(Arguments &arguments)
{
    if (!arguments.Empty() &&
        (arguments.Peek() == "--" || arguments.Peek() == "--attach" || arguments.Peek() == "--filter"))
        return RunTraceDebuggee(arguments);
    if (HelpOnly(arguments, kTraceHelp, false)) return EXIT_OK;
    const bool on = ParseOnOff(arguments.Take("on or off"), "trace");
    arguments.ExpectEnd();
    return SetValue("trace", *FindConfigValue(CONFIG_TRACE_SWITCH), on ? "1" : "0");
}
