// test_capture_connection.cpp - the capture driver connection as a host sees
// it: the driver search, the connect and the board's status probe, the
// picture start with its fallbacks, SetKeloVideoDriver, and a capture window
// that the host ended.
#include "tests/fixture.h"
#include "tests/tuner_fixture.h"
#include "tests/video_fixture.h"

#include <climits>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Names the registry value the driver search takes its description from. It sits under
// host::kDriversKey, next to the values that other tests use.
const char kDescriptionValue[] = "CaptureDescription";

// The type parameter lets a case store the very same text under another registry type, so that a
// refusal can only come from the type. NotAString does this with REG_EXPAND_SZ.
void SetDescription(const std::string &description, DWORD type = REG_SZ)
{
    host::SetRegistryString(HKEY_LOCAL_MACHINE, host::kDriversKey, kDescriptionValue, description, type);
}

// Resets each slot to a default-constructed one, so that a search case sees only the drivers in
// its own table row. It has to run after Prepare: other tests here connect to slot 0 straight
// after Prepare without adding a driver, so a driver is already there by then and could answer the
// search.
void ClearDriverSlots()
{
    for (CaptureDriverSlot &slot : TheCapture().slots) slot = CaptureDriverSlot();
}

// Adds to the video fixture a bring-up in which only the start index and the source vary. The
// parameterized suites below derive from it and so share the same preparation, trace helpers and
// teardown check.
class ConnectionTest : public VideoTest {
protected:
    // Returns the raw result of InitKeloVideo, because many callers expect a failure. The window
    // is fixed at 320 by 240 at the origin, so differences between cases come from the slots, the
    // registry or the board and never from the geometry.
    RIVUDAZU_RESULT InitAt(LONG startIndex, DWORD source = VS_TUNER_CABLE)
    {
        return lib.InitKeloVideo(hostWindow, 0, 0, 320, 240, source, startIndex, 0, 0);
    }
};

// ------------------------------------------------------------ driver search

