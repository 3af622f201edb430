// check_command.cpp - "check", the doctor: brings video up in a hidden window
// of its own and names the step that failed and what to do about it, from
// the configuration as config reads it, the result, what the library left,
// the plug-in's file and, when the trace is on, the trace.
#include "core/config_rules.h"
#include "tools/rivudazu-ctl/check_all.h"
#include "tools/rivudazu-ctl/commands.h"
#include "tools/rivudazu-ctl/config_findings.h"
#include "tools/rivudazu-ctl/json_writer.h"
#include "tools/rivudazu-ctl/library_session.h"
#include "tools/rivudazu-ctl/plugin_path.h"
#include "tools/rivudazu-ctl/registry_views.h"
#include "tools/rivudazu-ctl/report_text.h"
#include "tools/rivudazu-ctl/trace_lines.h"
#include "tuner/board_driver_trace.h"
#include "tuner/board_protocol.h"
#include "tuner/plugin_protocol.h"
#include "video/capture_connection_trace.h"

#include <cstdio>

namespace {

const char kHelp[] =
    "usage: rivudazu-ctl check [--all] [--trace] [--json] [--test-devices [--fault NAME]...]\n"
    "Brings video up in a hidden window of its own (cable input, 320 x 240), says\n"
    "which step failed and what to do (from the configuration, the result and, with\n"
    "the trace on, the trace), warns of every stored value the library ignores,\n"
    "shows the board's status after bring-up, and takes everything down again.\n"
    "Exit code 0 when the bring-up succeeded, 1 when it failed.\n"
    "  --all           every export in one session, one pass/fail line per step and\n"
    "                  the totals; exit code 0 all passed, 1 a step failed, 3 the\n"
    "                  session could not start (no library, no window, no bring-up)\n"
    "  --trace         also print the trace lines caught\n"
    "  --test-devices  the test devices stand in for the board and capture driver;\n"
    "  --fault NAME    scripts one of their failures (repeatable):\n";

enum class Outcome { Ok, Warning, Failed, NotReached };

// How each outcome reads: for people, and in the JSON.
struct OutcomeWords {
    const char *text;
    const char *json;
};

OutcomeWords WordsOf(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Ok:
        return {"ok", "ok"};
    case Outcome::Warning:
        return {"warning", "warning"};
    case Outcome::Failed:
        return {"FAILED", "failed"};
    case Outcome::NotReached:
        return {"not reached", "not-reached"};
    }
    return {"", ""};
}

struct Step {
    std::string id;    // for scripts: "board-driver"
    std::string name;  // for people: "board driver"
    Outcome outcome;
    std::string detail;
    std::string advice;
    std::vector<ConfigFinding> findings;  // stored values this step does not take as stored
};

// What the doctor knows after the bring-up, with the trace on or off: the
// result, what the library left (its windows), the configuration as
// config reads it, the plug-in's file and the capture driver slots.  The
// trace, when on, only makes three causes exact.
struct Facts {
    DWORD result = 0;
    bool traceOn = false;
    const TraceLines *trace = nullptr;
    // A failure before the status check leaves the video parent window; the
    // status check's teardown (and only it) takes it down.
    bool tornDown = false;
    std::vector<ValueReport> values;
    PluginFile plugin;
    std::vector<DriverSlot> slots;
    ChannelLimits limits;

    const ValueReport &Value(const char *name) const
    {
        for (const ValueReport &report : values)
            if (lstrcmpiA(ValueName(*report.value), name) == 0) return report;
        return values.front();  // every name asked for is in the table
    }
    bool Finding(const char *name, ConfigFinding *finding) const { return FindingOf(Value(name), finding); }
    bool Traced(const char *text) const { return traceOn && trace->Has(text); }
};

class Doctor {
public:
    void Add(const char *id, const char *name, Outcome outcome, const std::string &detail,
             const std::string &advice = "", const std::vector<ConfigFinding> &findings = {})
    {
        // A value ignored is warned of also where the bring-up did not get to.
        if (failed_) {
            steps_.push_back({id, name, Outcome::NotReached, "", "", findings});
            return;
        }
        // A step that passed with a value it ignores is a warning.
        if (outcome == Outcome::Ok && !findings.empty()) outcome = Outcome::Warning;
        steps_.push_back({id, name, outcome, detail, advice, findings});
        if (outcome == Outcome::Failed) failed_ = true;
    }
    bool Failed() const { return failed_; }
    const std::vector<Step> &Steps() const { return steps_; }

private:
    bool failed_ = false;
    std::vector<Step> steps_;
};

