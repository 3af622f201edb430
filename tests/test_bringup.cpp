// test_bringup.cpp - InitKeloVideo and DeInitKeloVideo as a host sees them:
// the walk-throughs on both back ends, the short path, the failure table and
// the final status check, with nothing of the library left after teardown.
#include "tests/fixture.h"
#include "tests/tuner_fixture.h"
#include "tests/video_fixture.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

const LONG kWidth = 320;
const LONG kHeight = 240;

// What InitKeloVideo leaves when it succeeds: both windows shown, the parent
// window a child of the host at the bottom of its z-order (below `sibling`),
// the capture window inside it at the bottom of its.
void ExpectVideoShown(HWND host, HWND sibling, HWND parent, HWND capture)
{
    ASSERT_TRUE(parent != nullptr && IsWindow(parent)) << "no video parent window";
    ASSERT_TRUE(capture != nullptr && IsWindow(capture)) << "no capture window";
    EXPECT_EQ(GetParent(parent), host);
    EXPECT_EQ(GetParent(capture), parent);
    EXPECT_TRUE(IsWindowVisible(parent));
    EXPECT_TRUE(IsWindowVisible(capture));
    std::vector<HWND> hostChildren = host::ChildrenTopFirst(host);
    ASSERT_EQ(hostChildren.size(), 2u) << "host children: the sibling and the video parent window";
    EXPECT_EQ(hostChildren.front(), sibling) << "the video parent window is not at the bottom of the z-order";
    EXPECT_EQ(hostChildren.back(), parent);
    std::vector<HWND> parentChildren = host::ChildrenTopFirst(parent);
    ASSERT_FALSE(parentChildren.empty());
    EXPECT_EQ(parentChildren.back(), capture) << "the capture window is not at the bottom of the z-order";
}

// The capture window as the bring-up asks for it.
void ExpectCaptureWindowCreation(const CaptureWindowCreation &creation, HWND parent, LONG width, LONG height)
{
    EXPECT_EQ(creation.title, "Capture Window");
    EXPECT_EQ(creation.style, 0x58000000u) << std::hex << "style 0x" << creation.style;
    EXPECT_EQ(creation.x, 0);
    EXPECT_EQ(creation.y, 0);
    EXPECT_EQ(creation.width, width);
    EXPECT_EQ(creation.height, height);
    EXPECT_EQ(creation.parent, parent);
    EXPECT_EQ(creation.id, 1);
}

std::vector<std::string> ConnectTrace(const std::string &name, int index, LONG width, LONG height, int bits)
{
    const long size = static_cast<long>(width) * height * bits / 8;
    return {
        "Rivudazu: device'" + name + "'\n",
        "Rivudazu:Opening device " + std::to_string(index) + "\n",
        "Rivudazu: Connected: " + name + "\n",
        "old biCompression = 0x0, old biBitCount = " + std::to_string(bits) + "\n",
        "old biSizeImage = " + std::to_string(size) + "\n",
        "new biCompression = 0x0, new biBitCount = " + std::to_string(bits) + "\n",
        "new biSizeImage = " + std::to_string(size) + "\n",
    };
}

class BringUpTest : public VideoTest {};

// ------------------------------------------------------------ walk-throughs

// The walk-through bring-up: a sibling in the host window first, then
// InitKeloVideo with a tuner source, channel 7 and the standard rectangle.
class WalkThroughTest : public BringUpTest {
protected:
    // The back ends as the capture window found them when a message came.
    struct AtMessage {
        bool boardOpen;
        bool pluginLoaded;
    };

    void BringUpAndExpectShown(bool withPlugin)
    {
        Prepare(withPlugin);
        AddSibling();
        host::ClearTrace();

        ASSERT_RESULT(lib.InitKeloVideo(hostWindow, 0, 0, kWidth, kHeight, VS_TUNER_CABLE, 0, 0, 7), 0u);

        HWND parent = lib.GetKeloVideoParentWindow();
        HWND capture = lib.GetKeloCaptureWindow();
        ExpectVideoShown(hostWindow, sibling, parent, capture);
        ASSERT_EQ(TheCapture().creations.size(), 1u);
        ExpectCaptureWindowCreation(TheCapture().creations[0], parent, kWidth, kHeight);
        EXPECT_EQ(capture, TheCapture().window);
    }