struct SearchCase {
    const char *name;
    // Passed unchanged as the start index, so it may be negative or past the last slot.
    LONG start;
    // Pairs of slot index and driver name. Slots not listed stay empty.
    std::vector<std::pair<int, std::string>> drivers;
    std::string description;
    // The exact indexes the library must ask about, in order and without gaps. An empty list means
    // that no slot is asked at all, as with a start of 10.
    std::vector<int> queried;
    int connected;  // -1: not found
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case name in a
// failure, instead of dumping the bytes of the struct. The other PrintTo overloads serve the same
// end.
void PrintTo(const SearchCase &c, std::ostream *out) { *out << c.name; }

class DriverSearchTest : public ConnectionTest, public ::testing::WithParamInterface<SearchCase> {};

// Compares three views of one search: the indexes asked of the model, the trace lines, and the
// connect messages. The expected trace is built from the case row, so a new row needs only its
// queried list and its connected slot.
TEST_P(DriverSearchTest, FindsFirstMatchAtOrAfterStart)
{
    const SearchCase &c = GetParam();
    Prepare(false);
    ClearDriverSlots();
    for (const auto &driver : c.drivers) TheCapture().AddDriver(driver.first, driver.second);
    SetDescription(c.description);
    // Clears the trace after the setup, so that the pieces read below come from InitAt alone.
    host::ClearTrace();

    RIVUDAZU_RESULT got = InitAt(c.start);

    EXPECT_EQ(TheCapture().QueriedIndexes(), c.queried);
    // Each query has to announce the same room for name and version, 80 each, whichever slot is
    // asked, including the ones below zero.
    for (const DriverDescriptionQuery &query : TheCapture().descriptionQueries) {
        EXPECT_EQ(query.nameSize, 80);
        EXPECT_EQ(query.versionSize, 80);
    }
    // One device line per slot asked (an empty slot shows nothing between
    // the quotes), then the outcome.
    std::vector<std::string> expected;
    // Builds one line per queried index. For NegativeStart the indexes -2, -1 and 0 give two lines
    // with empty quotes and then one with the name of slot 0.
    for (int index : c.queried) {
        std::string name;
        // The range check comes first because queried may hold indexes such as -1000, which must
        // not be used to index the slots array.
        if (index >= 0 && index < CaptureModel::SLOTS) name = TheCapture().slots[index].name;
        expected.push_back("Rivudazu: device'" + name + "'\n");
    }
    // The outcome follows the last device line directly. Both outcome texts that name the driver
    // use the description from the registry, so CaseOfLettersIgnored expects "tEST cAPTURE dRIVER"
    // and not the slot's own spelling.
    if (c.connected < 0) {
        expected.push_back("RIVUDAZU: Driver '" + c.description + "' not found\n");
    } else {
        expected.push_back("Rivudazu:Opening device " + std::to_string(c.connected) + "\n");
        expected.push_back("Rivudazu: Connected: " + c.description + "\n");
    }
    std::vector<std::string> pieces = Pieces();
    EXPECT_TRUE(HasRun(pieces, expected)) << ShowPieces(pieces);

    // A search without a match must end before any connect is sent, and its "not found" line must
    // be the last thing traced. The capture window already exists by then and stays, although
    // nothing is connected to it.
    if (c.connected < 0) {
        EXPECT_RESULT(got, VERR_DRIVER_CONNECT) << std::hex << "got 0x" << got;
        EXPECT_EQ(TheCapture().CountOf(WM_CAP_DRIVER_CONNECT), 0);
        EXPECT_EQ(pieces.back(), expected.back()) << ShowPieces(pieces);
        EXPECT_TRUE(lib.GetKeloCaptureWindow() != nullptr) << "the unconnected capture window was not kept";
    } else {
        EXPECT_RESULT(got, 0u) << std::hex << "got 0x" << got;
        EXPECT_EQ(TheCapture().ConnectedIndex(), c.connected);
        // Exactly one connect message: the search settles on a slot by its name alone and does not
        // try several drivers in turn.
        EXPECT_EQ(TheCapture().MessagesOf(WM_CAP_DRIVER_CONNECT).size(), 1u);
    }
    TakeDownAndCheck(c.name);
}

const std::string kName = "Test Capture Driver";

// The slot indexes from first up to and including last.
std::vector<int> Slots(int first, int last)
{
    std::vector<int> indexes;
    for (int index = first; index <= last; ++index) indexes.push_back(index);
    return indexes;
}

// The rows pin the walk: it begins at the start index, but no lower than -1000, stops at the first
// match and never goes past slot 9. Names must match over their full length, with only ASCII
// letters folded, so "Test Capture" does not match "Test Capture Driver" in either direction, and
// \xE9 differs from \xC9. With twins in slots 2 and 6, a start of 1 takes 2 and a start of 3 takes
// 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, DriverSearchTest,
    ::testing::Values(
        SearchCase{"NegativeStart", -2, {{0, kName}}, kName, {-2, -1, 0}, 0},
        SearchCase{"ThousandBelowZero", -1000, {{0, kName}}, kName, Slots(-1000, 0), 0},
        // A start far below that walks no more empty slots: no hang, same outcome.
        SearchCase{"FarBelowZero", INT_MIN, {{0, kName}}, kName, Slots(-1000, 0), 0},
        SearchCase{"FarBelowZeroNotFound", INT_MIN, {{0, "Other"}}, kName, Slots(-1000, 9), -1},
        SearchCase{"MatchInside", 0, {{0, "Other A"}, {1, "Other B"}, {3, kName}}, kName, {0, 1, 2, 3}, 3},
        SearchCase{"NeverLooksBelowStart", 5, {{3, kName}}, kName, {5, 6, 7, 8, 9}, -1},
        SearchCase{"LastSlot", 9, {{9, kName}}, kName, {9}, 9}, SearchCase{"StartTen", 10, {{0, kName}}, kName, {}, -1},
        SearchCase{"StartAboveTen", 25, {{0, kName}}, kName, {}, -1},
        SearchCase{"TwinsLowerFirst", 1, {{2, kName}, {6, kName}}, kName, {1, 2}, 2},
        SearchCase{"TwinsAtOrAfterStart", 3, {{2, kName}, {6, kName}}, kName, {3, 4, 5, 6}, 6},
        SearchCase{"CaseOfLettersIgnored", 0, {{0, kName}}, "tEST cAPTURE dRIVER", {0}, 0},
        SearchCase{"OnlyAsciiLettersFold", 0, {{0, "Cam\xE9ra"}}, "CAM\xC9RA", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, -1},
        SearchCase{"DescriptionIsPrefix", 0, {{0, kName}}, "Test Capture", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, -1},
        SearchCase{"NameIsPrefix", 0, {{0, "Test Capture"}}, kName, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, -1}),
    [](const ::testing::TestParamInfo<SearchCase> &info) { return std::string(info.param.name); });

// A case-folded description connects under the description's own spelling.
TEST_F(ConnectionTest, ConnectedLineCarriesTheDescription)
{
    Prepare(false);
    SetDescription("TEST capture driver");
    host::ClearTrace();
    ASSERT_RESULT(InitAt(0), 0u);
    // The slot keeps its mixed-case name, so this line can only appear if the library prints the
    // text it read from the registry.
    EXPECT_TRUE(HasPiece(Pieces(), "Rivudazu: Connected: TEST capture driver\n")) << ShowPieces(Pieces());
    TakeDownAndCheck("after a case-folded match");
}

// No usable description: nothing is asked of the drivers.
struct DescriptionCase {
    const char *name;
    // When false the value is not written at all, and text and type are unused.
    bool present;
    std::string text;
    DWORD type;
};
void PrintTo(const DescriptionCase &c, std::ostream *out) { *out << c.name; }

class NoDescriptionTest : public ConnectionTest, public ::testing::WithParamInterface<DescriptionCase> {};