std::string SlotsAdvice(const std::vector<DriverSlot> &slots)
{
    std::string present;
    int first = -1;
    for (const DriverSlot &slot : slots) {
        if (!slot.present) continue;
        if (first < 0) first = slot.index;
        present += (present.empty() ? "" : ", ") + std::to_string(slot.index) + " \"" + slot.name + "\"";
    }
    if (first < 0) return "no capture driver slot is present: install the board's capture driver";
    return "slots present: " + present + "; to use slot " + std::to_string(first) + ": rivudazu-ctl use-driver " +
           std::to_string(first);
}

std::vector<ConfigFinding> FindingsOf(const Facts &facts, std::initializer_list<const char *> names)
{
    std::vector<ConfigFinding> found;
    ConfigFinding finding;
    for (const char *name : names)
        if (facts.Finding(name, &finding)) found.push_back(finding);
    return found;
}

const char *const kBoardRoute = "the board driver serves tuner and picture";

// Returns whether the plug-in serves.
bool AddPlugin(Doctor &doctor, const Facts &facts)
{
    const PluginFile &plugin = facts.plugin;
    ConfigFinding finding;
    const std::string unset = "rivudazu-ctl unset " CONFIG_TVCONTROL_DLL;
    if (facts.Finding(CONFIG_TVCONTROL_DLL, &finding)) {
        doctor.Add("plugin", "TV control plug-in", Outcome::Warning, finding.cause, finding.fix + ", or " + unset);
    } else if (plugin.configured && !plugin.loaded) {
        doctor.Add("plugin", "TV control plug-in", Outcome::Warning,
                   "the plug-in \"" + plugin.name + "\" is named but cannot be loaded (" +
                       plugin.loadFailure.errorText + "): " + plugin.loadFailure.cause + "; " + kBoardRoute,
                   plugin.loadFailure.advice + "; or " + unset);
    } else if (plugin.configured && !plugin.hasSetTvParam) {
        doctor.Add(
            "plugin", "TV control plug-in", Outcome::Warning,
            "the plug-in \"" + plugin.name + "\" loads but has no " + PROC_SET_TV_PARAM + "; " + kBoardRoute,
            CONFIG_TVCONTROL_DLL " names a DLL that is not a TV control plug-in: name the right one, or " + unset);
    } else if (plugin.configured) {
        doctor.Add("plugin", "TV control plug-in", Outcome::Ok, "\"" + plugin.name + "\" serves tuner and picture");
        return true;
    } else {
        doctor.Add("plugin", "TV control plug-in", Outcome::Ok, std::string("none configured: ") + kBoardRoute);
    }
    return false;
}

void AddBoardDriver(Doctor &doctor, const Facts &facts, bool pluginServes)
{
    const char *id = "board-driver";
    const char *name = "board driver";
    if (pluginServes) {
        doctor.Add(id, name, Outcome::Ok, "not opened: the plug-in serves tuner and picture");
        return;
    }
    if (facts.tornDown || facts.result != VERR_BOARD_NOT_OPEN) {
        doctor.Add(id, name, Outcome::Ok, "opened, control block checked");
        return;
    }
    const std::string install =
        "install or start the board's kernel driver (then restart), or configure a TV control plug-in";
    if (facts.Traced(T_CANNOT_OPEN))
        doctor.Add(id, name, Outcome::Failed, "no board driver device: " BOARD_DEVICE_NAME " cannot be opened",
                   install);
    else if (facts.Traced(T_NO_BLOCK))
        doctor.Add(id, name, Outcome::Failed, "the board driver refused the control block",
                   "the board driver is not working or is of another version: reinstall it and restart");
    else if (facts.Traced(T_CORRUPTED))
        doctor.Add(id, name, Outcome::Failed, "the control block is missing or corrupted (wrong magic)",
                   "the board driver is of another version than this library expects: reinstall it and restart");
    else
        doctor.Add(id, name, Outcome::Failed,
                   "the board driver device " BOARD_DEVICE_NAME
                   " cannot be opened, or it refused the control block or handed out a bad one "
                   "(the trace tells which: rivudazu-ctl trace on, then check again)",
                   install);
}

