// test_tv_plugin.cpp - which back end a bring-up gets: the TV control plug-in
// named in the registry, loaded and freed, or the board driver in its place.
#include "tests/tuner_fixture.h"

#include <string>
#include <vector>

namespace {

using Pieces_ = std::vector<std::string>;

const char kLooking[] = "Looking for TV Control DLL Registry Key\n";
const char kFoundKey[] = "Found TV Control DLL Registry Key\n";
const char kKeyNotFound[] = "TV Control DLL Key Not Found!!";
const char kBadFormat[] = "Bad Format for TV Control DLL Name Entry";
const char kMustBeString[] = " -- must be String!";
const char kNoValidName[] = "No Valid TV Control DLL Name Entry under Key!!";
const char kFoundName[] = "Found TV Control DLL Name ";
const char kLoadError[] = "Error loading TV Control DLL!!";
const char kLoaded[] = "Successfully loaded TV Control DLL\n";
const char kNoSet[] = "Cannot find \"SetTVParam\" func in TV DLL!!";
const char kFoundSet[] = "Found \"SetTVParam\" func in TV DLL\n";
const char kFoundGet[] = "Found \"GetTVParam\" func in TV DLL\n";
const char kNoGet[] = "Cannot find \"GetTVParam\" function in TV DLL";
const char kFoundErr[] = "Found \"GetTVErrString\" func in TV DLL\n";
const char kNoErr[] = "Cannot find \"GetTVErrString\" function in TV DLL";
const char kOptional[] = " -- okay, optional function\n";
const char kWillLoadBoard[] = " -- will load Kelo_VxD\n";
const char kFreeOk[] = "TV Control FreeLibrary returns OK\n";
const char kFreeError[] = "TV Control FreeLibrary returns error\n";
// What comes next in a bring-up: the first mute through the plug-in, or the
// capture driver's description once the board driver took over.
const char kNextOnPlugin[] = "Change Mute to QUIET\n";
const char kNextOnBoard[] = "Looking for Capture Driver Description Registry Key";

const char kValueName[] = "TVControlDLL";

class TvPluginTest : public TunerTest {
public:
    // For the table of cases below.
    std::string ConfigurePluginFor(PluginModel::Variant variant) { return ConfigurePlugin(variant); }
    void SetName(const std::string &name, DWORD type = REG_SZ)
    {
        host::SetRegistryString(HKEY_LOCAL_MACHINE, host::kTvControlKey, kValueName, name, type);
    }
};

struct LoadCase {
    const char *what;
    // Configures the key and returns the name expected in the trace.
    std::string (*configure)(TvPluginTest &test);
    Pieces_ (*expected)(const std::string &name);
    bool pluginServes;
};

// Names that no library has.
const std::string kMissingName99 = std::string(95, 'm') + ".dll";
const std::string kTooLong100 = std::string(96, 'n') + ".dll";

// The two outcomes that several kinds of value share.
Pieces_ NoValidName(const std::string &)
{
    return Pieces_{kLooking, kFoundKey, kNoValidName, kWillLoadBoard, kNextOnBoard};
}
Pieces_ BadFormat(const std::string &)
{
    return Pieces_{kLooking, kFoundKey, kBadFormat, kMustBeString, kNoValidName, kWillLoadBoard, kNextOnBoard};
}

const LoadCase kLoadCases[] = {
    {"no key", [](TvPluginTest &) { return std::string(); },
     [](const std::string &) {
         return Pieces_{kLooking, kKeyNotFound, kWillLoadBoard, kNextOnBoard};
     },
     false},
    {"no value",
     [](TvPluginTest &) {
         host::CreateRegistryKey(HKEY_LOCAL_MACHINE, host::kTvControlKey);
         return std::string();
     },
     NoValidName, false},
    {"empty name",
     [](TvPluginTest &t) {
         t.SetName("");
         return std::string();
     },
     NoValidName, false},
    {"REG_SZ of 100 characters",
     [](TvPluginTest &t) {
         t.SetName(kTooLong100);
         return std::string();
     },
     NoValidName, false},
    {"REG_EXPAND_SZ naming the plug-in",
     [](TvPluginTest &t) {
         t.SetName(ThePlugin().Install(PluginModel::Variant::Full), REG_EXPAND_SZ);
         return std::string();
     },
     BadFormat, false},
    {"REG_EXPAND_SZ too long",
     [](TvPluginTest &t) {
         t.SetName(std::string(150, 'x'), REG_EXPAND_SZ);
         return std::string();
     },
     BadFormat, false},
    {"REG_DWORD",
     [](TvPluginTest &) {
         host::SetRegistryDword(HKEY_LOCAL_MACHINE, host::kTvControlKey, kValueName, 1);
         return std::string();
     },
     BadFormat, false},
    {"99 characters naming no library",
     [](TvPluginTest &t) {
         t.SetName(kMissingName99);
         return kMissingName99;
     },
     [](const std::string &name) {
         return Pieces_{kLooking, kFoundKey, kFoundName, name, "\n", kLoadError, kWillLoadBoard, kNextOnBoard};
     },
     false},
    {"no SetTVParam", [](TvPluginTest &t) { return t.ConfigurePluginFor(PluginModel::Variant::NoSetTVParam); },
     [](const std::string &name) {
         return Pieces_{kLooking, kFoundKey, kFoundName, name, "\n", kLoaded, kNoSet, kWillLoadBoard, kNextOnBoard};
     },
     false},
    {"SetTVParam only", [](TvPluginTest &t) { return t.ConfigurePluginFor(PluginModel::Variant::SetTVParamOnly); },
     [](const std::string &name) {
         return Pieces_{kLooking,  kFoundKey, kFoundName, name,   "\n",      kLoaded,
                        kFoundSet, kNoGet,    kOptional,  kNoErr, kOptional, kNextOnPlugin};
     },
     true},
    {"all three entry points", [](TvPluginTest &t) { return t.ConfigurePluginFor(PluginModel::Variant::Full); },
     [](const std::string &name) {
         return Pieces_{kLooking, kFoundKey, kFoundName, name,      "\n",
                        kLoaded,  kFoundSet, kFoundGet,  kFoundErr, kNextOnPlugin};
     },
     true},
};

TEST_F(TvPluginTest, BringUpLoadsThePluginOrFallsBackToTheBoard)
{
    for (const LoadCase &c : kLoadCases) {
        SCOPED_TRACE(c.what);
        if (lib.module) {
            lib.DeInitKeloVideo();
            host::Unload(lib);
        }
        host::DeleteRegistryKey(HKEY_LOCAL_MACHINE, host::kTvControlKey);
        const std::string name = c.configure(*this);
        Reload();

        EXPECT_RESULT(0u, BringUp()) << "a plug-in that cannot serve is no error";
        const Pieces_ expected = c.expected(name);
        EXPECT_EQ(expected, PiecesFrom(Pieces(), kLooking, expected.size()));
        EXPECT_EQ(c.pluginServes, !ThePlugin().calls.empty()) << "plug-in calls";
        EXPECT_EQ(!c.pluginServes, TheBoard().IsOpen()) << "board opened";
        EXPECT_EQ(c.pluginServes, ThePlugin().AnyLoaded()) << "an unusable plug-in is not kept";
        EXPECT_EQ(0, ThePlugin().otherCalls) << "GetTVParam and GetTVErrString are never called";
    }
}

TEST_F(TvPluginTest, TheLoadedPluginIsFreedAtTeardownOnce)
{
    const std::string name = ConfigurePlugin();
    LoadLibrary();
    ASSERT_RESULT(0u, BringUp());
    ASSERT_TRUE(ThePlugin().Loaded(name));
    host::ClearTrace();

    EXPECT_RESULT(0u, lib.DeInitKeloVideo());
    EXPECT_EQ(1, CountOf(Pieces(), kFreeOk)) << Trace();
    EXPECT_FALSE(ThePlugin().Loaded(name));

    host::ClearTrace();
    EXPECT_RESULT(0u, lib.DeInitKeloVideo());
    EXPECT_TRUE(Pieces().empty()) << "nothing to free: " << Trace();
}

TEST_F(TvPluginTest, AFailingFreeIsTracedAndTheFieldsAreClearedAllTheSame)
{
    ThePlugin().freeFails = true;
    ConfigurePlugin();
    LoadLibrary();
    ASSERT_RESULT(0u, BringUp());
    host::ClearTrace();

    EXPECT_RESULT(0u, lib.DeInitKeloVideo());
    EXPECT_EQ(1, CountOf(Pieces(), kFreeError)) << Trace();
    EXPECT_EQ(0, CountOf(Pieces(), kFreeOk));
    // No SetTVParam is left: the settings take the board route, which is closed.
    ThePlugin().calls.clear();
    EXPECT_RESULT(VERR_BOARD_NOT_OPEN, lib.SetKeloVideoBrightness(1));
    EXPECT_TRUE(ThePlugin().calls.empty());
}

// A bring-up that failed before its capture window existed keeps the plug-in
// it loaded; the next bring-up loads it again and must not leave the earlier
// load behind.
TEST_F(TvPluginTest, ASecondLoadFreesTheEarlierPluginFirst)
{
    const std::string name = ConfigurePlugin();
    LoadLibrary();
    host::ClearTrace();
    const int modulesBefore = host::CountLiveObjects().modules;
    TheCapture().failCreateWindow = true;
    ASSERT_RESULT(VERR_CAPTURE_WINDOW, BringUp());
    const Pieces_ firstLoad = PiecesFrom(Pieces(), kLooking, 9);
    host::ClearTrace();

    ASSERT_RESULT(VERR_CAPTURE_WINDOW, BringUp());
    EXPECT_EQ(firstLoad, PiecesFrom(Pieces(), kLooking, 9)) << "the load reads as before";
    EXPECT_EQ(0, CountOf(Pieces(), kFreeOk) + CountOf(Pieces(), kFreeError));
    ASSERT_TRUE(ThePlugin().Loaded(name));
    // The plug-in loaded last is the one that serves.
    ThePlugin().calls.clear();
    EXPECT_RESULT(0u, lib.SetKeloAudioMuteOn(0));
    EXPECT_EQ((std::vector<Sent>{{TVPARAM_AUDIO, TVAUDIO_SOUND}}), SentToPlugin());

    EXPECT_RESULT(0u, lib.DeInitKeloVideo());
    EXPECT_FALSE(ThePlugin().Loaded(name)) << "one teardown frees it";
    EXPECT_EQ(modulesBefore, host::CountLiveObjects().modules);
}

TEST_F(TvPluginTest, BringUpSendsMuteMuteInputChannelAndHue)
{
    struct Case {
        DWORD source;
        LONG channel;
        std::vector<Sent> expected;
    };
    const Case cases[] = {
        {VS_TUNER_CABLE,
         7,
         {{TVPARAM_AUDIO, TVAUDIO_QUIET},
          {TVPARAM_AUDIO, TVAUDIO_QUIET},
          {TVPARAM_VIDEO_INPUT, TVINPUT_TUNER_CABLE},
          {TVPARAM_CHANNEL, 7},
          {TVPARAM_HUE, 128}}},
        // No channel asked for; and a channel on a baseband input is refused
        // before it reaches the plug-in.
        {VS_TUNER_ANTENNA,
         0,
         {{TVPARAM_AUDIO, TVAUDIO_QUIET},
          {TVPARAM_AUDIO, TVAUDIO_QUIET},
          {TVPARAM_VIDEO_INPUT, TVINPUT_TUNER_ANTENNA},
          {TVPARAM_HUE, 128}}},
        {VS_BASEBAND_SVIDEO,
         7,
         {{TVPARAM_AUDIO, TVAUDIO_QUIET},
          {TVPARAM_AUDIO, TVAUDIO_QUIET},
          {TVPARAM_VIDEO_INPUT, TVINPUT_BASEBAND_SVIDEO},
          {TVPARAM_HUE, 128}}},
    };
    ConfigurePlugin();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        Reload();
        EXPECT_RESULT(0u, BringUp(c.source, c.channel));
        EXPECT_EQ(c.expected, SentToPlugin());
        EXPECT_TRUE(TheBoard().opens.empty());
    }
}

