// test_testdevices_kit.cpp - the test kit's C interface (rivudazu_testdevices.h)
// over the models: one-shot faults, the records as the library sent them, the
// scripts, bad use, and the dump of it all.
#include "rivudazu_testdevices.h"
#include "tests/fixture.h"
#include "testdevices/one_shot_faults.h"
#include "testdevices/signal_script.h"
#include "testdevices/test_devices.h"
#include "testdevices/trace_record.h"
#include "tuner/plugin_protocol.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Drives the kit's C calls and checks them against the C++ device models they stand on. Some tests
// send requests straight to the models, others go through the library, and the results are read
// back from the kit's record arrays, its script structs and its text dump. Kit and library share
// the same model objects, so a fault or script set through the kit changes the next library call,
// and whatever a test leaves set acts on the requests after it. The kit answers only once the
// library is loaded, so the tests that use the devices load it before their first kit call.
const unsigned char kSentinel = 0xEE;

// Tells whether a call wrote anything: the caller fills the buffer with kSentinel first, and a
// single changed byte gives false.
bool AllSentinel(const void *bytes, size_t size)
{
    const unsigned char *at = static_cast<const unsigned char *>(bytes);
    for (size_t i = 0; i < size; ++i)
        if (at[i] != kSentinel) return false;
    return true;
}

// Every field of a kit struct as text: compares without the padding and
// prints what differs.
std::string Fields(const RTD_BOARD_COMMAND &c)
{
    std::ostringstream text;
    text << c.commandId << " " << c.parameter << " " << c.commandWord << " " << c.statusBefore;
    return text.str();
}

// The window handle is cast to a plain pointer so that the stream prints its address whatever type
// the handle has.
std::string Fields(const RTD_CAPTURE_MESSAGE &m)
{
    std::ostringstream text;
    text << static_cast<const void *>(m.window) << " " << m.message << " " << m.wParam << " " << m.lParam;
    return text.str();
}

std::string Fields(const RTD_PLUGIN_CALL &c)
{
    std::ostringstream text;
    text << c.id << " " << c.value << " " << c.answer;
    return text.str();
}

// Used to compare the state before and after the records are cleared; a field not printed here
// would not be compared.
std::string Fields(const RTD_DEVICE_STATE &s)
{
    std::ostringstream text;
    text << s.boardHandlesOpen << " " << s.captureWindows << " " << static_cast<const void *>(s.captureWindow) << " "
         << s.connectedSlot << " " << s.overlayOn << " " << s.previewOn << " " << s.previewInterval << " "
         << s.framesCopied << " " << s.pluginLoaded;
    return text.str();
}

// Both the round-trip test and ScriptState compare board scripts through this text, so a field
// added to the struct has to be added here too, or a change in it goes unseen.
std::string Fields(const RTD_BOARD_SCRIPT &s)
{
    std::ostringstream text;
    text << s.refuseOpen << " " << s.failGetBlock << " " << s.nullBlock << " " << s.badHeadMagic << " "
         << s.badTailMagic << " " << s.lastStatusMode << " " << s.lastStatusAnswer << " " << s.failVideoSizes << " "
         << s.videoSizesNoWrite << " " << s.videoSizes << " " << s.inSync << " " << s.writeStatusOnCaptureConnect << " "
         << s.statusOnCaptureConnect << " " << s.answerDelay;
    return text.str();
}

// A name array to its terminator, or whole when there is none.
std::string Bounded(const char (&name)[RTD_NAME_SIZE])
{
    // std::find stops at the end of the array when there is no terminator, so a name that fills
    // all RTD_NAME_SIZE bytes is read whole and nothing behind it is touched.
    return std::string(name, std::find(name, name + RTD_NAME_SIZE, '\0'));
}

// Name and version stand in brackets so that an empty one, or one with spaces, can still be told
// apart in a failure message.
std::string Fields(const RTD_CAPTURE_SLOT &s)
{
    std::ostringstream text;
    text << s.present << " [" << Bounded(s.name) << "] [" << Bounded(s.version) << "] " << s.connects << " "
         << s.getCapsFails << " " << s.hasOverlay << " " << s.formatSizeZero << " " << s.formatSizeOverride << " "
         << s.getFormatFails << " " << s.setFormatRefused << " " << s.overlayRefused << " " << s.previewRefused << " "
         << s.previewRateRefused << " " << s.grabFails << " " << s.copyFails << " " << s.width << "x" << s.height << "x"
         << s.bitCount << " " << s.answerDelay;
    return text.str();
}

std::string Dump()
{
    int needed = 0;
    // A size of 0 or less would turn into a useless or huge vector size, so it is treated like a
    // failed call.
    if (RtdDumpRecords(nullptr, 0, &needed) != RTD_OK || needed <= 0) return "(no dump)";
    std::vector<char> text(static_cast<size_t>(needed));
    if (RtdDumpRecords(text.data(), needed, &needed) != RTD_OK) return "(no dump)";
    return text.data();
}

// Adds the usual board session and a typed reader for the record arrays to the common fixture. The
// plug-in tests set up their own session, because ConfigurePlugin has to be called as well.
class KitTest : public HostTest {
protected:
    // The board route with the standard capture driver, video up on channel 7.
    void BringUpOnBoard()
    {
        ConfigureCaptureDriver();
        LoadLibrary();
        ASSERT_RESULT(0u, BringUp(VS_TUNER_CABLE, 7));
    }

    // Works for any of the kit's array readers, since they share one signature and the record type
    // is deduced from the function passed in. The first call has no buffer and asks only for the
    // count; the second reads that many. The count starts at -1 so that a reader that never writes
    // it gives an empty vector.
    template <typename Record>
    std::vector<Record> ReadAll(RTD_RESULT(RTD_CALL *reader)(Record *, int, int *))
    {
        int count = -1;
        EXPECT_EQ(RTD_OK, reader(nullptr, 0, &count));
        std::vector<Record> records(static_cast<size_t>(count > 0 ? count : 0));
        EXPECT_EQ(RTD_OK, reader(records.data(), count, &count));
        return records;
    }
};

// --------------------------------------------------------- one-shot faults

// One request of a kind made straight to the models; true when it succeeded.
struct ModelRequest {
    // Shown through SCOPED_TRACE, so it must tell apart rows that share a fault kind.
    const char *what;
    int kind;
    // A plain function pointer, so the lambdas in the table can capture nothing and get the window
    // as an argument. It is a connected capture window, used as the parent in the row that creates
    // another one; board and plug-in rows ignore it.
    bool (*request)(HWND captureWindow);
};

// Hands the message to the model directly, without the library or the window's message queue, so a
// result of 0 comes from the model itself.
bool Capture(HWND window, UINT message, WPARAM wParam, LPARAM lParam = 0)
{
    return TheCapture().Handle(window, message, wParam, lParam) != 0;
}

bool BoardRequest(DWORD code)
{
    // Eight bytes take any answer used here, including the control block's address, which is a
    // pointer and so four or eight bytes long.
    DWORD out[2] = {};
    DWORD returned = 0;
    return TheBoard().OnControl(code, nullptr, 0, out, sizeof out, &returned) != FALSE;
}

