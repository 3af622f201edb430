// test_kit_needs_install.cpp - the kit before and after the devices are in
// front of the library: refused before, answered after, refused again once
// the library is freed; and the documented one-shot fault examples as a host
// meets them after an unmute.
#include "rivudazu_testdevices.h"
#include "tests/fixture.h"
#include "testdevices/board_model.h"
#include "testdevices/capture_model.h"
#include "testdevices/one_shot_faults.h"
#include "testdevices/plugin_model.h"
#include "testdevices/signal_script.h"
#include "testdevices/trace_record.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

const unsigned char kSentinel = 0xEE;

bool AllSentinel(const unsigned char *bytes, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != kSentinel) return false;
    return true;
}

RTD_CAPTURE_SLOT EmptySlot()
{
    RTD_CAPTURE_SLOT slot;
    std::memset(&slot, 0, sizeof slot);
    slot.connects = 1;
    slot.hasOverlay = 1;
    return slot;
}

struct KitUse {
    const char *what;
    // A use that succeeds on an installed kit after a bring-up; `out`
    // (sentinel bytes) is where it writes.
    RTD_RESULT (*call)(void *out);
};

const KitUse kKitUses[] = {
    {"RtdGetBoardScript", [](void *out) { return RtdGetBoardScript(static_cast<RTD_BOARD_SCRIPT *>(out)); }},
    {"RtdSetBoardScript",
     [](void *) {
         RTD_BOARD_SCRIPT script;
         std::memset(&script, 0, sizeof script);
         script.videoSizes = 0x1F;
         script.inSync = 1;
         return RtdSetBoardScript(&script);
     }},
    {"RtdBoardCommandFails", [](void *) { return RtdBoardCommandFails(RTD_BOARD_CMD_CHANNEL, 0); }},
    {"RtdBoardCommandFailsNext", [](void *) { return RtdBoardCommandFailsNext(RTD_BOARD_CMD_CHANNEL, 1); }},
    {"RtdBoardCommandStatus", [](void *) { return RtdBoardCommandStatus(RTD_BOARD_CMD_CHANNEL, 0); }},
    {"RtdBoardCommandKeepsStatus", [](void *) { return RtdBoardCommandKeepsStatus(RTD_BOARD_CMD_CHANNEL, 0); }},
    {"RtdBoardCommandReply", [](void *) { return RtdBoardCommandReply(RTD_BOARD_CMD_CHANNEL, 0, 0); }},
    {"RtdGetCaptureSlot", [](void *out) { return RtdGetCaptureSlot(0, static_cast<RTD_CAPTURE_SLOT *>(out)); }},
    {"RtdSetCaptureSlot",
     [](void *) {
         const RTD_CAPTURE_SLOT slot = EmptySlot();
         return RtdSetCaptureSlot(5, &slot);
     }},
    {"RtdFailNext", [](void *) { return RtdFailNext(RTD_FAULT_BOARD_COMMAND, 0); }},
    {"RtdCaptureMessageFails", [](void *) { return RtdCaptureMessageFails(WM_CAP_SET_OVERLAY, 1); }},
    {"RtdPluginAnswerDelay", [](void *) { return RtdPluginAnswerDelay(5); }},
    {"RtdInputSignal", [](void *) { return RtdInputSignal(2, 0); }},
    {"RtdChannelLock", [](void *) { return RtdChannelLock(7, 0); }},
    {"RtdBoardOpens", [](void *out) { return RtdBoardOpens(nullptr, 0, static_cast<int *>(out)); }},
    {"RtdBoardRequests", [](void *out) { return RtdBoardRequests(nullptr, 0, static_cast<int *>(out)); }},
    {"RtdBoardCommands", [](void *out) { return RtdBoardCommands(nullptr, 0, static_cast<int *>(out)); }},
    {"RtdCaptureMessages", [](void *out) { return RtdCaptureMessages(nullptr, 0, static_cast<int *>(out)); }},
    {"RtdPluginCalls", [](void *out) { return RtdPluginCalls(nullptr, 0, static_cast<int *>(out)); }},
    {"RtdBoardCommandAt", [](void *out) { return RtdBoardCommandAt(0, static_cast<RTD_BOARD_COMMAND *>(out)); }},
    {"RtdCaptureMessageAt", [](void *out) { return RtdCaptureMessageAt(0, static_cast<RTD_CAPTURE_MESSAGE *>(out)); }},
    {"RtdPluginCallAt", [](void *out) { return RtdPluginCallAt(0, static_cast<RTD_PLUGIN_CALL *>(out)); }},
    {"RtdGetDeviceState", [](void *out) { return RtdGetDeviceState(static_cast<RTD_DEVICE_STATE *>(out)); }},
    {"RtdDumpRecords", [](void *out) { return RtdDumpRecords(nullptr, 0, static_cast<int *>(out)); }},
    {"RtdGetPictureState", [](void *out) { return RtdGetPictureState(static_cast<RTD_PICTURE_STATE *>(out)); }},
    {"RtdTraceLines", [](void *out) { return RtdTraceLines(nullptr, 0, static_cast<int *>(out)); }},
    {"RtdTraceLineAt", [](void *out) { return RtdTraceLineAt(0, static_cast<RTD_TRACE_LINE *>(out)); }},
};

