// check_all.cpp - every export exercised in one session against the
// configured devices (or the test devices): each step's call, what it must
// answer, and the totals.
#include "tools/rivudazu-ctl/check_all.h"

#include "tools/rivudazu-ctl/json_writer.h"
#include "tools/rivudazu-ctl/library_session.h"
#include "tools/rivudazu-ctl/report_text.h"

#include <cstdio>
#include <functional>
#include <set>

namespace {

enum class Verdict { Pass, Warn, Fail, NotRun };

const char *Word(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Pass:
        return "pass";
    case Verdict::Warn:
        return "warn";
    case Verdict::Fail:
        return "FAIL";
    case Verdict::NotRun:
        return "not run";
    }
    return "";
}

const char *JsonWord(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Pass:
        return "pass";
    case Verdict::Warn:
        return "warn";
    case Verdict::Fail:
        return "fail";
    case Verdict::NotRun:
        return "not-run";
    }
    return "";
}

struct Outcome {
    Verdict verdict;
    std::string detail;
    bool hasCode = false;
    DWORD code = 0;
};

Outcome Expect(bool good, const std::string &detail, const std::string &otherwise)
{
    return {good ? Verdict::Pass : Verdict::Fail, good ? detail : otherwise};
}

// A call that returns a result code: 0 passes, and `also` may judge more.
Outcome Coded(DWORD code, const std::string &detail = "")
{
    Outcome outcome{code == RIVUDAZU_OK ? Verdict::Pass : Verdict::Fail, detail, true, code};
    if (code != RIVUDAZU_OK) outcome.detail = ResultName(code) + ": " + RivudazuResultMeaning(code);
    return outcome;
}

struct Line {
    int number;
    std::string call;
    Outcome outcome;
};

class Session {
public:
    Session(const RivudazuExports &lib, bool json) : lib_(lib), json_(json) {}

    // Runs one step, unless video is needed and did not come up.
    void Step(const std::string &call, const char *export_, bool needsVideo, const std::function<Outcome()> &run)
    {
        exercised_.insert(export_);
        Line line{static_cast<int>(lines_.size()) + 1, call, {Verdict::NotRun, "bring-up failed"}};
        if (!needsVideo || videoUp_) line.outcome = run();
        LibrarySession::PumpMessages();
        Print(line);
        lines_.push_back(line);
    }
    void VideoUp(bool up) { videoUp_ = up; }
    bool WasVideoUp() const { return videoUp_; }
    const std::vector<Line> &Lines() const { return lines_; }
    const std::set<std::string> &Exercised() const { return exercised_; }
    void Add(const Line &line)
    {
        Print(line);
        lines_.push_back(line);
    }

private:
    void Print(const Line &line) const
    {
        if (json_) return;
        std::printf("%3d %-7s %s", line.number, Word(line.outcome.verdict), line.call.c_str());
        if (line.outcome.hasCode) std::printf(" -> 0x%08lX", static_cast<unsigned long>(line.outcome.code));
        if (!line.outcome.detail.empty()) std::printf(": %s", line.outcome.detail.c_str());
        std::printf("\n");
        std::fflush(stdout);
    }

    const RivudazuExports &lib_;
    bool json_;
    bool videoUp_ = false;
    std::vector<Line> lines_;
    std::set<std::string> exercised_;
};

// The picture setters: 0, and not refused by the plug-in behind it.
Outcome Picture(DWORD (*call)(const RivudazuExports &), const RivudazuExports &lib)
{
    const size_t traced = LibrarySession::TracePieces().size();
    const long refusals = TestPluginRefusals();
    Outcome outcome = Coded(call(lib));
    if (outcome.verdict == Verdict::Pass && PluginRefusedSince(traced, refusals))
        outcome = {Verdict::Fail, "the plug-in refused it (the library returns 0 all the same)", true, 0};
    return outcome;
}

std::string Decimal(long number) { return std::to_string(number); }

// The export's name, checked against the list when compiled.
#define EXPORT(name) RIVUDAZU_CTL_EXPORT_NAME(name)