// Some kinds cover two requests: reading and setting the format, preview and its rate, grab and
// copy. Each has a row of its own, because a fault of that kind must hit either request. Every row
// has to succeed on a healthy device, which the test checks before it sets a fault. The plug-in
// row compares with 0 because there 0 means accepted, the opposite of a capture message.
const ModelRequest kModelRequests[] = {
    {"board open", RTD_FAULT_BOARD_OPEN,
     [](HWND) {
         bool opened = TheBoard().OnOpen(GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING, 0);
         // Closed again at once, since the row runs several times and must not leave open handles
         // in the model. A refused open has nothing to close.
         if (opened) TheBoard().OnClose();
         return opened;
     }},
    {"control block", RTD_FAULT_BOARD_GET_BLOCK, [](HWND) { return BoardRequest(IOCTL_BOARD_GET_BLOCK); }},
    {"command", RTD_FAULT_BOARD_COMMAND,
     [](HWND) { return TheBoard().OnControl(IOCTL_BOARD_COMMAND, nullptr, 0, nullptr, 0, nullptr) != FALSE; }},
    {"last status", RTD_FAULT_BOARD_LAST_STATUS, [](HWND) { return BoardRequest(IOCTL_BOARD_LAST_STATUS); }},
    {"video sizes", RTD_FAULT_BOARD_VIDEO_SIZES, [](HWND) { return BoardRequest(IOCTL_BOARD_VIDEO_SIZES); }},
    {"capture window", RTD_FAULT_CAPTURE_WINDOW,
     [](HWND parent) {
         HWND window = TheCapture().CreateCaptureWindow("probe", WS_CHILD, 0, 0, 16, 16, parent, 0);
         // The probe window exists only to show that creation works; a refused creation gives null
         // and must not be destroyed.
         if (window) DestroyWindow(window);
         return window != nullptr;
     }},
    {"connect", RTD_FAULT_CAPTURE_CONNECT, [](HWND w) { return Capture(w, WM_CAP_DRIVER_CONNECT, 0); }},
    {"capabilities", RTD_FAULT_CAPTURE_GET_CAPS,
     [](HWND w) {
         CAPDRIVERCAPS caps;
         return Capture(w, WM_CAP_DRIVER_GET_CAPS, sizeof caps, reinterpret_cast<LPARAM>(&caps));
     }},
    {"format read", RTD_FAULT_CAPTURE_FORMAT,
     [](HWND w) {
         BYTE format[128];
         return Capture(w, WM_CAP_GET_VIDEOFORMAT, sizeof format, reinterpret_cast<LPARAM>(format));
     }},
    {"format set", RTD_FAULT_CAPTURE_FORMAT,
     [](HWND w) {
         std::vector<BYTE> format = CaptureModel::MakeFormat(320, 240, 16);
         return Capture(w, WM_CAP_SET_VIDEOFORMAT, format.size(), reinterpret_cast<LPARAM>(format.data()));
     }},
    {"overlay", RTD_FAULT_CAPTURE_OVERLAY, [](HWND w) { return Capture(w, WM_CAP_SET_OVERLAY, 1); }},
    {"preview", RTD_FAULT_CAPTURE_PREVIEW, [](HWND w) { return Capture(w, WM_CAP_SET_PREVIEW, 1); }},
    {"preview rate", RTD_FAULT_CAPTURE_PREVIEW, [](HWND w) { return Capture(w, WM_CAP_SET_PREVIEWRATE, 33); }},
    {"grab", RTD_FAULT_CAPTURE_GRAB, [](HWND w) { return Capture(w, WM_CAP_GRAB_FRAME, 0); }},
    {"copy", RTD_FAULT_CAPTURE_GRAB, [](HWND w) { return Capture(w, WM_CAP_EDIT_COPY, 0); }},
    {"SetTVParam", RTD_FAULT_PLUGIN_SET, [](HWND) { return ThePlugin().SetTVParam(TVPARAM_CHANNEL, 5) == 0; }},
};

// Goes through the kinds with counts 1 and 2. With 2, the pending number must read 2, then 1 after
// the first failure and 0 after the second, and the third request must succeed. So a fault is used
// up only by requests of its own kind, one for each failure.
TEST_F(KitTest, EachOneShotFaultFailsExactlyItsCountOfRequestsThenTheDeviceWorks)
{
    LoadLibrary();  // the kit answers once the devices are in front of the library
    // A capture window of the model's own, connected, for the capture kinds.
    HWND window = TheCapture().CreateCaptureWindow("faults", WS_CHILD, 0, 0, 32, 32, hostWindow, 0);
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(Capture(window, WM_CAP_DRIVER_CONNECT, 0));

    for (const ModelRequest &r : kModelRequests) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(r.request(window)) << "fails without a fault";
        for (int count : {1, 2}) {
            ASSERT_EQ(RTD_OK, RtdFailNext(r.kind, count));
            // Setting one kind must leave the others at 0, so every kind is read and not just the
            // one under test.
            for (int other = 0; other < RTD_FAULT_KINDS; ++other)
                EXPECT_EQ(other == r.kind ? count : 0, RtdFaultsPending(other)) << "kind " << other;
            for (int left = count; left > 0; --left) {
                EXPECT_FALSE(r.request(window)) << left << " to go";
                EXPECT_EQ(left - 1, RtdFaultsPending(r.kind));
            }
            EXPECT_TRUE(r.request(window)) << "still failing after " << count;
        }
        // A pending fault is cancelled by count 0 and by a reset.
        ASSERT_EQ(RTD_OK, RtdFailNext(r.kind, 3));
        // Three failures were pending; count 0 replaces them and does not add to them, so the very
        // next request succeeds.
        ASSERT_EQ(RTD_OK, RtdFailNext(r.kind, 0));
        EXPECT_TRUE(r.request(window));
        ASSERT_EQ(RTD_OK, RtdFailNext(r.kind, 3));
        ResetTestDevices();
        EXPECT_EQ(0, RtdFaultsPending(r.kind));
        // The full reset forgot the window; a new one for the next kind.
        DestroyWindow(window);
        // The next row needs a window that the model knows and that is connected, whatever its
        // kind, so both steps are repeated here.
        window = TheCapture().CreateCaptureWindow("faults", WS_CHILD, 0, 0, 32, 32, hostWindow, 0);
        ASSERT_TRUE(Capture(window, WM_CAP_DRIVER_CONNECT, 0));
    }
    DestroyWindow(window);
}

// Checks the one-shot fault from the library's side: the first tune returns the board error, and
// the second works without any repair in between.
TEST_F(KitTest, AOneShotCommandFaultFailsOneChannelChangeAndTheNextSucceeds)
{
    BringUpOnBoard();
    ASSERT_EQ(RTD_OK, RtdFailNext(RTD_FAULT_BOARD_COMMAND, 1));
    EXPECT_RESULT(VERR_BOARD_CALL, lib.SetKeloVideoChannel(9));
    EXPECT_EQ(0, RtdFaultsPending(RTD_FAULT_BOARD_COMMAND));
    EXPECT_RESULT(0u, lib.SetKeloVideoChannel(10));

    // The records show the refused request and the one after it.
    std::vector<RTD_BOARD_REQUEST> requests = ReadAll(RtdBoardRequests);
    std::vector<RTD_BOARD_COMMAND> commands = ReadAll(RtdBoardCommands);
    ASSERT_GE(commands.size(), 2u);
    // The bring-up leaves the sound muted, so a channel change is one command, with no mute and
    // unmute around it. The last two commands are therefore the two tunes, and the refused one is
    // recorded like any other.
    EXPECT_EQ(RTD_BOARD_CMD_CHANNEL, commands[commands.size() - 2].commandId);
    EXPECT_EQ(9u, commands[commands.size() - 2].parameter);
    EXPECT_EQ(10u, commands.back().parameter);
    std::vector<int> commandFailures;
    // The request list also holds requests that are not commands, so only the command requests are
    // kept; otherwise the last two entries need not be the two tunes.
    for (const RTD_BOARD_REQUEST &request : requests)
        if (request.code == RTD_BOARD_REQ_COMMAND) commandFailures.push_back(request.failed);
    ASSERT_GE(commandFailures.size(), 2u);
    EXPECT_EQ(1, commandFailures[commandFailures.size() - 2]);
    EXPECT_EQ(0, commandFailures.back());
    // Counts over the whole session, bring-up included: exactly one command request failed.
    EXPECT_EQ(1, std::count(commandFailures.begin(), commandFailures.end(), 1)) << Dump();
}

// Fails the connect of the first bring-up, then checks that the library can be shut down and
// brought up again in the same process.
TEST_F(KitTest, AOneShotConnectFaultFailsOneBringUpAndTheNextSucceeds)
{
    ConfigureCaptureDriver();
    LoadLibrary();
    ASSERT_EQ(RTD_OK, RtdFailNext(RTD_FAULT_CAPTURE_CONNECT, 1));
    EXPECT_RESULT(VERR_NO_DRIVER_RESPONSE, BringUp());
    EXPECT_EQ(0, RtdFaultsPending(RTD_FAULT_CAPTURE_CONNECT));
    // The failed bring-up is ended first, so the second one starts from a library that has been
    // shut down.
    lib.DeInitKeloVideo();
    EXPECT_RESULT(0u, BringUp());
    RTD_DEVICE_STATE state;
    ASSERT_EQ(RTD_OK, RtdGetDeviceState(&state));
    // This is a slot index and not a flag: 0 means connected to the first driver slot.
    EXPECT_EQ(0, state.connectedSlot) << Dump();
}

// The same fault on the plug-in route. The plug-in's answer of 1 reaches the caller as the channel
// error and not as a board error, and the refused call is still recorded with its value and
// answer.
TEST_F(KitTest, AOneShotPluginFaultRefusesOneSetTVParam)
{
    ConfigureCaptureDriver();
    ConfigurePlugin();
    LoadLibrary();
    ASSERT_RESULT(0u, BringUp(VS_TUNER_CABLE, 7));
    ASSERT_EQ(RTD_OK, RtdFailNext(RTD_FAULT_PLUGIN_SET, 1));
    EXPECT_RESULT(TVERR_CHANNEL, lib.SetKeloVideoChannel(9));
    EXPECT_RESULT(0u, lib.SetKeloVideoChannel(10));
    std::vector<RTD_PLUGIN_CALL> calls = ReadAll(RtdPluginCalls);
    ASSERT_GE(calls.size(), 2u);
    const RTD_PLUGIN_CALL &refused = calls[calls.size() - 2];
    EXPECT_EQ(TVPARAM_CHANNEL, refused.id);
    EXPECT_EQ(9, refused.value);
    EXPECT_EQ(1, refused.answer);
    EXPECT_EQ(0, calls.back().answer);
}