class KitNeedsInstallTest : public HostTest {
protected:
    // Every use refused, nothing written and nothing in the models changed.
    void ExpectAllRefused(const char *when)
    {
        SCOPED_TRACE(when);
        const bool refuseOpen = TheBoard().refuseOpen;
        for (const KitUse &use : kKitUses) {
            SCOPED_TRACE(use.what);
            unsigned char out[1024];  // room for the largest record
            std::memset(out, kSentinel, sizeof out);
            const RTD_RESULT result = use.call(out);
            EXPECT_EQ(RTD_ERR_NOT_INSTALLED, result) << RtdResultName(result);
            EXPECT_TRUE(AllSentinel(out, sizeof out));
        }
        EXPECT_EQ(refuseOpen, TheBoard().refuseOpen) << "a refused call changed the board";
        EXPECT_FALSE(TheBoard().failCommand.count(RTD_BOARD_CMD_CHANNEL));
        EXPECT_TRUE(TheBoard().failCommandNext.empty());
        EXPECT_FALSE(TheCapture().slots[5].present);
        EXPECT_TRUE(TheCapture().failMessage.empty());
        EXPECT_EQ(0u, ThePlugin().answerDelay);
        EXPECT_TRUE(TheSignals().inputsWithoutSignal.empty());
        EXPECT_TRUE(TheSignals().channelsWithoutLock.empty());

        // The calls without a result leave the devices alone; the pending
        // count reads 0 whatever the model holds.
        TheFaults().FailNext(FaultKind::BOARD_COMMAND, 2);
        EXPECT_EQ(0, RtdFaultsPending(RTD_FAULT_BOARD_COMMAND));
        TheTrace().OnPiece("kept\n");
        RtdReset();
        RtdClearRecords();
        RtdCaptureFailCreateWindow(1);
        RtdCaptureNoParentNotify(1);
        RtdPluginAnswer(7, 3);
        EXPECT_EQ(2, TheFaults().Pending(FaultKind::BOARD_COMMAND)) << "RtdReset reached the faults";
        EXPECT_FALSE(TheTrace().lines.empty()) << "RtdReset or RtdClearRecords reached the trace record";
        TheFaults().Reset();
        TheTrace().Reset();
        EXPECT_FALSE(TheCapture().failCreateWindow);
        EXPECT_FALSE(TheCapture().noParentNotify);
        EXPECT_FALSE(ThePlugin().answers.count(7));
    }
};

}  // namespace