// Removes the whole drivers key and then puts back at most one value. The refusal must come before
// the search, so that neither a description query nor a connect reaches the capture model, yet the
// capture window exists afterwards.
TEST_P(NoDescriptionTest, WillNotLoadCaptureDriver)
{
    const DescriptionCase &c = GetParam();
    Prepare(false);
    // Prepare leaves a usable description behind, since other tests connect without setting one.
    // Without this deletion the Absent case would find it and connect.
    host::DeleteRegistryKey(HKEY_LOCAL_MACHINE, host::kDriversKey);
    if (c.present) SetDescription(c.text, c.type);
    host::ClearTrace();

    EXPECT_RESULT(InitAt(0), VERR_DRIVER_CONNECT);
    std::vector<std::string> pieces = Pieces();
    // Fatal on purpose: pieces.end() - 2 below would point before the beginning of a shorter
    // vector.
    ASSERT_GE(pieces.size(), 2u) << ShowPieces(pieces);
    // The message reaches the trace as two pieces, and both must be the last ones, which shows
    // that nothing more was attempted.
    EXPECT_EQ(std::vector<std::string>(pieces.end() - 2, pieces.end()),
              (std::vector<std::string>{"RIVUDAZU: No valid Driver Description found in Registry -- ",
                                        "will not load capture driver!\n"}))
        << ShowPieces(pieces);
    EXPECT_TRUE(TheCapture().descriptionQueries.empty());
    EXPECT_EQ(TheCapture().CountOf(WM_CAP_DRIVER_CONNECT), 0);
    EXPECT_TRUE(lib.GetKeloCaptureWindow() != nullptr);
    TakeDownAndCheck(c.name);
}

// NotAString holds the full name of a driver that would otherwise match, so the test fails if the
// library ignores the registry type.
INSTANTIATE_TEST_SUITE_P(Cases, NoDescriptionTest,
                         ::testing::Values(DescriptionCase{"Absent", false, "", REG_SZ},
                                           DescriptionCase{"Empty", true, "", REG_SZ},
                                           DescriptionCase{"NotAString", true, "Test Capture Driver", REG_EXPAND_SZ}),
                         [](const ::testing::TestParamInfo<DescriptionCase> &info) {
                             return std::string(info.param.name);
                         });

// ------------------------------------------------------------ connect and probe

struct ConnectFailureCase {
    const char *name;
    bool plugin;
    // Sets up the board's behaviour after Prepare. It may be null, which leaves the board as
    // Prepare made it.
    std::function<void()> script;
    RIVUDAZU_RESULT expected;
    // The last trace piece of the whole bring-up. "Rivudazu:Opening device 0\n" here means that
    // the failure itself added no line.
    std::string lastPiece;
    // Whether a disconnect must follow the refused connect. In the rows below this holds with the
    // plug-in and for a silent board, but not once the status request gave some other outcome.
    bool disconnectSent;
};
void PrintTo(const ConnectFailureCase &c, std::ostream *out) { *out << c.name; }

class ConnectFailureTest : public ConnectionTest, public ::testing::WithParamInterface<ConnectFailureCase> {};

// The search still finds slot 0 by name, but the slot refuses the connect. What the library
// reports then depends on whether a plug-in is loaded and, without one, on what the board's status
// says after the attempt.
TEST_P(ConnectFailureTest, ReportsByWhoAnswered)
{
    const ConnectFailureCase &c = GetParam();
    Prepare(c.plugin);
    TheCapture().slots[0].connects = false;
    // Calling an empty std::function throws, so the rows with nullptr have to be skipped here.
    if (c.script) c.script();
    host::ClearTrace();

    RIVUDAZU_RESULT got = InitAt(0);
    EXPECT_RESULT(got, c.expected) << std::hex << "got 0x" << got;
    std::vector<CapMsg> expected{{WM_CAP_DRIVER_CONNECT, 0}};
    if (c.disconnectSent) expected.push_back({WM_CAP_DRIVER_DISCONNECT, 0});
    EXPECT_EQ(CapMessages(), expected);
    std::vector<std::string> pieces = Pieces();
    ASSERT_FALSE(pieces.empty());
    EXPECT_EQ(pieces.back(), c.lastPiece) << ShowPieces(pieces);
    // The search matched, so only the missing "Connected" line tells a refused connect from a
    // successful one in the trace.
    EXPECT_FALSE(HasPiece(pieces, "Rivudazu: Connected: Test Capture Driver\n"));
    TakeDownAndCheck(c.name);
}