void AddDescription(Doctor &doctor, const Facts &facts)
{
    const char *id = "driver-description";
    const char *name = "capture driver description";
    const ValueReport &description = facts.Value(CONFIG_CAPTURE_DESCRIPTION);
    const std::string text = description.inForce.isDefault ? "" : description.inForce.value;
    const int slot = MatchingSlot(facts.slots, text);
    std::vector<ConfigFinding> findings = FindingsOf(facts, {CONFIG_CAPTURE_DESCRIPTION});
    const bool connectFailed = !facts.tornDown && facts.result == VERR_DRIVER_CONNECT;
    if (text.empty() && connectFailed) {
        if (!findings.empty()) {
            const ConfigFinding &finding = findings.front();
            doctor.Add(id, name, Outcome::Failed, finding.cause,
                       finding.rewritable ? finding.fix : finding.fix + "; " + SlotsAdvice(facts.slots));
        } else {
            doctor.Add(id, name, Outcome::Failed, "no \"" CONFIG_CAPTURE_DESCRIPTION "\" is configured",
                       SlotsAdvice(facts.slots));
        }
    } else if (slot < 0 && connectFailed) {
        doctor.Add(id, name, Outcome::Failed, "no capture driver slot is named \"" + text + "\"",
                   SlotsAdvice(facts.slots));
    } else {
        doctor.Add(id, name, Outcome::Ok, "\"" + text + "\" is slot " + std::to_string(slot), "", findings);
    }
}

void AddConnection(Doctor &doctor, const Facts &facts, int slot)
{
    const char *id = "driver-connect";
    const char *name = "capture driver connection";
    if (!facts.tornDown && facts.result == VERR_NO_DRIVER_RESPONSE)
        doctor.Add(id, name, Outcome::Failed,
                   "the capture driver refused to connect and the board driver never answered while it tried",
                   "the capture driver does not belong to this board, or the board is not working: check "
                   "rivudazu-ctl drivers, reinstall the board's drivers and restart");
    else if (!facts.tornDown && facts.result == VERR_DRIVER_CONNECT)
        doctor.Add(id, name, Outcome::Failed, "the capture driver refused to connect",
                   "another program may hold the capture driver: close it; else reinstall the capture driver");
    else
        doctor.Add(id, name, Outcome::Ok, "connected to slot " + std::to_string(slot));
}

void AddFormat(Doctor &doctor, const Facts &facts)
{
    const DWORD result = facts.result;
    const std::vector<ConfigFinding> ignored = FindingsOf(facts, {CONFIG_COMPRESSION, CONFIG_BIT_COUNT});
    if (!facts.tornDown && (result == VERR_GET_FORMAT || result == VERR_SET_FORMAT || result == VERR_GET_CAPS)) {
        std::string overrides;
        for (const char *value : {CONFIG_COMPRESSION, CONFIG_BIT_COUNT}) {
            const ValueReport &report = facts.Value(value);
            if (!report.inForce.isDefault)
                overrides += std::string(overrides.empty() ? "" : ", ") + value + " " + report.inForce.value;
        }
        doctor.Add("capture-format", "capture format", Outcome::Failed,
                   std::string(RivudazuResultMeaning(result)) +
                       (overrides.empty() ? " (no override in force: the driver's own format)"
                                          : " (with the override " + overrides + ")"),
                   overrides.empty() ? "the capture driver refuses its own format: reinstall it"
                                     : "unset the override to use the driver's own format (rivudazu-ctl unset NAME)",
                   ignored);
        return;
    }
    doctor.Add("capture-format", "capture format", Outcome::Ok,
               ignored.empty() ? "accepted" : "accepted, without the override the library ignores", "", ignored);
}

