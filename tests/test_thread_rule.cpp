// test_thread_rule.cpp - a host that calls from a thread other than the one
// that owns the video windows (or, for a bring-up, the host window) is
// refused at once with VERR_WRONG_THREAD and a trace line naming both
// threads: nothing is sent to a window of the other thread, which would
// wait until that thread takes its messages.
#include "tests/video_fixture.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

std::string Refusal(const char *whose, DWORD caller, DWORD owner)
{
    char line[160];
    std::snprintf(line, sizeof line, "Call from thread %lu refused: the %s belong%s to thread %lu\n",
                  static_cast<unsigned long>(caller), whose, std::string(whose) == "host window" ? "s" : "",
                  static_cast<unsigned long>(owner));
    return line;
}

struct Call {
    const char *name;
    std::function<DWORD(host::Library &)> make;
    DWORD refused;
};

class ThreadRuleTest : public VideoTest {
protected:
    // Runs call on a thread of its own: its answer, and that thread's id.
    DWORD FromAnotherThread(const std::function<DWORD()> &call, DWORD *worker)
    {
        DWORD answer = 0;
        host::RunOnAnotherThread([&] {
            *worker = GetCurrentThreadId();
            answer = call();
        });
        return answer;
    }

    // Nothing reached a device or a window of ours meanwhile.
    struct Activity {
        size_t captureMessages, boardCommands, boardRequests, pluginCalls;
        bool operator==(const Activity &o) const
        {
            return captureMessages == o.captureMessages && boardCommands == o.boardCommands &&
                   boardRequests == o.boardRequests && pluginCalls == o.pluginCalls;
        }
    };
    static Activity Now()
    {
        return Activity{TheCapture().messages.size(), TheBoard().commands.size(), TheBoard().requests.size(),
                        ThePlugin().calls.size()};
    }
};

TEST_F(ThreadRuleTest, EveryExportThatUsesTheVideoRefusesAnotherThreadAtOnce)
{
    Prepare(false);
    ASSERT_RESULT(BringUp(VS_TUNER_CABLE, 4), 0u);
    HWND host = hostWindow;
    const std::vector<Call> calls = {
        {"InitKeloVideo", [host](host::Library &l) { return l.InitKeloVideo(host, 0, 0, 320, 240, 1, 0, 0, 0); },
         VERR_WRONG_THREAD},
        {"DeInitKeloVideo", [](host::Library &l) { return l.DeInitKeloVideo(); }, VERR_WRONG_THREAD},
        {"SetKeloVideoColorKey", [](host::Library &l) { return DWORD(l.SetKeloVideoColorKey(0x00FF00)); }, FALSE},
        {"SetKeloWindowSize", [](host::Library &l) { return l.SetKeloWindowSize(160, 120); }, VERR_WRONG_THREAD},
        {"SetKeloWindowPos", [](host::Library &l) { return l.SetKeloWindowPos(1, 1, 160, 120); }, VERR_WRONG_THREAD},
        {"SetKeloToResizeNow", [](host::Library &l) { return l.SetKeloToResizeNow(); }, VERR_WRONG_THREAD},
        {"SetKeloOverlayModeOn", [](host::Library &l) { return l.SetKeloOverlayModeOn(1); }, VERR_WRONG_THREAD},
        {"SetKeloPreviewModeOn", [](host::Library &l) { return l.SetKeloPreviewModeOn(1, 15); }, VERR_WRONG_THREAD},
        {"SetKeloPreviewRate", [](host::Library &l) { return l.SetKeloPreviewRate(15); }, VERR_WRONG_THREAD},
        {"SetKeloVideoDisable", [](host::Library &l) { return l.SetKeloVideoDisable(); }, VERR_WRONG_THREAD},
        {"StartKeloFrameGrab", [](host::Library &l) { return l.StartKeloFrameGrab(); }, VERR_WRONG_THREAD},
        {"SetKeloVideoDriver", [](host::Library &l) { return l.SetKeloVideoDriver(0); }, VERR_WRONG_THREAD},
        {"SetKeloVideoSource", [](host::Library &l) { return l.SetKeloVideoSource(1); }, VERR_WRONG_THREAD},
        {"SetKeloVideoChannel", [](host::Library &l) { return l.SetKeloVideoChannel(9); }, VERR_WRONG_THREAD},
        {"SetKeloAudioMuteOn", [](host::Library &l) { return l.SetKeloAudioMuteOn(0); }, VERR_WRONG_THREAD},
        {"SetKeloVideoBrightness", [](host::Library &l) { return l.SetKeloVideoBrightness(10); }, VERR_WRONG_THREAD},
        {"SetKeloVideoContrast", [](host::Library &l) { return l.SetKeloVideoContrast(10); }, VERR_WRONG_THREAD},
        {"SetKeloVideoHue", [](host::Library &l) { return l.SetKeloVideoHue(10); }, VERR_WRONG_THREAD},
        {"SetKeloVideoSaturation", [](host::Library &l) { return l.SetKeloVideoSaturation(10); }, VERR_WRONG_THREAD},
        {"IsSourceSyncd",
         [](host::Library &l) {
             LONG flag = 7;
             return l.IsSourceSyncd(&flag);
         },
         VERR_WRONG_THREAD},
        {"GetKeloVideoSizesBitmap",
         [](host::Library &l) {
             DWORD sizes = 0;
             return l.GetKeloVideoSizesBitmap(&sizes);
         },
         VERR_WRONG_THREAD},
    };
    HWND parent = lib.GetKeloVideoParentWindow();
    HWND capture = lib.GetKeloCaptureWindow();
    const DWORD owner = GetCurrentThreadId();
    for (const Call &call : calls) {
        SCOPED_TRACE(call.name);
        const Activity before = Now();
        host::ClearTrace();
        DWORD worker = 0;
        EXPECT_RESULT(FromAnotherThread([&] { return call.make(lib); }, &worker), call.refused);
        EXPECT_NE(worker, owner);
        EXPECT_EQ(Pieces(), std::vector<std::string>{Refusal("video windows", worker, owner)});
        EXPECT_TRUE(Now() == before) << "a refused call reached a device or a window";
        EXPECT_EQ(lib.GetKeloVideoParentWindow(), parent);
        EXPECT_EQ(lib.GetKeloCaptureWindow(), capture);
    }

    // The getters only read: they answer any thread.
    DWORD worker = 0;
    HWND seenParent = nullptr, seenCapture = nullptr;
    DWORD maxChannel = 0;
    FromAnotherThread(
        [&] {
            seenParent = lib.GetKeloVideoParentWindow();
            seenCapture = lib.GetKeloCaptureWindow();
            maxChannel = lib.GetKeloMaxChannel();
            return DWORD(0);
        },
        &worker);
    EXPECT_EQ(seenParent, parent);
    EXPECT_EQ(seenCapture, capture);
    EXPECT_EQ(maxChannel, lib.GetKeloMaxChannel());
    // The owner's calls go on as before.
    EXPECT_RESULT(lib.SetKeloOverlayModeOn(1), 0u);
    EXPECT_RESULT(lib.SetKeloVideoChannel(9), 0u);
}