// Without a plug-in, only a status that still holds the preset counts as silence and gives
// VERR_NO_DRIVER_RESPONSE. Any answer, a failed status request or a request that writes nothing
// gives VERR_DRIVER_CONNECT. The board's own code is not passed on: 0x123 and 0 lead to the same
// result, because the connect itself was refused either way.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectFailureTest,
    ::testing::Values(ConnectFailureCase{"PluginLoaded", true, nullptr, VERR_DRIVER_CONNECT,
                                         "RIVUDAZU: Error connecting to driver.\n", true},
                      ConnectFailureCase{"BoardNeverAnswered", false, nullptr, VERR_NO_DRIVER_RESPONSE,
                                         "Rivudazu: No response from our driver\n", true},
                      ConnectFailureCase{"BoardAnsweredWithError", false,
                                         [] {
                                             TheBoard().writeStatusOnCaptureConnect = true;
                                             TheBoard().statusOnCaptureConnect = 0x00000123u;
                                         },
                                         VERR_DRIVER_CONNECT, "Rivudazu:Opening device 0\n", false},
                      ConnectFailureCase{"BoardAnsweredWithSuccess", false,
                                         [] {
                                             TheBoard().writeStatusOnCaptureConnect = true;
                                             // A status of zero replaces the preset and so proves
                                             // that the board answered, but it does not turn the
                                             // refused connect into a success.
                                             TheBoard().statusOnCaptureConnect = 0;
                                         },
                                         VERR_DRIVER_CONNECT, "Rivudazu:Opening device 0\n", false},
                      ConnectFailureCase{"LastStatusRequestFails", false,
                                         [] { TheBoard().lastStatusMode = BoardModel::LastStatus::Fail; },
                                         VERR_DRIVER_CONNECT, "Error on GetLastError Call to VxD\n", false},
                      ConnectFailureCase{"LastStatusNothingWritten", false,
                                         [] { TheBoard().lastStatusMode = BoardModel::LastStatus::NoWrite; },
                                         VERR_DRIVER_CONNECT, "Rivudazu:Opening device 0\n", false}),
    [](const ::testing::TestParamInfo<ConnectFailureCase> &info) { return std::string(info.param.name); });

// Without a plug-in the board's status is preset just before the connect and
// left standing when nobody answered.
TEST_F(ConnectionTest, StatusPresetStandsWhenBoardIsSilent)
{
    Prepare(false);
    TheCapture().slots[0].connects = false;
    EXPECT_RESULT(InitAt(0), VERR_NO_DRIVER_RESPONSE);
    // Reads the status straight from the block. It must still equal the preset, because that is
    // how silence is told from an answer.
    EXPECT_RESULT(TheBoard().Block()->status, VERR_DRIVER_CONNECT)
        << std::hex << "got 0x" << TheBoard().Block()->status;
    EXPECT_TRUE(TheBoard().DriverBytesUntouched());
    TakeDownAndCheck("after the silent board");
}

// ------------------------------------------------------------ format and picture

struct PictureCase {
    const char *name;
    // Called without a null check, so each row must supply a function. The Overlay row passes one
    // that does nothing.
    std::function<void(CaptureDriverSlot &)> script;
    // Zero for a picture that runs, by overlay or by preview. A nonzero value also switches on the
    // extra checks for a failed start.
    RIVUDAZU_RESULT expected;
    std::vector<CapMsg> afterConnect;  // messages after DRIVER_CONNECT
    std::vector<std::string> run;      // consecutive trace pieces
};
void PrintTo(const PictureCase &c, std::ostream *out) { *out << c.name; }

class PictureStartTest : public ConnectionTest, public ::testing::WithParamInterface<PictureCase> {};

// Changes one or two abilities of slot 0 and then compares the complete message sequence, so an
// extra, missing or reordered capture message fails the case even when the result is right.
TEST_P(PictureStartTest, OverlayElsePreview)
{
    const PictureCase &c = GetParam();
    Prepare(false);
    c.script(TheCapture().slots[0]);
    host::ClearTrace();

    RIVUDAZU_RESULT got = InitAt(0);
    EXPECT_RESULT(got, c.expected) << std::hex << "got 0x" << got;
    std::vector<CapMsg> expected{{WM_CAP_DRIVER_CONNECT, 0}};
    // The connect is common to all rows, so the table lists only what follows it.
    expected.insert(expected.end(), c.afterConnect.begin(), c.afterConnect.end());
    EXPECT_EQ(CapMessages(), expected);
    std::vector<std::string> pieces = Pieces();
    EXPECT_TRUE(HasRun(pieces, c.run)) << ShowPieces(pieces);
    // Only failing rows reach run.back(), so a row with a nonzero result must have a non-empty
    // run. The Overlay row may leave it empty because it expects 0.
    if (c.expected != 0) {
        EXPECT_EQ(pieces.back(), c.run.back()) << ShowPieces(pieces);
        EXPECT_FALSE(IsWindowVisible(lib.GetKeloVideoParentWindow())) << "a failed connection showed the video";
    }
    TakeDownAndCheck(c.name);
}