void AddDisplay(Doctor &doctor, const Facts &facts)
{
    if (!facts.tornDown && facts.result == VERR_PREVIEW_AT_INIT)
        doctor.Add("display", "overlay or preview", Outcome::Failed,
                   "the device has no overlay and refused preview too", "the capture driver cannot show video");
    else if (facts.Traced(T_OVERLAY_FAILED))
        doctor.Add("display", "overlay or preview", Outcome::Warning, "no overlay: preview is used instead",
                   "the picture is drawn by the capture driver (slower); overlay needs a device that has it");
    else
        doctor.Add("display", "overlay or preview", Outcome::Ok,
                   facts.traceOn ? "overlay on" : "overlay or preview on (the trace tells which)");
}

// The steps of a bring-up, from the facts.
void Diagnose(Doctor &doctor, const Facts &facts)
{
    const DWORD result = facts.result;
    char range[64];
    std::snprintf(range, sizeof range, "channels %ld to %ld", facts.limits.minimum, facts.limits.maximum);
    const std::vector<ConfigFinding> other =
        FindingsOf(facts, {CONFIG_TRACE_SWITCH, CONFIG_MAXIMUM_CHANNEL, CONFIG_MINIMUM_CHANNEL, CONFIG_DISPLAY_BIT_MASK,
                           CONFIG_VALID_SIZE});
    doctor.Add("configuration", "configuration", Outcome::Ok,
               std::string(range) + (other.empty() ? "; every value stored is read as stored"
                                                   : "; a value stored is ignored or misread"),
               "", other);
    if (result == VERR_PARENT_WINDOW) {
        doctor.Add("parent-window", "video parent window", Outcome::Failed,
                   "the video parent window or its palette could not be made",
                   "the host window was refused, or the system is out of window or GDI resources");
    } else {
        doctor.Add("parent-window", "video parent window", Outcome::Ok, "made in the host window");
    }
    const bool pluginServes = AddPlugin(doctor, facts);
    AddBoardDriver(doctor, facts, pluginServes);
    if (!facts.tornDown && result == VERR_CAPTURE_WINDOW)
        doctor.Add("capture-window", "capture window", Outcome::Failed, "the capture window could not be made",
                   "the capture library (avicap32) is missing or not working");
    else
        doctor.Add("capture-window", "capture window", Outcome::Ok, "made");
    AddDescription(doctor, facts);
    const ValueReport &description = facts.Value(CONFIG_CAPTURE_DESCRIPTION);
    AddConnection(doctor, facts, MatchingSlot(facts.slots, description.inForce.value));
    AddFormat(doctor, facts);
    AddDisplay(doctor, facts);
    if (!facts.tornDown && (result == VERR_BAD_SOURCE || result == TVERR_SOURCE))
        doctor.Add("input", "input", Outcome::Failed, RivudazuResultMeaning(result), "");
    else
        doctor.Add("input", "input", Outcome::Ok, "cable tuner selected");
    if (result != RIVUDAZU_OK && !facts.tornDown && !doctor.Failed())
        doctor.Add("bring-up", "bring-up", Outcome::Failed, ResultText(result),
                   "a result no step of the doctor knows: run rivudazu-ctl check --trace");
}

// The board's status after bring-up, which the library returns as its own
// result (taking video down) when its low 16 bits are not 0.
void AddBoardStatus(Doctor &doctor, const Facts &facts, const RivudazuExports &lib)
{
    const DWORD result = facts.result;
    if (doctor.Failed()) {
        doctor.Add("board-status", "board status", Outcome::NotReached, "");
        return;
    }
    if (result == VERR_BOARD_CALL) {
        doctor.Add("board-status", "board status", Outcome::Failed,
                   "the board driver's last-status request failed; video was taken down",
                   "the board driver is not working: reinstall it and restart");
        return;
    }
    if (result == VERR_DRIVER_CONNECT) {
        doctor.Add("board-status", "board status", Outcome::Failed,
                   "the board's last status is still 0x70044007, the preset the library writes into the control "
                   "block before the capture driver connects: the board never answered; video was taken down",
                   "the board driver runs but does not reach the board: check that the board is seated and "
                   "powered, reinstall the board's drivers and restart");
        return;
    }
    if (result != RIVUDAZU_OK) {
        char detail[128];
        std::snprintf(detail, sizeof detail, "the board reported status 0x%08lX after bring-up; video was taken down",
                      static_cast<unsigned long>(result));
        doctor.Add("board-status", "board status", Outcome::Failed, detail,
                   "the board reports a fault of its own: see the board's documentation for this status");
        return;
    }
    LONG inSync = 0;
    const DWORD syncResult = lib.IsSourceSyncd(&inSync);
    if (syncResult != RIVUDAZU_OK)
        doctor.Add("board-status", "board status", Outcome::Warning,
                   "status ok; the sync query answered " + ResultText(syncResult));
    else if (inSync)
        doctor.Add("board-status", "board status", Outcome::Ok, "status ok, the input is in sync");
    else
        doctor.Add("board-status", "board status", Outcome::Warning, "status ok, but no signal on the input",
                   "check the cable or antenna, or tune a channel that is on the air");
}

