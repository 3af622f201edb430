// run_command.cpp - "run --test-devices ... -- HOST ARGS...": an unmodified
// host with the test devices in its process.  The tool points the
// configuration at the test devices (RtdConfigure), starts the host under its
// debugger with the kit and the agent loaded before the host's entry point
// (agent_injection.h), prints the host's trace live and the kit's dump that
// the agent hands back, passes the host's exit code through and puts the
// configuration back (RtdRestoreConfiguration), however the host ended.
#include "core/config_rules.h"
#include "tools/rivudazu-ctl/agent_injection.h"
#include "tools/rivudazu-ctl/commands.h"
#include "tools/rivudazu-ctl/debuggee_trace.h"
#include "tools/rivudazu-ctl/kit_requests.h"
#include "tools/rivudazu-ctl/program_bitness.h"
#include "tools/rivudazu-ctl/report_text.h"
#include "tools/rivudazu-ctl/run_agent_protocol.h"

#include <rivudazu_testdevices.h>

#include "common/proc_cast.h"
#include "testdevices/windows/program_directory.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

const char kKitFile[] = "RivudazuTestDevices.dll";

std::string RunHelp()
{
    return "usage: rivudazu-ctl run --test-devices [--variant PLUGIN] [--fault KIND[:N]]...\n"
           "                        [--script FILE] [--filter TEXT]... -- HOST.exe [ARGS...]\n"
           "Runs an unmodified 32-bit host with the test devices of " +
           std::string(kKitFile) +
           "\n"
           "in its process: they are put in front of the host's Rivudazu.dll as the host\n"
           "loads it, before its first call.  The configuration is pointed at them first (RtdConfigure) and\n"
           "put back when the host has ended, however it ended.  The library's trace is\n"
           "printed live, as trace -- does (switch it on with trace on); when the host\n"
           "frees Rivudazu.dll or exits, the kit's records (RtdDumpRecords).  The host's\n"
           "exit code is passed through.  Without --test-devices run is refused: to watch\n"
           "a host with its own devices, use trace -- HOST.\n"
           "  --variant PLUGIN   the test plug-in configured: none (the board serves tuner\n"
           "                     and picture; the default), full, set-only, no-settvparam\n"
           "  --fault KIND[:N]   the next N (1) requests of a kind fail (KIND=N too)\n"
           "  --script FILE      requests to the devices, one a line, carried out at the\n"
           "                     install; a bad line is named as FILE:LINE and no host starts\n"
           "  --filter TEXT      print only the trace lines that hold TEXT (repeatable)\n"
           "Script lines:\n" +
           KitRequestHelp();
}

struct Variant {
    const char *name;
    int plugin;
};
const Variant kVariants[] = {
    {"none", RTD_PLUGIN_NONE},
    {"full", RTD_PLUGIN_FULL},
    {"set-only", RTD_PLUGIN_SET_ONLY},
    {"no-settvparam", RTD_PLUGIN_NO_SETTVPARAM},
};

struct RunOptions {
    bool help = false;
    bool testDevices = false;
    const Variant *variant = &kVariants[0];
    std::vector<KitRequest> requests;
    TraceFilter filter;
    std::vector<std::string> program;
};

const Variant &ParseVariant(const std::string &name)
{
    for (const Variant &variant : kVariants)
        if (name == variant.name) return variant;
    throw UsageError("run: --variant takes none, full, set-only or no-settvparam, not '" + name + "'");
}

std::vector<KitRequest> ReadScript(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) throw UsageError("run: cannot read the script " + path);
    std::ostringstream text;
    text << file.rdbuf();
    try {
        return ParseKitRequests(text.str(), path);
    } catch (const KitRequestError &error) {
        throw UsageError(error.what());
    }
}