    // The capture window: connect, format, preview then overlay, and the
    // overlay message after the tune; the connect traced on the way.
    void ExpectConnected()
    {
        std::vector<CapMsg> expected = ConnectMessages(0);
        expected.push_back({WM_CAP_SET_OVERLAY, 1});
        EXPECT_EQ(CapMessages(), expected);
        EXPECT_EQ(TheCapture().ConnectedIndex(), 0);
        EXPECT_TRUE(TheCapture().OverlayOn());
        std::vector<std::string> pieces = Pieces();
        EXPECT_TRUE(HasRun(pieces, ConnectTrace(kTestDriverName, 0, kWidth, kHeight, 16))) << ShowPieces(pieces);
    }

    // Teardown sends the capture window only the disconnect, after the board
    // device is closed and the plug-in unloaded, and while the capture window
    // still lives (its parent is destroyed after).
    void TakeDownInOrder(const char *when)
    {
        const size_t beforeTeardown = TheCapture().messages.size();
        TheCapture().onMessage = [this](const CaptureMessageRecord &) {
            seen.push_back(AtMessage{TheBoard().IsOpen(), !pluginName.empty() && ThePlugin().Loaded(pluginName)});
        };
        TakeDownAndCheck(when);
        EXPECT_EQ(CapMessages(beforeTeardown), (std::vector<CapMsg>{{WM_CAP_DRIVER_DISCONNECT, 0}}));
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_FALSE(seen[0].boardOpen) << "the capture driver was disconnected before the board device was closed";
        EXPECT_FALSE(seen[0].pluginLoaded) << "the capture driver was disconnected before the plug-in was unloaded";
        TheCapture().onMessage = nullptr;
    }

    void TearDown() override
    {
        TheCapture().onMessage = nullptr;
        BringUpTest::TearDown();
    }

    std::vector<AtMessage> seen;
};

TEST_F(WalkThroughTest, BoardRoute)
{
    BringUpAndExpectShown(false);
    if (HasFatalFailure()) return;

    // The board: opened once, then mute, mute, source, channel and the hue
    // of 128 as 0 (sub-code 2 in the low half), then the last status.  No unmute.
    ASSERT_EQ(TheBoard().opens.size(), 1u);
    EXPECT_EQ(TheBoard().RequestCodes(),
              (std::vector<DWORD>{IOCTL_BOARD_GET_BLOCK, IOCTL_BOARD_COMMAND, IOCTL_BOARD_COMMAND, IOCTL_BOARD_COMMAND,
                                  IOCTL_BOARD_COMMAND, IOCTL_BOARD_COMMAND, IOCTL_BOARD_LAST_STATUS}));
    EXPECT_EQ(PostedCommands(), (std::vector<Posted>{{BOARD_CMD_MUTE, 1},
                                                     {BOARD_CMD_MUTE, 1},
                                                     {BOARD_CMD_SOURCE, VS_TUNER_CABLE},
                                                     {BOARD_CMD_CHANNEL, 7},
                                                     {BOARD_CMD_PICTURE, 0x00000002}}));
    // The first mute came before the status preset, the second after the
    // connect, which left the preset standing.
    ASSERT_EQ(TheBoard().commands.size(), 5u);
    EXPECT_EQ(TheBoard().commands[0].statusBefore, 0u);
    EXPECT_RESULT(TheBoard().commands[1].statusBefore, VERR_DRIVER_CONNECT)
        << std::hex << "got 0x" << TheBoard().commands[1].statusBefore;
    EXPECT_TRUE(TheBoard().DriverBytesUntouched());
    ExpectConnected();

    TakeDownInOrder("board route teardown");
    EXPECT_EQ(TheBoard().closes, 1);
    // Teardown neither unmutes nor switches the picture off.
    EXPECT_EQ(TheBoard().commands.size(), 5u);
}

TEST_F(WalkThroughTest, PluginRoute)
{
    BringUpAndExpectShown(true);
    if (HasFatalFailure()) return;

    EXPECT_TRUE(ThePlugin().Loaded(pluginName));
    EXPECT_EQ(SentToPlugin(), (std::vector<Sent>{{TVPARAM_AUDIO, TVAUDIO_QUIET},
                                                 {TVPARAM_AUDIO, TVAUDIO_QUIET},
                                                 {TVPARAM_VIDEO_INPUT, TVINPUT_TUNER_CABLE},
                                                 {TVPARAM_CHANNEL, 7},
                                                 {TVPARAM_HUE, 128}}));
    EXPECT_TRUE(TheBoard().opens.empty()) << "the board driver was opened beside a loaded plug-in";
    EXPECT_TRUE(TheBoard().requests.empty());
    ExpectConnected();

    host::ClearTrace();
    TakeDownInOrder("plug-in route teardown");
    EXPECT_TRUE(HasPiece(Pieces(), "TV Control FreeLibrary returns OK\n")) << ShowPieces(Pieces());
    EXPECT_EQ(ThePlugin().calls.size(), 5u) << "teardown sent the plug-in a request";
}