// "TVControlDLL" names a library that cannot be loaded: tuning goes to the
// board, while the channel default and the size mask follow what is named.
TEST_F(TvPluginTest, APluginNamedButNotLoadableLeavesTheDefaultsToTheName)
{
    SetName(kMissingName99);
    Reload();
    ASSERT_RESULT(0u, BringUp());

    EXPECT_TRUE(TheBoard().IsOpen());
    EXPECT_TRUE(ThePlugin().calls.empty());
    TheBoard().commands.clear();
    EXPECT_RESULT(0u, lib.SetKeloVideoHue(130));
    EXPECT_EQ((std::vector<Posted>{{BOARD_CMD_PICTURE, 0x00020002}}), PostedCommands());

    EXPECT_EQ(125u, lib.GetKeloMaxChannel());
    TheBoard().requests.clear();
    DWORD sizes = 0;
    EXPECT_RESULT(0u, lib.GetKeloVideoSizesBitmap(&sizes));
    EXPECT_EQ(7u, sizes) << "the registry's default, not the board's 0x1F";
    EXPECT_EQ(0, RequestsOf(IOCTL_BOARD_VIDEO_SIZES));
}

// The test plug-in shares these names with the library, so a wrong value
// would go unseen by every other case: pin them to what a plug-in expects.  A
// difference does not compile.
static_assert(TVPARAM_VIDEO_INPUT == 1, "TVPARAM_VIDEO_INPUT");
static_assert(TVPARAM_CHANNEL == 2, "TVPARAM_CHANNEL");
static_assert(TVPARAM_BRIGHTNESS == 3, "TVPARAM_BRIGHTNESS");
static_assert(TVPARAM_CONTRAST == 4, "TVPARAM_CONTRAST");
static_assert(TVPARAM_HUE == 5, "TVPARAM_HUE");
static_assert(TVPARAM_SATURATION == 6, "TVPARAM_SATURATION");
static_assert(TVPARAM_AUDIO == 16, "TVPARAM_AUDIO");
static_assert(TVINPUT_BASEBAND_COMPOSITE == 0, "TVINPUT_BASEBAND_COMPOSITE");
static_assert(TVINPUT_BASEBAND_SVIDEO == 1, "TVINPUT_BASEBAND_SVIDEO");
static_assert(TVINPUT_BASEBAND_CAMERA == 2, "TVINPUT_BASEBAND_CAMERA");
static_assert(TVINPUT_TUNER_CABLE == 4, "TVINPUT_TUNER_CABLE");
static_assert(TVINPUT_TUNER_ANTENNA == 5, "TVINPUT_TUNER_ANTENNA");
static_assert(TVAUDIO_QUIET == 0, "TVAUDIO_QUIET");
static_assert(TVAUDIO_SOUND == 255, "TVAUDIO_SOUND");

}  // namespace