// Everything is checked before anything is written or started.
RunOptions ParseOptions(Arguments &arguments)
{
    RunOptions options;
    std::vector<KitRequest> faults;
    while (!arguments.Empty() && arguments.Peek() != "--") {
        const std::string option = arguments.Take("option");
        if (option == "--help" || option == "-h") {
            options.help = true;
        } else if (option == "--test-devices") {
            options.testDevices = true;
        } else if (option == "--variant") {
            options.variant = &ParseVariant(arguments.Take("the plug-in variant after --variant"));
        } else if (option == "--fault") {
            try {
                faults.push_back(ParseFaultRequest(arguments.Take("the fault kind after --fault")));
            } catch (const KitRequestError &error) {
                throw UsageError(std::string("run: ") + error.what());
            }
        } else if (option == "--script") {
            const std::vector<KitRequest> script = ReadScript(arguments.Take("the script file after --script"));
            options.requests.insert(options.requests.end(), script.begin(), script.end());
        } else if (option == "--filter") {
            options.filter.texts.push_back(arguments.Take("the text after --filter"));
        } else {
            throw UsageError("run: unknown option '" + option + "'");
        }
    }
    if (options.help) return options;
    if (!options.testDevices)
        throw UsageError(
            "run: needs --test-devices (it runs a host with the test devices in it; to watch a host with its own "
            "devices: rivudazu-ctl trace -- HOST)");
    options.requests.insert(options.requests.end(), faults.begin(), faults.end());
    if (arguments.Empty()) throw UsageError("run: missing -- HOST.exe");
    arguments.Take("--");
    options.program = arguments.Rest();
    if (options.program.empty()) throw UsageError("run: missing the host program after --");
    if (Is64BitProgram(options.program[0]))
        throw UsageError("run: " + options.program[0] +
                         " is a 64-bit program; run needs a 32-bit host (it loads the 32-bit test devices into "
                         "it). A 64-bit test program links the x64 kit instead (bin/x64/RivudazuTestDevices.dll, "
                         "docs/64-bit-hosts.md, \"The test kit\")");
    return options;
}

// The kit in the tool's own process, for the configuration.
struct ToolKit {
    decltype(&::RtdConfigure) configure = nullptr;
    decltype(&::RtdRestoreConfiguration) restore = nullptr;
    decltype(&::RtdResultName) resultName = nullptr;
};

ToolKit LoadToolKit(const std::string &path)
{
    HMODULE kit = LoadLibraryA(path.c_str());
    if (!kit)
        throw RunError("run: cannot load " + path + " (error " + std::to_string(GetLastError()) +
                       "); it ships beside rivudazu-ctl.exe in the kit's bin/x86/");
    ToolKit functions;
    functions.configure = ProcCast<decltype(&::RtdConfigure)>(GetProcAddress(kit, "RtdConfigure"));
    functions.restore = ProcCast<decltype(&::RtdRestoreConfiguration)>(GetProcAddress(kit, "RtdRestoreConfiguration"));
    functions.resultName = ProcCast<decltype(&::RtdResultName)>(GetProcAddress(kit, "RtdResultName"));
    if (!functions.configure || !functions.restore || !functions.resultName)
        throw RunError("run: " + path + " lacks some of the kit's functions");
    return functions;
}

// The configuration pointed at the test devices for as long as it lives.
class TestConfiguration {
public:
    TestConfiguration(const ToolKit &kit, const Variant &variant) : kit_(kit)
    {
        const RTD_RESULT result = kit_.configure(variant.plugin);
        if (result != RTD_OK)
            throw RunError(std::string("run: RtdConfigure answered ") + kit_.resultName(result) +
                           " (writing HKEY_LOCAL_MACHINE needs an administrator's prompt); no host started");
    }
    ~TestConfiguration() { Restore(); }
    void Restore()
    {
        if (restored_) return;
        restored_ = true;
        const RTD_RESULT result = kit_.restore();
        if (result == RTD_OK) {
            std::printf("[test devices] configuration put back as it was (RtdRestoreConfiguration)\n");
        } else {
            std::fflush(stdout);
            std::fprintf(stderr,
                         "rivudazu-ctl run: RtdRestoreConfiguration answered %s: the configuration may "
                         "still name the test devices (see rivudazu-ctl config)\n",
                         kit_.resultName(result));
        }
        std::fflush(stdout);
    }

private:
    const ToolKit &kit_;
    bool restored_ = false;
};

// The agent's side of the debug loop: its loader and its messages.
class AgentHooks : public DebuggeeHooks {
public:
    explicit AgentHooks(AgentInjection &injection) : injection_(injection) {}

