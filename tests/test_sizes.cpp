// test_sizes.cpp - the video sizes a host may offer: from "DisplayBitMask"
// when a plug-in is named, from the board driver narrowed by "ValidSize" when not.
#include "tests/tuner_fixture.h"

#include <string>
#include <vector>

namespace {

using Pieces_ = std::vector<std::string>;

const char kLooking[] = "Looking for Display Size Registry Key\n";
const char kFound[] = "Found Display Size Registry Key\n";
const char kNoKey[] = "No Display Size Registry Key -- using default s/m/l\n";
const char kBad[] = "Bad Display Size Entry Format -- must be String!\n";
const char kNoValid[] = "No Valid Display Size Entry under Key";
const char kUsingDefault[] = " -- using default s/m/l\n";
const char kSizesCall[] = "Error on GetVidSizes Call to VxD\n";
const char kValueName[] = "DisplayBitMask";
const DWORD kUnwritten = 0xDEADBEEFu;

class SizesTest : public TunerTest {};

struct MaskCase {
    const char *what;
    DWORD type;  // REG_NONE: no value at all
    std::string text;
    DWORD mask;
    Pieces_ trace;  // after the Looking and Found lines
};

const MaskCase kMaskCases[] = {
    {"1f", REG_SZ, "1f", 31, {"Display Size Bitmask: 1f\n"}},
    {"0x7, three characters", REG_SZ, "0x7", 7, {"Display Size Bitmask: 7\n"}},
    {"0X7", REG_SZ, "0X7", 7, {"Display Size Bitmask: 7\n"}},
    {"FFF", REG_SZ, "FFF", 0xFFF, {"Display Size Bitmask: fff\n"}},
    {"leading space", REG_SZ, " 1f", 31, {"Display Size Bitmask: 1f\n"}},
    {"plus sign", REG_SZ, "+a", 10, {"Display Size Bitmask: a\n"}},
    {"0 is a mask like any other", REG_SZ, "0", 0, {"Display Size Bitmask: 0\n"}},
    {"no digits", REG_SZ, "zz", 0, {"Display Size Bitmask: 0\n"}},
    {"empty", REG_SZ, "", 0, {"Display Size Bitmask: 0\n"}},
    {"-1", REG_SZ, "-1", 0xFFFFFFFFu, {"Display Size Bitmask: ffffffff\n"}},
    {"0x1f does not fit", REG_SZ, "0x1f", 7, {kNoValid, kUsingDefault}},
    {"absent", REG_NONE, "", 7, {kNoValid, kUsingDefault}},
    {"REG_EXPAND_SZ", REG_EXPAND_SZ, "1f", 7, {kBad, kNoValid, kUsingDefault}},
    {"REG_EXPAND_SZ too long", REG_EXPAND_SZ, "0x1f", 7, {kBad, kNoValid, kUsingDefault}},
    {"REG_MULTI_SZ", REG_MULTI_SZ, "1f", 7, {kBad, kNoValid, kUsingDefault}},
};

TEST_F(SizesTest, WithAPluginNamedTheMaskComesFromDisplayBitMask)
{
    ConfigurePlugin();
    LoadLibrary();  // no bring-up needed
    for (const MaskCase &c : kMaskCases) {
        SCOPED_TRACE(c.what);
        host::DeleteRegistryKey(HKEY_CLASSES_ROOT, host::kDisplayKey);
        host::CreateRegistryKey(HKEY_CLASSES_ROOT, host::kDisplayKey);
        if (c.type != REG_NONE)
            host::SetRegistryString(HKEY_CLASSES_ROOT, host::kDisplayKey, kValueName, c.text, c.type);
        host::ClearTrace();

        DWORD sizes = kUnwritten;
        EXPECT_RESULT(0u, lib.GetKeloVideoSizesBitmap(&sizes));
        EXPECT_EQ(c.mask, sizes);
        Pieces_ expected{kLooking, kFound};
        expected.insert(expected.end(), c.trace.begin(), c.trace.end());
        EXPECT_EQ(expected, Pieces());
    }
    host::DeleteRegistryKey(HKEY_CLASSES_ROOT, host::kDisplayKey);
    host::ClearTrace();
    DWORD sizes = kUnwritten;
    EXPECT_RESULT(0u, lib.GetKeloVideoSizesBitmap(&sizes));
    EXPECT_EQ(7u, sizes) << "no key";
    EXPECT_EQ((Pieces_{kLooking, kNoKey}), Pieces());
    EXPECT_TRUE(TheBoard().requests.empty()) << "the board is not asked";
    EXPECT_EQ(0, host::CountLiveObjects().registryKeys);
}

// Stored without its terminator: three characters still fit, four do not.
TEST_F(SizesTest, AnUnterminatedMaskCountsOnlyWhenItLeavesRoomForTheTerminator)
{
    ConfigurePlugin();
    LoadLibrary();
    struct Case {
        const char *data;
        DWORD mask;
        Pieces_ trace;
    };
    const Case cases[] = {
        {"1f1", 0x1F1, {kLooking, kFound, "Display Size Bitmask: 1f1\n"}},
        {"1f1f", 7, {kLooking, kFound, kNoValid, kUsingDefault}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data);
        host::SetRegistryValue(HKEY_CLASSES_ROOT, host::kDisplayKey, kValueName, REG_SZ, c.data,
                               static_cast<DWORD>(std::string(c.data).size()));
        host::ClearTrace();
        DWORD sizes = kUnwritten;
        EXPECT_RESULT(0u, lib.GetKeloVideoSizesBitmap(&sizes));
        EXPECT_EQ(c.mask, sizes);
        EXPECT_EQ(c.trace, Pieces());
    }
}

TEST_F(SizesTest, TheRegistryMaskIsReadAfreshOnEveryCall)
{
    ConfigurePlugin();
    LoadLibrary();
    DWORD sizes = 0;
    host::SetRegistryString(HKEY_CLASSES_ROOT, host::kDisplayKey, kValueName, "3");
    ASSERT_RESULT(0u, lib.GetKeloVideoSizesBitmap(&sizes));
    EXPECT_EQ(3u, sizes);
    host::SetRegistryString(HKEY_CLASSES_ROOT, host::kDisplayKey, kValueName, "c");
    ASSERT_RESULT(0u, lib.GetKeloVideoSizesBitmap(&sizes));
    EXPECT_EQ(12u, sizes);
    // A null address gets the same answer, with nothing written.
    host::ClearTrace();
    EXPECT_RESULT(0u, lib.GetKeloVideoSizesBitmap(nullptr));
    EXPECT_EQ((Pieces_{kLooking, kFound, "Display Size Bitmask: c\n"}), Pieces());
}

TEST_F(SizesTest, WithoutAPluginNamedTheBoardReportsTheMask)
{
    LoadLibrary();
    host::ClearTrace();
    DWORD sizes = kUnwritten;
    EXPECT_RESULT(VERR_BOARD_NOT_OPEN, lib.GetKeloVideoSizesBitmap(&sizes)) << "before bring-up";
    EXPECT_EQ(kUnwritten, sizes);
    EXPECT_RESULT(VERR_BOARD_NOT_OPEN, lib.GetKeloVideoSizesBitmap(nullptr));
    EXPECT_TRUE(Pieces().empty()) << Trace();
    EXPECT_TRUE(TheBoard().requests.empty());

    BringUpAndForget();
    struct Case {
        DWORD board;
        const char *validSize;  // null: no "ValidSize"
        DWORD mask;
    };
    const Case cases[] = {
        {0x1F, nullptr, 0x0F},  // the default 15 drops bit 4
        {0x1F, "0", 0},
        {0x07, "5", 5},
        {0x1F, "255", 0x1F},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.validSize ? c.validSize : "no ValidSize");
        TheBoard().videoSizes = c.board;
        host::SetIniValue("Reruzuv", "ValidSize", c.validSize);
        TheBoard().requests.clear();
        sizes = kUnwritten;
        EXPECT_RESULT(0u, lib.GetKeloVideoSizesBitmap(&sizes));
        EXPECT_EQ(c.mask, sizes);
        ASSERT_EQ(1u, TheBoard().requests.size());
        const BoardRequestRecord &request = TheBoard().requests[0];
        EXPECT_EQ(static_cast<DWORD>(IOCTL_BOARD_VIDEO_SIZES), request.code);
        EXPECT_FALSE(request.hasInput);
        EXPECT_TRUE(request.hasOutput);
        EXPECT_EQ(4u, request.outSize);
    }
    host::SetIniValue("Reruzuv", "ValidSize", nullptr);
    TheBoard().requests.clear();
    EXPECT_RESULT(0u, lib.GetKeloVideoSizesBitmap(nullptr));
    EXPECT_EQ(1, RequestsOf(IOCTL_BOARD_VIDEO_SIZES)) << "asked with no address too";
    EXPECT_TRUE(Pieces().empty()) << Trace();