// The video parent window would belong to the calling thread: a host window
// of another thread could not take it without waiting on that thread.
TEST_F(ThreadRuleTest, BringUpFromAThreadThatDoesNotOwnTheHostWindowIsRefused)
{
    Prepare(false);
    const Activity before = Now();
    host::ClearTrace();
    DWORD worker = 0;
    EXPECT_RESULT(FromAnotherThread([&] { return BringUp(); }, &worker), VERR_WRONG_THREAD);
    EXPECT_EQ(Pieces(), std::vector<std::string>{Refusal("host window", worker, GetCurrentThreadId())});
    EXPECT_TRUE(Now() == before);
    EXPECT_TRUE(TheCapture().creations.empty());
    EXPECT_TRUE(TheBoard().opens.empty());
    EXPECT_EQ(lib.GetKeloVideoParentWindow(), nullptr);
    EXPECT_TRUE(host::ChildrenTopFirst(hostWindow).empty());

    // Without video there is no window to wait on: a call that needs none
    // answers any thread as it always does.
    EXPECT_RESULT(FromAnotherThread([&] { return lib.SetKeloAudioMuteOn(1); }, &worker), VERR_BOARD_NOT_OPEN);
    // The owner brings it up.
    EXPECT_RESULT(BringUp(), 0u);
}

// A worker with a host window of its own, while the video lives in the main
// thread's: the bring-up would first take the other thread's video down.
TEST_F(ThreadRuleTest, BringUpInAWorkersOwnWindowWhileVideoIsUpElsewhereIsRefused)
{
    Prepare(false);
    ASSERT_RESULT(BringUp(), 0u);
    char className[64] = "";
    GetClassNameA(hostWindow, className, sizeof className);
    DWORD worker = 0;
    host::ClearTrace();
    const DWORD got = FromAnotherThread(
        [&] {
            HWND own = CreateWindowExA(0, className, "worker host", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr,
                                       GetModuleHandleA(nullptr), nullptr);
            const DWORD result = lib.InitKeloVideo(own, 0, 0, 160, 120, VS_TUNER_CABLE, 0, 0, 0);
            DestroyWindow(own);
            return result;
        },
        &worker);
    EXPECT_RESULT(got, VERR_WRONG_THREAD);
    EXPECT_EQ(Pieces(), std::vector<std::string>{Refusal("video windows", worker, GetCurrentThreadId())});
    EXPECT_EQ(GetParent(lib.GetKeloVideoParentWindow()), hostWindow) << "the video stays where it was";
    EXPECT_RESULT(lib.SetKeloOverlayModeOn(1), 0u);
}

}  // namespace
