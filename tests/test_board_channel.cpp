// test_board_channel.cpp - what reaches the board driver behind "\\.\KELO_VXD":
// the open and its checks, the control block, command and status requests.
#include "tests/fixture.h"
#include "tests/tuner_fixture.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

const char kKeyNotFound[] = "TV Control DLL Key Not Found!!";
const char kWillLoadBoard[] = " -- will load Kelo_VxD\n";

class BoardChannelTest : public TunerTest {};

TEST_F(BoardChannelTest, OpensTheDeviceAndTakesTheBlockByAddress)
{
    LoadLibrary();
    ASSERT_RESULT(0u, BringUp());

    const BoardModel &board = TheBoard();
    ASSERT_EQ(1u, board.opens.size());
    EXPECT_EQ(GENERIC_READ | GENERIC_WRITE, board.opens[0].access);
    EXPECT_EQ(0u, board.opens[0].share);
    EXPECT_EQ(static_cast<DWORD>(OPEN_EXISTING), board.opens[0].disposition);
    EXPECT_EQ(0u, board.opens[0].flags);
    EXPECT_EQ(1, board.blockHandedOut);

    ASSERT_FALSE(board.requests.empty());
    const BoardRequestRecord &getBlock = board.requests[0];
    EXPECT_EQ(static_cast<DWORD>(IOCTL_BOARD_GET_BLOCK), getBlock.code);
    EXPECT_TRUE(getBlock.hasOutput);
    // The address is as wide as a pointer of the process: 4 bytes on Win32.
    EXPECT_EQ(sizeof(BoardControlBlock *), getBlock.outSize);
    for (const BoardRequestRecord &request : board.requests) {
        EXPECT_FALSE(request.hasInput) << "request 0x" << std::hex << request.code;
        EXPECT_TRUE(request.hasReturned) << "request 0x" << std::hex << request.code;
        if (request.code == IOCTL_BOARD_COMMAND) {
            EXPECT_FALSE(request.hasOutput);
        }
    }
    // Only the named fields of the block are written, whatever was posted.
    EXPECT_TRUE(board.DriverBytesUntouched());
    // Fields of the packed block are copied out before they are compared.
    EXPECT_EQ(BOARD_BLOCK_MAGIC, DWORD{TheBoard().Block()->headMagic});
    EXPECT_EQ(BOARD_BLOCK_MAGIC, DWORD{TheBoard().Block()->tailMagic});
}

struct OpenFault {
    const char *what;
    void (*script)(BoardModel &board);
    const char *trace;
    int closes;
};

const OpenFault kOpenFaults[] = {
    {"device refused", [](BoardModel &b) { b.refuseOpen = true; }, "Cannot open VxD\n", 0},
    {"no block address", [](BoardModel &b) { b.failGetBlock = true; }, "Can't Get VxDControl Pointer\n", 1},
    {"null block address", [](BoardModel &b) { b.nullBlock = true; }, "VxD Control Structure Corrupted\n", 1},
    {"wrong headMagic", [](BoardModel &b) { b.badHeadMagic = true; }, "VxD Control Structure Corrupted\n", 1},
    {"wrong tailMagic", [](BoardModel &b) { b.badTailMagic = true; }, "VxD Control Structure Corrupted\n", 1},
};

TEST_F(BoardChannelTest, AFailedOpenStopsTheBringUpAndLeavesTheChannelClosed)
{
    for (const OpenFault &fault : kOpenFaults) {
        SCOPED_TRACE(fault.what);
        Reload();
        fault.script(TheBoard());

        EXPECT_RESULT(VERR_BOARD_NOT_OPEN, BringUp());
        EXPECT_EQ(nullptr, lib.GetKeloCaptureWindow()) << "bring-up stops before the capture driver";
        EXPECT_EQ((std::vector<std::string>{kKeyNotFound, kWillLoadBoard, fault.trace}),
                  PiecesFrom(Pieces(), kKeyNotFound, 4));
        EXPECT_EQ(1u, TheBoard().opens.size());
        EXPECT_EQ(fault.closes, TheBoard().closes);
        EXPECT_FALSE(TheBoard().IsOpen());

        // Closed: commands touch nothing, and teardown has nothing to close.
        TheBoard().requests.clear();
        EXPECT_RESULT(VERR_BOARD_NOT_OPEN, lib.SetKeloAudioMuteOn(1));
        EXPECT_RESULT(VERR_BOARD_NOT_OPEN, lib.SetKeloVideoHue(128));
        EXPECT_TRUE(TheBoard().requests.empty());
        EXPECT_RESULT(0u, lib.DeInitKeloVideo());
        EXPECT_EQ(fault.closes, TheBoard().closes) << "nothing left to close";
    }
}