// With a size of 0 this message asks how many bytes the format needs. It must come before the read
// below, which passes the size of its buffer.
const CapMsg kGetSize{WM_CAP_GET_VIDEOFORMAT, 0};
// The number is the buffer size in bytes. The same 48 goes back with the set message, so the
// format is returned at the length it was read.
const CapMsg kGetFormat{WM_CAP_GET_VIDEOFORMAT, 48};
const CapMsg kSetFormat{WM_CAP_SET_VIDEOFORMAT, 48};
// The preview rate in milliseconds per frame. It is always set before preview is switched on.
const CapMsg kRate{WM_CAP_SET_PREVIEWRATE, 100};
const CapMsg kPreviewOn{WM_CAP_SET_PREVIEW, 1};
// The size in bytes of the buffer for the capabilities, whose overlay flag decides whether the
// overlay message is sent at all.
const CapMsg kCaps{WM_CAP_DRIVER_GET_CAPS, 44};
const CapMsg kOverlayOn{WM_CAP_SET_OVERLAY, 1};
const char kNoOverlay[] = "Video capture device does not support Overlay\n";
// Traced for either overlay failure, whether the device has none or refused it, and always before
// the second preview attempt.
const char kOverlayFailed[] = "RIVUDAZU InitKeloWindow:: Set Overlay Mode Failed, trying preview\n";
const char kPreviewModeFailed[] = "Could not set video capture device into Preview mode\n";

// The start sets the format, switches preview on, reads the capabilities and then tries overlay.
// The result of the first preview attempt is ignored: with overlay working, a refused preview
// still gives 0. Only after an overlay failure are rate and preview sent again, and then a refusal
// gives VERR_PREVIEW_AT_INIT. A format failure ends the start at once, before any preview message.
INSTANTIATE_TEST_SUITE_P(
    Cases, PictureStartTest,
    ::testing::Values(PictureCase{"FormatNotRead",
                                  [](CaptureDriverSlot &s) { s.getFormatFails = true; },
                                  VERR_GET_FORMAT,
                                  {kGetSize, kGetFormat},
                                  {"Could not get video capture device format\n"}},
                      PictureCase{"FormatRefused",
                                  [](CaptureDriverSlot &s) { s.setFormatRefused = true; },
                                  VERR_SET_FORMAT,
                                  {kGetSize, kGetFormat, kSetFormat},
                                  {"Could not set video capture device format\n"}},
                      PictureCase{"Overlay",
                                  [](CaptureDriverSlot &) {},
                                  0,
                                  {kGetSize, kGetFormat, kSetFormat, kRate, kPreviewOn, kCaps, kOverlayOn},
                                  {}},
                      PictureCase{"NoOverlayPreviewWorks",
                                  [](CaptureDriverSlot &s) { s.hasOverlay = false; },
                                  0,
                                  {kGetSize, kGetFormat, kSetFormat, kRate, kPreviewOn, kCaps, kRate, kPreviewOn},
                                  {kNoOverlay, kOverlayFailed}},
                      PictureCase{
                          "OverlayRefusedPreviewWorks",
                          [](CaptureDriverSlot &s) { s.overlayRefused = true; },
                          0,
                          {kGetSize, kGetFormat, kSetFormat, kRate, kPreviewOn, kCaps, kOverlayOn, kRate, kPreviewOn},
                          {"Video capture device Overlay On/Off call failed\n", kOverlayFailed}},
                      PictureCase{"FirstPreviewFailureIgnored",
                                  [](CaptureDriverSlot &s) { s.previewRefused = true; },
                                  0,
                                  {kGetSize, kGetFormat, kSetFormat, kRate, kPreviewOn, kCaps, kOverlayOn},
                                  {kPreviewModeFailed}},
                      PictureCase{"NeitherOverlayNorPreview",
                                  [](CaptureDriverSlot &s) {
                                      // With overlay missing from the capabilities, the overlay
                                      // message is never sent. Preview is sent twice and refused
                                      // twice, so its failure line appears both before and after
                                      // the overlay lines.
                                      s.hasOverlay = false;
                                      s.previewRefused = true;
                                  },
                                  VERR_PREVIEW_AT_INIT,
                                  {kGetSize, kGetFormat, kSetFormat, kRate, kPreviewOn, kCaps, kRate, kPreviewOn},
                                  {kPreviewModeFailed, kNoOverlay, kOverlayFailed, kPreviewModeFailed,
                                   "RIVUDAZU InitKeloWindow:: PREVIEW MODE SET FAILED\n"}},
                      PictureCase{"NeitherOverlayNorPreviewRate",
                                  [](CaptureDriverSlot &s) {
                                      // A refused rate skips the preview message that would
                                      // follow, which is why this row expects two rate messages
                                      // and no preview message.
                                      s.hasOverlay = false;
                                      s.previewRateRefused = true;
                                  },
                                  VERR_PREVIEW_AT_INIT,
                                  {kGetSize, kGetFormat, kSetFormat, kRate, kCaps, kRate},
                                  {"Could not set the video capture Preview rate\n", kNoOverlay, kOverlayFailed,
                                   "Could not set the video capture Preview rate\n",
                                   "RIVUDAZU InitKeloWindow:: PREVIEW MODE SET FAILED\n"}}),
    [](const ::testing::TestParamInfo<PictureCase> &info) { return std::string(info.param.name); });

