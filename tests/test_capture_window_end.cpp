// test_capture_window_end.cpp - a capture window made with
// WS_EX_NOPARENTNOTIFY (the capture library chooses its style): the library
// still learns at once that the host ended it.
#include "tests/video_fixture.h"

#include <functional>
#include <string>
#include <vector>

namespace {

const char kSilentWindow[] = "Could not make the video capture window report its end\n";

struct Ending {
    const char *how;
    std::function<void(HWND)> end;
};

class CaptureWindowEndTest : public VideoTest {};

TEST_F(CaptureWindowEndTest, SilentCaptureWindowEndedByTheHostIsForgotten)
{
    const Ending endings[] = {
        {"DestroyWindow", [](HWND capture) { DestroyWindow(capture); }},
        {"WM_CLOSE", [](HWND capture) { SendMessageA(capture, WM_CLOSE, 0, 0); }},
    };
    Prepare(false);
    for (const Ending &ending : endings) {
        SCOPED_TRACE(ending.how);
        TheCapture().noParentNotify = true;
        ASSERT_RESULT(BringUp(), 0u);
        HWND capture = lib.GetKeloCaptureWindow();
        ASSERT_NE(capture, nullptr);
        ASSERT_EQ(TheCapture().creations.back().window, capture);
        ending.end(capture);
        ASSERT_FALSE(IsWindow(capture));
        EXPECT_EQ(lib.GetKeloCaptureWindow(), nullptr);
        const size_t sent = TheCapture().messages.size();
        EXPECT_RESULT(lib.SetKeloOverlayModeOn(1), VERR_NOT_INITIALIZED);
        EXPECT_RESULT(lib.SetKeloVideoChannel(3), VERR_NOT_INITIALIZED);
        EXPECT_RESULT(lib.StartKeloFrameGrab(), VERR_NOT_INITIALIZED);
        EXPECT_RESULT(lib.SetKeloWindowSize(100, 100), VERR_NOT_INITIALIZED);
        EXPECT_EQ(TheCapture().messages.size(), sent);
        host::PumpMessages();
        // The same host brings it up in full again, in the parent window kept.
        ASSERT_RESULT(BringUp(), 0u);
        EXPECT_NE(lib.GetKeloCaptureWindow(), nullptr);
        TakeDownAndCheck(ending.how);
    }
}

// When the bit cannot be cleared the window is not kept: a capture window
// whose end the library would never hear of is destroyed at once.
TEST_F(CaptureWindowEndTest, SilentCaptureWindowThatStaysSilentIsNotKept)
{
    Prepare(false);
    TheCapture().noParentNotify = true;
    host::FailCall("SetWindowLongA");
    EXPECT_RESULT(BringUp(), VERR_CAPTURE_WINDOW);
    EXPECT_TRUE(HasPiece(Pieces(), kSilentWindow)) << ShowPieces(Pieces());
    ASSERT_EQ(TheCapture().creations.size(), 1u);
    EXPECT_FALSE(IsWindow(TheCapture().creations[0].window));
    EXPECT_EQ(lib.GetKeloCaptureWindow(), nullptr);
    EXPECT_RESULT(lib.SetKeloOverlayModeOn(1), VERR_NOT_INITIALIZED);
}

}  // namespace