void RunSteps(Session &s, const RivudazuExports &lib, HWND host)
{
    const long width = kBringUpWidth, height = kBringUpHeight;
    s.Step("GetKeloVideoParentWindow() before bring-up", EXPORT(GetKeloVideoParentWindow), false, [&] {
        return Expect(!lib.GetKeloVideoParentWindow(), "none", "a video parent window exists before bring-up");
    });
    s.Step("GetKeloCaptureWindow() before bring-up", EXPORT(GetKeloCaptureWindow), false,
           [&] { return Expect(!lib.GetKeloCaptureWindow(), "none", "a capture window exists before bring-up"); });
    const long lowest = static_cast<long>(lib.GetKeloMinChannel());
    s.Step("GetKeloMinChannel()", EXPORT(GetKeloMinChannel), false, [&] {
        return Outcome{Verdict::Pass, "channel " + Decimal(lowest)};
    });
    s.Step("GetKeloMaxChannel()", EXPORT(GetKeloMaxChannel), false, [&] {
        const long highest = static_cast<long>(lib.GetKeloMaxChannel());
        return Expect(highest >= lowest, "channel " + Decimal(highest),
                      "channel " + Decimal(highest) + ", below the lowest (" + Decimal(lowest) + ")");
    });
    s.Step("InitKeloVideo(hidden window, 0, 0, " + Decimal(width) + ", " + Decimal(height) + ", cable, slot 0, 0, " +
               Decimal(lowest) + ")",
           EXPORT(InitKeloVideo), false, [&] {
               const Outcome outcome =
                   Coded(lib.InitKeloVideo(host, 0, 0, width, height, VS_TUNER_CABLE, 0, 0, lowest));
               s.VideoUp(outcome.verdict == Verdict::Pass);
               return outcome;
           });
    s.Step("GetKeloVideoParentWindow()", EXPORT(GetKeloVideoParentWindow), true, [&] {
        const HWND parent = lib.GetKeloVideoParentWindow();
        return Expect(parent && IsChild(host, parent), "a child of the host window", "not a child of the host window");
    });
    s.Step("GetKeloCaptureWindow()", EXPORT(GetKeloCaptureWindow), true, [&] {
        const HWND capture = lib.GetKeloCaptureWindow();
        return Expect(capture && IsChild(lib.GetKeloVideoParentWindow(), capture), "a child of the video parent window",
                      "not a child of the video parent window");
    });
    s.Step("SetKeloVideoSource(cable)", EXPORT(SetKeloVideoSource), true,
           [&] { return Coded(lib.SetKeloVideoSource(VS_TUNER_CABLE)); });
    s.Step("SetKeloVideoChannel(" + Decimal(lowest) + ")", EXPORT(SetKeloVideoChannel), true,
           [&] { return Coded(lib.SetKeloVideoChannel(lowest)); });
    s.Step("SetKeloAudioMuteOn(0)", EXPORT(SetKeloAudioMuteOn), true, [&] { return Coded(lib.SetKeloAudioMuteOn(0)); });
    s.Step("SetKeloAudioMuteOn(1)", EXPORT(SetKeloAudioMuteOn), true, [&] { return Coded(lib.SetKeloAudioMuteOn(1)); });
    s.Step("SetKeloVideoBrightness(128)", EXPORT(SetKeloVideoBrightness), true,
           [&] { return Picture([](const RivudazuExports &l) { return l.SetKeloVideoBrightness(128); }, lib); });
    s.Step("SetKeloVideoContrast(128)", EXPORT(SetKeloVideoContrast), true,
           [&] { return Picture([](const RivudazuExports &l) { return l.SetKeloVideoContrast(128); }, lib); });
    s.Step("SetKeloVideoHue(128)", EXPORT(SetKeloVideoHue), true,
           [&] { return Picture([](const RivudazuExports &l) { return l.SetKeloVideoHue(128); }, lib); });
    s.Step("SetKeloVideoSaturation(128)", EXPORT(SetKeloVideoSaturation), true,
           [&] { return Picture([](const RivudazuExports &l) { return l.SetKeloVideoSaturation(128); }, lib); });
    s.Step("IsSourceSyncd(&inSync)", EXPORT(IsSourceSyncd), true, [&] {
        LONG inSync = 0;
        Outcome outcome = Coded(lib.IsSourceSyncd(&inSync));
        if (outcome.verdict == Verdict::Pass) {
            outcome.detail = inSync ? "in sync" : "no signal on the input";
            if (!inSync) outcome.verdict = Verdict::Warn;
        }
        return outcome;
    });
    s.Step("GetKeloVideoSizesBitmap(&sizes)", EXPORT(GetKeloVideoSizesBitmap), true, [&] {
        DWORD sizes = 0;
        Outcome outcome = Coded(lib.GetKeloVideoSizesBitmap(&sizes));
        char mask[32];
        std::snprintf(mask, sizeof mask, "mask 0x%lX", static_cast<unsigned long>(sizes));
        if (outcome.verdict == Verdict::Pass) outcome.detail = mask;
        if (outcome.verdict == Verdict::Pass && sizes == 0) outcome = {Verdict::Warn, "no size offered", true, 0};
        return outcome;
    });
    s.Step("SetKeloWindowSize(" + Decimal(width) + ", " + Decimal(height) + ")", EXPORT(SetKeloWindowSize), true,
           [&] { return Coded(lib.SetKeloWindowSize(width, height)); });
    s.Step("SetKeloWindowPos(0, 0, " + Decimal(width) + ", " + Decimal(height) + ")", EXPORT(SetKeloWindowPos), true,
           [&] { return Coded(lib.SetKeloWindowPos(0, 0, width, height)); });
    s.Step("SetKeloToResizeNow()", EXPORT(SetKeloToResizeNow), true, [&] { return Coded(lib.SetKeloToResizeNow()); });
    s.Step("SetKeloVideoColorKey(0x00FF00FF)", EXPORT(SetKeloVideoColorKey), true, [&] {
        const DWORD done = lib.SetKeloVideoColorKey(RGB(255, 0, 255));
        return Expect(done == 1, "1: the colour key changed", "answered " + Decimal(static_cast<long>(done)));
    });
    s.Step("SetKeloOverlayModeOn(1)", EXPORT(SetKeloOverlayModeOn), true, [&] {
        Outcome outcome = Coded(lib.SetKeloOverlayModeOn(1));
        // A device without overlay is no fault: the library falls back to preview.
        if (outcome.code == VERR_NO_OVERLAY) outcome.verdict = Verdict::Warn;
        return outcome;
    });
    s.Step("SetKeloPreviewModeOn(1, 15)", EXPORT(SetKeloPreviewModeOn), true,
           [&] { return Coded(lib.SetKeloPreviewModeOn(1, 15)); });
    s.Step("SetKeloPreviewRate(15)", EXPORT(SetKeloPreviewRate), true,
           [&] { return Coded(lib.SetKeloPreviewRate(15)); });
    s.Step("StartKeloFrameGrab()", EXPORT(StartKeloFrameGrab), true, [&] {
        Outcome outcome = Coded(lib.StartKeloFrameGrab());
        if (outcome.verdict != Verdict::Pass) return outcome;
        return Outcome{
            IsClipboardFormatAvailable(CF_DIB) ? Verdict::Pass : Verdict::Fail,
            IsClipboardFormatAvailable(CF_DIB) ? "a picture on the clipboard" : "the clipboard holds no picture", true,
            0};
    });
    s.Step("SetKeloVideoDisable()", EXPORT(SetKeloVideoDisable), true,
           [&] { return Coded(lib.SetKeloVideoDisable()); });
    s.Step("SetKeloVideoDriver(0)", EXPORT(SetKeloVideoDriver), true, [&] {
        Outcome outcome = Coded(lib.SetKeloVideoDriver(0));
        if (outcome.verdict == Verdict::Pass && !lib.GetKeloCaptureWindow())
            outcome = {Verdict::Fail, "no capture window afterwards", true, 0};
        else if (outcome.verdict == Verdict::Pass)
            outcome.detail = "reconnected from slot 0";
        return outcome;
    });
    s.Step("DeInitKeloVideo()", EXPORT(DeInitKeloVideo), false, [&] {
        Outcome outcome = Coded(lib.DeInitKeloVideo());
        if (outcome.verdict == Verdict::Pass && (lib.GetKeloVideoParentWindow() || lib.GetKeloCaptureWindow()))
            outcome = {Verdict::Fail, "a window of the library is left", true, 0};
        return outcome;
    });
}

}  // namespace