// ------------------------------------------------ capture message faults

// One capture message to a connected model window; true when answered non-zero.
struct MessageRequest {
    const char *what;
    // Has to be the message that send really sends: the fault is set for this number, and a
    // mismatch would leave it pending while send succeeds.
    UINT message;
    bool (*send)(HWND window);
};

// The order matters: the test below picks entries 2 (capabilities) and 7 (preview rate) by index
// as the message that must not be hit.
const MessageRequest kMessageRequests[] = {
    {"connect", WM_CAP_DRIVER_CONNECT, [](HWND w) { return Capture(w, WM_CAP_DRIVER_CONNECT, 0); }},
    {"disconnect", WM_CAP_DRIVER_DISCONNECT, [](HWND w) { return Capture(w, WM_CAP_DRIVER_DISCONNECT, 0); }},
    {"capabilities", WM_CAP_DRIVER_GET_CAPS,
     [](HWND w) {
         CAPDRIVERCAPS caps;
         return Capture(w, WM_CAP_DRIVER_GET_CAPS, sizeof caps, reinterpret_cast<LPARAM>(&caps));
     }},
    {"format size", WM_CAP_GET_VIDEOFORMAT, [](HWND w) { return Capture(w, WM_CAP_GET_VIDEOFORMAT, 0); }},
    {"format set", WM_CAP_SET_VIDEOFORMAT,
     [](HWND w) {
         // Differs from the 320 by 240 format that Fresh puts in place, so a refused set that
         // changed the format anyway would show as a new width in Effects.
         std::vector<BYTE> format = CaptureModel::MakeFormat(640, 480, 24);
         return Capture(w, WM_CAP_SET_VIDEOFORMAT, format.size(), reinterpret_cast<LPARAM>(format.data()));
     }},
    {"overlay", WM_CAP_SET_OVERLAY, [](HWND w) { return Capture(w, WM_CAP_SET_OVERLAY, 1); }},
    {"preview", WM_CAP_SET_PREVIEW, [](HWND w) { return Capture(w, WM_CAP_SET_PREVIEW, 1); }},
    {"preview rate", WM_CAP_SET_PREVIEWRATE, [](HWND w) { return Capture(w, WM_CAP_SET_PREVIEWRATE, 33); }},
    {"grab", WM_CAP_GRAB_FRAME, [](HWND w) { return Capture(w, WM_CAP_GRAB_FRAME, 0); }},
    {"copy", WM_CAP_EDIT_COPY, [](HWND w) { return Capture(w, WM_CAP_EDIT_COPY, 0); }},
};

// The window connected afresh to slot 0 with its standard format, no rate.
void Fresh(HWND window)
{
    // The format row leaves 640 by 480 behind, so the starting format is put back before each
    // round.
    TheCapture().slots[0].format = CaptureModel::MakeFormat(320, 240, 16);
    ASSERT_TRUE(Capture(window, WM_CAP_DRIVER_CONNECT, 0));
    // The rate row sends 33. Starting from 0 makes that a visible change, so a refused message
    // that still took effect would be noticed.
    ASSERT_TRUE(Capture(window, WM_CAP_SET_PREVIEWRATE, 0));
}

// What a message can change: the window's state, the driver's format, the
// frames grabbed and copied.
std::string Effects(HWND window)
{
    // The window must be known to the model, as its state is read through this pointer.
    const CaptureWindowState *state = TheCapture().StateOf(window);
    RTD_PICTURE_STATE picture;
    RtdGetPictureState(&picture);
    std::ostringstream text;
    // Covers connection, overlay, preview, its interval, the grabbed flag, copies made, format
    // width and picture frame. Taken before and after a refused message, the two texts must be
    // equal.
    text << state->connectedIndex << " " << state->overlayOn << " " << state->previewOn << " " << state->previewInterval
         << " " << state->frameGrabbed << " " << TheCapture().framesCopied << " "
         << CaptureModel::HeaderOf(TheCapture().slots[0].format).biWidth << " " << picture.frame;
    return text.str();
}

// Here the fault is tied to one message number and not to a kind. Each message is tried with
// counts 1 and 2, with a negative count, after a cancel and after a reset. Besides the answer of
// 0, the test checks that a refused message leaves no trace in the device.
TEST_F(KitTest, ACaptureMessageFaultAnswersZeroToItsCountOfThatMessageAndChangesNothing)
{
    LoadLibrary();
    HWND window = TheCapture().CreateCaptureWindow("faults", WS_CHILD, 0, 0, 32, 32, hostWindow, 0);
    ASSERT_NE(nullptr, window);
    for (const MessageRequest &r : kMessageRequests) {
        SCOPED_TRACE(r.what);
        // Entry 2 serves as the other message for all rows but its own, which takes entry 7, so
        // the two are never the same.
        const MessageRequest &other = &r == &kMessageRequests[2] ? kMessageRequests[7] : kMessageRequests[2];
        Fresh(window);
        ASSERT_TRUE(r.send(window)) << "fails without a fault";
        for (int count : {1, 2}) {
            // Must come before the fault is set: Fresh sends a connect and a preview rate itself,
            // and in those two rows it would use up the fault.
            Fresh(window);
            ASSERT_EQ(RTD_OK, RtdCaptureMessageFails(r.message, count));
            // Sent while the fault is pending. It has to succeed, and the failures counted below
            // must still all be there.
            EXPECT_TRUE(other.send(window)) << "another message took the fault";
            for (int left = count; left > 0; --left) {
                // Taken anew for each failure, after the other message has gone through, so only
                // the refused message lies between the two readings.
                const std::string before = Effects(window);
                EXPECT_FALSE(r.send(window)) << left << " to go";
                EXPECT_EQ(before, Effects(window));
            }
            EXPECT_TRUE(r.send(window)) << "still failing after " << count;
        }
        // Below 0: every one until cancelled.
        Fresh(window);
        ASSERT_EQ(RTD_OK, RtdCaptureMessageFails(r.message, -1));
        // Three failures in a row from a single setting, more than the counts tried above, show
        // that a negative count is not used up.
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(r.send(window)) << "failure " << i;
        ASSERT_EQ(RTD_OK, RtdCaptureMessageFails(r.message, 0));
        EXPECT_TRUE(r.send(window)) << "after the cancel";
        ASSERT_EQ(RTD_OK, RtdCaptureMessageFails(r.message, 3));
        // The window is not created again here, unlike after ResetTestDevices in the one-shot
        // test: RtdReset drops the fault but keeps the window in use.
        RtdReset();
        EXPECT_TRUE(r.send(window)) << "after a reset";
    }
    DestroyWindow(window);
}

// Through the library: the call that sends the message fails once with its
// result, and the next one works.
struct LibraryMessageCase {
    // The message that is made to fail, and also the name shown when a case fails.
    UINT message;
    RIVUDAZU_RESULT expected;
    // Called twice for each case: once with the fault pending, expecting the error, and once more,
    // expecting 0.
    RIVUDAZU_RESULT (*call)(const host::Library &lib);
};

// Three of the calls appear twice because they send more than one message. Setting the overlay
// asks for the capabilities too, a frame grab also copies, and a new window size reads the format
// before it is set. The result tells which of the messages was refused.
const LibraryMessageCase kLibraryMessageCases[] = {
    {WM_CAP_SET_OVERLAY, VERR_OVERLAY_SWITCH, [](const host::Library &lib) { return lib.SetKeloOverlayModeOn(1); }},
    {WM_CAP_DRIVER_GET_CAPS, VERR_GET_CAPS, [](const host::Library &lib) { return lib.SetKeloOverlayModeOn(1); }},
    {WM_CAP_SET_PREVIEW, VERR_PREVIEW_MODE, [](const host::Library &lib) { return lib.SetKeloPreviewModeOn(1, 30); }},
    {WM_CAP_SET_PREVIEWRATE, VERR_PREVIEW_RATE, [](const host::Library &lib) { return lib.SetKeloPreviewRate(25); }},
    {WM_CAP_GRAB_FRAME, VERR_GRAB_FRAME, [](const host::Library &lib) { return lib.StartKeloFrameGrab(); }},
    {WM_CAP_EDIT_COPY, VERR_CLIPBOARD_COPY, [](const host::Library &lib) { return lib.StartKeloFrameGrab(); }},
    {WM_CAP_GET_VIDEOFORMAT, VERR_GET_FORMAT, [](const host::Library &lib) { return lib.SetKeloWindowSize(200, 150); }},
    {WM_CAP_SET_VIDEOFORMAT, VERR_SET_FORMAT, [](const host::Library &lib) { return lib.SetKeloWindowSize(200, 150); }},
};