// A device without overlay ends in preview, shown.
TEST_F(ConnectionTest, PreviewFallbackShowsVideo)
{
    Prepare(false);
    TheCapture().slots[0].hasOverlay = false;
    ASSERT_RESULT(InitAt(0), 0u);
    // The opposite outcome to a normal start: preview must be running and overlay off, with both
    // the parent and the capture window visible.
    EXPECT_TRUE(TheCapture().PreviewOn());
    EXPECT_FALSE(TheCapture().OverlayOn());
    EXPECT_TRUE(IsWindowVisible(lib.GetKeloVideoParentWindow()));
    EXPECT_TRUE(IsWindowVisible(lib.GetKeloCaptureWindow()));
    TakeDownAndCheck("after the preview fallback");
}

// ------------------------------------------------------------ SetKeloVideoDriver

TEST_F(ConnectionTest, DriverSwitchDropsOldWindowAndRestoresSourceAndChannel)
{
    Prepare(false);
    // Puts a second driver of the same name in slot 4, so that the switch can match the unchanged
    // description in a different slot.
    TheCapture().AddDriver(4, kTestDriverName);
    ASSERT_RESULT(InitAt(0), 0u);
    // Tunes away from the channel of the bring-up, so that the 42 expected below can only come
    // from the remembered last channel.
    ASSERT_RESULT(lib.SetKeloVideoChannel(42), 0u);
    HWND parent = lib.GetKeloVideoParentWindow();
    HWND old = lib.GetKeloCaptureWindow();
    // These three counts mark where the switch begins. The checks below look only at entries added
    // after them, since the records also hold the bring-up.
    const size_t messages = TheCapture().messages.size();
    const size_t creations = TheCapture().creations.size();
    const size_t posted = TheBoard().commands.size();

    // Starting at 1 skips slot 0, although its driver has the matching name, and so connects slot
    // 4.
    EXPECT_RESULT(lib.SetKeloVideoDriver(1), 0u);

    HWND now = lib.GetKeloCaptureWindow();
    // Fatal, because the checks below compare windows and mean nothing if the old handle is still
    // in use.
    ASSERT_TRUE(now != nullptr && now != old);
    // The old window is told to disconnect first, then left to nobody: it
    // must not linger in the parent window.
    ASSERT_GT(TheCapture().messages.size(), messages);
    EXPECT_EQ(TheCapture().messages[messages].window, old);
    EXPECT_EQ(TheCapture().messages[messages].message, static_cast<UINT>(WM_CAP_DRIVER_DISCONNECT));
    EXPECT_FALSE(IsWindow(old)) << "the dropped capture window was left behind";
    EXPECT_EQ(host::ChildrenTopFirst(parent), std::vector<HWND>{now});
    ASSERT_EQ(TheCapture().creations.size(), creations + 1);
    EXPECT_EQ(TheCapture().creations.back().parent, parent);

    std::vector<CapMsg> expected{{WM_CAP_DRIVER_DISCONNECT, 0}};
    // Between the disconnect and the final overlay comes the same sequence as in a first connect,
    // now for slot 4. Overlay is switched on a second time once source and channel have been sent.
    for (const CapMsg &m : ConnectMessages(4)) expected.push_back(m);
    expected.push_back({WM_CAP_SET_OVERLAY, 1});  // after the tune
    EXPECT_EQ(CapMessages(messages), expected);
    EXPECT_EQ(TheCapture().ConnectedIndex(), 4);

    // Source and last channel again; no mute around the tune (the bring-up
    // left the audio muted) and no hue.
    std::vector<Posted> all = PostedCommands();
    // Uses a count from the board's own command list as an offset into PostedCommands, so the two
    // must correspond entry by entry.
    EXPECT_EQ(std::vector<Posted>(all.begin() + posted, all.end()),
              (std::vector<Posted>{{BOARD_CMD_SOURCE, VS_TUNER_CABLE}, {BOARD_CMD_CHANNEL, 42}}));
    TakeDownAndCheck("after a driver switch");
}

// No channel is set after the bring-up, so the switch has to fall back on the initial one, 16. The
// plug-in must receive the source first and the channel second, because the channel applies to the
// tuner input just selected.
TEST_F(ConnectionTest, DriverSwitchOnPluginTunesInitialChannel)
{
    Prepare(true);
    ASSERT_RESULT(InitAt(0), 0u);
    const size_t calls = ThePlugin().calls.size();

    EXPECT_RESULT(lib.SetKeloVideoDriver(0), 0u);

    std::vector<Sent> all = SentToPlugin();
    EXPECT_EQ(std::vector<Sent>(all.begin() + calls, all.end()),
              (std::vector<Sent>{{TVPARAM_VIDEO_INPUT, TVINPUT_TUNER_CABLE}, {TVPARAM_CHANNEL, 16}}));
    TakeDownAndCheck("after a driver switch on the plug-in");
}

// What the source and channel steps of a switch give.
struct SwitchResultCase {
    const char *name;
    bool plugin;
    // The source of the bring-up. The switch selects it again, so a baseband source carries over
    // into its channel step.
    DWORD source;
    std::function<void()> script;  // after the bring-up
    RIVUDAZU_RESULT expected;
};
void PrintTo(const SwitchResultCase &c, std::ostream *out) { *out << c.name; }