int RunCheckAll(const CommonOptions &options)
{
    LibrarySession session(options.testDevices);
    std::string failure;
    if (!session.Loaded()) failure = session.LoadError();
    HWND host = failure.empty() ? session.HostWindow() : nullptr;
    if (failure.empty() && !host) failure = HostWindowFailure();
    if (!failure.empty()) {
        if (options.json) {
            JsonObject out;
            out.AddBool("testDevices", options.testDevices).AddString("error", failure);
            out.AddNumber("exitCode", EXIT_NOT_STARTED);
            std::printf("%s\n", out.Text().c_str());
        } else {
            std::printf("check --all: the session could not start: %s\n", failure.c_str());
        }
        return EXIT_NOT_STARTED;
    }
    if (options.testDevices && !options.json) std::printf("%s\n", kTestDevicesBanner);
    if (!options.json) std::printf("library: %s\n\n", LibraryPath().c_str());

    const RivudazuExports &lib = session.Exports();
    Session s(lib, options.json);
    RunSteps(s, lib, host);
    // A step per export not called: the list above must follow the export table.
    int exports = 0;
#define RIVUDAZU_CTL_COUNT_EXPORT(name, decorated, argumentBytes) \
    ++exports;                                                    \
    if (!s.Exercised().count(#name))                              \
        s.Add({static_cast<int>(s.Lines().size()) + 1, #name, {Verdict::Fail, "not exercised by check --all"}});
    RIVUDAZU_FOR_EACH_EXPORT(RIVUDAZU_CTL_COUNT_EXPORT)
#undef RIVUDAZU_CTL_COUNT_EXPORT

    int counts[4] = {0, 0, 0, 0};
    for (const Line &line : s.Lines()) ++counts[static_cast<int>(line.outcome.verdict)];
    const int passed = counts[0], warned = counts[1], failed = counts[2], notRun = counts[3];
    const int code = !s.WasVideoUp() ? EXIT_NOT_STARTED : failed ? EXIT_FAILED : EXIT_OK;
    const int exercised = static_cast<int>(s.Exercised().size());

    if (options.json) {
        JsonArray steps;
        for (const Line &line : s.Lines()) {
            JsonObject item;
            item.AddNumber("number", line.number).AddString("call", line.call);
            item.AddString("outcome", JsonWord(line.outcome.verdict));
            if (line.outcome.hasCode)
                item.AddNumber("code", line.outcome.code).AddString("result", ResultName(line.outcome.code));
            else
                item.AddNull("code");
            item.AddString("detail", line.outcome.detail);
            steps.Add(item.Text());
        }
        JsonObject totals;
        totals.AddNumber("steps", static_cast<long long>(s.Lines().size())).AddNumber("passed", passed);
        totals.AddNumber("warnings", warned).AddNumber("failed", failed).AddNumber("notRun", notRun);
        totals.AddNumber("exportsExercised", exercised).AddNumber("exports", exports);
        JsonObject out;
        out.AddBool("testDevices", options.testDevices).AddString("library", LibraryPath());
        out.Add("steps", steps.Text()).Add("totals", totals.Text()).AddNumber("exitCode", code);
        std::printf("%s\n", out.Text().c_str());
        return code;
    }
    std::printf("\ntotals: %zu steps: %d passed, %d warnings, %d failed, %d not run; %d of %d exports exercised\n",
                s.Lines().size(), passed, warned, failed, notRun, exercised, exports);
    std::printf("%s\n", code == EXIT_OK            ? "every step passed"
                        : code == EXIT_NOT_STARTED ? "bring-up failed: the steps after it were not run "
                                                     "(rivudazu-ctl check tells why)"
                                                   : "a step FAILED");
    return code;
}
