// test_geometry.cpp - the video size and position as a host sees them: the
// capture format that follows the size (plug-in limit, overrides, image size
// arithmetic), its failures, and moving and re-applying the rectangle.
#include "tests/fixture.h"
#include "tests/video_fixture.h"

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Drives the library's size, position and re-apply calls against a scripted capture driver, then
// checks the format block sent back, the window placement, the trace and the memory accounts.
// Tests set overrides first, then Prepare, the driver's format and BringUp, because bring-up
// already works on that format. A resize asks for the format's size, reads the block, rewrites
// five fields and sends it back; SetKeloWindowPos moves the windows once the driver has accepted
// it. The rectangle is stored even when the format step fails, but not when there is no capture
// window.
DWORD Fourcc(const char *text)
{
    return static_cast<DWORD>(static_cast<BYTE>(text[0])) | static_cast<DWORD>(static_cast<BYTE>(text[1])) << 8 |
           static_cast<DWORD>(static_cast<BYTE>(text[2])) << 16 | static_cast<DWORD>(static_cast<BYTE>(text[3])) << 24;
}

// The capture driver in slot 0 with a 48-byte format of that depth and compression.
void ScriptDriverFormat(WORD bits, DWORD compression)
{
    // AddDriver takes a depth but no compression, so the slot is made first and the compression is
    // patched into its stored bytes afterwards.
    TheCapture().AddDriver(0, kTestDriverName, 320, 240, bits);
    BITMAPINFOHEADER header;
    // The format is a plain byte vector, so the header is copied out, changed and copied back with
    // memcpy instead of being reached through a cast pointer. The bytes after the 40-byte header
    // stay as AddDriver made them.
    std::memcpy(&header, TheCapture().slots[0].format.data(), sizeof header);
    header.biCompression = compression;
    std::memcpy(TheCapture().slots[0].format.data(), &header, sizeof header);
}

// Adds registry overrides to the video fixture. The tests here write them before Prepare and
// BringUp, so that bring-up and the later resize see the same settings.
class GeometryTest : public VideoTest {
protected:
    void SetOverride(const char *name, const std::string &text)
    {
        // An empty text writes nothing, which leaves the value absent instead of present and
        // empty. The table rows rely on this for "no override".
        if (!text.empty()) host::SetRegistryString(HKEY_LOCAL_MACHINE, host::kDriversKey, name, text);
    }
};

// ------------------------------------------------------------ the format

struct FormatCase {
    const char *name;
    // Handed to Prepare. When true, the expected format is held to 640 by 480, whatever larger
    // size is asked for.
    bool plugin;
    std::string compressionOverride;  // "biCompression" text; empty: none set
    std::string bitCountOverride;     // "biBitCount" text; empty: none set
    // The depth and compression that slot 0 holds before bring-up; they survive into the expected
    // format unless an override replaces them.
    WORD driverBits;
    DWORD driverCompression;
    // The size asked for. It is signed, and zero and negative values are legal inputs that the
    // table uses.
    LONG width, height;
    // From here on, the fields the driver must receive.
    LONG formatWidth, formatHeight;
    WORD formatBits;
    DWORD formatCompression;
    // Width times height times bits, divided by 8 and cut to 32 bits. The field is unsigned, so a
    // negative result appears as its two's complement: -768000 becomes 4294199296.
    DWORD formatSizeImage;
};
// GoogleTest finds this overload by argument type and prints the case name in failure messages, in
// place of a dump of the struct's bytes.
void PrintTo(const FormatCase &c, std::ostream *out) { *out << c.name; }

class CaptureFormatTest : public GeometryTest, public ::testing::WithParamInterface<FormatCase> {};