// All cases share one session, so each second call must succeed both to pass itself and to leave a
// working device for the next case.
TEST_F(KitTest, ACaptureMessageFaultFailsTheLibraryCallThatSendsIt)
{
    BringUpOnBoard();
    for (const LibraryMessageCase &c : kLibraryMessageCases) {
        SCOPED_TRACE(RtdCaptureMessageName(c.message));
        ASSERT_EQ(RTD_OK, RtdCaptureMessageFails(c.message, 1));
        EXPECT_RESULT(c.expected, c.call(lib)) << Dump();
        EXPECT_RESULT(0u, c.call(lib));
    }
}

// ---------------------------------------------------------------- records

TEST_F(KitTest, TheRecordArraysHoldWhatTheLibrarySent)
{
    BringUpOnBoard();
    ASSERT_RESULT(0u, lib.SetKeloVideoChannel(9));

    std::vector<RTD_BOARD_OPEN> opens = ReadAll(RtdBoardOpens);
    // The library opens the board once and keeps the handle through bring-up and tuning.
    ASSERT_EQ(1u, opens.size());
    EXPECT_EQ(static_cast<DWORD>(GENERIC_READ | GENERIC_WRITE), opens[0].access);
    EXPECT_EQ(static_cast<DWORD>(OPEN_EXISTING), opens[0].disposition);
    EXPECT_EQ(0, opens[0].refused);

    const BoardModel &board = TheBoard();
    std::vector<RTD_BOARD_REQUEST> requests = ReadAll(RtdBoardRequests);
    ASSERT_EQ(board.requests.size(), requests.size());
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(static_cast<DWORD>(RTD_BOARD_REQ_GET_BLOCK), requests[0].code);
    EXPECT_EQ(1, requests[0].hasOutput);
    // The control block is handed over as an address, so the output buffer is as large as a
    // pointer.
    EXPECT_EQ(sizeof(void *), requests[0].outSize);
    for (size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(board.requests[i].code, requests[i].code) << i;
        EXPECT_EQ(0, requests[i].hasInput) << i;
        EXPECT_EQ(1, requests[i].hasReturned) << i;
        EXPECT_EQ(0, requests[i].failed) << i;
    }

    // Bring-up: the mute, source, channel and picture commands; then channel 9.
    std::vector<RTD_BOARD_COMMAND> commands = ReadAll(RtdBoardCommands);
    // Equal sizes are required before the loop below, which uses one index for both lists.
    ASSERT_EQ(board.commands.size(), commands.size());
    std::vector<int> ids;
    for (const RTD_BOARD_COMMAND &command : commands) ids.push_back(command.commandId);
    EXPECT_EQ((std::vector<int>{87, 87, 86, 85, 89, 85}), ids);
    // Entries 3 and 5 of the list above are the two 85s, the channel commands: first 7 from the
    // bring-up, then 9 from the call.
    EXPECT_EQ(7u, commands[3].parameter);
    EXPECT_EQ(9u, commands[5].parameter);
    for (size_t i = 0; i < commands.size(); ++i) {
        EXPECT_EQ(board.commands[i].commandWord, commands[i].commandWord) << i;
        EXPECT_EQ(board.commands[i].statusBefore, commands[i].statusBefore) << i;
        RTD_BOARD_COMMAND one;
        ASSERT_EQ(RTD_OK, RtdBoardCommandAt(static_cast<int>(i), &one));
        // Reading a single record must give the same as reading the array. The text is compared
        // because padding bytes in the structs may differ.
        EXPECT_EQ(Fields(commands[i]), Fields(one)) << i;
    }

    HWND captureWindow = lib.GetKeloCaptureWindow();
    std::vector<RTD_CAPTURE_MESSAGE> messages = ReadAll(RtdCaptureMessages);
    ASSERT_EQ(TheCapture().messages.size(), messages.size());
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(static_cast<UINT>(WM_CAP_DRIVER_CONNECT), messages[0].message);
    // The connect message carries the driver's index, so 0 is the first slot, the same one the
    // device state reports below.
    EXPECT_EQ(0u, messages[0].wParam);
    for (size_t i = 0; i < messages.size(); ++i) {
        const CaptureMessageRecord &model = TheCapture().messages[i];
        EXPECT_EQ(captureWindow, messages[i].window) << i;
        EXPECT_EQ(model.message, messages[i].message) << i;
        EXPECT_EQ(model.wParam, messages[i].wParam) << i;
        EXPECT_EQ(model.lParam, messages[i].lParam) << i;
        RTD_CAPTURE_MESSAGE one;
        ASSERT_EQ(RTD_OK, RtdCaptureMessageAt(static_cast<int>(i), &one));
        EXPECT_EQ(Fields(messages[i]), Fields(one)) << i;
    }

    RTD_DEVICE_STATE state;
    ASSERT_EQ(RTD_OK, RtdGetDeviceState(&state));
    EXPECT_EQ(1, state.boardHandlesOpen);
    EXPECT_EQ(1, state.captureWindows);
    EXPECT_EQ(captureWindow, state.captureWindow);
    EXPECT_EQ(0, state.connectedSlot);
    // Compared with the model, so the test does not depend on whether a bring-up leaves the
    // overlay on.
    EXPECT_EQ(TheCapture().OverlayOn() ? 1 : 0, state.overlayOn);
    EXPECT_EQ(0, state.pluginLoaded);

    // Cleared records leave the devices and their scripts as they are.
    ASSERT_EQ(RTD_OK, RtdBoardCommandFails(RTD_BOARD_CMD_MUTE, 1));
    RtdClearRecords();
    EXPECT_TRUE(ReadAll(RtdBoardOpens).empty());
    EXPECT_TRUE(ReadAll(RtdBoardRequests).empty());
    EXPECT_TRUE(ReadAll(RtdBoardCommands).empty());
    EXPECT_TRUE(ReadAll(RtdCaptureMessages).empty());
    RTD_DEVICE_STATE after;
    ASSERT_EQ(RTD_OK, RtdGetDeviceState(&after));
    EXPECT_EQ(Fields(state), Fields(after));
    EXPECT_RESULT(VERR_BOARD_CALL, lib.SetKeloAudioMuteOn(1));
}

// Compares the plug-in's recorded calls with the model's list and with the single reads. The last
// call is one the plug-in was told to refuse, so an answer other than 0 is covered as well.
TEST_F(KitTest, ThePluginCallsHoldWhatTheLibrarySent)
{
    ConfigureCaptureDriver();
    ConfigurePlugin();
    LoadLibrary();
    ASSERT_RESULT(0u, BringUp(VS_TUNER_CABLE, 7));
    RtdPluginAnswer(TVPARAM_CHANNEL, 1);
    EXPECT_RESULT(TVERR_CHANNEL, lib.SetKeloVideoChannel(9));

    std::vector<RTD_PLUGIN_CALL> calls = ReadAll(RtdPluginCalls);
    // Refers to the model's live list and is no copy, so nothing may be cleared or sent while the
    // two are compared.
    const std::vector<PluginCall> &model = ThePlugin().calls;
    ASSERT_EQ(model.size(), calls.size());
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(model[i].id, calls[i].id) << i;
        EXPECT_EQ(model[i].value, calls[i].value) << i;
        EXPECT_EQ(model[i].answer, calls[i].answer) << i;
        RTD_PLUGIN_CALL one;
        ASSERT_EQ(RTD_OK, RtdPluginCallAt(static_cast<int>(i), &one));
        EXPECT_EQ(Fields(calls[i]), Fields(one)) << i;
    }
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(TVPARAM_CHANNEL, calls.back().id);
    EXPECT_EQ(9, calls.back().value);
    EXPECT_EQ(1, calls.back().answer);
    RTD_DEVICE_STATE state;
    ASSERT_EQ(RTD_OK, RtdGetDeviceState(&state));
    EXPECT_EQ(1, state.pluginLoaded);
}