// The result as the headline gives it: a status the board returned through
// the library reads as that, not as the library's own failure of that code.
std::string HeadlineResult(const Facts &facts)
{
    if (!facts.tornDown) return ResultText(facts.result);
    char text[96];
    std::snprintf(text, sizeof text, "0x%08lX %s", static_cast<unsigned long>(facts.result),
                  ResultName(facts.result).c_str());
    if (facts.result == VERR_DRIVER_CONNECT)
        return std::string(text) +
               ": the board's last status, still the library's own preset (the board never "
               "answered); video was taken down";
    return std::string(text) + ": the board's last status after bring-up; video was taken down";
}

std::string FindingsJson(const std::vector<ConfigFinding> &findings)
{
    JsonArray list;
    for (const ConfigFinding &finding : findings) {
        JsonObject item;
        item.AddString("name", finding.name).AddString("problem", finding.problem);
        item.AddString("cause", finding.cause).AddString("fix", finding.fix);
        list.Add(item.Text());
    }
    return list.Text();
}

}  // namespace

int RunCheck(Arguments &arguments)
{
    CommonOptions options = arguments.TakeCommonOptions(true, true);
    const bool showTrace = arguments.TakeFlag("--trace");
    const bool all = arguments.TakeFlag("--all");
    if (options.help) {
        std::printf("%s%s", kHelp, FaultHelp().c_str());
        return EXIT_OK;
    }
    arguments.ExpectEnd();
    if (all && showTrace) throw UsageError("check: --all prints no trace (check --trace does)");
    PrepareTestDevices(options);
    if (all) return RunCheckAll(options);

    LibrarySession session(options.testDevices);
    if (!session.Loaded()) {
        if (options.json) {
            JsonObject out;
            out.AddBool("testDevices", options.testDevices).AddBool("ok", false);
            out.AddString("failedStep", "load").AddString("error", session.LoadError());
            std::printf("%s\n", out.Text().c_str());
        } else {
            std::printf("load: FAILED: %s\nPut rivudazu-ctl.exe beside Rivudazu.dll.\n", session.LoadError().c_str());
        }
        return EXIT_FAILED;
    }
    const size_t loadPieces = LibrarySession::TracePieces().size();
    const RivudazuExports &lib = session.Exports();
    HWND host = session.HostWindow();
    if (!host) {
        std::printf("%s\n", HostWindowFailure().c_str());
        return EXIT_FAILED;
    }
    const std::vector<HMODULE> modulesBefore = LoadedModules();
    const DWORD result = lib.InitKeloVideo(host, 0, 0, kBringUpWidth, kBringUpHeight, VS_TUNER_CABLE, 0, 0, 0);
    LibrarySession::PumpMessages();
    const OtherViewReport views = InspectOtherView();

    const TraceLines bringUpTrace(LibrarySession::TracePieces(), loadPieces);
    Facts facts;
    facts.result = result;
    facts.traceOn = loadPieces > 0;
    facts.trace = &bringUpTrace;
    facts.tornDown = result != RIVUDAZU_OK && result != VERR_PARENT_WINDOW && !lib.GetKeloVideoParentWindow();
    facts.plugin = LocatePluginFile(modulesBefore);
    facts.slots = ListDriverSlots();
    facts.limits.maximum = static_cast<long>(lib.GetKeloMaxChannel());
    facts.limits.minimum = static_cast<long>(lib.GetKeloMinChannel());
    for (const ConfigValue *value : ConfigValues())
        facts.values.push_back(InspectValue(*value, ChannelLimitFor(*value, facts.limits)));
    const PluginFile &pluginFile = facts.plugin;
    Doctor doctor;
    Diagnose(doctor, facts);
    AddBoardStatus(doctor, facts, lib);
    const DWORD teardown = lib.DeInitKeloVideo();
    LibrarySession::PumpMessages();

    const bool ok = result == RIVUDAZU_OK;
    std::string failedStep;
    for (const Step &step : doctor.Steps())
        if (step.outcome == Outcome::Failed && failedStep.empty()) failedStep = step.id;

    if (options.json) {
        JsonArray steps;
        for (const Step &step : doctor.Steps()) {
            JsonObject item;
            item.AddString("step", step.id)
                .AddString("name", step.name)
                .AddString("outcome", WordsOf(step.outcome).json);
            item.AddString("detail", step.detail).AddString("advice", step.advice);
            item.Add("findings", FindingsJson(step.findings));
            steps.Add(item.Text());
        }
        JsonObject resultJson;
        resultJson.AddResultCode("code", result).AddString("name", ResultName(result));
        JsonObject out;
        out.AddBool("testDevices", options.testDevices).AddString("library", LibraryPath());
        out.AddBool("traceOn", facts.traceOn).Add("result", resultJson.Text()).AddBool("ok", ok);
        if (failedStep.empty())
            out.AddNull("failedStep");
        else
            out.AddString("failedStep", failedStep);
        out.Add("steps", steps.Text()).Add("pluginFile", PluginFileJson(pluginFile));
        out.Add("registryViews", OtherViewJson(views));
        if (showTrace) {
            JsonArray pieces;
            for (const std::string &piece : LibrarySession::TracePieces()) pieces.Add(JsonString(piece));
            out.Add("trace", pieces.Text());
        }
        std::printf("%s\n", out.Text().c_str());
        return ok ? EXIT_OK : EXIT_FAILED;
    }

    if (options.testDevices) std::printf("%s\n", kTestDevicesBanner);
    std::printf("library: %s\n", LibraryPath().c_str());
    if (!facts.traceOn)
        std::printf("trace: off (" CONFIG_TRACE_SWITCH
                    " is 0): the steps are named from the configuration, the result and the library's\n"
                    "       windows; which of the board driver's failures, and overlay or preview, need the\n"
                    "       trace: rivudazu-ctl trace on\n");
    std::printf("%s(hidden window, 0, 0, %ld, %ld, cable, slot 0, 0, no channel) -> %s\n\n",
                RIVUDAZU_CTL_EXPORT_NAME(InitKeloVideo), static_cast<long>(kBringUpWidth),
                static_cast<long>(kBringUpHeight), HeadlineResult(facts).c_str());
    for (const Step &step : doctor.Steps()) {
        std::printf("  %-28s %s", step.name.c_str(), WordsOf(step.outcome).text);
        if (!step.detail.empty()) std::printf(": %s", step.detail.c_str());
        std::printf("\n");
        if (!step.advice.empty()) std::printf("  %-28s   what to do: %s\n", "", step.advice.c_str());
        for (const ConfigFinding &finding : step.findings)
            std::printf("  %-28s   %s\n  %-28s   what to do: %s\n", "", finding.cause.c_str(), "", finding.fix.c_str());
    }
    const std::string pluginText = PluginFileText(pluginFile);
    std::printf("\n%s%s%s", pluginText.c_str(), pluginText.empty() ? "" : "\n", OtherViewText(views).c_str());
    std::printf("\n%s -> %s\n", RIVUDAZU_CTL_EXPORT_NAME(DeInitKeloVideo), ResultText(teardown).c_str());
    if (showTrace) {
        std::printf("\ntrace caught (from the library's load on):\n");
        const TraceLines everything(LibrarySession::TracePieces(), 0);
        for (const std::string &line : everything.Lines()) std::printf("trace| %s\n", line.c_str());
    }
    if (ok)
        std::printf("\nbring-up succeeded\n");
    else
        std::printf("\nbring-up FAILED at: %s\n", failedStep.empty() ? "(unknown step)" : failedStep.c_str());
    return ok ? EXIT_OK : EXIT_FAILED;
}