TEST_F(KitNeedsInstallTest, EveryScriptRecordAndStateCallWaitsForTheInstallAndEndsWithTheLibrary)
{
    ExpectAllRefused("before the library is loaded");

    ConfigureCaptureDriver();
    LoadLibrary();
    ASSERT_RESULT(0u, BringUp(VS_TUNER_CABLE, 7));
    ThePlugin().calls.push_back({1, 2, 0});  // one on record, for RtdPluginCallAt
    for (const KitUse &use : kKitUses) {
        SCOPED_TRACE(use.what);
        unsigned char out[1024];  // room for the largest record
        std::memset(out, kSentinel, sizeof out);
        const RTD_RESULT result = use.call(out);
        EXPECT_EQ(RTD_OK, result) << RtdResultName(result);
    }
    ASSERT_EQ(RTD_OK, RtdFailNext(RTD_FAULT_BOARD_COMMAND, 2));
    EXPECT_EQ(2, RtdFaultsPending(RTD_FAULT_BOARD_COMMAND));
    RtdReset();
    EXPECT_EQ(0, RtdFaultsPending(RTD_FAULT_BOARD_COMMAND));

    lib.DeInitKeloVideo();
    host::Unload(lib);
    ExpectAllRefused("after the library is freed");
}

// The calls that need no devices answer at any time.
TEST_F(KitNeedsInstallTest, NamesAndConfigurationNeedNoInstall)
{
    EXPECT_STREQ("RTD_ERR_NOT_INSTALLED", RtdResultName(RTD_ERR_NOT_INSTALLED));
    EXPECT_STREQ("WM_CAP_DRIVER_CONNECT", RtdCaptureMessageName(WM_CAP_DRIVER_CONNECT));
    char name[RTD_NAME_SIZE * 4];
    EXPECT_EQ(RTD_OK, RtdPluginName(RTD_PLUGIN_FULL, name, sizeof name));
    DWORD pixel = 0;
    EXPECT_EQ(RTD_OK, RtdRenderPicture(1, 1, &pixel));
    ASSERT_EQ(RTD_OK, RtdConfigure(RTD_PLUGIN_NONE));
    EXPECT_EQ(RTD_OK, RtdRestoreConfiguration());
}

// The examples of the one-shot faults page, after the unmute every host
// does: a channel change then sends mute, channel, unmute.
class DocumentedFaultTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        ConfigureCaptureDriver();
        LoadLibrary();
        ASSERT_RESULT(0u, BringUp(VS_TUNER_CABLE, 7));
        ASSERT_RESULT(0u, lib.SetKeloAudioMuteOn(0));
    }
};

TEST_F(DocumentedFaultTest, TheChannelCommandFailsUntilItsScriptIsCleared)
{
    ASSERT_EQ(RTD_OK, RtdBoardCommandFails(RTD_BOARD_CMD_CHANNEL, 1));
    EXPECT_RESULT(VERR_BOARD_CALL, lib.SetKeloVideoChannel(12));
    EXPECT_RESULT(VERR_BOARD_CALL, lib.SetKeloVideoChannel(12));
    ASSERT_EQ(RTD_OK, RtdBoardCommandFails(RTD_BOARD_CMD_CHANNEL, 0));
    EXPECT_RESULT(0u, lib.SetKeloVideoChannel(12));
}

namespace {

// Each board command with whether its request failed, in order.
std::vector<std::pair<int, int>> CommandsAndFailures()
{
    int count = 0;
    EXPECT_EQ(RTD_OK, RtdBoardRequests(nullptr, 0, &count));
    std::vector<RTD_BOARD_REQUEST> requests(static_cast<size_t>(count));
    EXPECT_EQ(RTD_OK, RtdBoardRequests(requests.data(), count, &count));
    EXPECT_EQ(RTD_OK, RtdBoardCommands(nullptr, 0, &count));
    std::vector<RTD_BOARD_COMMAND> commands(static_cast<size_t>(count));
    EXPECT_EQ(RTD_OK, RtdBoardCommands(commands.data(), count, &count));
    std::vector<std::pair<int, int>> result;
    size_t next = 0;
    for (const RTD_BOARD_REQUEST &request : requests)
        if (request.code == RTD_BOARD_REQ_COMMAND && next < commands.size())
            result.emplace_back(commands[next++].commandId, request.failed);
    EXPECT_EQ(commands.size(), next);
    return result;
}

}  // namespace