// Source and channel arguments: a channel is asked for only when given, a
// refused channel (baseband input) is no failure, and the eighth argument
// changes nothing.
struct SourceChannelCase {
    const char *name;
    DWORD source;
    LONG channel;
    DWORD ignored;
    std::vector<int> boardCommands;
    int overlayMessages;  // SET_OVERLAY after the connect's own
};
void PrintTo(const SourceChannelCase &c, std::ostream *out) { *out << c.name; }

class BringUpSourceChannelTest : public BringUpTest, public ::testing::WithParamInterface<SourceChannelCase> {};

TEST_P(BringUpSourceChannelTest, BoardSeesSourceAndOptionalChannel)
{
    const SourceChannelCase &c = GetParam();
    Prepare(false);
    ASSERT_RESULT(lib.InitKeloVideo(hostWindow, 0, 0, kWidth, kHeight, c.source, 0, c.ignored, c.channel), 0u);
    EXPECT_EQ(TheBoard().CommandIds(), c.boardCommands);
    EXPECT_EQ(TheCapture().CountOf(WM_CAP_SET_OVERLAY), 1 + c.overlayMessages);
    TakeDownAndCheck(c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BringUpSourceChannelTest,
    ::testing::Values(SourceChannelCase{"TunerNoChannel", VS_TUNER_CABLE, 0, 0, {87, 87, 86, 89}, 0},
                      SourceChannelCase{"TunerChannel", VS_TUNER_ANTENNA, 7, 0, {87, 87, 86, 85, 89}, 1},
                      SourceChannelCase{"BasebandChannelRefused", VS_BASEBAND_COMPOSITE, 7, 0, {87, 87, 86, 89}, 0},
                      SourceChannelCase{"SvideoChannelRefused", VS_BASEBAND_SVIDEO, 12, 0, {87, 87, 86, 89}, 0},
                      SourceChannelCase{
                          "EighthArgumentIgnored", VS_TUNER_ANTENNA, 7, 0xFFFFFFFFu, {87, 87, 86, 85, 89}, 1}),
    [](const ::testing::TestParamInfo<SourceChannelCase> &info) { return std::string(info.param.name); });

// ------------------------------------------------------------ short path

TEST_F(BringUpTest, ShortPathOnlyChecksStatusAndShows)
{
    Prepare(false);
    ASSERT_RESULT(BringUp(VS_TUNER_CABLE, 0), 0u);
    HWND parent = lib.GetKeloVideoParentWindow();
    HWND capture = lib.GetKeloCaptureWindow();
    AddSibling();
    // The host hid the video and raised it above the sibling: only the short
    // path's own showing at the bottom puts it back.
    HideAndRaise(capture);
    HideAndRaise(parent);
    const size_t messages = TheCapture().messages.size();
    const size_t requests = TheBoard().requests.size();

    EXPECT_RESULT(lib.InitKeloVideo(hostWindow, 50, 60, 100, 90, VS_BASEBAND_SVIDEO, 3, 0, 9), 0u);

    EXPECT_EQ(lib.GetKeloVideoParentWindow(), parent);
    EXPECT_EQ(lib.GetKeloCaptureWindow(), capture);
    EXPECT_EQ(TheCapture().creations.size(), 1u) << "a second capture window was made";
    EXPECT_EQ(CapMessages(messages), std::vector<CapMsg>{}) << "the short path talked to the capture driver";
    std::vector<DWORD> codes = TheBoard().RequestCodes();
    EXPECT_EQ(std::vector<DWORD>(codes.begin() + requests, codes.end()), std::vector<DWORD>{IOCTL_BOARD_LAST_STATUS});
    EXPECT_EQ(PlacementIn(hostWindow, parent), (Placement{0, 0, kWidth, kHeight}))
        << "the rectangle of a short path moved the video";
    ExpectVideoShown(hostWindow, sibling, parent, capture);
    // Nor was the rectangle stored: re-applying the stored one leaves the video where it was.
    EXPECT_RESULT(lib.SetKeloToResizeNow(), 0u);
    EXPECT_EQ(PlacementIn(hostWindow, parent), (Placement{0, 0, kWidth, kHeight}))
        << "the short path stored its rectangle";
    // The source stayed a tuner input: a channel can still be tuned.
    EXPECT_RESULT(lib.SetKeloVideoChannel(5), 0u);
    TakeDownAndCheck("after the short path");
}

TEST_F(BringUpTest, ShortPathWithBadStatusTakesEverythingDown)
{
    Prepare(false);
    ASSERT_RESULT(BringUp(), 0u);
    TheBoard().lastStatusMode = BoardModel::LastStatus::Answer;
    TheBoard().lastStatusAnswer = 0x70044014u;

    EXPECT_RESULT(lib.InitKeloVideo(hostWindow, 0, 0, kWidth, kHeight, VS_TUNER_CABLE, 0, 0, 0), 0x70044014u);
    EXPECT_EQ(lib.GetKeloCaptureWindow(), nullptr);
    EXPECT_EQ(lib.GetKeloVideoParentWindow(), nullptr);
    TakeDownAndCheck("after the bad status of a short path");
}

// A bring-up that stopped after the capture window was made counts as
// brought up: the next InitKeloVideo takes the short path.
struct FailedConnectCase {
    const char *name;
    bool plugin;
    RIVUDAZU_RESULT first;
    RIVUDAZU_RESULT second;  // board route: the preset still stands as the last status
};
void PrintTo(const FailedConnectCase &c, std::ostream *out) { *out << c.name; }

class FailedConnectThenInitTest : public BringUpTest, public ::testing::WithParamInterface<FailedConnectCase> {};

TEST_P(FailedConnectThenInitTest, TakesShortPath)
{
    const FailedConnectCase &c = GetParam();
    Prepare(c.plugin);
    TheCapture().slots[0].connects = false;

    EXPECT_RESULT(BringUp(), c.first);
    HWND capture = lib.GetKeloCaptureWindow();
    ASSERT_TRUE(capture != nullptr) << "the unconnected capture window was not kept";
    RIVUDAZU_RESULT got = lib.InitKeloVideo(hostWindow, 0, 0, kWidth, kHeight, VS_TUNER_CABLE, 0, 0, 0);
    EXPECT_RESULT(got, c.second) << std::hex << "got 0x" << got;
    EXPECT_EQ(TheCapture().creations.size(), 1u) << "the short path made a new capture window";
    EXPECT_EQ(TheCapture().CountOf(WM_CAP_DRIVER_CONNECT), 1);
    if (c.second == 0) {
        EXPECT_EQ(lib.GetKeloCaptureWindow(), capture);
        EXPECT_TRUE(IsWindowVisible(capture));
        EXPECT_EQ(TheCapture().ConnectedIndex(), -1);
    } else {
        EXPECT_EQ(lib.GetKeloCaptureWindow(), nullptr) << "a bad status left video up";
    }
    TakeDownAndCheck(c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedConnectThenInitTest,
    ::testing::Values(FailedConnectCase{"BoardRoute", false, VERR_NO_DRIVER_RESPONSE, VERR_DRIVER_CONNECT},
                      FailedConnectCase{"PluginRoute", true, VERR_DRIVER_CONNECT, 0u}),
    [](const ::testing::TestParamInfo<FailedConnectCase> &info) { return std::string(info.param.name); });

// ------------------------------------------------------------ again and again

TEST_F(BringUpTest, SecondBringUpAfterTeardownIsFull)
{
    Prepare(false);
    ASSERT_RESULT(BringUp(VS_TUNER_CABLE, 0), 0u);
    TakeDownAndCheck("first teardown");
    const size_t commands = TheBoard().commands.size();
    const size_t messages = TheCapture().messages.size();

    ASSERT_RESULT(lib.InitKeloVideo(hostWindow, 10, 20, 200, 150, VS_TUNER_ANTENNA, 0, 0, 3), 0u);

    ASSERT_EQ(TheCapture().creations.size(), 2u);
    ExpectCaptureWindowCreation(TheCapture().creations[1], lib.GetKeloVideoParentWindow(), 200, 150);
    EXPECT_EQ(TheBoard().opens.size(), 2u);
    std::vector<Posted> posted = PostedCommands();
    EXPECT_EQ(std::vector<Posted>(posted.begin() + commands, posted.end()),
              (std::vector<Posted>{{BOARD_CMD_MUTE, 1},
                                   {BOARD_CMD_MUTE, 1},
                                   {BOARD_CMD_SOURCE, VS_TUNER_ANTENNA},
                                   {BOARD_CMD_CHANNEL, 3},
                                   {BOARD_CMD_PICTURE, 0x00000002}}));
    std::vector<CapMsg> expected = ConnectMessages(0);
    expected.push_back({WM_CAP_SET_OVERLAY, 1});
    EXPECT_EQ(CapMessages(messages), expected);
    EXPECT_EQ(TheCapture().formatsReceived.back().biWidth, 200);
    EXPECT_EQ(TheCapture().formatsReceived.back().biHeight, 150);
    // The full bring-up stored its rectangle: re-applying it keeps the video there.
    EXPECT_RESULT(lib.SetKeloToResizeNow(), 0u);
    EXPECT_EQ(PlacementIn(hostWindow, lib.GetKeloVideoParentWindow()), (Placement{10, 20, 200, 150}));
    TakeDownAndCheck("second teardown");
}

// The settings outlive a teardown: a bring-up without a channel leaves the
// channel of the one before, which a driver switch tunes again.
TEST_F(BringUpTest, LastChannelSurvivesTeardown)
{
    Prepare(false);
    ASSERT_RESULT(BringUp(VS_TUNER_CABLE, 9), 0u);
    TakeDownAndCheck("first teardown");
    ASSERT_RESULT(BringUp(VS_TUNER_CABLE, 0), 0u);
    const size_t commands = TheBoard().commands.size();

    EXPECT_RESULT(lib.SetKeloVideoDriver(0), 0u);
    std::vector<Posted> posted = PostedCommands();
    EXPECT_EQ(std::vector<Posted>(posted.begin() + commands, posted.end()),
              (std::vector<Posted>{{BOARD_CMD_SOURCE, VS_TUNER_CABLE}, {BOARD_CMD_CHANNEL, 9}}));
    TakeDownAndCheck("second teardown");
}

// Teardown clears "shown": on a capture window that no display call has
// switched on since, turning video off sends nothing.
TEST_F(BringUpTest, TeardownClearsShown)
{
    Prepare(false);
    ASSERT_RESULT(BringUp(), 0u);  // overlay on: shown
    TakeDownAndCheck("first teardown");
    TheCapture().slots[0].connects = false;
    ASSERT_RESULT(BringUp(), VERR_NO_DRIVER_RESPONSE);
    ASSERT_TRUE(lib.GetKeloCaptureWindow() != nullptr);
    const size_t messages = TheCapture().messages.size();

    EXPECT_RESULT(lib.SetKeloVideoDisable(), 0u);
    EXPECT_EQ(CapMessages(messages), std::vector<CapMsg>{}) << "video counted as shown after a teardown";
    TakeDownAndCheck("second teardown");
}

// A bring-up that failed before it made a capture window, retried without
// teardown: the retry is a full one and holds one back end, not two.
struct RetryCase {
    const char *name;
    bool plugin;
    std::function<void()> fail;  // makes the first bring-up fail
    std::function<void()> heal;
    RIVUDAZU_RESULT first;
};
void PrintTo(const RetryCase &c, std::ostream *out) { *out << c.name; }

class RetryAfterEarlyFailureTest : public BringUpTest, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(RetryAfterEarlyFailureTest, IsFullAndLeavesNothing)
{
    const RetryCase &c = GetParam();
    Prepare(c.plugin);
    c.fail();
    RIVUDAZU_RESULT got = BringUp();
    ASSERT_RESULT(got, c.first) << std::hex << "got 0x" << got;
    ASSERT_EQ(lib.GetKeloCaptureWindow(), nullptr);
    c.heal();

    got = BringUp();
    EXPECT_RESULT(got, 0u) << std::hex << "got 0x" << got;
    EXPECT_EQ(TheCapture().ConnectedIndex(), 0);
    EXPECT_EQ(TheBoard().IsOpen(), !c.plugin);
    if (c.plugin) {
        EXPECT_TRUE(ThePlugin().Loaded(pluginName));
    }
    TakeDownAndCheck(c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RetryAfterEarlyFailureTest,
    ::testing::Values(RetryCase{"BoardRoute", false, [] { TheCapture().failCreateWindow = true; },
                                [] { TheCapture().failCreateWindow = false; }, VERR_CAPTURE_WINDOW},
                      RetryCase{"PluginRoute", true, [] { TheCapture().failCreateWindow = true; },
                                [] { TheCapture().failCreateWindow = false; }, VERR_CAPTURE_WINDOW},
                      RetryCase{"BoardNotOpened", false, [] { TheBoard().refuseOpen = true; },
                                [] { TheBoard().refuseOpen = false; }, VERR_BOARD_NOT_OPEN}),
    [](const ::testing::TestParamInfo<RetryCase> &info) { return std::string(info.param.name); });

TEST_F(BringUpTest, TeardownWithoutBringUpDoesNothing)
{
    Prepare(false);
    host::ClearTrace();
    EXPECT_RESULT(lib.DeInitKeloVideo(), 0u);
    EXPECT_RESULT(lib.DeInitKeloVideo(), 0u);
    EXPECT_TRUE(Pieces().empty()) << ShowPieces(Pieces());
    EXPECT_TRUE(TheCapture().messages.empty());
    EXPECT_EQ(TheBoard().closes, 0);
    ExpectSameAccounts(baseline, "teardown without bring-up");

    ASSERT_RESULT(BringUp(), 0u);
    TakeDownAndCheck("first teardown");
    host::ClearTrace();
    EXPECT_RESULT(lib.DeInitKeloVideo(), 0u);
    EXPECT_TRUE(Pieces().empty()) << ShowPieces(Pieces());
    EXPECT_EQ(TheBoard().closes, 1) << "a second teardown closed the board again";
    ExpectSameAccounts(baseline, "second teardown");
}

TEST_F(BringUpTest, VideoExportsRefuseAfterTeardown)
{
    Prepare(false);
    ASSERT_RESULT(BringUp(), 0u);
    TakeDownAndCheck("teardown");
    const size_t messages = TheCapture().messages.size();
    LONG inSync = 7;
    struct Call {
        const char *name;
        std::function<RIVUDAZU_RESULT()> call;
    };
    const Call calls[] = {
        {"SetKeloWindowSize", [&] { return lib.SetKeloWindowSize(320, 240); }},
        {"SetKeloWindowPos", [&] { return lib.SetKeloWindowPos(0, 0, 320, 240); }},
        {"SetKeloOverlayModeOn", [&] { return lib.SetKeloOverlayModeOn(1); }},
        {"SetKeloPreviewModeOn", [&] { return lib.SetKeloPreviewModeOn(1, 10); }},
        {"SetKeloPreviewRate", [&] { return lib.SetKeloPreviewRate(10); }},
        {"SetKeloVideoDisable", [&] { return lib.SetKeloVideoDisable(); }},
        {"StartKeloFrameGrab", [&] { return lib.StartKeloFrameGrab(); }},
        {"SetKeloVideoSource", [&] { return lib.SetKeloVideoSource(VS_TUNER_CABLE); }},
        {"SetKeloVideoChannel", [&] { return lib.SetKeloVideoChannel(5); }},
        {"IsSourceSyncd", [&] { return lib.IsSourceSyncd(&inSync); }},
    };
    for (const Call &c : calls) {
        RIVUDAZU_RESULT got = c.call();
        EXPECT_RESULT(got, VERR_NOT_INITIALIZED) << c.name << " gave 0x" << std::hex << got;
    }
    EXPECT_EQ(inSync, 0);
    EXPECT_EQ(CapMessages(messages), std::vector<CapMsg>{});
    EXPECT_RESULT(lib.SetKeloToResizeNow(), 0u);
}

// ------------------------------------------------------------ failures

// Every failure before the status check returns its code and undoes
// nothing; DeInitKeloVideo then releases all of it.
struct InitFailureCase {
    const char *name;
    bool plugin;
    std::function<void()> script;  // after load, before InitKeloVideo
    bool nullHost;
    DWORD source;
    RIVUDAZU_RESULT expected;
    bool parentLeft;
    bool parentShown;  // a connected driver shows the video parent window
    bool captureLeft;
    std::vector<int> boardCommands;  // on the board route
    std::vector<std::string> lastPieces;
};
void PrintTo(const InitFailureCase &c, std::ostream *out) { *out << c.name; }

class InitFailureTest : public BringUpTest, public ::testing::WithParamInterface<InitFailureCase> {};

TEST_P(InitFailureTest, ReturnsCodeAndUndoesNothing)
{
    const InitFailureCase &c = GetParam();
    Prepare(c.plugin);
    if (c.script) c.script();
    host::ClearTrace();

    RIVUDAZU_RESULT got =
        lib.InitKeloVideo(c.nullHost ? nullptr : hostWindow, 0, 0, kWidth, kHeight, c.source, 0, 0, 0);
    host::ClearFaults();
    EXPECT_RESULT(got, c.expected) << std::hex << "got 0x" << got;

    HWND parent = lib.GetKeloVideoParentWindow();
    EXPECT_EQ(parent != nullptr, c.parentLeft);
    if (parent) {
        EXPECT_EQ(IsWindowVisible(parent) != FALSE, c.parentShown);
    }
    EXPECT_EQ(lib.GetKeloCaptureWindow() != nullptr, c.captureLeft);
    EXPECT_EQ(TheBoard().CommandIds(), c.boardCommands);
    if (c.plugin) {
        EXPECT_TRUE(ThePlugin().Loaded(pluginName)) << "the plug-in was released";
    }
    std::vector<std::string> pieces = Pieces();
    EXPECT_TRUE(HasRun(pieces, c.lastPieces)) << ShowPieces(pieces);
    if (!c.lastPieces.empty() && !pieces.empty()) {
        EXPECT_EQ(pieces.back(), c.lastPieces.back()) << "traced after the failure:\n" << ShowPieces(pieces);
    }
    TakeDownAndCheck(c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InitFailureTest,
    ::testing::Values(InitFailureCase{"NullHost",
                                      false,
                                      nullptr,
                                      true,
                                      VS_TUNER_CABLE,
                                      VERR_PARENT_WINDOW,
                                      false,
                                      false,
                                      false,
                                      {},
                                      {"Could not create the video Parent window\n"}},
                      InitFailureCase{"ParentWindowNotCreated",
                                      false,
                                      [] { host::FailCall("CreateWindowExA"); },
                                      false,
                                      VS_TUNER_CABLE,
                                      VERR_PARENT_WINDOW,
                                      false,
                                      false,
                                      false,
                                      {},
                                      {"Could not create the video Parent window\n"}},
                      InitFailureCase{"PaletteBlockNotAllocated",
                                      false,
                                      [] { host::FailCall("LocalAlloc"); },
                                      false,
                                      VS_TUNER_CABLE,
                                      VERR_PARENT_WINDOW,
                                      true,
                                      false,
                                      false,
                                      {},
                                      {"Insufficient memory when allocation our single entry palette\n"}},
                      InitFailureCase{"BoardNotOpened",
                                      false,
                                      [] { TheBoard().refuseOpen = true; },
                                      false,
                                      VS_TUNER_CABLE,
                                      VERR_BOARD_NOT_OPEN,
                                      true,
                                      false,
                                      false,
                                      {},
                                      {"Cannot open VxD\n"}},
                      InitFailureCase{"CaptureWindowNotCreated",
                                      false,
                                      [] { TheCapture().failCreateWindow = true; },
                                      false,
                                      VS_TUNER_CABLE,
                                      VERR_CAPTURE_WINDOW,
                                      true,
                                      false,
                                      false,
                                      {87},
                                      {"Could not create the video capture window\n"}},
                      InitFailureCase{"NoDriverResponse",
                                      false,
                                      [] { TheCapture().slots[0].connects = false; },
                                      false,
                                      VS_TUNER_CABLE,
                                      VERR_NO_DRIVER_RESPONSE,
                                      true,
                                      false,
                                      true,
                                      {87},
                                      {"Rivudazu: No response from our driver\n"}},
                      InitFailureCase{"FormatNotSet",
                                      false,
                                      [] { TheCapture().slots[0].setFormatRefused = true; },
                                      false,
                                      VS_TUNER_CABLE,
                                      VERR_SET_FORMAT,
                                      true,
                                      false,
                                      true,
                                      {87},
                                      {"Could not set video capture device format\n"}},
                      InitFailureCase{"NoPicture",
                                      false,
                                      [] {
                                          TheCapture().slots[0].hasOverlay = false;
                                          TheCapture().slots[0].previewRefused = true;
                                      },
                                      false,
                                      VS_TUNER_CABLE,
                                      VERR_PREVIEW_AT_INIT,
                                      true,
                                      false,
                                      true,
                                      {87},
                                      {"RIVUDAZU InitKeloWindow:: PREVIEW MODE SET FAILED\n"}},
                      InitFailureCase{
                          "BadSource", false, nullptr, false, 5, VERR_BAD_SOURCE, true, true, true, {87, 87}, {}},
                      InitFailureCase{"PluginRefusesSource",
                                      true,
                                      [] { ThePlugin().answers[TVPARAM_VIDEO_INPUT] = 1; },
                                      false,
                                      VS_TUNER_CABLE,
                                      TVERR_SOURCE,
                                      true,
                                      true,
                                      true,
                                      {},
                                      {"Error from VIDEO SOURCE change\n"}},
                      InitFailureCase{"BoardRefusesSource",
                                      false,
                                      [] { TheBoard().commandStatus[BOARD_CMD_SOURCE] = 0x12340077u; },
                                      false,
                                      VS_TUNER_CABLE,
                                      0x12340077u,
                                      true,
                                      true,
                                      true,
                                      {87, 87, 86},
                                      {}}),
    [](const ::testing::TestParamInfo<InitFailureCase> &info) { return std::string(info.param.name); });

// A source refused after the connect leaves the picture on.
TEST_F(BringUpTest, BadSourceLeavesPictureOn)
{
    Prepare(false);
    EXPECT_RESULT(BringUp(5), VERR_BAD_SOURCE);
    EXPECT_EQ(TheCapture().ConnectedIndex(), 0);
    EXPECT_TRUE(TheCapture().OverlayOn());
    EXPECT_EQ(TheCapture().formatsReceived.size(), 1u);
    TakeDownAndCheck("after a bad source");
}

// The final status check: low 16 bits 0 is success, anything else takes
// everything down and is handed to the host unchanged.
struct StatusCase {
    const char *name;
    BoardModel::LastStatus mode;
    DWORD answer;
    RIVUDAZU_RESULT expected;
};
void PrintTo(const StatusCase &c, std::ostream *out) { *out << c.name; }

class FinalStatusTest : public BringUpTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(FinalStatusTest, LowHalfDecides)
{
    const StatusCase &c = GetParam();
    Prepare(false);
    TheBoard().lastStatusMode = c.mode;
    TheBoard().lastStatusAnswer = c.answer;

    RIVUDAZU_RESULT got = BringUp();
    EXPECT_RESULT(got, c.expected) << std::hex << "got 0x" << got;
    if (c.expected == 0) {
        EXPECT_TRUE(lib.GetKeloCaptureWindow() != nullptr);
        EXPECT_TRUE(TheBoard().IsOpen());
        EXPECT_TRUE(IsWindowVisible(lib.GetKeloVideoParentWindow()));
    } else {
        // Torn down already: nothing to release, and the board closed.
        EXPECT_EQ(lib.GetKeloCaptureWindow(), nullptr);
        EXPECT_EQ(lib.GetKeloVideoParentWindow(), nullptr);
        EXPECT_FALSE(TheBoard().IsOpen());
        EXPECT_EQ(TheCapture().MessagesOf(WM_CAP_DRIVER_DISCONNECT).size(), 1u);
        ExpectSameAccounts(baseline, "right after the bad status");
    }
    TakeDownAndCheck(c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FinalStatusTest,
    ::testing::Values(StatusCase{"Zero", BoardModel::LastStatus::Answer, 0, 0},
                      StatusCase{"HighHalfOnly", BoardModel::LastStatus::Answer, 0x00050000u, 0},
                      StatusCase{"DriverConnect", BoardModel::LastStatus::Answer, VERR_DRIVER_CONNECT,
                                 VERR_DRIVER_CONNECT},
                      StatusCase{"DriverOwnCode", BoardModel::LastStatus::Answer, 0x12340001u, 0x12340001u},
                      StatusCase{"RequestFails", BoardModel::LastStatus::Fail, 0, VERR_BOARD_CALL},
                      StatusCase{"NothingWritten", BoardModel::LastStatus::NoWrite, 0, VERR_BOARD_NOT_OPEN}),
    [](const ::testing::TestParamInfo<StatusCase> &info) { return std::string(info.param.name); });

}  // namespace