// Runs one resize per table row. The header fields are compared with the row, then the whole block
// with the driver's own bytes, so that a field changed by mistake shows up too.
TEST_P(CaptureFormatTest, FollowsSizeWithLimitAndOverrides)
{
    const FormatCase &c = GetParam();
    SetOverride("biCompression", c.compressionOverride);
    SetOverride("biBitCount", c.bitCountOverride);
    Prepare(c.plugin);
    ScriptDriverFormat(c.driverBits, c.driverCompression);
    ASSERT_RESULT(BringUp(), 0u);
    // Copied after bring-up, so the comparison below measures the resize alone and not what
    // bring-up did to the driver's format.
    const std::vector<BYTE> before = TheCapture().slots[0].format;

    ASSERT_RESULT(lib.SetKeloWindowSize(c.width, c.height), 0u);

    // Stops here if no format arrived, because back() on an empty vector is undefined.
    ASSERT_FALSE(TheCapture().formatsReceived.empty());
    // The last format is the one from the resize; earlier entries may come from bring-up.
    const BITMAPINFOHEADER &got = TheCapture().formatsReceived.back();
    EXPECT_EQ(got.biWidth, c.formatWidth);
    EXPECT_EQ(got.biHeight, c.formatHeight);
    EXPECT_EQ(got.biBitCount, c.formatBits);
    EXPECT_EQ(got.biCompression, c.formatCompression) << std::hex << "got 0x" << got.biCompression;
    EXPECT_EQ(got.biSizeImage, c.formatSizeImage) << "got " << got.biSizeImage;
    // Every other byte goes back as the driver gave it, its own bytes after
    // the header included.
    const std::vector<BYTE> &block = TheCapture().formatBlocksReceived.back();
    // Must hold before the loop, which indexes both blocks with the same i.
    ASSERT_EQ(block.size(), before.size());
    for (size_t i = 0; i < block.size(); ++i) {
        // Byte offsets in BITMAPINFOHEADER: width 4 to 7, height 8 to 11, planes 12 and 13, bit
        // count 14 and 15, compression 16 to 19, image size 20 to 23. Planes fall in the gap and
        // must stay unchanged.
        const bool changed = (i >= 4 && i < 12) || (i >= 14 && i < 24);  // width, height, bits, compression, size
        if (!changed) {
            EXPECT_EQ(block[i], before[i]) << "byte " << i << " of the format changed";
        }
    }
    // The block is global memory that the library allocates and locks for the exchange, so both
    // counts must be back at the baseline once the call returns.
    EXPECT_EQ(host::CountLiveObjects().globalBlocks, baseline.globalBlocks) << "format block not freed";
    EXPECT_EQ(host::CountLiveObjects().globalLocks, baseline.globalLocks) << "format block left locked";
}

// The first letter lands in the lowest byte, so YUY2 is 0x32595559 and UYVY is 0x59565955.
const DWORD kYuy2 = Fourcc("YUY2");
const DWORD kUyvy = Fourcc("UYVY");