class DriverSwitchResultTest : public ConnectionTest, public ::testing::WithParamInterface<SwitchResultCase> {};

// The connect of the switch succeeds in each row, so the result comes from the source or channel
// step alone. The driver must stay connected even when that result is an error.
TEST_P(DriverSwitchResultTest, ChannelRefusalOfThePluginIsNoFailure)
{
    const SwitchResultCase &c = GetParam();
    Prepare(c.plugin);
    ASSERT_RESULT(InitAt(0, c.source), 0u);
    // Runs only after a successful bring-up, so that the refusal hits the switch and not the first
    // start.
    if (c.script) c.script();
    RIVUDAZU_RESULT got = lib.SetKeloVideoDriver(0);
    EXPECT_RESULT(got, c.expected) << std::hex << "got 0x" << got;
    EXPECT_EQ(TheCapture().ConnectedIndex(), 0) << "the new driver is connected whatever the channel gave";
    TakeDownAndCheck(c.name);
}

// A channel refused by the plug-in is ignored, while a refused source gives TVERR_SOURCE. On the
// board, a channel status counts as success when its low 16 bits are 0x3003: 0x12343003 gives 0,
// but 0x3004 is returned unchanged, as is the source status 0x55. A baseband source ends in
// VERR_NOT_TUNER_SOURCE, because the channel step has no tuner to set.
INSTANTIATE_TEST_SUITE_P(
    Cases, DriverSwitchResultTest,
    ::testing::Values(SwitchResultCase{"PluginRefusesChannel", true, VS_TUNER_CABLE,
                                       [] { ThePlugin().answers[TVPARAM_CHANNEL] = 1; }, 0},
                      SwitchResultCase{"PluginRefusesSource", true, VS_TUNER_CABLE,
                                       [] { ThePlugin().answers[TVPARAM_VIDEO_INPUT] = 1; }, TVERR_SOURCE},
                      SwitchResultCase{"BasebandSource", false, VS_BASEBAND_SVIDEO, nullptr, VERR_NOT_TUNER_SOURCE},
                      SwitchResultCase{"BoardChannelLowHalf3003", false, VS_TUNER_CABLE,
                                       [] { TheBoard().commandStatus[BOARD_CMD_CHANNEL] = 0x12343003u; }, 0},
                      SwitchResultCase{"BoardChannelOtherCode", false, VS_TUNER_CABLE,
                                       [] { TheBoard().commandStatus[BOARD_CMD_CHANNEL] = 0x00003004u; }, 0x00003004u},
                      SwitchResultCase{"BoardRefusesSource", false, VS_TUNER_CABLE,
                                       [] { TheBoard().commandStatus[BOARD_CMD_SOURCE] = 0x00000055u; }, 0x00000055u}),
    [](const ::testing::TestParamInfo<SwitchResultCase> &info) { return std::string(info.param.name); });

// The driver goes bad between bring-up and switch. The switch must stop at the refused connect and
// send the board neither source nor channel. It still leaves one capture window: the old one is
// gone and the new, unconnected one has taken its place.
TEST_F(ConnectionTest, DriverSwitchConnectFailureStopsBeforeSource)
{
    Prepare(false);
    ASSERT_RESULT(InitAt(0), 0u);
    TheCapture().slots[0].connects = false;
    const size_t posted = TheBoard().commands.size();

    EXPECT_RESULT(lib.SetKeloVideoDriver(0), VERR_NO_DRIVER_RESPONSE);
    EXPECT_EQ(TheBoard().commands.size(), posted) << "source or channel sent after a failed connect";
    EXPECT_TRUE(lib.GetKeloCaptureWindow() != nullptr);
    EXPECT_EQ(host::ChildrenTopFirst(lib.GetKeloVideoParentWindow()).size(), 1u);
    TakeDownAndCheck("after a failed switch");
}

// Covers both states without a parent window, before the first bring-up and after DeInitKeloVideo.
// The bring-up in between shows that the first failed switch left nothing behind that would hinder
// a normal start.
TEST_F(ConnectionTest, DriverSwitchWithoutParentWindowCannotMakeCaptureWindow)
{
    Prepare(false);
    host::ClearTrace();
    EXPECT_RESULT(lib.SetKeloVideoDriver(0), VERR_CAPTURE_WINDOW);
    // Compares the complete trace, so the switch may not search for a driver before it finds that
    // it has no window.
    EXPECT_EQ(Pieces(), std::vector<std::string>{"Could not create the video capture window\n"});
    ASSERT_RESULT(InitAt(0), 0u);
    EXPECT_RESULT(lib.DeInitKeloVideo(), 0u);
    EXPECT_RESULT(lib.SetKeloVideoDriver(0), VERR_CAPTURE_WINDOW);
    TakeDownAndCheck("after switches without video");
}

