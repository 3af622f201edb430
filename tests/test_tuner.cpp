// test_tuner.cpp - input, channel, audio mute, signal lock and the channel
// range, on the plug-in route and on the board route.
#include "tests/tuner_fixture.h"

#include <string>
#include <vector>

namespace {

class TunerRoutes : public TunerTest {
protected:
    // The overlay-on messages the capture window received.
    size_t OverlayOnMessages() const
    {
        size_t count = 0;
        for (const CaptureMessageRecord &m : TheCapture().MessagesOf(WM_CAP_SET_OVERLAY)) count += m.wParam == 1;
        return count;
    }
};

// ------------------------------------------------------------------ source

struct SourceCase {
    DWORD source;
    LONG pluginInput;
    const char *trace;
};
// Host code, plug-in input code and trace, by number: the names of both sides
// come from the library's own headers, so only numbers show a wrong one.
const SourceCase kSources[] = {
    {0, 0, "Change Source to BASEBAND COMPOSITE\n"}, {1, 5, "Change Source to TUNER ANTENNA\n"},
    {2, 2, "Change Source to BASEBAND CAMERA\n"},    {3, 1, "Change Source to BASEBAND SVIDEO\n"},
    {4, 4, "Change Source to TUNER CABLE\n"},
};

// The host's input names carry their codes; a difference does not compile.
static_assert(VS_BASEBAND_COMPOSITE == 0, "VS_BASEBAND_COMPOSITE");
static_assert(VS_TUNER_ANTENNA == 1, "VS_TUNER_ANTENNA");
static_assert(VS_BASEBAND_CAMERA == 2, "VS_BASEBAND_CAMERA");
static_assert(VS_BASEBAND_SVIDEO == 3, "VS_BASEBAND_SVIDEO");
static_assert(VS_TUNER_CABLE == 4, "VS_TUNER_CABLE");

TEST_F(TunerRoutes, EachSourceReachesThePluginAsItsInputCode)
{
    BringUpOnPlugin();
    for (const SourceCase &c : kSources) {
        SCOPED_TRACE(c.source);
        ThePlugin().calls.clear();
        host::ClearTrace();
        EXPECT_RESULT(0u, lib.SetKeloVideoSource(c.source));
        EXPECT_EQ((std::vector<Sent>{{TVPARAM_VIDEO_INPUT, c.pluginInput}}), SentToPlugin());
        EXPECT_EQ((std::vector<std::string>{c.trace}), Pieces());
    }
    EXPECT_TRUE(TheBoard().requests.empty());
}

TEST_F(TunerRoutes, EachSourceReachesTheBoardAsItself)
{
    BringUpOnBoard();
    for (const SourceCase &c : kSources) {
        SCOPED_TRACE(c.source);
        TheBoard().commands.clear();
        host::ClearTrace();
        EXPECT_RESULT(0u, lib.SetKeloVideoSource(c.source));
        EXPECT_EQ((std::vector<Posted>{{BOARD_CMD_SOURCE, c.source}}), PostedCommands());
        EXPECT_TRUE(Pieces().empty()) << Trace();
    }
}

TEST_F(TunerRoutes, SourceCodesOutsideZeroToFourAndSourcesBeforeBringUpAreRefused)
{
    LoadLibrary();
    for (DWORD source : {0u, 4u, 5u, 0xFFFFFFFFu}) EXPECT_RESULT(VERR_NOT_INITIALIZED, lib.SetKeloVideoSource(source));
    BringUpAndForget();
    for (DWORD source : {5u, 6u, 0x80000000u, 0xFFFFFFFFu})
        EXPECT_RESULT(VERR_BAD_SOURCE, lib.SetKeloVideoSource(source));
    EXPECT_TRUE(TheBoard().commands.empty());
    EXPECT_RESULT(0u, lib.SetKeloVideoChannel(3)) << "the cable input of the bring-up stays";
}

// A refused switch from composite to cable keeps composite, so channels stay
// refused.
TEST_F(TunerRoutes, ARefusedSourceKeepsThePreviousOne)
{
    BringUpOnPlugin(VS_BASEBAND_COMPOSITE);
    ThePlugin().answers[TVPARAM_VIDEO_INPUT] = 1;
    EXPECT_RESULT(TVERR_SOURCE, lib.SetKeloVideoSource(VS_TUNER_CABLE));
    EXPECT_EQ((std::vector<std::string>{"Change Source to TUNER CABLE\n", "Error from VIDEO SOURCE change\n"}),
              Pieces());
    EXPECT_RESULT(VERR_NOT_TUNER_SOURCE, lib.SetKeloVideoChannel(3));

    ForgetPlugin();
    Reload();
    BringUpAndForget(VS_BASEBAND_COMPOSITE);
    TheBoard().commandStatus[BOARD_CMD_SOURCE] = 0x00000042;
    EXPECT_RESULT(0x00000042u, lib.SetKeloVideoSource(VS_TUNER_CABLE));
    EXPECT_RESULT(VERR_NOT_TUNER_SOURCE, lib.SetKeloVideoChannel(3));
    TheBoard().commandStatus.clear();
    EXPECT_RESULT(0u, lib.SetKeloVideoSource(VS_TUNER_CABLE));
    EXPECT_RESULT(0u, lib.SetKeloVideoChannel(3));
}

// ----------------------------------------------------------------- channel

TEST_F(TunerRoutes, ChannelsNeedVideoAndATunerInput)
{
    LoadLibrary();
    EXPECT_RESULT(VERR_NOT_INITIALIZED, lib.SetKeloVideoChannel(5));
    for (DWORD source : {VS_BASEBAND_COMPOSITE, VS_BASEBAND_CAMERA, VS_BASEBAND_SVIDEO}) {
        SCOPED_TRACE(source);
        Reload();
        BringUpAndForget(source);
        EXPECT_RESULT(VERR_NOT_TUNER_SOURCE, lib.SetKeloVideoChannel(5));
        EXPECT_TRUE(TheBoard().commands.empty());
        EXPECT_EQ(0u, OverlayOnMessages());
    }
    for (DWORD source : {VS_TUNER_ANTENNA, VS_TUNER_CABLE}) {
        SCOPED_TRACE(source);
        Reload();
        BringUpAndForget(source);
        EXPECT_RESULT(0u, lib.SetKeloVideoChannel(5));
    }
}

TEST_F(TunerRoutes, APluginTuneIsPassedOnUnchangedAndSwitchesOverlayOn)
{
    BringUpOnPlugin();
    EXPECT_RESULT(0u, lib.SetKeloVideoChannel(70000));
    EXPECT_EQ((std::vector<Sent>{{TVPARAM_CHANNEL, 70000}}), SentToPlugin());
    EXPECT_EQ((std::vector<std::string>{"Change CHANNEL\n"}), Pieces());
    ASSERT_FALSE(TheCapture().messages.empty());
    EXPECT_EQ(static_cast<UINT>(WM_CAP_SET_OVERLAY), TheCapture().messages.back().message);
    EXPECT_EQ(1u, TheCapture().messages.back().wParam);
    EXPECT_EQ(0, TheCapture().messages.back().lParam);
}

// lastChannel shows in what SetKeloVideoDriver tunes again after a reconnect.
TEST_F(TunerRoutes, ARefusedPluginTuneKeepsTheLastChannelAndSendsNoOverlay)
{
    BringUpOnPlugin();
    ASSERT_RESULT(0u, lib.SetKeloVideoChannel(42));
    ThePlugin().answers[TVPARAM_CHANNEL] = 9;
    TheCapture().messages.clear();
    host::ClearTrace();

    EXPECT_RESULT(TVERR_CHANNEL, lib.SetKeloVideoChannel(50));
    EXPECT_EQ((std::vector<std::string>{"Change CHANNEL\n", "Error or No Signal from CHANNEL change\n"}), Pieces());
    EXPECT_EQ(0u, OverlayOnMessages());

    ThePlugin().answers.clear();
    ThePlugin().calls.clear();
    EXPECT_RESULT(0u, lib.SetKeloVideoDriver(0));
    EXPECT_EQ((std::vector<LONG>{42}), ThePlugin().ValuesOf(TVPARAM_CHANNEL));
}

TEST_F(TunerRoutes, BeforeAnyTuneTheLastChannelIsSixteen)
{
    BringUpOnBoard();
    EXPECT_RESULT(0u, lib.SetKeloVideoDriver(0));
    const std::vector<Posted> posted = PostedCommands();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ((Posted{BOARD_CMD_CHANNEL, 16}), posted.back());
}

// Board route: the audio is muted around the tune unless the host has it
// muted already, and is unmuted again whatever the tune's outcome.
TEST_F(TunerRoutes, ABoardTuneIsBracketedByMuteAndUnmute)
{
    struct Case {
        const char *what;
        void (*script)(BoardModel &board);
        RIVUDAZU_RESULT result;
    };
    const Case cases[] = {
        {"accepted", [](BoardModel &) {}, 0},
        {"driver status", [](BoardModel &b) { b.commandStatus[BOARD_CMD_CHANNEL] = 0x00000777; }, 0x00000777},
        {"request fails", [](BoardModel &b) { b.failCommand.insert(BOARD_CMD_CHANNEL); }, VERR_BOARD_CALL},
    };
    BringUpOnBoard();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_RESULT(0u, lib.SetKeloAudioMuteOn(0));
        TheBoard().commands.clear();
        TheBoard().commandStatus.clear();
        TheBoard().failCommand.clear();
        c.script(TheBoard());
        TheCapture().messages.clear();

        EXPECT_RESULT(c.result, lib.SetKeloVideoChannel(0x10005));
        // The board gets the channel's low 16 bits.
        EXPECT_EQ((std::vector<Posted>{{BOARD_CMD_MUTE, 1}, {BOARD_CMD_CHANNEL, 5}, {BOARD_CMD_MUTE, 0}}),
                  PostedCommands());
        EXPECT_EQ(c.result == 0 ? 1u : 0u, OverlayOnMessages());
        EXPECT_TRUE(Pieces().empty()) << "the board route traces nothing: " << Trace();
        // Unmuted again: the next tune is bracketed as well.
        TheBoard().commands.clear();
        TheBoard().commandStatus.clear();
        TheBoard().failCommand.clear();
        EXPECT_RESULT(0u, lib.SetKeloVideoChannel(6));
        EXPECT_EQ(3u, TheBoard().commands.size());
    }
}