// Sets one lasting failure and one one-shot fault in the middle of a session and resets. Faults
// and records must be gone, while the open board handle, the capture window and its connection
// stay, because the library still holds them.
TEST_F(KitTest, AResetDuringASessionLeavesTheLibrarysDevicesWorking)
{
    BringUpOnBoard();
    ASSERT_EQ(RTD_OK, RtdBoardCommandFails(RTD_BOARD_CMD_CHANNEL, 1));
    ASSERT_EQ(RTD_OK, RtdFailNext(RTD_FAULT_CAPTURE_OVERLAY, 1));
    RtdReset();
    EXPECT_EQ(0, RtdFaultsPending(RTD_FAULT_CAPTURE_OVERLAY));
    int count = -1;
    ASSERT_EQ(RTD_OK, RtdBoardCommands(nullptr, 0, &count));
    EXPECT_EQ(0, count);
    RTD_DEVICE_STATE state;
    ASSERT_EQ(RTD_OK, RtdGetDeviceState(&state));
    EXPECT_EQ(1, state.boardHandlesOpen);
    EXPECT_EQ(lib.GetKeloCaptureWindow(), state.captureWindow);
    EXPECT_EQ(0, state.connectedSlot);
    // Would fail if the channel script had outlived the reset; the overlay call after it checks
    // the same for the one-shot fault.
    EXPECT_RESULT(0u, lib.SetKeloVideoChannel(9));
    EXPECT_RESULT(0u, lib.SetKeloOverlayModeOn(1));
}

// ---------------------------------------------------------------- scripts

TEST_F(KitTest, TheBoardScriptRoundTripsAndReachesTheModel)
{
    LoadLibrary();  // the kit answers once the devices are in front of the library
    RTD_BOARD_SCRIPT script;
    ASSERT_EQ(RTD_OK, RtdGetBoardScript(&script));
    EXPECT_EQ(0, script.refuseOpen);
    EXPECT_EQ(RTD_LAST_STATUS_BLOCK, script.lastStatusMode);
    EXPECT_EQ(0x1Fu, script.videoSizes);
    EXPECT_EQ(1, script.inSync);
    // Copied before the fields are changed; the reset at the end of the test must bring back
    // exactly these values.
    const RTD_BOARD_SCRIPT defaults = script;

    script.refuseOpen = script.failGetBlock = script.nullBlock = 1;
    script.badHeadMagic = script.badTailMagic = 1;
    script.lastStatusMode = RTD_LAST_STATUS_ANSWER;
    script.lastStatusAnswer = 0x70044013;
    script.failVideoSizes = script.videoSizesNoWrite = 1;
    script.videoSizes = 0x5;
    script.inSync = 0;
    script.writeStatusOnCaptureConnect = 1;
    script.statusOnCaptureConnect = 0x42;
    script.answerDelay = RTD_MAX_DELAY;
    ASSERT_EQ(RTD_OK, RtdSetBoardScript(&script));
    RTD_BOARD_SCRIPT back;
    ASSERT_EQ(RTD_OK, RtdGetBoardScript(&back));
    EXPECT_EQ(Fields(script), Fields(back));
    const BoardModel &board = TheBoard();
    EXPECT_TRUE(board.refuseOpen && board.failGetBlock && board.nullBlock && board.badHeadMagic && board.badTailMagic &&
                board.failVideoSizes && board.videoSizesNoWrite && board.writeStatusOnCaptureConnect);
    EXPECT_TRUE(board.lastStatusMode == BoardModel::LastStatus::Answer);
    EXPECT_EQ(0x70044013u, board.lastStatusAnswer);
    EXPECT_EQ(0x5u, board.videoSizes);
    // The model has no field for sync. inSync is kept as the reply to the signal lock command, so
    // 0 in the script becomes a reply of 0.
    EXPECT_EQ(0u, board.commandReply.at(BOARD_CMD_SIGNAL_LOCK));
    EXPECT_EQ(0x42u, board.statusOnCaptureConnect);
    EXPECT_EQ(static_cast<DWORD>(RTD_MAX_DELAY), board.answerDelay);

    // Per command: set, then taken back.
    ASSERT_EQ(RTD_OK, RtdBoardCommandFails(0, 1));
    ASSERT_EQ(RTD_OK, RtdBoardCommandStatus(255, 0x7));
    ASSERT_EQ(RTD_OK, RtdBoardCommandKeepsStatus(RTD_BOARD_CMD_MUTE, 1));
    ASSERT_EQ(RTD_OK, RtdBoardCommandReply(RTD_BOARD_CMD_SOURCE, 1, 0x99));
    EXPECT_EQ(1u, board.failCommand.count(0));
    EXPECT_EQ(0x7u, board.commandStatus.at(255));
    EXPECT_EQ(1u, board.keepStatus.count(RTD_BOARD_CMD_MUTE));
    EXPECT_EQ(0x99u, board.commandReply.at(RTD_BOARD_CMD_SOURCE));
    // A flag of 0 removes the entry and does not store a false, which is why the containers must
    // be empty again and not just hold other values.
    ASSERT_EQ(RTD_OK, RtdBoardCommandFails(0, 0));
    ASSERT_EQ(RTD_OK, RtdBoardCommandKeepsStatus(RTD_BOARD_CMD_MUTE, 0));
    ASSERT_EQ(RTD_OK, RtdBoardCommandReply(RTD_BOARD_CMD_SOURCE, 0, 0));
    EXPECT_TRUE(board.failCommand.empty());
    EXPECT_TRUE(board.keepStatus.empty());
    EXPECT_EQ(0u, board.commandReply.count(RTD_BOARD_CMD_SOURCE));
    // The same link the other way round: setting the reply of the signal lock command to 1 makes
    // the script read inSync as 1 again.
    ASSERT_EQ(RTD_OK, RtdBoardCommandReply(RTD_BOARD_CMD_SIGNAL_LOCK, 1, 1));
    ASSERT_EQ(RTD_OK, RtdGetBoardScript(&back));
    EXPECT_EQ(1, back.inSync);

    RtdReset();
    ASSERT_EQ(RTD_OK, RtdGetBoardScript(&back));
    EXPECT_EQ(Fields(defaults), Fields(back));
    // The status for command 255 was never taken back above, so only the reset can have removed
    // it.
    EXPECT_TRUE(board.commandStatus.empty());
}

// Takes a capture slot through the kit and back, at the edges: a name without a terminator, a name
// too long for the struct, and a format that is rebuilt only when the size asked for changes.
TEST_F(KitTest, CaptureSlotsRoundTripWithBoundedNamesAndRebuiltFormats)
{
    LoadLibrary();  // the kit answers once the devices are in front of the library
    RTD_CAPTURE_SLOT slot;
    ASSERT_EQ(RTD_OK, RtdGetCaptureSlot(0, &slot));
    EXPECT_EQ(1, slot.present);
    EXPECT_STREQ(RTD_STANDARD_DRIVER_NAME, slot.name);
    EXPECT_STREQ("1.0", slot.version);
    EXPECT_EQ(1, slot.connects);
    EXPECT_EQ(1, slot.hasOverlay);
    EXPECT_EQ(320, slot.width);
    EXPECT_EQ(240, slot.height);
    EXPECT_EQ(16, slot.bitCount);
    // Slot 9 is the last one, as 10 is refused in the bad-use table; it is empty by default.
    ASSERT_EQ(RTD_OK, RtdGetCaptureSlot(9, &slot));
    EXPECT_EQ(0, slot.present);

    // A name without a terminator is read to RTD_NAME_SIZE - 1 bytes.
    std::memset(&slot, 0, sizeof slot);
    slot.present = slot.connects = slot.hasOverlay = 1;
    // Fills the whole array and leaves no terminator, so the kit has to stop at the bound by
    // itself.
    std::memset(slot.name, 'N', sizeof slot.name);
    std::strcpy(slot.version, "2.5");
    slot.overlayRefused = slot.grabFails = 1;
    slot.formatSizeOverride = 12;
    slot.width = 640;
    slot.height = 480;
    slot.bitCount = 24;
    slot.answerDelay = 20;
    ASSERT_EQ(RTD_OK, RtdSetCaptureSlot(3, &slot));
    // A reference into the model, so the checks further down see each later change of slot 3
    // without fetching it again.
    const CaptureDriverSlot &model = TheCapture().slots[3];
    EXPECT_EQ(std::string(RTD_NAME_SIZE - 1, 'N'), model.name);
    EXPECT_EQ("2.5", model.version);
    EXPECT_TRUE(model.overlayRefused && model.grabFails && !model.previewRefused);
    EXPECT_EQ(20u, model.answerDelay);
    EXPECT_EQ(CaptureModel::MakeFormat(640, 480, 24), model.format);

    RTD_CAPTURE_SLOT back;
    ASSERT_EQ(RTD_OK, RtdGetCaptureSlot(3, &back));
    std::memset(slot.name, 'N', RTD_NAME_SIZE - 1);
    // What comes back is cut by one character to make room for the terminator, so the expected
    // struct is changed the same way before comparing.
    slot.name[RTD_NAME_SIZE - 1] = '\0';
    EXPECT_EQ(Fields(slot), Fields(back));

    // The same size keeps a format the library set; another size rebuilds it.
    std::vector<BYTE> librarySet = CaptureModel::MakeFormat(640, 480, 24, 3);
    // The extra argument makes this format differ from the plain 640 by 480 one, so finding it
    // unchanged after the set proves it was kept and not rebuilt to the same bytes.
    TheCapture().slots[3].format = librarySet;
    ASSERT_EQ(RTD_OK, RtdSetCaptureSlot(3, &back));
    EXPECT_EQ(librarySet, model.format);
    // From 640x480 to 640x240: one changed dimension is enough for a rebuild, and the special
    // format is lost.
    back.height = 240;
    ASSERT_EQ(RTD_OK, RtdSetCaptureSlot(3, &back));
    EXPECT_EQ(CaptureModel::MakeFormat(640, 240, 24), model.format);

    // A longer model name is cut, terminated.
    TheCapture().slots[3].name = std::string(200, 'x');
    // The name of 200 characters comes back as its first RTD_NAME_SIZE - 1, with a terminator
    // behind them.
    ASSERT_EQ(RTD_OK, RtdGetCaptureSlot(3, &back));
    EXPECT_EQ(std::string(RTD_NAME_SIZE - 1, 'x'), std::string(back.name));

    RtdCaptureFailCreateWindow(1);
    // This switch belongs to the model as a whole and not to a slot, so its reset is checked
    // separately.
    EXPECT_TRUE(TheCapture().failCreateWindow);
    RtdReset();
    EXPECT_FALSE(TheCapture().failCreateWindow);
    ASSERT_EQ(RTD_OK, RtdGetCaptureSlot(3, &back));
    EXPECT_EQ(0, back.present);
}