// A bring-up that stopped at the board driver left no control block: a
// switch writes no preset and a failed connect is a plain connect failure.
TEST_F(ConnectionTest, DriverSwitchWithoutControlBlockWritesNoPreset)
{
    Prepare(false);
    // Stops the bring-up at the board, yet a later switch can still make a capture window and
    // reach the connect.
    TheBoard().refuseOpen = true;
    ASSERT_RESULT(InitAt(0), VERR_BOARD_NOT_OPEN);
    TheCapture().slots[0].connects = false;
    host::ClearTrace();

    // The same silent refusal gives VERR_NO_DRIVER_RESPONSE when there is a control block. Here
    // there is no preset to compare with, so it must be VERR_DRIVER_CONNECT.
    EXPECT_RESULT(lib.SetKeloVideoDriver(0), VERR_DRIVER_CONNECT);
    EXPECT_EQ(TheBoard().Block()->status, 0u) << "a preset was written without a control block";
    EXPECT_FALSE(HasPiece(Pieces(), "Rivudazu: No response from our driver\n")) << ShowPieces(Pieces());
    // One message in the whole test: the stopped bring-up sent none, and the failed switch sends
    // no disconnect after its connect.
    EXPECT_EQ(CapMessages(), (std::vector<CapMsg>{{WM_CAP_DRIVER_CONNECT, 0}}));
    TakeDownAndCheck("after a switch without control block");
}

// ------------------------------------------------------------ dead capture window

// A capture window that the host destroys or closes is gone for the library
// at once: every step that needs one takes its no-video path, nothing is sent
// to the old handle, and a driver switch makes a new window in the parent.
TEST_F(ConnectionTest, EndedCaptureWindowLeavesVideoWithoutOne)
{
    struct Ending {
        const char *how;
        std::function<void(HWND)> end;
    };
    const Ending endings[] = {
        {"DestroyWindow", [](HWND capture) { EXPECT_TRUE(DestroyWindow(capture)); }},
        {"WM_CLOSE", [](HWND capture) { SendMessageA(capture, WM_CLOSE, 0, 0); }},
    };
    // Prepared once for both endings. The second round depends on the first one's TakeDownAndCheck
    // leaving a state from which InitAt works again.
    Prepare(false);
    for (const Ending &ending : endings) {
        SCOPED_TRACE(ending.how);
        ASSERT_RESULT(InitAt(0), 0u);
        HWND parent = lib.GetKeloVideoParentWindow();
        ending.end(lib.GetKeloCaptureWindow());
        // Asked right after the window ended and before any other library call, so the handle must
        // be cleared by the ending itself.
        EXPECT_EQ(lib.GetKeloCaptureWindow(), nullptr);
        EXPECT_EQ(lib.GetKeloVideoParentWindow(), parent) << "the parent window stays";
        // Taken after the ending, so that messages sent while the window closed are not counted
        // against the calls below.
        const size_t messages = TheCapture().messages.size();
        struct Call {
            const char *name;
            std::function<RIVUDAZU_RESULT()> call;
        };
        // Includes channel and source, which talk to the tuner and not to the capture window, but
        // are refused in the same way without one.
        const Call calls[] = {
            {"SetKeloOverlayModeOn", [&] { return lib.SetKeloOverlayModeOn(1); }},
            {"SetKeloPreviewModeOn", [&] { return lib.SetKeloPreviewModeOn(1, 10); }},
            {"SetKeloPreviewRate", [&] { return lib.SetKeloPreviewRate(10); }},
            {"StartKeloFrameGrab", [&] { return lib.StartKeloFrameGrab(); }},
            {"SetKeloWindowSize", [&] { return lib.SetKeloWindowSize(320, 240); }},
            {"SetKeloWindowPos", [&] { return lib.SetKeloWindowPos(0, 0, 320, 240); }},
            {"SetKeloVideoDisable", [&] { return lib.SetKeloVideoDisable(); }},
            {"SetKeloVideoChannel", [&] { return lib.SetKeloVideoChannel(5); }},
            {"SetKeloVideoSource", [&] { return lib.SetKeloVideoSource(VS_TUNER_CABLE); }},
        };
        for (const Call &c : calls) {
            RIVUDAZU_RESULT got = c.call();
            EXPECT_RESULT(got, VERR_NOT_INITIALIZED) << c.name << " gave 0x" << std::hex << got;
        }
        // Unlike the calls above, this one reports success without a capture window.
        EXPECT_RESULT(lib.SetKeloToResizeNow(), 0u);
        // Delivers posted messages before the count is compared, so that a resize handled later
        // cannot slip past the check.
        host::PumpMessages();
        EXPECT_EQ(CapMessages(messages), std::vector<CapMsg>{}) << "a message reached the ended capture window";

        // The parent window outlived the capture window, so a switch is enough to get the video
        // back without another bring-up.
        ASSERT_RESULT(lib.SetKeloVideoDriver(0), 0u);
        HWND fresh = lib.GetKeloCaptureWindow();
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(GetParent(fresh), parent);
        EXPECT_RESULT(lib.SetKeloOverlayModeOn(1), 0u);
        TakeDownAndCheck(ending.how);
    }
}

}  // namespace