// Worked sizes: 321 x 240 at 24 bits is 321 * 3 * 240 = 231120, where rows padded to four bytes
// would give 231360. Bit count 65560 is 0x10018, whose low 16 bits are 24. For -9 x 1 at 1 bit, -9
// / 8 gives -1, not -2. 50000 x 50000 x 2 is 5000000000, less 2^32 leaves 705032704. In
// LargestSize the product in bits needs 67 bits before the division, and the result modulo 2^32 is
// 4. The limit is signed too: -800 is below 640 and passes through.
INSTANTIATE_TEST_SUITE_P(
    Cases, CaptureFormatTest,
    ::testing::Values(
        FormatCase{"NoPluginNoLimit", false, "", "", 16, BI_RGB, 800, 600, 800, 600, 16, BI_RGB, 960000},
        FormatCase{"PluginLimitsBoth", true, "", "", 16, BI_RGB, 800, 600, 640, 480, 16, BI_RGB, 614400},
        FormatCase{"PluginLimitsHeight", true, "", "", 16, BI_RGB, 320, 600, 320, 480, 16, BI_RGB, 307200},
        FormatCase{"PluginLimitsWidth", true, "", "", 16, BI_RGB, 700, 200, 640, 200, 16, BI_RGB, 256000},
        FormatCase{"PluginExactLimit", true, "", "", 16, BI_RGB, 640, 480, 640, 480, 16, BI_RGB, 614400},
        FormatCase{"PluginNoLowerBound", true, "", "", 16, BI_RGB, -800, 600, -800, 480, 16, BI_RGB,
                   static_cast<DWORD>(-768000)},
        FormatCase{"RowsNotPadded", false, "", "", 24, BI_RGB, 321, 240, 321, 240, 24, BI_RGB, 231120},
        FormatCase{"DriverCompressionKept", false, "", "", 16, kYuy2, 320, 240, 320, 240, 16, kYuy2, 153600},
        FormatCase{"BiRgbOverride", false, "BI_RGB", "", 16, kYuy2, 320, 240, 320, 240, 16, BI_RGB, 153600},
        FormatCase{"FourccOverride", false, "UYVY", "", 16, BI_RGB, 320, 240, 320, 240, 16, kUyvy, 153600},
        FormatCase{"BitCountOverride", false, "", "12", 16, BI_RGB, 320, 240, 320, 240, 12, BI_RGB, 115200},
        FormatCase{"BitCountLow16Bits", false, "", "65560", 16, BI_RGB, 320, 240, 320, 240, 24, BI_RGB, 230400},
        FormatCase{"ZeroSize", false, "", "", 16, BI_RGB, 0, 0, 0, 0, 16, BI_RGB, 0u},
        FormatCase{"TopDownHeight", false, "", "", 16, BI_RGB, 320, -240, 320, -240, 16, BI_RGB,
                   static_cast<DWORD>(-153600)},
        FormatCase{"TruncatesTowardZero", false, "", "1", 16, BI_RGB, -9, 1, -9, 1, 1, BI_RGB, 0xFFFFFFFFu},
        // Beyond 32 bits: the exact size modulo 2^32, no overflow.
        FormatCase{"LargeSize", false, "", "", 16, BI_RGB, 50000, 50000, 50000, 50000, 16, BI_RGB, 705032704u},
        FormatCase{"LargestSize", false, "", "", 32, BI_RGB, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 32, BI_RGB,
                   4u}),
    [](const ::testing::TestParamInfo<FormatCase> &info) { return std::string(info.param.name); });

// The old values are already the override, not the scripted YUY2: bring-up had put UYVY
// (0x59565955) into the driver's format. The sizes are 320 * 240 * 3 = 230400 before and 321 * 240
// * 3 = 231120 after.
TEST_F(GeometryTest, FormatTraceShowsOldAndNew)
{
    SetOverride("biCompression", "UYVY");
    Prepare(false);
    ScriptDriverFormat(24, kYuy2);
    ASSERT_RESULT(BringUp(), 0u);
    // Drops the lines of load and bring-up, so the list below holds the resize alone.
    host::ClearTrace();

    ASSERT_RESULT(lib.SetKeloWindowSize(321, 240), 0u);
    EXPECT_EQ(Pieces(), (std::vector<std::string>{
                            "old biCompression = 0x59565955, old biBitCount = 24\n",
                            "old biSizeImage = 230400\n",
                            "new biCompression = 0x59565955, new biBitCount = 24\n",
                            "new biSizeImage = 231120\n",
                        }))
        << ShowPieces(Pieces());
}

// A format of exactly 40 bytes, a bare BITMAPINFOHEADER, is the smallest one accepted. The failure
// table shows 39 being turned down.
TEST_F(GeometryTest, FormatOfHeaderOnly)
{
    Prepare(false);
    ASSERT_RESULT(BringUp(), 0u);
    TheCapture().slots[0].formatSizeOverride = 40;
    // Remembers how many messages went before, so that CapMessages returns just those of the
    // resize.
    const size_t messages = TheCapture().messages.size();

    ASSERT_RESULT(lib.SetKeloWindowSize(160, 120), 0u);
    // The order is fixed: a query with size 0 to learn the length, a read with that length, then a
    // write with the same length.
    EXPECT_EQ(
        CapMessages(messages),
        (std::vector<CapMsg>{{WM_CAP_GET_VIDEOFORMAT, 0}, {WM_CAP_GET_VIDEOFORMAT, 40}, {WM_CAP_SET_VIDEOFORMAT, 40}}));
    EXPECT_EQ(TheCapture().formatBlocksReceived.back().size(), 40u);
    EXPECT_EQ(TheCapture().formatsReceived.back().biSizeImage, 160u * 120u * 2u);
}