TEST_F(TunerRoutes, ABoardTuneWhileMutedPostsTheChannelAlone)
{
    BringUpOnBoard();  // bring-up leaves the audio muted
    EXPECT_RESULT(0u, lib.SetKeloVideoChannel(12));
    EXPECT_EQ((std::vector<Posted>{{BOARD_CMD_CHANNEL, 12}}), PostedCommands());
    // A bring-up with a channel posts it the same way, after the two mutes.
    Reload();
    ASSERT_RESULT(0u, BringUp(VS_TUNER_ANTENNA, 7));
    EXPECT_EQ((std::vector<Posted>{{BOARD_CMD_MUTE, 1},
                                   {BOARD_CMD_MUTE, 1},
                                   {BOARD_CMD_SOURCE, VS_TUNER_ANTENNA},
                                   {BOARD_CMD_CHANNEL, 7},
                                   {BOARD_CMD_PICTURE, 0x00000002}}),
              PostedCommands());
}

// With the capture window gone there is no video to tune: the channel is
// refused and not remembered, and a driver switch tunes the last one again.
TEST_F(TunerRoutes, ATuneAfterTheCaptureWindowEndedIsRefused)
{
    BringUpOnPlugin();
    DestroyWindow(lib.GetKeloCaptureWindow());
    ThePlugin().calls.clear();

    EXPECT_RESULT(VERR_NOT_INITIALIZED, lib.SetKeloVideoChannel(33));
    EXPECT_TRUE(ThePlugin().ValuesOf(TVPARAM_CHANNEL).empty());
    EXPECT_RESULT(0u, lib.SetKeloVideoDriver(0));
    EXPECT_EQ((std::vector<LONG>{16}), ThePlugin().ValuesOf(TVPARAM_CHANNEL));
}

