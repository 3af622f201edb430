// test_display_modes.cpp - overlay, preview, the preview rate, turning video
// off and the frame grab, as a host sees them: what reaches the capture
// window, what is traced, and whether the video counts as shown.
#include "tests/fixture.h"
#include "tests/video_fixture.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// For this message the wParam is the byte size of the CAPDRIVERCAPS buffer: seven 4-byte fields
// plus four handles, which gives 44 when handles are 4 bytes wide, as in a 32-bit build.
const CapMsg kCaps{WM_CAP_DRIVER_GET_CAPS, 44};

// The flag goes into the expected message unchanged, so Overlay(7) and Overlay(1) are different
// messages to the comparison.
CapMsg Overlay(WPARAM on) { return CapMsg{WM_CAP_SET_OVERLAY, on}; }
CapMsg Preview(WPARAM on) { return CapMsg{WM_CAP_SET_PREVIEW, on}; }
// Takes the interval, not the rate. The expected value is 1000 / rate in whole milliseconds, so a
// rate of 30 is written Interval(33).
CapMsg Interval(WPARAM milliseconds) { return CapMsg{WM_CAP_SET_PREVIEWRATE, milliseconds}; }

// The trace texts are compared as whole strings, the newline included, so a change of wording in
// the library has to be repeated here.
const char kNoCaps[] = "Failure on Driver GetCaps call\n";
const char kNoOverlay[] = "Video capture device does not support Overlay\n";
const char kOverlaySwitch[] = "Video capture device Overlay On/Off call failed\n";
const char kRateRefused[] = "Could not set the video capture Preview rate\n";
const char kPreviewRefused[] = "Could not set video capture device into Preview mode\n";

class DisplayModeTest : public VideoTest {
protected:
    // Video up on the standard driver, then turned off so that it does not
    // count as shown.
    void BringUpNotShown()
    {
        // The flag is the one that the geometry tests fill from their plugin field; these tests
        // run without the plug-in.
        Prepare(false);
        ASSERT_RESULT(BringUp(), 0u);
        ASSERT_RESULT(lib.SetKeloVideoDisable(), 0u);
        // Taken after the bring-up and the disable, so that CapMessages(mark) returns what the
        // call under test sent and nothing from the setup. Clearing the trace does the same for
        // Pieces().
        mark = TheCapture().messages.size();
        host::ClearTrace();
    }

    // Does the video count as shown?  SetKeloVideoDisable answers by sending
    // preview-off only then (and leaves it not shown).
    bool Shown()
    {
        // The probe changes what it measures: a disable that succeeds leaves the video not shown,
        // so a second call returns false. Call it last in a test, and lift a scripted preview
        // refusal first, or the disable itself fails. It counts from its own start index and
        // leaves mark alone.
        const size_t before = TheCapture().messages.size();
        EXPECT_RESULT(lib.SetKeloVideoDisable(), 0u);
        return CapMessages(before) == std::vector<CapMsg>{Preview(0)};
    }

    // Index into the capture window's message list where the part under test begins; a test that
    // does more setup moves it forward.
    size_t mark = 0;
};

// ------------------------------------------------------------ overlay, preview, rate

struct DisplayCase {
    // Also becomes the suffix of the GoogleTest test name, so it must be unique in its table and
    // hold nothing but letters, digits and underscores.
    const char *name;
    std::function<RIVUDAZU_RESULT(host::Library &)> call;
    // Changes the driver slot after bring-up; nullptr leaves the device as it was set up.
    std::function<void(CaptureDriverSlot &)> script;
    RIVUDAZU_RESULT expected;
    // The complete list in sending order. A message too many, one missing or two swapped fails the
    // case.
    std::vector<CapMsg> messages;
    std::vector<std::string> pieces;
    // Whether the video counts as shown after the call, starting from not shown.
    bool shown;
};
// GoogleTest finds this through the namespace of DisplayCase and prints the case name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const DisplayCase &c, std::ostream *out) { *out << c.name; }

class DisplayCallTest : public DisplayModeTest, public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(DisplayCallTest, SendsTracesAndMarksShown)
{
    const DisplayCase &c = GetParam();
    BringUpNotShown();
    // Runs after bring-up, so a scripted refusal hits the call under test and not the setup.
    if (c.script) c.script(TheCapture().slots[0]);

    RIVUDAZU_RESULT got = c.call(lib);

    EXPECT_RESULT(got, c.expected) << std::hex << "got 0x" << got;
    EXPECT_EQ(CapMessages(mark), c.messages);
    EXPECT_EQ(Pieces(), c.pieces) << ShowPieces(Pieces());
    // Puts back a default slot with the standard driver before probing. With previewRefused still
    // set, the disable inside Shown() would fail and say nothing about the state left by the call.
    TheCapture().slots[0] = CaptureDriverSlot();
    TheCapture().AddDriver(0, kTestDriverName);
    EXPECT_EQ(Shown(), c.shown);
}