// ----------------------------------------------------------------- bad use

// What a failed call must leave alone: every script and fault.
std::string ScriptState()
{
    // Everything is collected into one text, so a single comparison shows whether a refused call
    // changed something and prints what.
    std::string state;
    RTD_BOARD_SCRIPT board;
    RtdGetBoardScript(&board);
    state += Fields(board) + "\n";
    for (int i = 0; i < RTD_CAPTURE_SLOTS; ++i) {
        RTD_CAPTURE_SLOT slot;
        RtdGetCaptureSlot(i, &slot);
        state += Fields(slot) + "\n";
    }
    for (int kind = 0; kind < RTD_FAULT_KINDS; ++kind) state += std::to_string(RtdFaultsPending(kind)) + ",";
    const BoardModel &b = TheBoard();
    // For the per-command settings the number of entries is enough here: an id outside the range
    // that was stored after all would add an entry.
    state += std::to_string(b.failCommand.size()) + "," + std::to_string(b.failCommandNext.size()) + "," +
             std::to_string(b.commandStatus.size()) + "," + std::to_string(b.keepStatus.size()) + "," +
             std::to_string(b.commandReply.size());
    state += "," + std::to_string(TheCapture().failMessage.size()) + "," +
             std::to_string(TheSignals().inputsWithoutSignal.size()) + "," +
             std::to_string(TheSignals().channelsWithoutLock.size()) + "," + std::to_string(ThePlugin().answerDelay);
    return state;
}

// One wrong call and the result it must give. The test runs them all in one board session, so a
// row may count on recorded requests, commands and messages, and on no plug-in calls.
struct BadUse {
    const char *what;
    RTD_RESULT expected;
    // Makes the call; `out` (sentinel bytes) is where it may wrongly write.
    RTD_RESULT (*call)(void *out);
};

const int kSmall = 1;  // fewer than the records of the session below

const BadUse kBadUses[] = {
    {"opens: null count", RTD_ERR_NULL_POINTER,
     [](void *out) { return RtdBoardOpens(static_cast<RTD_BOARD_OPEN *>(out), 8, nullptr); }},
    {"requests: null records with a capacity", RTD_ERR_NULL_POINTER,
     [](void *) {
         int count;
         return RtdBoardRequests(nullptr, 4, &count);
     }},
    {"requests: too small", RTD_ERR_BUFFER_TOO_SMALL,
     [](void *out) {
         int count;
         return RtdBoardRequests(static_cast<RTD_BOARD_REQUEST *>(out), kSmall, &count);
     }},
    {"commands: too small", RTD_ERR_BUFFER_TOO_SMALL,
     [](void *out) {
         int count;
         return RtdBoardCommands(static_cast<RTD_BOARD_COMMAND *>(out), kSmall, &count);
     }},
    {"commands: negative capacity", RTD_ERR_BUFFER_TOO_SMALL,
     [](void *out) {
         // A negative capacity counts as too small; it must not be taken for a large unsigned
         // number.
         int count;
         return RtdBoardCommands(static_cast<RTD_BOARD_COMMAND *>(out), -1, &count);
     }},
    {"messages: too small", RTD_ERR_BUFFER_TOO_SMALL,
     [](void *out) {
         int count;
         return RtdCaptureMessages(static_cast<RTD_CAPTURE_MESSAGE *>(out), kSmall, &count);
     }},
    {"plugin calls: null count", RTD_ERR_NULL_POINTER, [](void *) { return RtdPluginCalls(nullptr, 0, nullptr); }},
    {"command at -1", RTD_ERR_OUT_OF_RANGE,
     [](void *out) { return RtdBoardCommandAt(-1, static_cast<RTD_BOARD_COMMAND *>(out)); }},
    {"command past the last", RTD_ERR_OUT_OF_RANGE,
     [](void *out) {
         // The size is read when the row runs and not when the table is built, which is before any
         // session exists. It is the first index past the last command.
         return RtdBoardCommandAt(static_cast<int>(TheBoard().commands.size()), static_cast<RTD_BOARD_COMMAND *>(out));
     }},
    {"command at: null record", RTD_ERR_NULL_POINTER, [](void *) { return RtdBoardCommandAt(0, nullptr); }},
    {"message past the last", RTD_ERR_OUT_OF_RANGE,
     [](void *out) {
         return RtdCaptureMessageAt(static_cast<int>(TheCapture().messages.size()),
                                    static_cast<RTD_CAPTURE_MESSAGE *>(out));
     }},
    {"plugin call at 0 of none", RTD_ERR_OUT_OF_RANGE,
     [](void *out) { return RtdPluginCallAt(0, static_cast<RTD_PLUGIN_CALL *>(out)); }},
    {"slot 10", RTD_ERR_OUT_OF_RANGE,
     [](void *out) { return RtdGetCaptureSlot(10, static_cast<RTD_CAPTURE_SLOT *>(out)); }},
    {"slot -1", RTD_ERR_OUT_OF_RANGE,
     [](void *out) { return RtdGetCaptureSlot(-1, static_cast<RTD_CAPTURE_SLOT *>(out)); }},
    {"get slot: null", RTD_ERR_NULL_POINTER, [](void *) { return RtdGetCaptureSlot(0, nullptr); }},
    {"set slot 10", RTD_ERR_OUT_OF_RANGE,
     [](void *) {
         RTD_CAPTURE_SLOT slot;
         RtdGetCaptureSlot(0, &slot);
         // The struct comes from a valid slot, so only the index is wrong. The changed width would
         // show in ScriptState if it landed in some slot after all.
         slot.width = 1;
         return RtdSetCaptureSlot(10, &slot);
     }},
    {"set slot: null", RTD_ERR_NULL_POINTER, [](void *) { return RtdSetCaptureSlot(0, nullptr); }},
    {"get board script: null", RTD_ERR_NULL_POINTER, [](void *) { return RtdGetBoardScript(nullptr); }},
    {"set board script: null", RTD_ERR_NULL_POINTER, [](void *) { return RtdSetBoardScript(nullptr); }},
    {"set board script: unknown last-status mode", RTD_ERR_OUT_OF_RANGE,
     [](void *) {
         RTD_BOARD_SCRIPT script;
         RtdGetBoardScript(&script);
         // A valid change next to the wrong one: the script must be refused as a whole, and this
         // field must not reach the board either.
         script.refuseOpen = 1;
         script.lastStatusMode = RTD_LAST_STATUS_NO_WRITE + 1;
         return RtdSetBoardScript(&script);
     }},
    {"command fails: id 256", RTD_ERR_OUT_OF_RANGE, [](void *) { return RtdBoardCommandFails(256, 1); }},
    {"command fails next: id 256", RTD_ERR_OUT_OF_RANGE, [](void *) { return RtdBoardCommandFailsNext(256, 1); }},
    {"command fails next: id -1", RTD_ERR_OUT_OF_RANGE, [](void *) { return RtdBoardCommandFailsNext(-1, 1); }},
    {"command fails next: negative count", RTD_ERR_OUT_OF_RANGE,
     [](void *) { return RtdBoardCommandFailsNext(RTD_BOARD_CMD_CHANNEL, -1); }},
    {"command status: id -1", RTD_ERR_OUT_OF_RANGE, [](void *) { return RtdBoardCommandStatus(-1, 1); }},
    {"command keeps status: id 256", RTD_ERR_OUT_OF_RANGE, [](void *) { return RtdBoardCommandKeepsStatus(256, 1); }},
    {"command reply: id 1000", RTD_ERR_OUT_OF_RANGE, [](void *) { return RtdBoardCommandReply(1000, 1, 5); }},
    {"fail next: kind past the last", RTD_ERR_OUT_OF_RANGE, [](void *) { return RtdFailNext(RTD_FAULT_KINDS, 1); }},
    {"fail next: kind -1", RTD_ERR_OUT_OF_RANGE, [](void *) { return RtdFailNext(-1, 1); }},
    {"fail next: negative count", RTD_ERR_OUT_OF_RANGE,
     [](void *) { return RtdFailNext(RTD_FAULT_BOARD_COMMAND, -1); }},
    {"set board script: a delay too long", RTD_ERR_OUT_OF_RANGE,
     [](void *) {
         RTD_BOARD_SCRIPT script;
         RtdGetBoardScript(&script);
         // Here too, a valid change goes along with the delay one above the limit, to show that
         // nothing is taken over in part.
         script.refuseOpen = 1;
         script.answerDelay = RTD_MAX_DELAY + 1;
         return RtdSetBoardScript(&script);
     }},
    {"set slot: a delay too long", RTD_ERR_OUT_OF_RANGE,
     [](void *) {
         RTD_CAPTURE_SLOT slot;
         RtdGetCaptureSlot(4, &slot);
         slot.present = 1;
         // The largest 32-bit value. Read as a signed number it would be -1 and slip under the
         // limit, so the check has to be unsigned.
         slot.answerDelay = 0xFFFFFFFF;
         return RtdSetCaptureSlot(4, &slot);
     }},
    {"plugin delay too long", RTD_ERR_OUT_OF_RANGE, [](void *) { return RtdPluginAnswerDelay(RTD_MAX_DELAY + 1); }},
    {"message fails: below the capture messages", RTD_ERR_OUT_OF_RANGE,
     [](void *) { return RtdCaptureMessageFails(WM_CAP_START - 1, 1); }},
    {"message fails: past the capture messages", RTD_ERR_OUT_OF_RANGE,
     [](void *) { return RtdCaptureMessageFails(WM_CAP_START + 201, -1); }},
    {"message fails: a paint", RTD_ERR_OUT_OF_RANGE, [](void *) { return RtdCaptureMessageFails(WM_PAINT, 1); }},
    {"input signal: input 5", RTD_ERR_OUT_OF_RANGE, [](void *) { return RtdInputSignal(5, 0); }},
    {"input signal: input -1", RTD_ERR_OUT_OF_RANGE, [](void *) { return RtdInputSignal(-1, 0); }},
    {"device state: null", RTD_ERR_NULL_POINTER, [](void *) { return RtdGetDeviceState(nullptr); }},
    {"dump: null needed", RTD_ERR_NULL_POINTER,
     [](void *out) { return RtdDumpRecords(static_cast<char *>(out), 64, nullptr); }},
    {"dump: null text with a size", RTD_ERR_NULL_POINTER,
     [](void *) {
         int needed;
         return RtdDumpRecords(nullptr, 64, &needed);
     }},
    {"dump: too small", RTD_ERR_BUFFER_TOO_SMALL,
     [](void *out) {
         int needed;
         return RtdDumpRecords(static_cast<char *>(out), 16, &needed);
     }},
};

