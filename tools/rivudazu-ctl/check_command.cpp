// check_command.cpp - "check", the doctor: brings video up in a hidden window
// of its own with the trace caught from the library's load on, and names the
// step that failed and what to do about it.
#include "core/config_rules.h"
#include "core/config_trace.h"
#include "tools/rivudazu-ctl/commands.h"
#include "tools/rivudazu-ctl/json_writer.h"
#include "tools/rivudazu-ctl/library_session.h"
#include "tools/rivudazu-ctl/plugin_path.h"
#include "tools/rivudazu-ctl/registry_views.h"
#include "tools/rivudazu-ctl/report_text.h"
#include "tools/rivudazu-ctl/trace_lines.h"
#include "tuner/board_driver_trace.h"
#include "tuner/board_protocol.h"
#include "tuner/plugin_protocol.h"
#include "tuner/tv_plugin_trace.h"
#include "video/capture_connection_trace.h"

#include <cstdio>

namespace {

const char kHelp[] =
    "usage: rivudazu-ctl check [--trace] [--json] [--test-devices [--fault NAME]...]\n"
    "Brings video up in a hidden window of its own (cable input, 320 x 240) with\n"
    "the library's trace caught, says which step failed and what to do, shows the\n"
    "board's status after bring-up, and takes everything down again.\n"
    "Exit code 0 when the bring-up succeeded, 1 when it failed.\n"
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
};

class Doctor {
public:
    Doctor(const TraceLines &trace, DWORD result, bool traceOn) : trace_(trace), result_(result), traceOn_(traceOn) {}

    void Add(const char *id, const char *name, Outcome outcome, const std::string &detail,
             const std::string &advice = "")
    {
        if (failed_) {
            steps_.push_back({id, name, Outcome::NotReached, "", ""});
            return;
        }
        steps_.push_back({id, name, outcome, detail, advice});
        if (outcome == Outcome::Failed) failed_ = true;
    }
    bool Failed() const { return failed_; }
    const std::vector<Step> &Steps() const { return steps_; }
    const TraceLines &Trace() const { return trace_; }
    DWORD Result() const { return result_; }
    bool TraceOn() const { return traceOn_; }

private:
    const TraceLines &trace_;
    DWORD result_;
    bool traceOn_;
    bool failed_ = false;
    std::vector<Step> steps_;
};

