// test_harness.cpp - the harness itself: the library and its exports are
// found, each test device answers the real platform calls, and the debugger
// output reaches the test.
#include "tests/fixture.h"

#include "common/proc_cast.h"
#include "tuner/plugin_protocol.h"

#include <gtest/gtest-spi.h>

#include <cstring>

namespace {

class HarnessTest : public HostTest {};

TEST_F(HarnessTest, LibraryLoadsWithAllDecoratedExportsAndTracesFromLoad)
{
    LoadLibrary();
    const struct {
        const char *name;
        bool found;
    } exports[] = {
#define RIVUDAZU_FOUND(name, decorated, argumentBytes) {decorated, lib.name != nullptr},
        RIVUDAZU_FOR_EACH_EXPORT(RIVUDAZU_FOUND)
#undef RIVUDAZU_FOUND
    };
    for (const auto &entry : exports) EXPECT_TRUE(entry.found) << entry.name << " not found";

    // The undecorated name is not what the library exports.
    EXPECT_EQ(GetProcAddress(lib.module, "InitKeloVideo"), nullptr);

    // With "dddebug" set by the fixture, the load's first piece reaches us
    // from inside the library.
    std::vector<std::string> pieces = Pieces();
    ASSERT_FALSE(pieces.empty()) << "no trace from the load";
    EXPECT_EQ(pieces[0], "Looking for TV Control DLL Registry Key\n");
}

TEST_F(HarnessTest, BoardModelAnswersTheDeviceCallsOfTheProgram)
{
    BoardModel &board = TheBoard();
    board.commandStatus[BOARD_CMD_CHANNEL] = 0x1234;

    HANDLE device = CreateFileA(BOARD_DEVICE_NAME, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(device, INVALID_HANDLE_VALUE);
    ASSERT_EQ(board.opens.size(), 1u);
    EXPECT_EQ(board.opens[0].access, GENERIC_READ | GENERIC_WRITE);
    EXPECT_EQ(board.opens[0].disposition, static_cast<DWORD>(OPEN_EXISTING));
    EXPECT_TRUE(board.IsOpen());

    BoardControlBlock *block = nullptr;
    DWORD returned = 0;
    ASSERT_TRUE(DeviceIoControl(device, IOCTL_BOARD_GET_BLOCK, nullptr, 0, &block, sizeof(block), &returned, nullptr));
    ASSERT_EQ(block, board.Block());
    EXPECT_EQ(returned, sizeof(block));
    EXPECT_EQ(static_cast<DWORD>(block->headMagic), static_cast<DWORD>(BOARD_BLOCK_MAGIC));
    EXPECT_EQ(static_cast<DWORD>(block->tailMagic), static_cast<DWORD>(BOARD_BLOCK_MAGIC));

    // The block is packed: its fields are copied, never bound by reference.
    block->parameter = 7;
    block->commandWord = BOARD_COMMAND_WORD;
    block->commandId = BOARD_CMD_CHANNEL;
    ASSERT_TRUE(DeviceIoControl(device, IOCTL_BOARD_COMMAND, nullptr, 0, nullptr, 0, &returned, nullptr));
    EXPECT_EQ(static_cast<DWORD>(block->status), 0x1234u);
    ASSERT_EQ(board.commands.size(), 1u);
    EXPECT_EQ(board.commands[0].commandId, BOARD_CMD_CHANNEL);
    EXPECT_EQ(board.commands[0].parameter, 7u);
    EXPECT_EQ(board.commands[0].commandWord, BOARD_COMMAND_WORD);
    EXPECT_TRUE(board.DriverBytesUntouched());

    // The signal lock query answers in `parameter`; the last status reports `status`.
    block->commandId = BOARD_CMD_SIGNAL_LOCK;
    ASSERT_TRUE(DeviceIoControl(device, IOCTL_BOARD_COMMAND, nullptr, 0, nullptr, 0, &returned, nullptr));
    EXPECT_EQ(static_cast<DWORD>(block->parameter), 1u);
    DWORD status = 0;
    ASSERT_TRUE(
        DeviceIoControl(device, IOCTL_BOARD_LAST_STATUS, nullptr, 0, &status, sizeof(status), &returned, nullptr));
    EXPECT_EQ(status, 0u) << "status of the signal lock query";
    board.failCommand.insert(BOARD_CMD_SIGNAL_LOCK);
    EXPECT_FALSE(DeviceIoControl(device, IOCTL_BOARD_COMMAND, nullptr, 0, nullptr, 0, &returned, nullptr));
    board.lastStatusMode = BoardModel::LastStatus::NoWrite;
    status = 0xABCD;
    EXPECT_TRUE(
        DeviceIoControl(device, IOCTL_BOARD_LAST_STATUS, nullptr, 0, &status, sizeof(status), &returned, nullptr));
    EXPECT_EQ(status, 0xABCDu) << "NoWrite must leave the output alone";

    std::vector<DWORD> expected = {IOCTL_BOARD_GET_BLOCK,   IOCTL_BOARD_COMMAND, IOCTL_BOARD_COMMAND,
                                   IOCTL_BOARD_LAST_STATUS, IOCTL_BOARD_COMMAND, IOCTL_BOARD_LAST_STATUS};
    EXPECT_EQ(board.RequestCodes(), expected);

    EXPECT_TRUE(CloseHandle(device));
    EXPECT_EQ(board.closes, 1);
    EXPECT_FALSE(board.IsOpen());

    board.refuseOpen = true;
    EXPECT_EQ(CreateFileA(BOARD_DEVICE_NAME, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(board.opens.size(), 2u);
    EXPECT_FALSE(board.IsOpen());
}

TEST_F(HarnessTest, CaptureModelWindowIsAChildOfItsParentAndRecordsMessages)
{
    CaptureModel &capture = TheCapture();
    char name[80] = "";
    char version[80] = "";
    EXPECT_TRUE(capGetDriverDescriptionA(0, name, sizeof(name), version, sizeof(version)));
    EXPECT_STREQ(name, kTestDriverName);
    EXPECT_FALSE(capGetDriverDescriptionA(1, name, sizeof(name), version, sizeof(version)));
    EXPECT_EQ(capture.QueriedIndexes(), (std::vector<int>{0, 1}));

    HWND window = capCreateCaptureWindowA("Capture Window", WS_CHILD | WS_VISIBLE, 0, 0, 320, 240, hostWindow, 1);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetParent(window), hostWindow);
    ASSERT_EQ(capture.creations.size(), 1u);
    EXPECT_EQ(capture.creations[0].title, "Capture Window");
    EXPECT_EQ(capture.creations[0].parent, hostWindow);
    EXPECT_EQ(capture.creations[0].id, 1);
    EXPECT_EQ(capture.window, window);

    // Nothing but connect works before a driver is connected.
    EXPECT_EQ(SendMessageA(window, WM_CAP_SET_OVERLAY, 1, 0), 0);
    EXPECT_EQ(SendMessageA(window, WM_CAP_DRIVER_CONNECT, 0, 0), TRUE);
    EXPECT_EQ(capture.ConnectedIndex(), 0);

    LRESULT size = SendMessageA(window, WM_CAP_GET_VIDEOFORMAT, 0, 0);
    ASSERT_EQ(size, static_cast<LRESULT>(sizeof(BITMAPINFOHEADER) + CaptureModel::FORMAT_EXTRA_BYTES));
    std::vector<BYTE> format(static_cast<size_t>(size));
    ASSERT_EQ(SendMessageA(window, WM_CAP_GET_VIDEOFORMAT, static_cast<WPARAM>(size),
                           reinterpret_cast<LPARAM>(format.data())),
              size);
    BITMAPINFOHEADER header;
    std::memcpy(&header, format.data(), sizeof(header));
    EXPECT_EQ(header.biWidth, 320);
    EXPECT_EQ(header.biHeight, 240);
    EXPECT_EQ(header.biBitCount, 16);

    header.biWidth = 640;
    std::memcpy(format.data(), &header, sizeof(header));
    EXPECT_EQ(SendMessageA(window, WM_CAP_SET_VIDEOFORMAT, static_cast<WPARAM>(size),
                           reinterpret_cast<LPARAM>(format.data())),
              TRUE);
    ASSERT_EQ(capture.formatsReceived.size(), 1u);
    EXPECT_EQ(capture.formatsReceived[0].biWidth, 640);
    EXPECT_EQ(capture.formatBlocksReceived[0], format);

    EXPECT_EQ(SendMessageA(window, WM_CAP_SET_OVERLAY, 1, 0), TRUE);
    EXPECT_TRUE(capture.OverlayOn());
    EXPECT_EQ(SendMessageA(window, WM_CAP_GRAB_FRAME, 0, 0), TRUE);
    EXPECT_FALSE(capture.OverlayOn()) << "a grab leaves overlay off";
    EXPECT_EQ(SendMessageA(window, WM_CAP_EDIT_COPY, 0, 0), TRUE);
    EXPECT_EQ(capture.framesCopied, 1);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));

    std::vector<UINT> expected = {WM_CAP_SET_OVERLAY,     WM_CAP_DRIVER_CONNECT,  WM_CAP_GET_VIDEOFORMAT,
                                  WM_CAP_GET_VIDEOFORMAT, WM_CAP_SET_VIDEOFORMAT, WM_CAP_SET_OVERLAY,
                                  WM_CAP_GRAB_FRAME,      WM_CAP_EDIT_COPY};
    EXPECT_EQ(capture.MessageIds(), expected);
    EXPECT_EQ(capture.messages[1].wParam, 0u);

    EXPECT_TRUE(DestroyWindow(window));
    capture.failCreateWindow = true;
    EXPECT_EQ(capCreateCaptureWindowA("Capture Window", WS_CHILD, 0, 0, 10, 10, hostWindow, 1), nullptr);
    EXPECT_EQ(capture.creations.size(), 2u);
}

struct PluginCase {
    PluginModel::Variant variant;
    bool hasSet;
    bool hasOthers;
};

class HarnessPluginTest : public HostTest, public ::testing::WithParamInterface<PluginCase> {};

TEST_P(HarnessPluginTest, PluginRecordsCdeclCallsThroughItsExports)
{
    const PluginCase &param = GetParam();
    PluginModel &plugin = ThePlugin();
    plugin.answers[TVPARAM_CHANNEL] = 5;
    std::string name = plugin.Install(param.variant);
    ASSERT_FALSE(name.empty());
    EXPECT_LE(name.size(), 99u) << name;

    HMODULE module = LoadLibraryA(name.c_str());
    ASSERT_NE(module, nullptr) << "could not load " << name;
    EXPECT_TRUE(plugin.Loaded(name));
    EXPECT_TRUE(plugin.AnyLoaded());

    SetTVParamProc setTVParam = ProcCast<SetTVParamProc>(GetProcAddress(module, "SetTVParam"));
    EXPECT_EQ(setTVParam != nullptr, param.hasSet);
    EXPECT_EQ(GetProcAddress(module, "GetTVParam") != nullptr, param.hasOthers);
    EXPECT_EQ(GetProcAddress(module, "GetTVErrString") != nullptr, param.hasOthers);
    if (setTVParam) {
        EXPECT_EQ(setTVParam(TVPARAM_CHANNEL, 7), 5);
        EXPECT_EQ(setTVParam(TVPARAM_HUE, -128), 0);
        ASSERT_EQ(plugin.calls.size(), 2u);
        EXPECT_EQ(plugin.calls[0].id, TVPARAM_CHANNEL);
        EXPECT_EQ(plugin.calls[0].value, 7);
        EXPECT_EQ(plugin.calls[1].id, TVPARAM_HUE);
        EXPECT_EQ(plugin.calls[1].value, -128);
    } else {
        EXPECT_TRUE(plugin.calls.empty());
    }

    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_FALSE(plugin.Loaded(name));
}

INSTANTIATE_TEST_SUITE_P(Variants, HarnessPluginTest,
                         ::testing::Values(PluginCase{PluginModel::Variant::Full, true, true},
                                           PluginCase{PluginModel::Variant::SetTVParamOnly, true, false},
                                           PluginCase{PluginModel::Variant::NoSetTVParam, false, true}));

TEST_F(HarnessTest, TraceCatchesTheProgramsOwnDebugOutput)
{
    OutputDebugStringA("harness piece\n");
    OutputDebugStringA("");
    OutputDebugStringA("second");
    EXPECT_EQ(Pieces(), (std::vector<std::string>{"harness piece\n", "", "second"}));
    EXPECT_EQ(Trace(), "harness piece\nsecond");
    host::ClearTrace();
    EXPECT_TRUE(Pieces().empty());
}

TEST_F(HarnessTest, LibraryCallsReachTheModels)
{
    ConfigureCaptureDriver();
    LoadLibrary();
    ASSERT_RESULT(BringUp(), RIVUDAZU_OK) << "trace:\n" << Trace();
    EXPECT_EQ(TheBoard().opens.size(), 1u) << "the library's CreateFileA did not reach the board";
    EXPECT_TRUE(TheBoard().IsOpen());
    ASSERT_EQ(TheCapture().creations.size(), 1u) << "the library's capCreateCaptureWindowA did not reach the model";
    EXPECT_EQ(TheCapture().creations[0].parent, lib.GetKeloVideoParentWindow());
    EXPECT_EQ(lib.GetKeloCaptureWindow(), TheCapture().window);
    EXPECT_EQ(TheCapture().ConnectedIndex(), 0);
    EXPECT_RESULT(lib.DeInitKeloVideo(), RIVUDAZU_OK);
    EXPECT_FALSE(TheBoard().IsOpen()) << "the library's CloseHandle did not reach the board";
}

TEST_F(HarnessTest, LibraryLoadsThePluginWhichReachesTheModel)
{
    std::string name = ConfigurePlugin(PluginModel::Variant::Full);
    ConfigureCaptureDriver();
    LoadLibrary();
    ASSERT_RESULT(BringUp(), RIVUDAZU_OK) << "trace:\n" << Trace();
    EXPECT_TRUE(ThePlugin().Loaded(name));
    ASSERT_FALSE(ThePlugin().calls.empty()) << "SetTVParam never reached the model";
    EXPECT_EQ(ThePlugin().calls[0].id, TVPARAM_AUDIO);
    EXPECT_TRUE(TheBoard().opens.empty()) << "with a plug-in the board is not opened";
    EXPECT_RESULT(lib.DeInitKeloVideo(), RIVUDAZU_OK);
    EXPECT_FALSE(ThePlugin().Loaded(name));
}

TEST_F(HarnessTest, FaultsReachTheProgramsCalls)
{
    int before = host::CallCount("CreateFileA");
    host::FailCall("CreateFileA");
    EXPECT_EQ(CreateFileA(BOARD_DEVICE_NAME, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(host::CallCount("CreateFileA"), before + 1);
    EXPECT_FALSE(TheBoard().IsOpen());
}

// A call neither platform has (one letter off) is refused where it is named,
// so the test that misspells it fails instead of passing with no fault.
TEST_F(HarnessTest, AFaultInACallThePlatformDoesNotHaveFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE(host::FailCall("CreatFileA"), "CreatFileA cannot be made to fail");
    EXPECT_NONFATAL_FAILURE(host::CallCount("CreatFileA"), "CreatFileA is not counted");
    HANDLE device = CreateFileA(BOARD_DEVICE_NAME, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(device, INVALID_HANDLE_VALUE) << "nothing was injected";
    if (device != INVALID_HANDLE_VALUE) CloseHandle(device);
}

// The run's summary of what one platform could not run: a part once per case
// and reason however often the case meets it, grouped by reason, the most
// frequent first.
TEST(PlatformGaps, TheSummaryCountsCasesAndPartsByReason)
{
    SkipTally tally;
    for (int i = 0; i < 3; ++i) tally.AddCase("no wrapper");
    tally.AddPart("A.x", "no accounts");
    tally.AddPart("A.x", "no accounts");  // a loop in the case meets it again
    tally.AddPart("A.y", "no accounts");
    tally.AddPart("A.y", "no pixel");
    tally.AddCase("no pixel");
    EXPECT_EQ(tally.Summary("under Windows"),
              (std::vector<std::string>{"skipped under Windows: 4 cases, 3 parts", "  3 cases: no wrapper",
                                        "  2 parts: no accounts", "  1 case, 1 part: no pixel"}));
    EXPECT_EQ(SkipTally().Summary("on the sim"), std::vector<std::string>{"skipped on the sim: 0 cases, 0 parts"});
}

// Both platforms count skip and times alike: `skip` calls succeed, then
// `times` fail (every later one when negative), and a failure says why.
TEST_F(HarnessTest, FaultsSkipThenFailTimes)
{
    const struct {
        int skip;
        int times;
        const char *outcomes;  // of five calls: 'o' succeeds, 'x' fails
    } rows[] = {
        {0, 1, "xoooo"}, {2, 1, "ooxoo"}, {1, 2, "oxxoo"}, {1, -1, "oxxxx"}, {0, 0, "ooooo"},
    };
    for (const auto &row : rows) {
        host::FailCall("LocalAlloc", row.skip, row.times);
        const int before = host::CallCount("LocalAlloc");
        std::string outcomes;
        for (int i = 0; i < 5; ++i) {
            SetLastError(ERROR_SUCCESS);
            HLOCAL block = LocalAlloc(LMEM_FIXED, 16);
            outcomes += block ? 'o' : 'x';
            if (!block) {
                EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY)) << "call " << i;
            }
            LocalFree(block);  // null frees nothing
        }
        host::ClearFaults();
        EXPECT_EQ(outcomes, row.outcomes) << "skip " << row.skip << ", times " << row.times;
        EXPECT_EQ(host::CallCount("LocalAlloc") - before, 5) << "skip " << row.skip << ", times " << row.times;
    }
}

}  // namespace