// A driver that says its format is larger than any driver holds: the test
// driver refuses the block (and reads no more of it than it takes) rather
// than run its process out of memory, and the library reports the refusal.
TEST_F(GeometryTest, FormatBlockTooLargeForTheDriver)
{
    Prepare(false);
    ASSERT_RESULT(BringUp(), 0u);
    // One byte over the limit is enough to be refused while the allocation stays modest.
    const size_t huge = CaptureModel::LARGEST_FORMAT_BLOCK + 1;
    TheCapture().slots[0].formatSizeOverride = static_cast<DWORD>(huge);
    const std::vector<BYTE> formatBefore = TheCapture().slots[0].format;
    host::ClearTrace();

    ASSERT_RESULT(lib.SetKeloWindowSize(160, 120), VERR_SET_FORMAT);
    ASSERT_FALSE(TheCapture().formatBlocksReceived.empty());
    // The library passes on the full size it was told; cutting the recorded copy to the limit is
    // the test driver's doing.
    EXPECT_EQ(TheCapture().MessagesOf(WM_CAP_SET_VIDEOFORMAT).back().wParam, huge);
    EXPECT_EQ(TheCapture().formatBlocksReceived.back().size(), static_cast<size_t>(CaptureModel::LARGEST_FORMAT_BLOCK));
    // A refusal must leave the driver's stored format as it was, with no partial write.
    EXPECT_EQ(TheCapture().slots[0].format, formatBefore);
    EXPECT_NE(Trace().find("Could not set video capture device format"), std::string::npos) << Trace();
}

// ------------------------------------------------------------ format failures

const char kAddress[] = "<address>";  // stands for a non-zero hexadecimal block address

struct FormatFailureCase {
    const char *name;
    // Breaks the driver slot or a system call. It runs after bring-up, so that bring-up itself
    // succeeds.
    std::function<void(CaptureDriverSlot &)> script;
    RIVUDAZU_RESULT expected;
    // The capture messages the resize may send, in order. A step that fails early must not be
    // followed by later messages.
    std::vector<CapMsg> messages;
    // The expected trace lines, in order; a line may hold kAddress in place of a block address.
    std::vector<std::string> pieces;
};
void PrintTo(const FormatFailureCase &c, std::ostream *out) { *out << c.name; }