TEST_F(DocumentedFaultTest, ACountedChannelFaultFailsExactlyThatManyChannelChanges)
{
    const std::pair<int, int> muteOk{RTD_BOARD_CMD_MUTE, 0}, channelOk{RTD_BOARD_CMD_CHANNEL, 0},
        channelFailed{RTD_BOARD_CMD_CHANNEL, 1};
    for (int count : {1, 2, 3}) {
        SCOPED_TRACE(count);
        ASSERT_EQ(RTD_OK, RtdBoardCommandFailsNext(RTD_BOARD_CMD_CHANNEL, count));
        // Other commands do not take it: a mute and unmute, a picture control.
        ASSERT_RESULT(0u, lib.SetKeloAudioMuteOn(1));
        ASSERT_RESULT(0u, lib.SetKeloAudioMuteOn(0));
        ASSERT_RESULT(0u, lib.SetKeloVideoBrightness(10 + count));
        RtdClearRecords();
        std::vector<std::pair<int, int>> expected;
        for (int i = 0; i < count; ++i) {
            EXPECT_RESULT(VERR_BOARD_CALL, lib.SetKeloVideoChannel(20 + i)) << "change " << i;
            expected.insert(expected.end(), {muteOk, channelFailed, muteOk});
        }
        EXPECT_RESULT(0u, lib.SetKeloVideoChannel(30));
        expected.insert(expected.end(), {muteOk, channelOk, muteOk});
        EXPECT_EQ(expected, CommandsAndFailures());
    }

    // Cancelled by 0 and by a reset.
    ASSERT_EQ(RTD_OK, RtdBoardCommandFailsNext(RTD_BOARD_CMD_CHANNEL, 2));
    ASSERT_EQ(RTD_OK, RtdBoardCommandFailsNext(RTD_BOARD_CMD_CHANNEL, 0));
    EXPECT_RESULT(0u, lib.SetKeloVideoChannel(31));
    ASSERT_EQ(RTD_OK, RtdBoardCommandFailsNext(RTD_BOARD_CMD_CHANNEL, 2));
    RtdReset();
    EXPECT_RESULT(0u, lib.SetKeloVideoChannel(32));
}

TEST_F(DocumentedFaultTest, AOneShotCommandFaultHitsTheNextCommandsOfAnyId)
{
    RtdClearRecords();
    ASSERT_EQ(RTD_OK, RtdFailNext(RTD_FAULT_BOARD_COMMAND, 1));
    EXPECT_RESULT(0u, lib.SetKeloVideoChannel(13));  // the mute took it, and its result is not looked at
    ASSERT_EQ(RTD_OK, RtdFailNext(RTD_FAULT_BOARD_COMMAND, 2));
    EXPECT_RESULT(VERR_BOARD_CALL, lib.SetKeloVideoChannel(13));  // the mute, then the channel
    EXPECT_EQ(0, RtdFaultsPending(RTD_FAULT_BOARD_COMMAND));

    int count = 0;
    ASSERT_EQ(RTD_OK, RtdBoardCommands(nullptr, 0, &count));
    std::vector<RTD_BOARD_COMMAND> commands(static_cast<size_t>(count));
    ASSERT_EQ(RTD_OK, RtdBoardCommands(commands.data(), count, &count));
    std::vector<int> ids;
    for (const RTD_BOARD_COMMAND &command : commands) ids.push_back(command.commandId);
    const std::vector<int> expected = {RTD_BOARD_CMD_MUTE, RTD_BOARD_CMD_CHANNEL, RTD_BOARD_CMD_MUTE,
                                       RTD_BOARD_CMD_MUTE, RTD_BOARD_CMD_CHANNEL, RTD_BOARD_CMD_MUTE};
    EXPECT_EQ(expected, ids);
}