// Runs the whole table and looks for three things after each row: the result, the untouched output
// buffer, and the unchanged scripts and faults.
TEST_F(KitTest, BadUseGetsItsResultAndWritesNothing)
{
    BringUpOnBoard();
    // The rows with a capacity of kSmall are only too small if more records than that exist, so
    // this is made sure of before the table runs.
    ASSERT_GT(TheBoard().requests.size(), static_cast<size_t>(kSmall));
    ASSERT_GT(TheBoard().commands.size(), static_cast<size_t>(kSmall));
    ASSERT_GT(TheCapture().messages.size(), static_cast<size_t>(kSmall));
    const std::string scripts = ScriptState();
    for (const BadUse &use : kBadUses) {
        SCOPED_TRACE(use.what);
        unsigned char out[512];
        // Filled again for every row, so a stray write is blamed on the row that made it.
        std::memset(out, kSentinel, sizeof out);
        const RTD_RESULT result = use.call(out);
        EXPECT_EQ(use.expected, result) << RtdResultName(result);
        EXPECT_TRUE(AllSentinel(out, sizeof out));
        EXPECT_EQ(scripts, ScriptState());
    }
    // This call returns a number and not a result code, so an unknown kind simply has 0 faults
    // pending.
    EXPECT_EQ(0, RtdFaultsPending(RTD_FAULT_KINDS));
    EXPECT_EQ(0, RtdFaultsPending(-1));
}

// A caller can learn the needed size from a failed read: the count is written for a buffer that is
// too small, and also for a missing buffer with a capacity.
TEST_F(KitTest, AnUndersizedReadStillTellsTheCount)
{
    BringUpOnBoard();
    RTD_BOARD_COMMAND one;
    int count = -1;
    EXPECT_EQ(RTD_ERR_BUFFER_TOO_SMALL, RtdBoardCommands(&one, 1, &count));
    EXPECT_EQ(static_cast<int>(TheBoard().commands.size()), count);
    count = -1;
    EXPECT_EQ(RTD_ERR_NULL_POINTER, RtdCaptureMessages(nullptr, 3, &count));
    EXPECT_EQ(static_cast<int>(TheCapture().messages.size()), count);
    RTD_PLUGIN_CALL call;
    int none = -1;
    // A capacity of 0 only asks for the count, even when a buffer is given. Without a plug-in
    // there are no calls, so 0 must replace the -1.
    EXPECT_EQ(RTD_OK, RtdPluginCalls(&call, 0, &none));
    EXPECT_EQ(0, none);
}

// Numbers that are no result, on either side of the known ones, get "?" and not null, so the name
// can be printed without a check.
TEST_F(KitTest, ResultsHaveTheirNames)
{
    const struct {
        RTD_RESULT result;
        const char *name;
    } names[] = {
        {RTD_OK, "RTD_OK"},
        {RTD_ERR_NOT_LOADED, "RTD_ERR_NOT_LOADED"},
        {RTD_ERR_ALREADY_INSTALLED, "RTD_ERR_ALREADY_INSTALLED"},
        {RTD_ERR_NOT_INSTALLED, "RTD_ERR_NOT_INSTALLED"},
        {RTD_ERR_NULL_POINTER, "RTD_ERR_NULL_POINTER"},
        {RTD_ERR_BUFFER_TOO_SMALL, "RTD_ERR_BUFFER_TOO_SMALL"},
        {RTD_ERR_OUT_OF_RANGE, "RTD_ERR_OUT_OF_RANGE"},
        {RTD_ERR_BIND_FAILED, "RTD_ERR_BIND_FAILED"},
        {RTD_ERR_REGISTRY, "RTD_ERR_REGISTRY"},
        {RTD_ERR_NOTHING_SAVED, "RTD_ERR_NOTHING_SAVED"},
        {10, "?"},
        {-1, "?"},
    };
    for (const auto &n : names) EXPECT_STREQ(n.name, RtdResultName(n.result)) << n.result;
}

TEST_F(KitTest, CaptureMessagesHaveTheirNames)
{
    EXPECT_STREQ("WM_CAP_DRIVER_CONNECT", RtdCaptureMessageName(WM_CAP_DRIVER_CONNECT));
    EXPECT_STREQ("WM_CAP_SET_PREVIEWRATE", RtdCaptureMessageName(WM_CAP_SET_PREVIEWRATE));
    EXPECT_STREQ("WM_CAP_GRAB_FRAME", RtdCaptureMessageName(WM_CAP_GRAB_FRAME));
    // Unlike RtdResultName, an unknown message gives null here, so a caller has to test the name
    // before printing it.
    EXPECT_EQ(nullptr, RtdCaptureMessageName(WM_PAINT));
}

// ------------------------------------------------------------------- dump