// Compares exactly when there is no placeholder. Otherwise the text before and after it must
// match, and what lies between must be upper-case hexadecimal and not "0". For example "0x1A2B0
// dwSize = 48" matches "0x<address>  dwSize = 48", with 1A2B0 as the digits.
bool PieceMatches(const std::string &got, const std::string &expected)
{
    const size_t mark = expected.find(kAddress);
    if (mark == std::string::npos) return got == expected;
    const std::string before = expected.substr(0, mark);
    const std::string after = expected.substr(mark + std::strlen(kAddress));
    // Demands at least one character for the address. It also keeps the prefix and suffix from
    // overlapping and the subtractions below from wrapping around.
    if (got.size() <= before.size() + after.size()) return false;
    if (got.compare(0, before.size(), before) != 0) return false;
    if (got.compare(got.size() - after.size(), after.size(), after) != 0) return false;
    const std::string digits = got.substr(before.size(), got.size() - before.size() - after.size());
    return digits != "0" && digits.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

class FormatFailureTest : public GeometryTest, public ::testing::WithParamInterface<FormatFailureCase> {};

// Makes one step of the format exchange fail and checks the result code, how far the messages got,
// the trace and that the memory is given back. A last re-apply shows what rectangle was kept.
TEST_P(FormatFailureTest, ReportsStoresSizeAndFreesBlock)
{
    const FormatFailureCase &c = GetParam();
    Prepare(false);
    ASSERT_RESULT(BringUp(), 0u);
    const std::vector<BYTE> before = TheCapture().slots[0].format;
    const size_t messages = TheCapture().messages.size();
    // Counted after bring-up, so what the running video holds is not mistaken for a leak of the
    // resize.
    const host::LiveObjects live = host::CountLiveObjects();
    c.script(TheCapture().slots[0]);
    host::ClearTrace();

    RIVUDAZU_RESULT got = lib.SetKeloWindowSize(200, 150);
    // Cleared right after the call under test, so that an armed system call failure cannot hit the
    // checks or the re-apply below.
    host::ClearFaults();

    EXPECT_RESULT(got, c.expected) << std::hex << "got 0x" << got;
    EXPECT_EQ(CapMessages(messages), c.messages);
    std::vector<std::string> pieces = Pieces();
    // The sizes must agree before the loop indexes the expected lines.
    ASSERT_EQ(pieces.size(), c.pieces.size()) << ShowPieces(pieces);
    for (size_t i = 0; i < pieces.size(); ++i)
        EXPECT_TRUE(PieceMatches(pieces[i], c.pieces[i])) << "piece " << i << ":\n" << ShowPieces(pieces);
    EXPECT_EQ(host::CountLiveObjects().globalBlocks, live.globalBlocks) << "format block not freed";
    EXPECT_EQ(host::CountLiveObjects().globalLocks, live.globalLocks) << "format block left locked";
    if (SimOnlyPart(kNoMisuses)) {
        // The streamed part is evaluated on failure alone, so element 0 is not read from an empty
        // list.
        EXPECT_TRUE(host::Misuses().empty()) << host::Misuses()[0];
    }
    // The other failures end before WM_CAP_SET_VIDEOFORMAT goes out, so the driver's format must
    // be identical byte for byte.
    if (got != VERR_SET_FORMAT) {
        EXPECT_EQ(TheCapture().slots[0].format, before) << "the driver's format changed";
    }

    // The new size was stored all the same: re-applying the rectangle uses it.
    EXPECT_RESULT(lib.SetKeloToResizeNow(), 0u);
    HWND parent = lib.GetKeloVideoParentWindow();
    // The corner stays at 0,0 from bring-up, because SetKeloWindowSize changes the size alone.
    EXPECT_EQ(PlacementIn(hostWindow, parent), (Placement{0, 0, 200, 150}));
}

const CapMsg kSizeQuery{WM_CAP_GET_VIDEOFORMAT, 0};
const char kNoFormat[] = "Could not get video capture device format\n";

// The rows follow the exchange step by step. ReadFails has a block, so its trace shows an address.
// With size 0 or 39, or when allocation or locking fails, the address is traced as 0 and no read
// is sent. Refused gets through to the write: the old size is 320 * 240 * 2 = 153600 and the new
// one 200 * 150 * 2 = 60000.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatFailureTest,
    ::testing::Values(FormatFailureCase{"ReadFails",
                                        [](CaptureDriverSlot &s) { s.getFormatFails = true; },
                                        VERR_GET_FORMAT,
                                        {kSizeQuery, {WM_CAP_GET_VIDEOFORMAT, 48}},
                                        {std::string("rivudazu: lpFormatCap = 0x") + kAddress + "  dwSize = 48\n",
                                         kNoFormat}},
                      FormatFailureCase{"NoFormat",
                                        [](CaptureDriverSlot &s) { s.formatSizeZero = true; },
                                        VERR_GET_FORMAT,
                                        {kSizeQuery},
                                        {"rivudazu: lpFormatCap = 0x0  dwSize = 0\n", kNoFormat}},
                      FormatFailureCase{"FormatSmallerThanHeader",
                                        [](CaptureDriverSlot &s) { s.formatSizeOverride = 39; },
                                        VERR_GET_FORMAT,
                                        {kSizeQuery},
                                        {"rivudazu: lpFormatCap = 0x0  dwSize = 39\n", kNoFormat}},
                      FormatFailureCase{"BlockNotAllocated",
                                        [](CaptureDriverSlot &) { host::FailCall("GlobalAlloc"); },
                                        VERR_GET_FORMAT,
                                        {kSizeQuery},
                                        {"rivudazu: lpFormatCap = 0x0  dwSize = 48\n", kNoFormat}},
                      FormatFailureCase{"BlockNotLocked",
                                        [](CaptureDriverSlot &) { host::FailCall("GlobalLock"); },
                                        VERR_GET_FORMAT,
                                        {kSizeQuery},
                                        {"rivudazu: lpFormatCap = 0x0  dwSize = 48\n", kNoFormat}},
                      FormatFailureCase{"Refused",
                                        [](CaptureDriverSlot &s) { s.setFormatRefused = true; },
                                        VERR_SET_FORMAT,
                                        {kSizeQuery, {WM_CAP_GET_VIDEOFORMAT, 48}, {WM_CAP_SET_VIDEOFORMAT, 48}},
                                        {"old biCompression = 0x0, old biBitCount = 16\n", "old biSizeImage = 153600\n",
                                         "new biCompression = 0x0, new biBitCount = 16\n", "new biSizeImage = 60000\n",
                                         "Could not set video capture device format\n"}}),
    [](const ::testing::TestParamInfo<FormatFailureCase> &info) { return std::string(info.param.name); });

