// test_kit_slow_devices.cpp - what the library does with a slow device.  Its
// requests are synchronous, so a call waits out the delay of every request
// it makes to the slow device, and answers and sends exactly what it does
// without the delay: it has no timeout of its own.
#include "rivudazu_testdevices.h"
#include "tests/fixture.h"
#include "testdevices/test_devices.h"
#include "tuner/plugin_protocol.h"

#include <chrono>
#include <functional>
#include <vector>

namespace {

enum class Slow { Board, Capture, Plugin };

const DWORD kDelay = 25;  // milliseconds per answer

struct SlowCase {
    const char *what;
    Slow device;
    bool plugin;                                         // the plug-in route, else the board's
    bool measuresBringUp;                                // the call is the bring-up itself
    int answers;                                         // of the slow device, as the documentation's table counts them
    std::function<void(const host::Library &)> prepare;  // after bring-up, not measured
    std::function<RIVUDAZU_RESULT(const host::Library &)> call;
};

const auto kNothing = [](const host::Library &) {};

const SlowCase kSlowCases[] = {
    {"bring-up on the board", Slow::Board, false, true, 7, kNothing, nullptr},
    {"bring-up with a slow capture driver", Slow::Capture, false, true, 9, kNothing, nullptr},
    {"a channel change, muted", Slow::Board, false, false, 1, kNothing,
     [](const host::Library &lib) { return lib.SetKeloVideoChannel(9); }},
    // Mute, channel, unmute: three answers to wait for.
    {"a channel change, audio on", Slow::Board, false, false, 3,
     [](const host::Library &lib) { lib.SetKeloAudioMuteOn(0); },
     [](const host::Library &lib) { return lib.SetKeloVideoChannel(9); }},
    {"the sync query", Slow::Board, false, false, 1, kNothing,
     [](const host::Library &lib) {
         LONG inSync = 0;
         return lib.IsSourceSyncd(&inSync);
     }},
    {"a failing command", Slow::Board, false, false, 1,
     [](const host::Library &) { RtdBoardCommandFails(RTD_BOARD_CMD_PICTURE, 1); },
     [](const host::Library &lib) { return lib.SetKeloVideoHue(100); }},
    // The overlay message after every tune waits for the capture driver too.
    {"a channel change on a slow capture driver", Slow::Capture, false, false, 1, kNothing,
     [](const host::Library &lib) { return lib.SetKeloVideoChannel(9); }},
    {"a frame grab", Slow::Capture, false, false, 4, kNothing,
     [](const host::Library &lib) { return lib.StartKeloFrameGrab(); }},
    {"a new window size", Slow::Capture, false, false, 3, kNothing,
     [](const host::Library &lib) { return lib.SetKeloWindowSize(200, 150); }},
    {"a channel change on the plug-in", Slow::Plugin, true, false, 1, kNothing,
     [](const host::Library &lib) { return lib.SetKeloVideoChannel(9); }},
    {"a picture control the plug-in refuses", Slow::Plugin, true, false, 1,
     [](const host::Library &) { RtdPluginAnswer(TVPARAM_BRIGHTNESS, 1); },
     [](const host::Library &lib) { return lib.SetKeloVideoBrightness(100); }},
};

// How many answers of the slow device the records hold.
int Answers(Slow device)
{
    int count = 0;
    if (device == Slow::Board) RtdBoardRequests(nullptr, 0, &count);
    if (device == Slow::Capture) RtdCaptureMessages(nullptr, 0, &count);
    if (device == Slow::Plugin) RtdPluginCalls(nullptr, 0, &count);
    return count;
}

void SetDelay(Slow device, DWORD delay)
{
    if (device == Slow::Board) {
        RTD_BOARD_SCRIPT board;
        ASSERT_EQ(RTD_OK, RtdGetBoardScript(&board));
        board.answerDelay = delay;
        ASSERT_EQ(RTD_OK, RtdSetBoardScript(&board));
    } else if (device == Slow::Capture) {
        RTD_CAPTURE_SLOT slot;
        ASSERT_EQ(RTD_OK, RtdGetCaptureSlot(0, &slot));
        slot.answerDelay = delay;
        ASSERT_EQ(RTD_OK, RtdSetCaptureSlot(0, &slot));
    } else {
        ASSERT_EQ(RTD_OK, RtdPluginAnswerDelay(delay));
    }
}

// What one run of a case saw.
struct CaseRun {
    RIVUDAZU_RESULT result = 0;
    int answers = 0;
    std::vector<std::string> dump;  // the records, line by line
    long long elapsedMs = 0;
};

class SlowDeviceTest : public HostTest {
protected:
    CaseRun RunCase(const SlowCase &c, DWORD delay)
    {
        CaseRun run;
        if (lib.module) {
            lib.DeInitKeloVideo();
            host::Unload(lib);
        }
        ResetTestDevices();
        host::DeleteRegistryKey(HKEY_LOCAL_MACHINE, host::kTvControlKey);
        ConfigureCaptureDriver();
        if (c.plugin) ConfigurePlugin();
        LoadLibrary();
        if (!c.measuresBringUp) {
            EXPECT_RESULT(0u, BringUp(VS_TUNER_CABLE, 7));
            c.prepare(lib);
        }
        SetDelay(c.device, delay);
        RtdClearRecords();
        const auto start = std::chrono::steady_clock::now();
        run.result = c.measuresBringUp ? BringUp(VS_TUNER_CABLE, 7) : c.call(lib);
        const auto end = std::chrono::steady_clock::now();
        run.elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(end - start).count();
        run.answers = Answers(c.device);
        SetDelay(c.device, 0);
        run.dump = DumpRecordLines();
        return run;
    }

    // The dump's record lines, without the windows' handles and lParam (an
    // address, new in each run), the scripts and the state.
    static std::vector<std::string> DumpRecordLines()
    {
        int needed = 0;
        std::vector<std::string> lines;
        if (RtdDumpRecords(nullptr, 0, &needed) != RTD_OK) return lines;
        std::vector<char> text(static_cast<size_t>(needed));
        if (RtdDumpRecords(text.data(), needed, &needed) != RTD_OK) return lines;
        std::string line;
        for (const char *at = text.data(); *at; ++at) {
            if (*at != '\n') {
                line += *at;
                continue;
            }
            for (const char *address : {" window=", " lParam="}) {
                const size_t at = line.find(address);
                if (at != std::string::npos) line.erase(at, line.find(' ', at + 1) - at);
            }
            if (line.compare(0, 7, "script ") != 0 && line.compare(0, 6, "state ") != 0) lines.push_back(line);
            line.clear();
        }
        return lines;
    }
};

TEST_F(SlowDeviceTest, ACallWaitsForEveryAnswerAndAnswersAsWithoutTheDelay)
{
    for (const SlowCase &c : kSlowCases) {
        SCOPED_TRACE(c.what);
        const CaseRun quick = RunCase(c, 0);
        const CaseRun slow = RunCase(c, kDelay);
        EXPECT_RESULT(quick.result, slow.result);
        EXPECT_EQ(quick.dump, slow.dump) << "the same requests, in the same order";
        EXPECT_EQ(slow.answers, c.answers);
        // Each answer takes at least the delay; a millisecond each of slack
        // for clocks that count differently.
        EXPECT_GE(slow.elapsedMs, static_cast<long long>(slow.answers) * (kDelay - 1))
            << slow.answers << " answers in " << slow.elapsedMs << " ms";
    }
}

}  // namespace