    ASSERT_RESULT(0u, lib.DeInitKeloVideo());
    sizes = kUnwritten;
    EXPECT_RESULT(VERR_BOARD_NOT_OPEN, lib.GetKeloVideoSizesBitmap(&sizes)) << "after teardown";
    EXPECT_EQ(kUnwritten, sizes);
}

TEST_F(SizesTest, AFailedBoardRequestIsTracedAndWritesNothing)
{
    BringUpOnBoard();
    TheBoard().failVideoSizes = true;
    DWORD sizes = kUnwritten;
    EXPECT_RESULT(VERR_BOARD_CALL, lib.GetKeloVideoSizesBitmap(&sizes));
    EXPECT_EQ(kUnwritten, sizes);
    EXPECT_EQ((Pieces_{kSizesCall}), Pieces());
    EXPECT_RESULT(VERR_BOARD_CALL, lib.GetKeloVideoSizesBitmap(nullptr));
}

// A request that completes without filling its output reports no size, not
// whatever the library's variable held before.
TEST_F(SizesTest, ADriverThatWritesNoMaskOffersNoSize)
{
    BringUpOnBoard();
    TheBoard().videoSizesNoWrite = true;
    DWORD sizes = kUnwritten;
    EXPECT_RESULT(0u, lib.GetKeloVideoSizesBitmap(&sizes));
    EXPECT_EQ(0u, sizes);
    EXPECT_EQ(1, RequestsOf(IOCTL_BOARD_VIDEO_SIZES));
    EXPECT_TRUE(Pieces().empty()) << Trace();
}

// The size source follows what is named, not what loaded; the named-but-not-
// loadable case is in test_tv_plugin.cpp.
TEST_F(SizesTest, ALoadedPluginWithTheBoardClosedStillAnswersFromTheRegistry)
{
    BringUpOnPlugin();
    host::SetRegistryString(HKEY_CLASSES_ROOT, host::kDisplayKey, kValueName, "5");
    DWORD sizes = kUnwritten;
    EXPECT_RESULT(0u, lib.GetKeloVideoSizesBitmap(&sizes));
    EXPECT_EQ(5u, sizes);
    EXPECT_TRUE(TheBoard().requests.empty());
}

}  // namespace