// The arguments are pasted into the lambda body as literals, so the lambdas need no captures and
// each fits in a table row. The macros are undefined again after the table.
#define OVERLAY(on)       [](host::Library &l) { return l.SetKeloOverlayModeOn(on); }
#define PREVIEW(on, rate) [](host::Library &l) { return l.SetKeloPreviewModeOn(on, rate); }
#define RATE(rate)        [](host::Library &l) { return l.SetKeloPreviewRate(rate); }

// Intervals are 1000 / rate, rounded down: 30 gives 33, and 1001 gives 0, which is still sent. A
// failing step ends the call, so PreviewRateRefused expects Interval(100) without a Preview(1)
// after it. Any overlay or preview call that succeeds marks the video as shown, even with flag 0,
// which is why OverlayOff and PreviewOff end in true.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayCallTest,
    ::testing::Values(
        // Overlay: the capabilities are asked on every call, also to switch off.
        DisplayCase{"OverlayOn", OVERLAY(1), nullptr, 0, {kCaps, Overlay(1)}, {}, true},
        DisplayCase{"OverlayOff", OVERLAY(0), nullptr, 0, {kCaps, Overlay(0)}, {}, true},
        DisplayCase{"OverlayFlagAsPassed", OVERLAY(7), nullptr, 0, {kCaps, Overlay(7)}, {}, true},
        DisplayCase{"OverlayOffWithoutOverlay",
                    OVERLAY(0),
                    [](CaptureDriverSlot &s) { s.hasOverlay = false; },
                    VERR_NO_OVERLAY,
                    {kCaps},
                    {kNoOverlay},
                    false},
        DisplayCase{"OverlayCapsFail",
                    OVERLAY(1),
                    [](CaptureDriverSlot &s) { s.getCapsFails = true; },
                    VERR_GET_CAPS,
                    {kCaps},
                    {kNoCaps},
                    false},
        DisplayCase{"OverlayRefused",
                    OVERLAY(1),
                    [](CaptureDriverSlot &s) { s.overlayRefused = true; },
                    VERR_OVERLAY_SWITCH,
                    {kCaps, Overlay(1)},
                    {kOverlaySwitch},
                    false},
        // Preview: a rate only with on exactly 1 and a rate above 0.
        DisplayCase{"Preview10", PREVIEW(1, 10), nullptr, 0, {Interval(100), Preview(1)}, {}, true},
        DisplayCase{"Preview30", PREVIEW(1, 30), nullptr, 0, {Interval(33), Preview(1)}, {}, true},
        DisplayCase{"Preview1000", PREVIEW(1, 1000), nullptr, 0, {Interval(1), Preview(1)}, {}, true},
        DisplayCase{"PreviewAbove1000", PREVIEW(1, 1001), nullptr, 0, {Interval(0), Preview(1)}, {}, true},
        DisplayCase{"PreviewRateZero", PREVIEW(1, 0), nullptr, 0, {Preview(1)}, {}, true},
        DisplayCase{"PreviewRateNegative", PREVIEW(1, -5), nullptr, 0, {Preview(1)}, {}, true},
        DisplayCase{"PreviewFlagTwo", PREVIEW(2, 10), nullptr, 0, {Preview(2)}, {}, true},
        DisplayCase{"PreviewOff", PREVIEW(0, 25), nullptr, 0, {Preview(0)}, {}, true},
        DisplayCase{"PreviewRateRefused",
                    PREVIEW(1, 10),
                    [](CaptureDriverSlot &s) { s.previewRateRefused = true; },
                    VERR_PREVIEW_RATE,
                    {Interval(100)},
                    {kRateRefused},
                    false},
        DisplayCase{"PreviewRefused",
                    PREVIEW(1, 10),
                    [](CaptureDriverSlot &s) { s.previewRefused = true; },
                    VERR_PREVIEW_MODE,
                    {Interval(100), Preview(1)},
                    {kPreviewRefused},
                    false},
        // The preview rate switches preview on but leaves "shown" alone.
        DisplayCase{"Rate10", RATE(10), nullptr, 0, {Interval(100), Preview(1)}, {}, false},
        DisplayCase{"Rate30", RATE(30), nullptr, 0, {Interval(33), Preview(1)}, {}, false},
        DisplayCase{"RateAbove1000", RATE(2000), nullptr, 0, {Interval(0), Preview(1)}, {}, false},
        // A rate of 0 or below has no interval: reported, nothing sent.
        DisplayCase{"RateZero", RATE(0), nullptr, VERR_PREVIEW_RATE, {}, {kRateRefused}, false},
        DisplayCase{"RateNegative", RATE(-5), nullptr, VERR_PREVIEW_RATE, {}, {kRateRefused}, false},
        DisplayCase{"RateRefused",
                    RATE(10),
                    [](CaptureDriverSlot &s) { s.previewRateRefused = true; },
                    VERR_PREVIEW_RATE,
                    {Interval(100)},
                    {kRateRefused},
                    false},
        DisplayCase{"RatePreviewRefused",
                    RATE(10),
                    [](CaptureDriverSlot &s) { s.previewRefused = true; },
                    VERR_PREVIEW_MODE,
                    {Interval(100), Preview(1)},
                    {kPreviewRefused},
                    false}),
    [](const ::testing::TestParamInfo<DisplayCase> &info) { return std::string(info.param.name); });