    std::string Created(HANDLE process, void *imageBase) override
    {
        const std::string failure = injection_.Prepare(process, imageBase);
        return failure.empty() ? "" : "run: " + failure;
    }
    void DllLoaded(void *base) override { injection_.DllLoaded(base); }
    bool Breakpoint(const DEBUG_EVENT &event, std::string *mustEnd) override
    {
        if (!injection_.Breakpoint(event)) return false;
        if (injection_.Now() == AgentInjection::State::Failed) *mustEnd = "run: " + injection_.Failure();
        return true;
    }
    bool Message(DWORD thread, const std::string &piece, TracePrinter &printer) override
    {
        const std::string prefix = RUN_AGENT_PREFIX;
        if (piece.compare(0, prefix.size(), prefix) != 0) return false;
        std::string message = piece.substr(prefix.size());
        if (!message.empty() && message.back() == '\n') message.pop_back();
        if (message == RUN_AGENT_INSTALLED) {
            ++installs_;
            printer.Note(thread, "[test devices] installed in front of Rivudazu.dll");
        } else if (Starts(message, RUN_AGENT_DUMP_BEGIN)) {
            ++dumps_;
            printer.FlushAll();
            std::printf("the kit's records (RtdDumpRecords) %s:\n", message.c_str() + strlen(RUN_AGENT_DUMP_BEGIN));
        } else if (Starts(message, RUN_AGENT_DUMP_LINE)) {
            std::printf("  %s\n", message.c_str() + strlen(RUN_AGENT_DUMP_LINE));
        } else {
            std::fflush(stdout);
            std::fprintf(stderr, "rivudazu-ctl run: in the host: %s\n",
                         message.c_str() + (Starts(message, RUN_AGENT_ERROR) ? strlen(RUN_AGENT_ERROR) : 0));
        }
        std::fflush(stdout);
        return true;
    }

    int Installs() const { return installs_; }
    int Dumps() const { return dumps_; }

private:
    static bool Starts(const std::string &text, const char *start)
    {
        return text.compare(0, strlen(start), start) == 0;
    }

    AgentInjection &injection_;
    int installs_ = 0;
    int dumps_ = 0;
};

bool TraceSwitchedOn()
{
    return GetPrivateProfileIntA(CONFIG_TRACE_SECTION, CONFIG_TRACE_SWITCH, CONFIG_TRACE_SWITCH_DEFAULT,
                                 CONFIG_PROFILE_FILE) != 0;
}

}  // namespace

int RunHost(Arguments &arguments)
{
    const RunOptions options = ParseOptions(arguments);
    if (options.help) {
        std::fputs(RunHelp().c_str(), stdout);
        return EXIT_OK;
    }
    const std::string kitPath = ProgramDirectory() + kKitFile;
    const std::string agentPath = ProgramDirectory() + RUN_AGENT_FILE;
    if (GetFileAttributesA(agentPath.c_str()) == INVALID_FILE_ATTRIBUTES)
        throw RunError("run: " + agentPath + " is missing; it ships beside rivudazu-ctl.exe in the kit's bin/x86/");
    const ToolKit kit = LoadToolKit(kitPath);
    std::string requests;
    for (const KitRequest &request : options.requests) requests += request.line + "\n";

    std::printf("%s\n", kTestDevicesBanner);
    TestConfiguration configuration(kit, *options.variant);
    std::printf("[test devices] configuration pointed at them (RtdConfigure, plug-in: %s), until the host ends\n",
                options.variant->name);
    if (!TraceSwitchedOn())
        std::printf("[test devices] the library's trace is off (" CONFIG_TRACE_SWITCH
                    " is 0): rivudazu-ctl trace on shows it here\n");
    std::fflush(stdout);

    AgentInjection injection(kitPath, agentPath, requests);
    AgentHooks hooks(injection);
    const DebuggeeEnd end = TraceStartedProgram("run", options.program, options.filter, &hooks);
    if (end.exited && !end.endedByTool && hooks.Installs() == 0)
        std::printf("[test devices] the host never loaded Rivudazu.dll: the test devices were not installed\n");
    if (end.exited && end.unhandledException && hooks.Installs() > hooks.Dumps())
        std::printf("[test devices] no records: the host crashed before it freed Rivudazu.dll or exited\n");
    PrintEnd(options.program[0], end);
    configuration.Restore();
    if (end.endedByTool) return EXIT_FAILED;
    return static_cast<int>(end.exitCode);
}