TEST_F(KitTest, TheDumpNamesWhatHappenedAndNeverOverruns)
{
    BringUpOnBoard();
    ASSERT_EQ(RTD_OK, RtdFailNext(RTD_FAULT_BOARD_COMMAND, 1));
    EXPECT_RESULT(VERR_BOARD_CALL, lib.SetKeloVideoChannel(9));
    // Never used up, so it is still pending when the dump is made and must appear in it; the
    // command fault above was spent by the tune.
    ASSERT_EQ(RTD_OK, RtdFailNext(RTD_FAULT_CAPTURE_GRAB, 2));

    int needed = 0;
    ASSERT_EQ(RTD_OK, RtdDumpRecords(nullptr, 0, &needed));
    ASSERT_GT(needed, 1);
    const size_t size = static_cast<size_t>(needed);
    const size_t guard = 16;
    // The bytes behind the reported size are there to catch a write past the end.
    std::vector<char> buffer(size + guard);

    // One byte short: nothing written, not even past the size.
    std::memset(buffer.data(), kSentinel, buffer.size());
    int again = 0;
    EXPECT_EQ(RTD_ERR_BUFFER_TOO_SMALL, RtdDumpRecords(buffer.data(), needed - 1, &again));
    EXPECT_EQ(needed, again);
    EXPECT_TRUE(AllSentinel(buffer.data(), buffer.size()));

    // Exactly the size: the text, terminated in its last byte, nothing after.
    ASSERT_EQ(RTD_OK, RtdDumpRecords(buffer.data(), needed, &again));
    EXPECT_EQ('\0', buffer[size - 1]);
    // The first terminator is the one in the last byte, so the reported size is exact and the text
    // holds no zero byte inside.
    EXPECT_EQ(size - 1, std::strlen(buffer.data()));
    EXPECT_TRUE(AllSentinel(buffer.data() + size, guard));

    const std::string text = buffer.data();
    // 0xC0000000 is read and write access together, and disposition 3 is OPEN_EXISTING. Entries
    // that would go on with a handle or a word from the device stop before it, since that value is
    // not fixed.
    for (const char *expected : {
             "board open access=0xC0000000 share=0x0 disposition=3 flags=0x0 opened\n",
             "board request 0x55BC GET_BLOCK in=none out=",
             "board request 0x55BB COMMAND in=none out=none returned=yes -> failed\n",
             "board command 85 CHANNEL parameter=0x00000007 word=",
             "board command 85 CHANNEL parameter=0x00000009 word=",
             "board command 87 MUTE ",
             "capture WM_CAP_DRIVER_CONNECT window=",
             "capture WM_CAP_SET_OVERLAY window=",
             "state board-handles=1 ",
             "connected-slot=0 ",
             "fault CAPTURE_GRAB pending=2\n",
         }) {
        EXPECT_NE(std::string::npos, text.find(expected)) << expected << "\nin:\n" << text;
    }
    // One line per record, the state and the pending fault.
    const size_t records = TheBoard().opens.size() + TheBoard().requests.size() + TheBoard().commands.size() +
                           TheCapture().messages.size() + ThePlugin().calls.size() + TheTrace().lines.size();
    // Ten records would make twelve line ends. An extra or missing line is therefore found even if
    // all the texts above are present; with nothing scripted there are no script lines to count.
    EXPECT_EQ(records + 2, static_cast<size_t>(std::count(text.begin(), text.end(), '\n'))) << text;
}

TEST_F(KitTest, TheDumpShowsPluginCalls)
{
    ConfigureCaptureDriver();
    ConfigurePlugin();
    LoadLibrary();
    ASSERT_RESULT(0u, BringUp(VS_TUNER_CABLE, 7));
    const std::string text = Dump();
    // The 7 is the channel given to BringUp, and the 0 behind the arrow is the plug-in's answer
    // for accepted.
    EXPECT_NE(std::string::npos, text.find("plugin SetTVParam(2, 7) -> 0\n")) << text;
    EXPECT_NE(std::string::npos, text.find("plugin-loaded=yes")) << text;
}

// Changes settings of every device, some of them back again, and expects a script line for each
// one that differs from its reset value. The lines are also counted, so a setting that is back at
// its default must not be listed.
TEST_F(KitTest, TheDumpNamesEveryKnobOffItsResetValueAndNoOther)
{
    LoadLibrary();  // the kit answers once the devices are in front of the library
    EXPECT_EQ(std::string::npos, Dump().find("script ")) << Dump();

    RTD_BOARD_SCRIPT board;
    ASSERT_EQ(RTD_OK, RtdGetBoardScript(&board));
    board.lastStatusMode = RTD_LAST_STATUS_FAIL;
    board.videoSizes = 7;
    board.inSync = 0;
    ASSERT_EQ(RTD_OK, RtdSetBoardScript(&board));
    RTD_CAPTURE_SLOT slot;
    ASSERT_EQ(RTD_OK, RtdGetCaptureSlot(2, &slot));
    slot.present = 1;
    std::strcpy(slot.name, "Second");
    slot.width = 640;  // the format: the library's to change, not dumped
    slot.answerDelay = 15;
    ASSERT_EQ(RTD_OK, RtdSetCaptureSlot(2, &slot));
    // The struct still holds the three changes made above. A set replaces the whole script, so
    // sending it again with a delay keeps them.
    board.answerDelay = 40;
    ASSERT_EQ(RTD_OK, RtdSetBoardScript(&board));
    ASSERT_EQ(RTD_OK, RtdInputSignal(3, 0));
    ASSERT_EQ(RTD_OK, RtdInputSignal(1, 0));
    ASSERT_EQ(RTD_OK, RtdInputSignal(1, 1));  // back to the default: not dumped
    // A negative channel number is accepted, unlike a negative input, and is dumped with its sign.
    ASSERT_EQ(RTD_OK, RtdChannelLock(-7, 0));
    ASSERT_EQ(RTD_OK, RtdPluginAnswerDelay(5));
    ASSERT_EQ(RTD_OK, RtdCaptureMessageFails(WM_CAP_SET_OVERLAY, 2));
    // The last message number that is accepted, as 201 is refused in the bad-use table. It has no
    // name, so the dump shows it as 0x0400 + 200 = 0x04C8, and the negative count as "every".
    ASSERT_EQ(RTD_OK, RtdCaptureMessageFails(WM_CAP_START + 200, -1));
    ASSERT_EQ(RTD_OK, RtdCaptureMessageFails(WM_CAP_GRAB_FRAME, 1));
    ASSERT_EQ(RTD_OK, RtdCaptureMessageFails(WM_CAP_GRAB_FRAME, 0));  // cancelled: not dumped
    ASSERT_EQ(RTD_OK, RtdBoardCommandFailsNext(RTD_BOARD_CMD_CHANNEL, 2));
    // Command 200 has no name in the dump and is shown by its number, while the channel command
    // above is shown by name.
    ASSERT_EQ(RTD_OK, RtdBoardCommandFailsNext(200, 1));
    ASSERT_EQ(RTD_OK, RtdBoardCommandFailsNext(RTD_BOARD_CMD_MUTE, 1));
    ASSERT_EQ(RTD_OK, RtdBoardCommandFailsNext(RTD_BOARD_CMD_MUTE, 0));  // cancelled: not dumped

    const std::string text = Dump();
    // Each text ends with its line end, so a value with something behind it, such as 40 printed as
    // 400, does not match. The order of the lines is not checked.
    const std::vector<std::string> expected = {
        "script board lastStatusMode=2\n",
        "script board videoSizes=0x7\n",
        "script board inSync=0\n",
        "script board answerDelay=40\n",
        "script capture slot 2 present=1\n",
        "script capture slot 2 name=\"Second\"\n",
        "script capture slot 2 answerDelay=15\n",
        "script input 3 signal=none\n",
        "script channel -7 lock=none\n",
        "script plugin answerDelay=5\n",
        "script capture WM_CAP_SET_OVERLAY fails=2\n",
        "script capture message 0x04C8 fails=every\n",
        "script command CHANNEL fails=2\n",
        "script command 200 fails=1\n",
    };
    for (const std::string &line : expected) EXPECT_NE(std::string::npos, text.find(line)) << line << "in:\n" << text;
    size_t lines = 0;
    // Counts every "script " in the dump. With 14 lines expected and each of them found above, a
    // fifteenth would be a setting that should not be there.
    for (size_t at = text.find("script "); at != std::string::npos; at = text.find("script ", at + 1)) ++lines;
    EXPECT_EQ(expected.size(), lines) << text;

    RtdReset();
    EXPECT_EQ(std::string::npos, Dump().find("script ")) << Dump();
}

}  // namespace