#undef OVERLAY
#undef PREVIEW
#undef RATE

// A refused call leaves "shown" as it was, also when it was set, and so does
// a preview rate that was set.
TEST_F(DisplayModeTest, FailureAndRateKeepShown)
{
    BringUpNotShown();
    ASSERT_RESULT(lib.SetKeloOverlayModeOn(1), 0u);
    // The rate call succeeds here and switches preview on; it must not clear the shown state that
    // the overlay call has just set.
    ASSERT_RESULT(lib.SetKeloPreviewRate(15), 0u);
    TheCapture().slots[0].overlayRefused = true;
    EXPECT_RESULT(lib.SetKeloOverlayModeOn(1), VERR_OVERLAY_SWITCH);
    // Fails because of its argument, without any scripted refusal: a rate of 0 has no interval to
    // send.
    EXPECT_RESULT(lib.SetKeloPreviewRate(0), VERR_PREVIEW_RATE);
    TheCapture().slots[0].previewRefused = true;
    EXPECT_RESULT(lib.SetKeloPreviewModeOn(1, 10), VERR_PREVIEW_MODE);
    // Shown() works by sending preview-off, which the device would still refuse without this line.
    TheCapture().slots[0].previewRefused = false;
    EXPECT_TRUE(Shown());
}

// ------------------------------------------------------------ video off

TEST_F(DisplayModeTest, DisableSendsNothingUnlessShown)
{
    BringUpNotShown();
    // Gives a device whose preview runs while the video does not count as shown. The disable goes
    // by the library's own state, so it returns 0, sends nothing and leaves preview running.
    ASSERT_RESULT(lib.SetKeloPreviewRate(10), 0u);
    ASSERT_TRUE(TheCapture().PreviewOn());
    const size_t before = TheCapture().messages.size();
    EXPECT_RESULT(lib.SetKeloVideoDisable(), 0u);
    EXPECT_EQ(CapMessages(before), std::vector<CapMsg>{}) << "video off although not shown";
    EXPECT_TRUE(TheCapture().PreviewOn());
}

TEST_F(DisplayModeTest, DisableTurnsShownVideoOffOnce)
{
    BringUpNotShown();
    ASSERT_RESULT(lib.SetKeloOverlayModeOn(1), 0u);
    EXPECT_RESULT(lib.SetKeloVideoDisable(), 0u);
    // Video shown through overlay is turned off with the same preview-off message as preview; no
    // Overlay(0) is expected.
    EXPECT_EQ(CapMessages(mark), (std::vector<CapMsg>{kCaps, Overlay(1), Preview(0)})) << "no overlay message";
    EXPECT_FALSE(Shown()) << "a second disable sent preview-off again";
}

TEST_F(DisplayModeTest, DisableRefusedStaysShown)
{
    BringUpNotShown();
    // A rate of 0 sends no interval, so preview-on is the single message of this call. It has to
    // succeed before the refusal is scripted, or the video would never count as shown.
    ASSERT_RESULT(lib.SetKeloPreviewModeOn(1, 0), 0u);
    TheCapture().slots[0].previewRefused = true;
    EXPECT_RESULT(lib.SetKeloVideoDisable(), VERR_PREVIEW_MODE);
    EXPECT_EQ(Pieces(), std::vector<std::string>{kPreviewRefused}) << ShowPieces(Pieces());
    // Lifted so that the disable inside Shown() can go through and reveal the state that the
    // refused one left.
    TheCapture().slots[0].previewRefused = false;
    EXPECT_TRUE(Shown()) << "a refused disable cleared shown";
}

// ------------------------------------------------------------ frame grab