// -------------------------------------------------------------------- mute

TEST_F(TunerRoutes, PluginMuteSendsQuietForAnyNonZeroFlag)
{
    BringUpOnPlugin();
    struct Case {
        DWORD on;
        LONG value;
        const char *trace;
    };
    const Case cases[] = {
        {1, TVAUDIO_QUIET, "Change Mute to QUIET\n"},
        {7, TVAUDIO_QUIET, "Change Mute to QUIET\n"},
        {0x10000, TVAUDIO_QUIET, "Change Mute to QUIET\n"},
        {0, TVAUDIO_SOUND, "Change Mute to SOUND\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.on);
        ThePlugin().calls.clear();
        host::ClearTrace();
        EXPECT_RESULT(0u, lib.SetKeloAudioMuteOn(c.on));
        EXPECT_EQ((std::vector<Sent>{{TVPARAM_AUDIO, c.value}}), SentToPlugin());
        EXPECT_EQ((std::vector<std::string>{c.trace}), Pieces());
    }
    ThePlugin().answers[TVPARAM_AUDIO] = -1;
    host::ClearTrace();
    EXPECT_RESULT(TVERR_MUTE, lib.SetKeloAudioMuteOn(0));
    EXPECT_EQ((std::vector<std::string>{"Change Mute to SOUND\n", "Error from MUTE change\n"}), Pieces());
    EXPECT_TRUE(TheBoard().requests.empty());
}

// A bring-up whose capture window could not be made leaves the board open.
TEST_F(TunerRoutes, BoardMuteNeedsTheDeviceAndNotTheCaptureWindow)
{
    LoadLibrary();
    EXPECT_RESULT(VERR_BOARD_NOT_OPEN, lib.SetKeloAudioMuteOn(1));
    EXPECT_TRUE(TheBoard().requests.empty());

    TheCapture().failCreateWindow = true;
    ASSERT_RESULT(VERR_CAPTURE_WINDOW, BringUp());
    ASSERT_EQ(nullptr, lib.GetKeloCaptureWindow());
    TheBoard().commands.clear();
    // The board gets the flag's low 16 bits.
    EXPECT_RESULT(0u, lib.SetKeloAudioMuteOn(0x10003));
    EXPECT_RESULT(0u, lib.SetKeloAudioMuteOn(0));
    EXPECT_EQ((std::vector<Posted>{{BOARD_CMD_MUTE, 3}, {BOARD_CMD_MUTE, 0}}), PostedCommands());
}

// The board reads the flag's low 16 bits; a flag that asks for mute but has
// none of them set still reaches it as mute, and the tune's bracket follows
// the flag as the host gave it.
TEST_F(TunerRoutes, BoardMuteFlagReachesTheBoardAsMuteOrSound)
{
    BringUpOnBoard();
    struct Case {
        DWORD on;
        DWORD posted;
    };
    const Case cases[] = {
        {0, 0}, {1, 1}, {7, 7}, {0x10003, 3}, {0x10000, 1}, {0xFFFF0000u, 1}, {0x80000000u, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.on);
        TheBoard().commands.clear();
        EXPECT_RESULT(0u, lib.SetKeloAudioMuteOn(c.on));
        EXPECT_EQ((std::vector<Posted>{{BOARD_CMD_MUTE, c.posted}}), PostedCommands());
        TheBoard().commands.clear();
        EXPECT_RESULT(0u, lib.SetKeloVideoChannel(8));
        EXPECT_EQ(c.on ? 1u : 3u, TheBoard().commands.size()) << "a muted board is tuned without a bracket";
    }
}

// boardMuted follows every board mute request, accepted or not; the tune's
// bracket shows it.
TEST_F(TunerRoutes, BoardMutedFollowsRefusedMutesToo)
{
    BringUpOnBoard();
    TheBoard().commandStatus[BOARD_CMD_MUTE] = 0x00000123;
    EXPECT_RESULT(0x00000123u, lib.SetKeloAudioMuteOn(0));
    TheBoard().commandStatus.clear();
    TheBoard().commands.clear();
    EXPECT_RESULT(0u, lib.SetKeloVideoChannel(8));
    EXPECT_EQ(3u, TheBoard().commands.size()) << "unmuted: bracketed";

    ASSERT_RESULT(0u, lib.SetKeloAudioMuteOn(0));
    TheBoard().failCommand.insert(BOARD_CMD_MUTE);
    EXPECT_RESULT(VERR_BOARD_CALL, lib.SetKeloAudioMuteOn(1));
    TheBoard().failCommand.clear();
    TheBoard().commands.clear();
    EXPECT_RESULT(0u, lib.SetKeloVideoChannel(9));
    EXPECT_EQ((std::vector<Posted>{{BOARD_CMD_CHANNEL, 9}}), PostedCommands()) << "muted: not bracketed";
}

// ------------------------------------------------------------- signal lock

TEST_F(TunerRoutes, SignalLockBeforeBringUpAndThroughThePlugin)
{
    LoadLibrary();
    LONG inSync = 77;
    EXPECT_RESULT(VERR_NOT_INITIALIZED, lib.IsSourceSyncd(&inSync));
    EXPECT_EQ(0, inSync);
    EXPECT_RESULT(VERR_NOT_INITIALIZED, lib.IsSourceSyncd(nullptr));

    ConfigurePlugin();
    Reload();
    BringUpAndForget();
    inSync = 77;
    EXPECT_RESULT(0u, lib.IsSourceSyncd(&inSync));
    EXPECT_EQ(1, inSync);
    EXPECT_TRUE(ThePlugin().calls.empty()) << "the plug-in is not asked";
    EXPECT_RESULT(0u, lib.IsSourceSyncd(nullptr));
}

TEST_F(TunerRoutes, SignalLockThroughTheBoard)
{
    struct Case {
        const char *what;
        void (*script)(BoardModel &board);
        RIVUDAZU_RESULT result;
        LONG inSync;
    };
    const Case cases[] = {
        {"in sync", [](BoardModel &b) { b.commandReply[BOARD_CMD_SIGNAL_LOCK] = 1; }, 0, 1},
        {"out of sync", [](BoardModel &b) { b.commandReply[BOARD_CMD_SIGNAL_LOCK] = 0; }, 0, 0},
        {"reply passed on", [](BoardModel &b) { b.commandReply[BOARD_CMD_SIGNAL_LOCK] = 0x105; }, 0, 0x105},
        {"driver status",
         [](BoardModel &b) {
             b.commandReply[BOARD_CMD_SIGNAL_LOCK] = 1;
             b.commandStatus[BOARD_CMD_SIGNAL_LOCK] = 0x00000031;
         },
         0x00000031, 1},
        {"request fails", [](BoardModel &b) { b.failCommand.insert(BOARD_CMD_SIGNAL_LOCK); }, VERR_BOARD_CALL, 0},
    };
    BringUpOnBoard();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TheBoard().commands.clear();
        TheBoard().commandReply.clear();
        TheBoard().commandStatus.clear();
        TheBoard().failCommand.clear();
        c.script(TheBoard());
        LONG inSync = 77;
        EXPECT_RESULT(c.result, lib.IsSourceSyncd(&inSync));
        EXPECT_EQ(c.inSync, inSync);
        EXPECT_EQ((std::vector<int>{BOARD_CMD_SIGNAL_LOCK}), TheBoard().CommandIds());
        // Without an address the same question gets the same answer.
        EXPECT_RESULT(c.result, lib.IsSourceSyncd(nullptr));
    }
}