TEST_F(BoardChannelTest, CommandsHandOnTheDriversStatusUnchanged)
{
    BringUpOnBoard();
    // Not a code of ours: it passes through as it is.
    const DWORD kDriverStatus = 0x0BAD0123;
    struct Case {
        const char *what;
        int id;
        RIVUDAZU_RESULT (*call)(const host::Library &lib);
    };
    const Case cases[] = {
        {"source", BOARD_CMD_SOURCE, [](const host::Library &l) { return l.SetKeloVideoSource(VS_TUNER_ANTENNA); }},
        {"mute", BOARD_CMD_MUTE, [](const host::Library &l) { return l.SetKeloAudioMuteOn(1); }},
        {"channel", BOARD_CMD_CHANNEL, [](const host::Library &l) { return l.SetKeloVideoChannel(5); }},
        {"brightness", BOARD_CMD_PICTURE, [](const host::Library &l) { return l.SetKeloVideoBrightness(9); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TheBoard().commandStatus.clear();
        TheBoard().failCommand.clear();
        TheBoard().commandStatus[c.id] = kDriverStatus;
        EXPECT_RESULT(kDriverStatus, c.call(lib));

        // A request that fails is VERR_BOARD_CALL, traced nowhere.
        TheBoard().commandStatus.clear();
        TheBoard().failCommand.insert(c.id);
        host::ClearTrace();
        EXPECT_RESULT(VERR_BOARD_CALL, c.call(lib));
        EXPECT_TRUE(Pieces().empty()) << Trace();
    }
    TheBoard().failCommand.clear();
    EXPECT_RESULT(0u, lib.SetKeloVideoSource(VS_TUNER_CABLE));
}

TEST_F(BoardChannelTest, AFailedCommandLeavesWhatWasWrittenInTheBlock)
{
    BringUpOnBoard();
    TheBoard().failCommand.insert(BOARD_CMD_PICTURE);
    TheBoard().Block()->status = 0x12345678;

    EXPECT_RESULT(VERR_BOARD_CALL, lib.SetKeloVideoContrast(-3));
    const BoardControlBlock *block = TheBoard().Block();
    EXPECT_EQ(0xFFFF0004u, DWORD{block->parameter});
    EXPECT_EQ(DWORD{BOARD_COMMAND_WORD}, DWORD{block->commandWord});
    EXPECT_EQ(DWORD{BOARD_CMD_PICTURE}, DWORD{block->commandId});
    EXPECT_EQ(0x12345678u, DWORD{block->status}) << "status is the driver's";
    EXPECT_TRUE(TheBoard().DriverBytesUntouched());
}

TEST_F(BoardChannelTest, TheSignalQueryLeavesTheParameterToTheDriver)
{
    BringUpOnBoard();
    ASSERT_RESULT(0u, lib.SetKeloVideoBrightness(5));
    TheBoard().commandReply[BOARD_CMD_SIGNAL_LOCK] = 1;
    LONG inSync = 0;
    ASSERT_RESULT(0u, lib.IsSourceSyncd(&inSync));

    ASSERT_EQ(2u, TheBoard().commands.size());
    const BoardCommandRecord &query = TheBoard().commands[1];
    EXPECT_EQ(static_cast<BYTE>(BOARD_CMD_SIGNAL_LOCK), query.commandId);
    EXPECT_EQ(BOARD_COMMAND_WORD, query.commandWord);
    EXPECT_EQ(0x00050000u, query.parameter) << "the brightness command's parameter, not rewritten";
    EXPECT_EQ(1, inSync);
}

struct LastStatusCase {
    const char *what;
    BoardModel::LastStatus mode;
    DWORD answer;
    RIVUDAZU_RESULT result;
    const char *trace;  // or null
};

const LastStatusCase kLastStatusCases[] = {
    {"0", BoardModel::LastStatus::Answer, 0, 0, nullptr},
    {"low 16 bits 0", BoardModel::LastStatus::Answer, 0x00010000, 0, nullptr},
    {"a driver code", BoardModel::LastStatus::Answer, 0x00000001, 0x00000001, nullptr},
    {"VERR_DRIVER_CONNECT", BoardModel::LastStatus::Answer, VERR_DRIVER_CONNECT, VERR_DRIVER_CONNECT, nullptr},
    {"request fails", BoardModel::LastStatus::Fail, 0, VERR_BOARD_CALL, "Error on GetLastError Call to VxD\n"},
    {"nothing written", BoardModel::LastStatus::NoWrite, 0, VERR_BOARD_NOT_OPEN, nullptr},
};

TEST_F(BoardChannelTest, TheLastStatusDecidesTheEndOfBringUp)
{
    for (const LastStatusCase &c : kLastStatusCases) {
        SCOPED_TRACE(c.what);
        Reload();
        TheBoard().lastStatusMode = c.mode;
        TheBoard().lastStatusAnswer = c.answer;

        EXPECT_RESULT(c.result, BringUp());
        EXPECT_EQ(1, RequestsOf(IOCTL_BOARD_LAST_STATUS));
        for (const BoardRequestRecord &request : TheBoard().requests)
            if (request.code == IOCTL_BOARD_LAST_STATUS) {
                EXPECT_EQ(4u, request.outSize);
            }
        const std::string errorLine = "Error on GetLastError Call to VxD\n";
        EXPECT_EQ(c.trace ? 1 : 0, CountOf(Pieces(), errorLine)) << Trace();
        // A status whose low half is not 0 takes everything down again.
        const bool keeps = (c.result & 0xFFFFu) == 0;
        EXPECT_EQ(keeps, lib.GetKeloCaptureWindow() != nullptr);
        EXPECT_EQ(keeps, TheBoard().IsOpen());
    }
}

TEST_F(BoardChannelTest, WithAPluginTheBoardIsNeitherOpenedNorAsked)
{
    ConfigurePlugin();
    LoadLibrary();
    TheBoard().lastStatusMode = BoardModel::LastStatus::Fail;

    EXPECT_RESULT(0u, BringUp());
    EXPECT_TRUE(TheBoard().opens.empty());
    EXPECT_TRUE(TheBoard().requests.empty());
}

// A bring-up that failed after the open, with no teardown, opens the device
// again: the earlier handle is closed first, not lost.
TEST_F(BoardChannelTest, ASecondOpenClosesTheEarlierHandle)
{
    LoadLibrary();
    TheCapture().failCreateWindow = true;

    EXPECT_RESULT(VERR_CAPTURE_WINDOW, BringUp());
    EXPECT_EQ(1, TheBoard().OpenHandles());
    EXPECT_RESULT(VERR_CAPTURE_WINDOW, BringUp());
    EXPECT_EQ(2u, TheBoard().opens.size());
    EXPECT_EQ(1, TheBoard().closes);
    EXPECT_EQ(1, TheBoard().OpenHandles());

    // The device opened last still works.
    EXPECT_RESULT(0u, lib.SetKeloAudioMuteOn(0));
    EXPECT_RESULT(0u, lib.DeInitKeloVideo());
    EXPECT_EQ(0, TheBoard().OpenHandles());
    EXPECT_EQ(2, TheBoard().closes);
    EXPECT_EQ(0, host::CountLiveObjects().deviceHandles);
}

// The board model shares these names with the library, so a wrong value would
// go unseen by every other case: pin them to what the driver answers to.  A
// difference does not compile.
static_assert(std::string_view(BOARD_DEVICE_NAME) == "\\\\.\\KELO_VXD", "device name");
static_assert(IOCTL_BOARD_LAST_STATUS == 0x55B6, "IOCTL_BOARD_LAST_STATUS");
static_assert(IOCTL_BOARD_VIDEO_SIZES == 0x55B8, "IOCTL_BOARD_VIDEO_SIZES");
static_assert(IOCTL_BOARD_COMMAND == 0x55BB, "IOCTL_BOARD_COMMAND");
static_assert(IOCTL_BOARD_GET_BLOCK == 0x55BC, "IOCTL_BOARD_GET_BLOCK");
static_assert(BOARD_CMD_CHANNEL == 85, "BOARD_CMD_CHANNEL");
static_assert(BOARD_CMD_SOURCE == 86, "BOARD_CMD_SOURCE");
static_assert(BOARD_CMD_MUTE == 87, "BOARD_CMD_MUTE");
static_assert(BOARD_CMD_PICTURE == 89, "BOARD_CMD_PICTURE");
static_assert(BOARD_CMD_SIGNAL_LOCK == 95, "BOARD_CMD_SIGNAL_LOCK");
static_assert(PICTURE_BRIGHTNESS == 0, "PICTURE_BRIGHTNESS");
static_assert(PICTURE_HUE == 2, "PICTURE_HUE");
static_assert(PICTURE_SATURATION == 3, "PICTURE_SATURATION");
static_assert(PICTURE_CONTRAST == 4, "PICTURE_CONTRAST");
static_assert(BOARD_COMMAND_WORD == 0x55BD, "BOARD_COMMAND_WORD");
// The magic as the driver lays it out: the bytes 53 44 41 4B in memory order,
// on a little-endian machine.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the block is little-endian");
static_assert((BOARD_BLOCK_MAGIC & 0xFFu) == 0x53 && ((BOARD_BLOCK_MAGIC >> 8) & 0xFFu) == 0x44 &&
                  ((BOARD_BLOCK_MAGIC >> 16) & 0xFFu) == 0x41 && (BOARD_BLOCK_MAGIC >> 24) == 0x4B,
              "BOARD_BLOCK_MAGIC");

}  // namespace