struct GrabCase {
    const char *name;
    bool previewFirst;  // the device shows preview before the grab
    std::function<void(CaptureDriverSlot &)> script;
    RIVUDAZU_RESULT expected;
    std::vector<CapMsg> messages;
    std::vector<std::string> pieces;
    int framesCopied;
    // Overlay state of the device after the call, not whether an overlay message was sent.
    // GrabFails expects true although it sends no Overlay(1): bring-up left overlay on, and the
    // disable in the setup does not switch it off.
    bool overlayAfter;
};
void PrintTo(const GrabCase &c, std::ostream *out) { *out << c.name; }

class FrameGrabTest : public DisplayModeTest, public ::testing::WithParamInterface<GrabCase> {};

TEST_P(FrameGrabTest, GrabsCopiesAndSwitchesOverlayBack)
{
    const GrabCase &c = GetParam();
    BringUpNotShown();
    if (c.previewFirst) {
        ASSERT_RESULT(lib.SetKeloPreviewModeOn(1, 0), 0u);
        // Moves the start past the preview-on message, so the expected list begins with the grab.
        mark = TheCapture().messages.size();
    }
    if (c.script) c.script(TheCapture().slots[0]);

    RIVUDAZU_RESULT got = lib.StartKeloFrameGrab();

    EXPECT_RESULT(got, c.expected) << std::hex << "got 0x" << got;
    EXPECT_EQ(CapMessages(mark), c.messages);
    EXPECT_EQ(Pieces(), c.pieces) << ShowPieces(Pieces());
    EXPECT_EQ(TheCapture().framesCopied, c.framesCopied);
    EXPECT_EQ(TheCapture().OverlayOn(), c.overlayAfter);
    // Holds for the previewFirst case too: grabbing a frame stops preview on the device, and the
    // library does not send preview-on afterwards.
    EXPECT_FALSE(TheCapture().PreviewOn()) << "preview was restarted";
}

const CapMsg kGrab{WM_CAP_GRAB_FRAME, 0};
const CapMsg kCopy{WM_CAP_EDIT_COPY, 0};

// A failed grab or copy ends the call with an error. After a successful copy the result is 0 even
// if overlay cannot be switched back on; that failure shows up in the trace alone. CopyFails ends
// with overlay off, because the grab had already stopped it and the switch back is not reached.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameGrabTest,
    ::testing::Values(GrabCase{"Grab", false, nullptr, 0, {kGrab, kCopy, kCaps, Overlay(1)}, {}, 1, true},
                      GrabCase{"GrabFails",
                               false,
                               [](CaptureDriverSlot &s) { s.grabFails = true; },
                               VERR_GRAB_FRAME,
                               {kGrab},
                               {"Could not grab a video frame\n"},
                               0,
                               true},
                      GrabCase{"CopyFails",
                               false,
                               [](CaptureDriverSlot &s) { s.copyFails = true; },
                               VERR_CLIPBOARD_COPY,
                               {kGrab, kCopy},
                               {"Could not copy video frame to clipboard\n"},
                               0,
                               false},
                      GrabCase{"NoOverlayAfterPreview",
                               true,
                               [](CaptureDriverSlot &s) { s.hasOverlay = false; },
                               0,
                               {kGrab, kCopy, kCaps},
                               {kNoOverlay},
                               1,
                               false},
                      GrabCase{"OverlayRefused",
                               false,
                               [](CaptureDriverSlot &s) { s.overlayRefused = true; },
                               0,
                               {kGrab, kCopy, kCaps, Overlay(1)},
                               {kOverlaySwitch},
                               1,
                               false}),
    [](const ::testing::TestParamInfo<GrabCase> &info) { return std::string(info.param.name); });

// ------------------------------------------------------------ before bring-up

TEST_F(DisplayModeTest, NeedVideo)
{
    Prepare(false);
    host::ClearTrace();
    EXPECT_RESULT(lib.SetKeloOverlayModeOn(1), VERR_NOT_INITIALIZED);
    EXPECT_RESULT(lib.SetKeloPreviewModeOn(1, 10), VERR_NOT_INITIALIZED);
    // The missing video is reported ahead of the bad argument: a rate of 0 would otherwise give
    // VERR_PREVIEW_RATE.
    EXPECT_RESULT(lib.SetKeloPreviewRate(0), VERR_NOT_INITIALIZED);
    EXPECT_RESULT(lib.SetKeloVideoDisable(), VERR_NOT_INITIALIZED);
    EXPECT_RESULT(lib.StartKeloFrameGrab(), VERR_NOT_INITIALIZED);
    EXPECT_TRUE(Pieces().empty()) << ShowPieces(Pieces());
    // Looks at the whole list instead of counting from mark, since without a bring-up no message
    // may have been sent at all.
    EXPECT_TRUE(TheCapture().messages.empty());
}

}  // namespace