// Without a capture window, setting the size or position is an error, while re-applying is a quiet
// success. None of them traces anything, both before bring-up and after teardown.
TEST_F(GeometryTest, NothingWithoutCaptureWindow)
{
    Prepare(false);
    host::ClearTrace();
    EXPECT_RESULT(lib.SetKeloWindowSize(200, 150), VERR_NOT_INITIALIZED);
    EXPECT_RESULT(lib.SetKeloWindowPos(10, 10, 200, 150), VERR_NOT_INITIALIZED);
    EXPECT_TRUE(Pieces().empty()) << ShowPieces(Pieces());
    // Before bring-up and after teardown there is no window to re-apply to.
    EXPECT_RESULT(lib.SetKeloToResizeNow(), 0u);
    ASSERT_RESULT(BringUp(), 0u);
    EXPECT_RESULT(lib.DeInitKeloVideo(), 0u);
    host::ClearTrace();
    EXPECT_RESULT(lib.SetKeloToResizeNow(), 0u);
    EXPECT_RESULT(lib.SetKeloWindowSize(200, 150), VERR_NOT_INITIALIZED);
    EXPECT_TRUE(Pieces().empty()) << ShowPieces(Pieces());
    // Refused calls must not leave memory or windows behind, even after a full bring-up and
    // teardown.
    ExpectSameAccounts(baseline, "after resizing without video");
}

// A bring-up that stopped before its capture window left a parent window and
// its rectangle; a refused move or resize stores nothing in place of it.
TEST_F(GeometryTest, RefusedWithoutCaptureWindowStoresNothing)
{
    Prepare(false);
    // Stops bring-up between the two windows: the parent exists, the capture window does not.
    TheCapture().failCreateWindow = true;
    ASSERT_RESULT(BringUp(), VERR_CAPTURE_WINDOW);
    HWND parent = lib.GetKeloVideoParentWindow();
    ASSERT_TRUE(parent != nullptr);

    EXPECT_RESULT(lib.SetKeloWindowPos(30, 40, 160, 120), VERR_NOT_INITIALIZED);
    EXPECT_RESULT(lib.SetKeloWindowSize(100, 90), VERR_NOT_INITIALIZED);
    // Re-applying puts the stored rectangle on the parent, so a rectangle wrongly stored by the
    // refused calls would show up in the placement below.
    EXPECT_RESULT(lib.SetKeloToResizeNow(), 0u);
    EXPECT_EQ(PlacementIn(hostWindow, parent), (Placement{0, 0, 320, 240})) << "a refused call stored its rectangle";
}