std::string SlotsAdvice()
{
    const std::vector<DriverSlot> slots = ListDriverSlots();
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

// The steps as the trace tells them.
void DiagnoseFromTrace(Doctor &doctor)
{
    const TraceLines &t = doctor.Trace();
    const DWORD result = doctor.Result();
    if (result == VERR_PARENT_WINDOW) {
        doctor.Add("parent-window", "video parent window", Outcome::Failed,
                   "the video parent window or its palette could not be made",
                   "the host window was refused, or the system is out of window or GDI resources");
    } else {
        doctor.Add("parent-window", "video parent window", Outcome::Ok, "made in the host window");
    }

    const std::string plugin = t.Value(T_FOUND_NAME);
    bool pluginServes = false;
    if (t.Has(T_LOAD_ERROR)) {
        doctor.Add("plugin", "TV control plug-in", Outcome::Warning,
                   "the plug-in \"" + plugin +
                       "\" is named but cannot be loaded; the board driver serves tuner and "
                       "picture",
                   "put the plug-in where the library search finds it or give its full path "
                   "(rivudazu-ctl set " CONFIG_TVCONTROL_DLL " PATH), or rivudazu-ctl unset " CONFIG_TVCONTROL_DLL);
    } else if (t.Has(T_NO_SET_TV_PARAM)) {
        doctor.Add("plugin", "TV control plug-in", Outcome::Warning,
                   "the plug-in \"" + plugin + "\" loads but has no " + PROC_SET_TV_PARAM +
                       "; the board driver serves tuner and picture",
                   CONFIG_TVCONTROL_DLL
                   " names a DLL that is not a TV control plug-in: name the right one, or "
                   "rivudazu-ctl unset " CONFIG_TVCONTROL_DLL);
    } else if (t.Has(T_FOUND_SET_TV_PARAM)) {
        pluginServes = true;
        doctor.Add("plugin", "TV control plug-in", Outcome::Ok, "\"" + plugin + "\" serves tuner and picture");
    } else if (t.Has(T_BAD_FORMAT)) {
        doctor.Add("plugin", "TV control plug-in", Outcome::Warning,
                   CONFIG_TVCONTROL_DLL " is not a string; the board driver serves tuner and picture",
                   "rivudazu-ctl set " CONFIG_TVCONTROL_DLL " NAME (or unset it)");
    } else {
        doctor.Add("plugin", "TV control plug-in", Outcome::Ok,
                   "none configured: the board driver serves tuner and picture");
    }

    if (pluginServes) {
        doctor.Add("board-driver", "board driver", Outcome::Ok, "not opened: the plug-in serves tuner and picture");
    } else if (t.Has(T_CANNOT_OPEN)) {
        doctor.Add("board-driver", "board driver", Outcome::Failed,
                   "no board driver device: " BOARD_DEVICE_NAME " cannot be opened",
                   "install or start the board's kernel driver (then restart), or configure a TV control plug-in");
    } else if (t.Has(T_NO_BLOCK)) {
        doctor.Add("board-driver", "board driver", Outcome::Failed, "the board driver refused the control block",
                   "the board driver is not working or is of another version: reinstall it and restart");
    } else if (t.Has(T_CORRUPTED)) {
        doctor.Add("board-driver", "board driver", Outcome::Failed,
                   "the control block is missing or corrupted (wrong magic)",
                   "the board driver is of another version than this library expects: reinstall it and restart");
    } else {
        doctor.Add("board-driver", "board driver", Outcome::Ok, "opened, control block checked");
    }

    if (t.Has(T_NO_CAPTURE_WINDOW)) {
        doctor.Add("capture-window", "capture window", Outcome::Failed, "the capture window could not be made",
                   "the capture library (avicap32) is missing or not working");
    } else {
        doctor.Add("capture-window", "capture window", Outcome::Ok, "made");
    }

    const std::string description = t.Value(T_DESCRIPTION_IS);
    const std::string opening = t.Value(T_OPENING);
    if (t.Has(T_NO_DESCRIPTION)) {
        doctor.Add("driver-description", "capture driver description", Outcome::Failed,
                   "no \"" CONFIG_CAPTURE_DESCRIPTION "\" is configured", SlotsAdvice());
    } else if (t.Has(T_NOT_FOUND)) {
        doctor.Add("driver-description", "capture driver description", Outcome::Failed,
                   "no capture driver slot is named \"" + description + "\"", SlotsAdvice());
    } else {
        doctor.Add("driver-description", "capture driver description", Outcome::Ok,
                   "\"" + description + "\" is slot " + opening);
    }

    if (t.Has(T_CONNECTED)) {
        doctor.Add("driver-connect", "capture driver connection", Outcome::Ok, "connected to slot " + opening);
    } else if (t.Has(T_NO_RESPONSE)) {
        doctor.Add("driver-connect", "capture driver connection", Outcome::Failed,
                   "the capture driver refused to connect and the board driver never answered while it tried",
                   "the capture driver does not belong to this board, or the board is not working: check "
                   "rivudazu-ctl drivers, reinstall the board's drivers and restart");
    } else if (result == VERR_DRIVER_CONNECT || t.Has(T_CONNECT_ERROR)) {
        doctor.Add("driver-connect", "capture driver connection", Outcome::Failed,
                   "the capture driver refused to connect",
                   "another program may hold the capture driver: close it; else reinstall the capture driver");
    } else {
        doctor.Add("driver-connect", "capture driver connection", Outcome::Ok, "connected");
    }

    if (result == VERR_GET_FORMAT || result == VERR_SET_FORMAT || result == VERR_GET_CAPS) {
        doctor.Add("capture-format", "capture format", Outcome::Failed, RivudazuResultMeaning(result),
                   "check " CONFIG_COMPRESSION " and " CONFIG_BIT_COUNT
                   " (rivudazu-ctl config); unset them to use the driver's own");
    } else {
        doctor.Add("capture-format", "capture format", Outcome::Ok, "accepted");
    }

    if (t.Has(T_PREVIEW_FAILED)) {
        doctor.Add("display", "overlay or preview", Outcome::Failed,
                   "the device has no overlay and refused preview too", "the capture driver cannot show video");
    } else if (t.Has(T_OVERLAY_FAILED)) {
        doctor.Add("display", "overlay or preview", Outcome::Warning, "no overlay: preview is used instead",
                   "the picture is drawn by the capture driver (slower); overlay needs a device that has it");
    } else {
        doctor.Add("display", "overlay or preview", Outcome::Ok, "overlay on");
    }

    if (result == VERR_BAD_SOURCE || result == TVERR_SOURCE) {
        doctor.Add("input", "input", Outcome::Failed, RivudazuResultMeaning(result), "");
    } else {
        doctor.Add("input", "input", Outcome::Ok, "cable tuner selected");
    }
}

// Without the trace the result alone names the step, less exactly.
void DiagnoseFromResult(Doctor &doctor)
{
    const DWORD result = doctor.Result();
    const std::string again = "switch the trace on for the exact step: rivudazu-ctl trace on";
    struct Mapping {
        DWORD code;
        const char *id;
        const char *name;
    };
    const Mapping mappings[] = {
        {VERR_PARENT_WINDOW, "parent-window", "video parent window"},
        {VERR_BOARD_NOT_OPEN, "board-driver", "board driver"},
        {VERR_CAPTURE_WINDOW, "capture-window", "capture window"},
        {VERR_DRIVER_CONNECT, "driver-connect", "capture driver description or connection"},
        {VERR_NO_DRIVER_RESPONSE, "driver-connect", "capture driver connection"},
        {VERR_GET_FORMAT, "capture-format", "capture format"},
        {VERR_SET_FORMAT, "capture-format", "capture format"},
        {VERR_GET_CAPS, "capture-format", "capture format"},
        {VERR_PREVIEW_AT_INIT, "display", "overlay or preview"},
        {VERR_BAD_SOURCE, "input", "input"},
        {TVERR_SOURCE, "input", "input"},
    };
    for (const Mapping &mapping : mappings) {
        if (mapping.code != result) continue;
        doctor.Add(mapping.id, mapping.name, Outcome::Failed, RivudazuResultMeaning(result), again);
        return;
    }
    doctor.Add("steps", "bring-up steps", Outcome::Ok, "every step up to the board's status passed");
}

void AddBoardStatus(Doctor &doctor, const RivudazuExports &lib)
{
    const DWORD result = doctor.Result();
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

}  // namespace

int RunCheck(Arguments &arguments)
{
    CommonOptions options = arguments.TakeCommonOptions(true, true);
    const bool showTrace = arguments.TakeFlag("--trace");
    if (options.help) {
        std::printf("%s%s", kHelp, FaultHelp().c_str());
        return EXIT_OK;
    }
    arguments.ExpectEnd();
    PrepareTestDevices(options);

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
        std::printf("the tool could not make its own host window (error %lu)\n",
                    static_cast<unsigned long>(GetLastError()));
        return EXIT_FAILED;
    }
    const std::vector<HMODULE> modulesBefore = LoadedModules();
    const DWORD result = lib.InitKeloVideo(host, 0, 0, kBringUpWidth, kBringUpHeight, VS_TUNER_CABLE, 0, 0, 0);
    LibrarySession::PumpMessages();
    const PluginFile pluginFile = LocatePluginFile(modulesBefore);
    const OtherViewReport views = InspectOtherView();

    const TraceLines bringUpTrace(LibrarySession::TracePieces(), loadPieces);
    Doctor doctor(bringUpTrace, result, loadPieces > 0);
    if (doctor.TraceOn())
        DiagnoseFromTrace(doctor);
    else
        DiagnoseFromResult(doctor);
    AddBoardStatus(doctor, lib);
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
            steps.Add(item.Text());
        }
        JsonObject resultJson;
        resultJson.AddResultCode("code", result).AddString("name", ResultName(result));
        JsonObject out;
        out.AddBool("testDevices", options.testDevices).AddString("library", LibraryPath());
        out.AddBool("traceOn", doctor.TraceOn()).Add("result", resultJson.Text()).AddBool("ok", ok);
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
    if (!doctor.TraceOn())
        std::printf("trace: off (" CONFIG_TRACE_SWITCH
                    " is 0), so steps are named from the result only;\n"
                    "       for the exact step: rivudazu-ctl trace on\n");
    std::printf("%s(hidden window, 0, 0, %ld, %ld, cable, slot 0, 0, no channel) -> %s\n\n",
                RIVUDAZU_CTL_EXPORT_NAME(InitKeloVideo), static_cast<long>(kBringUpWidth),
                static_cast<long>(kBringUpHeight), ResultText(result).c_str());
    for (const Step &step : doctor.Steps()) {
        std::printf("  %-28s %s", step.name.c_str(), WordsOf(step.outcome).text);
        if (!step.detail.empty()) std::printf(": %s", step.detail.c_str());
        std::printf("\n");
        if (!step.advice.empty()) std::printf("  %-28s   what to do: %s\n", "", step.advice.c_str());
    }
    std::printf("\n%s%s", PluginFileText(pluginFile).c_str(), OtherViewText(views).c_str());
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