// A bring-up that stopped at the board open leaves a parent window, so a
// later driver switch makes a capture window with no board behind it.
TEST_F(TunerRoutes, SignalLockWithACaptureWindowButNoBoard)
{
    LoadLibrary();
    TheBoard().refuseOpen = true;
    ASSERT_RESULT(VERR_BOARD_NOT_OPEN, BringUp());
    lib.SetKeloVideoDriver(0);
    ASSERT_NE(nullptr, lib.GetKeloCaptureWindow());

    LONG inSync = 77;
    EXPECT_RESULT(VERR_BOARD_NOT_OPEN, lib.IsSourceSyncd(&inSync));
    EXPECT_EQ(0, inSync);
    EXPECT_RESULT(VERR_BOARD_NOT_OPEN, lib.SetKeloAudioMuteOn(0));
    EXPECT_TRUE(TheBoard().requests.empty());
}

// ----------------------------------------------------------- channel range

TEST_F(TunerRoutes, TheChannelRangeComesFromTheRegistryOnEveryCall)
{
    struct Case {
        const char *what;
        DWORD type;
        std::vector<BYTE> data;  // empty: no value
        DWORD expected;          // UINT32_MAX: the default
    };
    const DWORD kDefault = 0xFFFFFFFFu;
    const Case cases[] = {
        {"absent", REG_DWORD, {}, kDefault},
        {"128 with high half 1", REG_DWORD, {0x80, 0x00, 0x01, 0x00}, 128},
        {"65535", REG_DWORD, {0xFF, 0xFF, 0x00, 0x00}, 65535},
        {"0", REG_DWORD, {0, 0, 0, 0}, 0},
        {"two bytes", REG_BINARY, {0x34, 0x12}, 0x1234},
        {"one byte", REG_BINARY, {0x05}, 5},
        {"a string, type not tested", REG_SZ, {'a', 'b', 0}, 0x6261},
        {"five bytes", REG_BINARY, {1, 2, 3, 4, 5}, kDefault},
    };
    for (bool pluginNamed : {false, true}) {
        SCOPED_TRACE(pluginNamed ? "plug-in named" : "no plug-in named");
        if (pluginNamed) ConfigurePlugin();
        Reload();
        const DWORD defaultMax = pluginNamed ? 125 : 99;
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            host::DeleteRegistryKey(HKEY_LOCAL_MACHINE, host::kDriversKey);
            host::CreateRegistryKey(HKEY_LOCAL_MACHINE, host::kDriversKey);
            if (!c.data.empty()) {
                host::SetRegistryValue(HKEY_LOCAL_MACHINE, host::kDriversKey, "MaximumChannel", c.type, c.data.data(),
                                       static_cast<DWORD>(c.data.size()));
                host::SetRegistryValue(HKEY_LOCAL_MACHINE, host::kDriversKey, "MinimumChannel", c.type, c.data.data(),
                                       static_cast<DWORD>(c.data.size()));
            }
            EXPECT_EQ(c.expected == kDefault ? defaultMax : c.expected, lib.GetKeloMaxChannel());
            EXPECT_EQ(c.expected == kDefault ? 1u : c.expected, lib.GetKeloMinChannel());
        }
        host::DeleteRegistryKey(HKEY_LOCAL_MACHINE, host::kDriversKey);
        EXPECT_EQ(defaultMax, lib.GetKeloMaxChannel()) << "no Drivers key";
        EXPECT_EQ(1u, lib.GetKeloMinChannel()) << "no Drivers key";
        EXPECT_EQ(0, host::CountLiveObjects().registryKeys);
    }
}

// The one value must not answer for the other.
TEST_F(TunerRoutes, MaximumAndMinimumAreSeparateValues)
{
    LoadLibrary();
    host::SetRegistryDword(HKEY_LOCAL_MACHINE, host::kDriversKey, "MaximumChannel", 69);
    EXPECT_EQ(69u, lib.GetKeloMaxChannel());
    EXPECT_EQ(1u, lib.GetKeloMinChannel());
    host::DeleteRegistryKey(HKEY_LOCAL_MACHINE, host::kDriversKey);
    host::SetRegistryDword(HKEY_LOCAL_MACHINE, host::kDriversKey, "MinimumChannel", 2);
    EXPECT_EQ(99u, lib.GetKeloMaxChannel());
    EXPECT_EQ(2u, lib.GetKeloMinChannel());
}

}  // namespace