// ------------------------------------------------------------ position

TEST_F(GeometryTest, WindowPosMovesSizesShowsAtBottom)
{
    Prepare(false);
    ASSERT_RESULT(BringUp(), 0u);
    HWND parent = lib.GetKeloVideoParentWindow();
    HWND capture = lib.GetKeloCaptureWindow();
    AddSibling(500, 400);
    // Puts the parent in the opposite state first, so that being visible and below the sibling can
    // only result from the call.
    HideAndRaise(parent);

    EXPECT_RESULT(lib.SetKeloWindowPos(10, 20, 200, 150), 0u);

    EXPECT_EQ(PlacementIn(hostWindow, parent), (Placement{10, 20, 200, 150}));
    // The forced paint put the capture window at the parent's corner, sized.
    EXPECT_EQ(PlacementIn(hostWindow, capture), (Placement{10, 20, 200, 150}));
    EXPECT_TRUE(IsWindowVisible(parent));
    EXPECT_EQ(host::ChildrenTopFirst(hostWindow), (std::vector<HWND>{sibling, parent}));
    EXPECT_EQ(TheCapture().formatsReceived.back().biWidth, 200);
    EXPECT_EQ(TheCapture().formatsReceived.back().biHeight, 150);
}

// The 640 by 480 limit narrows the captured picture, not the windows, which take the full 800 by
// 600.
TEST_F(GeometryTest, PluginLimitsFormatNotWindow)
{
    Prepare(true);
    ASSERT_RESULT(BringUp(), 0u);
    EXPECT_RESULT(lib.SetKeloWindowPos(0, 0, 800, 600), 0u);
    EXPECT_EQ(PlacementIn(hostWindow, lib.GetKeloVideoParentWindow()), (Placement{0, 0, 800, 600}));
    EXPECT_EQ(PlacementIn(hostWindow, lib.GetKeloCaptureWindow()), (Placement{0, 0, 800, 600}));
    EXPECT_EQ(TheCapture().formatsReceived.back().biWidth, 640);
    EXPECT_EQ(TheCapture().formatsReceived.back().biHeight, 480);
}

// The format is settled before the windows are touched, so a refusal leaves them where they were.
// The new rectangle is stored all the same and takes effect at the next SetKeloToResizeNow.
TEST_F(GeometryTest, FailedFormatLeavesWindowUntilResizeNow)
{
    Prepare(false);
    ASSERT_RESULT(BringUp(), 0u);
    HWND parent = lib.GetKeloVideoParentWindow();
    // Set after bring-up, which must succeed to give the test a capture window.
    TheCapture().slots[0].setFormatRefused = true;

    EXPECT_RESULT(lib.SetKeloWindowPos(30, 40, 160, 120), VERR_SET_FORMAT);
    EXPECT_EQ(PlacementIn(hostWindow, parent), (Placement{0, 0, 320, 240})) << "moved although the format failed";

    // Re-applying shows the video at the bottom again, at the stored rectangle.
    AddSibling(500, 400);
    HideAndRaise(parent);
    EXPECT_RESULT(lib.SetKeloToResizeNow(), 0u);
    EXPECT_EQ(PlacementIn(hostWindow, parent), (Placement{30, 40, 160, 120}));
    EXPECT_EQ(PlacementIn(hostWindow, lib.GetKeloCaptureWindow()), (Placement{30, 40, 160, 120}));
    EXPECT_TRUE(IsWindowVisible(parent));
    EXPECT_EQ(host::ChildrenTopFirst(hostWindow), (std::vector<HWND>{sibling, parent}));
}

}  // namespace
