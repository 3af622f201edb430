// test_load_trace.cpp - what a host sees of the library load, the trace switch and the result codes.
#include "tests/fixture.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Pieces_t = std::vector<std::string>;

// Loads and unloads the library under different SYSTEM.INI, registry and fault settings and
// compares the trace, the live objects and the highest channel. Settings go in before LoadLibrary,
// because the trace switch and the plug-in decision are taken at load and kept until the next one.
// Clearing the trace marks where a test starts to listen, and Pieces() returns the lines written
// since. TraceSomething adds one known line without a host window, and Reload gives a fresh load
// with an empty trace. Result codes and the length limit of a trace line are covered as well.
const char kLookTvKey[] = "Looking for TV Control DLL Registry Key\n";
const char kFoundTvKey[] = "Found TV Control DLL Registry Key\n";
const char kNoParentWindow[] = "Could not create the video Parent window\n";
// Follows kLookTvKey when registration is refused, since the plug-in lookup comes before the
// window class at load.
const char kNoClass[] = "Could not register the window class TAMBDLLClass.\n";

// Highest channel when nothing is configured: it follows the load-time plug-in decision.
const DWORD kMaxChannelNativeBoard = 99;
// Expected as soon as a usable name is stored, even if no such library exists.
const DWORD kMaxChannelPluginNamed = 125;

// ------------------------------------------------------------ result codes

struct CodeRow {
    // The constant as the library's header defines it.
    DWORD code;
    // The same value as a literal. A host compiles these numbers in, so renumbering a constant
    // must fail here.
    DWORD expected;
    const char *name;
};

// Checks each constant against its literal and its name, then the two edges: codes without a name,
// and the test that bring-up applies to a board status.
TEST(ResultCodes, ValuesAndNamesAreTheDocumentedOnes)
{
    const CodeRow rows[] = {
        {RIVUDAZU_OK, 0x00000000u, "RIVUDAZU_OK"},
        {VERR_PREVIEW_AT_INIT, 0x70040001u, "VERR_PREVIEW_AT_INIT"},
        {VERR_BAD_COMMAND, 0x70044004u, "VERR_BAD_COMMAND"},
        {VERR_NO_DRIVER_RESPONSE, 0x70044005u, "VERR_NO_DRIVER_RESPONSE"},
        {VERR_CAPTURE_WINDOW, 0x70044006u, "VERR_CAPTURE_WINDOW"},
        {VERR_DRIVER_CONNECT, 0x70044007u, "VERR_DRIVER_CONNECT"},
        {VERR_OVERLAY_SWITCH, 0x70044008u, "VERR_OVERLAY_SWITCH"},
        {VERR_GET_FORMAT, 0x70044009u, "VERR_GET_FORMAT"},
        {VERR_SET_FORMAT, 0x7004400Au, "VERR_SET_FORMAT"},
        {VERR_BAD_SOURCE, 0x7004400Bu, "VERR_BAD_SOURCE"},
        {VERR_NOT_INITIALIZED, 0x7004400Cu, "VERR_NOT_INITIALIZED"},
        {VERR_NOT_TUNER_SOURCE, 0x7004400Du, "VERR_NOT_TUNER_SOURCE"},
        {VERR_GET_CAPS, 0x7004400Eu, "VERR_GET_CAPS"},
        {VERR_NO_OVERLAY, 0x7004400Fu, "VERR_NO_OVERLAY"},
        {VERR_PREVIEW_RATE, 0x70044010u, "VERR_PREVIEW_RATE"},
        {VERR_PREVIEW_MODE, 0x70044011u, "VERR_PREVIEW_MODE"},
        {VERR_GRAB_FRAME, 0x70044012u, "VERR_GRAB_FRAME"},
        {VERR_BOARD_NOT_OPEN, 0x70044013u, "VERR_BOARD_NOT_OPEN"},
        {VERR_BOARD_CALL, 0x70044014u, "VERR_BOARD_CALL"},
        {VERR_PARENT_WINDOW, 0x70044015u, "VERR_PARENT_WINDOW"},
        {VERR_CLIPBOARD_COPY, 0x70044016u, "VERR_CLIPBOARD_COPY"},
        {VERR_WRONG_THREAD, 0x70044017u, "VERR_WRONG_THREAD"},
        {VERR_SURROGATE, 0x70044018u, "VERR_SURROGATE"},
        {TVERR_CHANNEL, 0x70033003u, "TVERR_CHANNEL"},
        {TVERR_SOURCE, 0x70033005u, "TVERR_SOURCE"},
        {TVERR_MUTE, 0x70033006u, "TVERR_MUTE"},
    };
    for (const CodeRow &row : rows) {
        EXPECT_RESULT(row.code, row.expected) << row.name;
        const char *name = RivudazuResultName(row.code);
        // A null name ends the test here with the code in the message, before the text comparison.
        ASSERT_NE(name, nullptr) << "no name for 0x" << std::hex << row.code;
        EXPECT_STREQ(name, row.name);
    }
    // A status of the board driver is not the library's own and has no name.
    EXPECT_EQ(RivudazuResultName(0x12340000u), nullptr);
    // One past VERR_SURROGATE (0x70044018), the highest code of its group in the table, so the
    // lookup must not run on beyond it.
    EXPECT_EQ(RivudazuResultName(0x70044019u), nullptr);
    // Bring-up looks at the low 16 bits alone.
    EXPECT_TRUE(RivudazuBoardStatusOk(0x12340000u));
    // The low word of 0x70044007 is 0x4007, not zero, so it counts as a failure, while 0x12340000
    // above has a low word of zero and passes.
    EXPECT_FALSE(RivudazuBoardStatusOk(VERR_DRIVER_CONNECT));
}

// ------------------------------------------------------------ trace switch

class LoadTrace : public HostTest {
protected:
    // A call that writes one known trace line: bring-up into no host window.
    RIVUDAZU_RESULT TraceSomething() { return lib.InitKeloVideo(nullptr, 0, 0, 320, 240, VS_TUNER_CABLE, 0, 0, 0); }
    // Clears the trace between unload and load, so what Pieces() returns afterwards begins with
    // the new load.
    void Reload()
    {
        host::Unload(lib);
        host::ClearTrace();
        LoadLibrary();
    }
};

struct SwitchCase {
    const char *value;  // null: no "dddebug" key at all
    // Whether a load with that value writes trace lines.
    bool tracing;
};

class LoadTraceSwitch : public LoadTrace, public ::testing::WithParamInterface<SwitchCase> {};

// Takes the trace twice, after the load and after one more call, to show that the switch rules
// both the load's own line and later ones.
TEST_P(LoadTraceSwitch, DecidesWhetherAnythingIsWritten)
{
    // Has to be written before LoadLibrary, because the load already traces and reads the switch
    // for that.
    host::SetIniValue("ReruZuv", "dddebug", GetParam().value);
    host::ClearTrace();
    LoadLibrary();
    Pieces_t atLoad = Pieces();
    EXPECT_RESULT(TraceSomething(), VERR_PARENT_WINDOW);
    // Holds everything since the clear, so it repeats the load line in front of the new one.
    Pieces_t all = Pieces();
    if (GetParam().tracing) {
        EXPECT_EQ(atLoad, (Pieces_t{kLookTvKey}));
        EXPECT_EQ(all, (Pieces_t{kLookTvKey, kNoParentWindow}));
    } else {
        EXPECT_EQ(all, Pieces_t{}) << "with dddebug " << (GetParam().value ? GetParam().value : "(absent)");
    }
}

// A value that does not start with a number reads as 0, which covers "abc" and the empty text.
// Tracing asks for non-zero, not for 1, hence 2 and 255.
INSTANTIATE_TEST_SUITE_P(Values, LoadTraceSwitch,
                         ::testing::Values(SwitchCase{nullptr, false}, SwitchCase{"0", false}, SwitchCase{"abc", false},
                                           SwitchCase{"", false}, SwitchCase{"1", true}, SwitchCase{"2", true},
                                           SwitchCase{"255", true}));

// A machine whose "SYSTEM.INI" has none of the library's keys: both keys
// take their defaults, so nothing is traced and the board's sizes are
// narrowed by the default 15.
TEST_F(LoadTrace, WithoutItsSystemIniSectionTheDefaultsHold)
{
    // A null key removes the whole section, not just one entry.
    host::SetIniValue("ReruZuv", nullptr, nullptr);
    host::ClearTrace();
    LoadLibrary();
    EXPECT_RESULT(TraceSomething(), VERR_PARENT_WINDOW);
    EXPECT_EQ(Pieces(), Pieces_t{}) << "tracing is off by default";

    ConfigureCaptureDriver();
    ASSERT_RESULT(BringUp(), 0u);
    // The board offers five sizes, bits 0 to 4. The default mask 15 keeps bits 0 to 3, so 0x1F &
    // 0x0F gives 0x0F.
    TheBoard().videoSizes = 0x1F;
    DWORD sizes = 0;
    EXPECT_RESULT(lib.GetKeloVideoSizesBitmap(&sizes), 0u);
    EXPECT_EQ(sizes, 0x0Fu);
    // Still empty after a complete bring-up, not just after the failing call above.
    EXPECT_EQ(Pieces(), Pieces_t{});
}

// Changes the file in both directions after a load. The running library keeps the value it read,
// and the new value counts from the next load on.
TEST_F(LoadTrace, SwitchChangedAfterLoadWaitsForTheNextLoad)
{
    host::SetIniValue("ReruZuv", "dddebug", "0");
    host::ClearTrace();
    LoadLibrary();
    host::SetIniValue("ReruZuv", "dddebug", "1");
    TraceSomething();
    EXPECT_EQ(Pieces(), Pieces_t{}) << "switched on after load";

    Reload();
    TraceSomething();
    EXPECT_EQ(Pieces(), (Pieces_t{kLookTvKey, kNoParentWindow})) << "after a new load";

    host::SetIniValue("ReruZuv", "dddebug", "0");
    host::ClearTrace();
    TraceSomething();
    // Tracing goes on although the file now says 0, because the last load read 1.
    EXPECT_EQ(Pieces(), (Pieces_t{kNoParentWindow})) << "switched off after load";
}

// Counts calls of the profile function instead of watching the output. The load's own first line
// triggers the single read, and later lines use the kept answer.
TEST_F(LoadTrace, SwitchIsReadOnceAtTheFirstTraceOfALoad)
{
    const int before = host::CallCount("GetPrivateProfileIntA");
    LoadLibrary();
    EXPECT_EQ(host::CallCount("GetPrivateProfileIntA") - before, 1);
    for (int i = 0; i < 3; ++i) TraceSomething();
    EXPECT_EQ(host::CallCount("GetPrivateProfileIntA") - before, 1) << "read again by a later trace";
    // One line from the load and one from each of the three calls, which also proves that tracing
    // was on while the reads were counted.
    EXPECT_EQ(Pieces().size(), 4u);
}

// ------------------------------------------------------- load-time decision

struct TvControlCase {
    const char *label;
    bool key;    // the TV control key exists
    bool value;  // "TVControlDLL" is stored in it
    // The registry type matters: the same name under another type than REG_SZ does not count.
    DWORD type;
    // Kept as a std::string so that it can hold zero bytes, and stored with or without a
    // terminator exactly as given.
    std::string data;  // the bytes stored, exactly
    bool pluginNamed;  // expected nativeBoard == 0
};
void PrintTo(const TvControlCase &c, std::ostream *out) { *out << c.label; }

std::string Chars(size_t count, char c = 'p') { return std::string(count, c); }
// Appends a one-character string made of a zero byte. Adding the literal "\0" would append
// nothing, because it is read as an empty C string.
std::string Terminated(const std::string &text) { return text + std::string(1, '\0'); }

class LoadTraceTvControl : public LoadTrace, public ::testing::WithParamInterface<TvControlCase> {};

// Writes the key and value of one row, loads the library and reads the decision back through the
// highest channel, 125 with a plug-in named and 99 without.
TEST_P(LoadTraceTvControl, DecidesTheBoardDefaults)
{
    const TvControlCase &c = GetParam();
    if (c.key) host::CreateRegistryKey(HKEY_LOCAL_MACHINE, host::kTvControlKey);
    // Apart from the key, so that a row can have the key without the value.
    if (c.value)
        host::SetRegistryValue(HKEY_LOCAL_MACHINE, host::kTvControlKey, "TVControlDLL", c.type, c.data.data(),
                               static_cast<DWORD>(c.data.size()));
    host::ClearTrace();
    LoadLibrary();

    // The "found" line depends on the key alone. It appears even when the value is absent, empty
    // or of the wrong type.
    const Pieces_t expected = c.key ? Pieces_t{kLookTvKey, kFoundTvKey} : Pieces_t{kLookTvKey};
    EXPECT_EQ(Pieces(), expected);
    // The key must be closed again before the load returns, whatever was found in it.
    EXPECT_EQ(host::CountLiveObjects().registryKeys, 0) << "a key left open at load";
    EXPECT_EQ(lib.GetKeloMaxChannel(), c.pluginNamed ? kMaxChannelPluginNamed : kMaxChannelNativeBoard);
}

// A name counts if it is REG_SZ, not empty, and fits 100 bytes with its terminator. Name99 takes
// 99 + 1 = 100 bytes and passes; Name100 needs 101 and fails. Without a stored terminator, 99
// bytes still pass, while 100 leave no room for one. The file is not looked for at load, so a name
// without a library behind it is enough. The REG_DWORD data is built with a length of 4 because it
// contains zero bytes.
INSTANTIATE_TEST_SUITE_P(
    Values, LoadTraceTvControl,
    ::testing::Values(TvControlCase{"NoKey", false, false, REG_SZ, "", false},
                      TvControlCase{"KeyWithoutValue", true, false, REG_SZ, "", false},
                      TvControlCase{"EmptyString", true, true, REG_SZ, Terminated(""), false},
                      TvControlCase{"NoDataAtAll", true, true, REG_SZ, "", false},
                      TvControlCase{"NameOfAMissingLibrary", true, true, REG_SZ, Terminated("no_such_tv.dll"), true},
                      TvControlCase{"ExpandableString", true, true, REG_EXPAND_SZ, Terminated("no_such_tv.dll"), false},
                      TvControlCase{"MultiString", true, true, REG_MULTI_SZ, Terminated(Terminated("no_such_tv.dll")),
                                    false},
                      TvControlCase{"Number", true, true, REG_DWORD, std::string("\x01\x00\x00\x00", 4), false},
                      TvControlCase{"Binary", true, true, REG_BINARY, Terminated("no_such_tv.dll"), false},
                      TvControlCase{"Name99", true, true, REG_SZ, Terminated(Chars(99)), true},
                      TvControlCase{"Name100", true, true, REG_SZ, Terminated(Chars(100)), false},
                      TvControlCase{"Name99NoTerminator", true, true, REG_SZ, Chars(99), true},
                      TvControlCase{"Name100NoTerminator", true, true, REG_SZ, Chars(100), false}),
    [](const ::testing::TestParamInfo<TvControlCase> &info) { return std::string(info.param.label); });

// The same value name is planted under two other keys the library has to do with. Neither may
// produce the "found" line or change the highest channel.
TEST_F(LoadTrace, OnlyTheTvControlKeyDecides)
{
    host::SetRegistryString(HKEY_LOCAL_MACHINE, host::kDriversKey, "TVControlDLL", "no_such_tv.dll");
    host::SetRegistryString(HKEY_CLASSES_ROOT, host::kDisplayKey, "TVControlDLL", "no_such_tv.dll");
    host::ClearTrace();
    LoadLibrary();
    EXPECT_EQ(Pieces(), (Pieces_t{kLookTvKey}));
    EXPECT_EQ(lib.GetKeloMaxChannel(), kMaxChannelNativeBoard);
}

// Deleting the key while the library is loaded changes nothing; the next load no longer finds it
// and falls back to 99.
TEST_F(LoadTrace, DecisionIsTakenOncePerLoad)
{
    host::SetRegistryString(HKEY_LOCAL_MACHINE, host::kTvControlKey, "TVControlDLL", "no_such_tv.dll");
    LoadLibrary();
    EXPECT_EQ(lib.GetKeloMaxChannel(), kMaxChannelPluginNamed);
    host::DeleteRegistryKey(HKEY_LOCAL_MACHINE, host::kTvControlKey);
    EXPECT_EQ(lib.GetKeloMaxChannel(), kMaxChannelPluginNamed) << "decided again after load";
    Reload();
    EXPECT_EQ(lib.GetKeloMaxChannel(), kMaxChannelNativeBoard) << "not decided again at the new load";
}

// A perfectly good name is stored, so the fallback to 99 can only come from the failing call. The
// trace shows how far the lookup got: a failed open stops before the "found" line, a failed query
// after it.
TEST_F(LoadTrace, RegistryFailuresAtLoadMeanNoPlugin)
{
    host::SetRegistryString(HKEY_LOCAL_MACHINE, host::kTvControlKey, "TVControlDLL", "no_such_tv.dll");
    struct {
        const char *call;
        Pieces_t pieces;
    } rows[] = {
        {"RegOpenKeyExA", {kLookTvKey}},
        {"RegQueryValueExA", {kLookTvKey, kFoundTvKey}},
    };
    for (const auto &row : rows) {
        host::ClearTrace();
        // Armed before the load and cleared right after it, so the checks and the unload run with
        // working calls.
        host::FailCall(row.call);
        LoadLibrary();
        host::ClearFaults();
        EXPECT_EQ(Pieces(), row.pieces) << row.call << " failing";
        // In the second row the key was opened before the query failed, so this also proves that
        // it is closed on that path.
        EXPECT_EQ(host::CountLiveObjects().registryKeys, 0) << row.call << " failing";
        EXPECT_EQ(lib.GetKeloMaxChannel(), kMaxChannelNativeBoard) << row.call << " failing";
        // A new load is needed for each row, since the decision is not taken again while the
        // library stays loaded.
        host::Unload(lib);
    }
}

// ------------------------------------------------------------ load entry

TEST_F(LoadTrace, LoadRegistersTheClassAndNothingElse)
{
    host::LiveObjects before = host::CountLiveObjects();
    // The order matters: made[0] to made[3] below refer to these names by position.
    const char *const calls[] = {"DisableThreadLibraryCalls", "LoadLibraryA", "CreateFileA", "CreateWindowExA"};
    int callsBefore[4];
    // Other code in the process may have used these calls already, so just the difference across
    // the load is judged.
    for (int i = 0; i < 4; ++i) callsBefore[i] = host::CallCount(calls[i]);
    LoadLibrary();
    host::LiveObjects after = host::CountLiveObjects();
    int made[4];
    for (int i = 0; i < 4; ++i) made[i] = host::CallCount(calls[i]) - callsBefore[i];
    EXPECT_EQ(after.classes, before.classes + 1) << "the video window class";
    EXPECT_EQ(after.gdiObjects, before.gdiObjects + 1) << "its background brush";
    EXPECT_EQ(after.deviceContexts, before.deviceContexts);
    EXPECT_EQ(after.localBlocks, before.localBlocks);
    EXPECT_EQ(after.registryKeys, before.registryKeys);
    EXPECT_EQ(after.windows, before.windows);
    EXPECT_EQ(after.deviceHandles, before.deviceHandles);
    EXPECT_EQ(after.modules, before.modules + 1) << "the library itself";
    EXPECT_EQ(made[0], 1) << "thread notifications switched off";
    // The host's own load of the library is the one call counted. A second would mean that a
    // plug-in was loaded as well.
    EXPECT_EQ(made[1], 1) << "only the library itself is loaded, no plug-in";
    EXPECT_EQ(made[2], 0) << "the board driver is not opened at load";
    EXPECT_EQ(made[3], 0) << "no window is made at load";
}

// A load that fails must undo its own work: no class, brush, key or module may remain, and a
// second attempt must work normally.
TEST_F(LoadTrace, RefusedClassRegistrationFailsTheLoad)
{
    const host::LiveObjects before = host::CountLiveObjects();
    host::FailCall("RegisterClassA");
    LoadLibraryExpectingFailure();
    // The order shows that the plug-in lookup has already run when the class is refused.
    EXPECT_EQ(Pieces(), (Pieces_t{kLookTvKey, kNoClass}));
    const host::LiveObjects after = host::CountLiveObjects();
    EXPECT_EQ(after.classes, before.classes);
    EXPECT_EQ(after.gdiObjects, before.gdiObjects) << "the brush of a class that was never registered";
    EXPECT_EQ(after.registryKeys, before.registryKeys);
    EXPECT_EQ(after.modules, before.modules) << "the library stayed loaded after its entry said no";

    // Nothing of the failed load stays in the way of the next one.
    host::ClearTrace();
    LoadLibrary();
    EXPECT_EQ(Pieces(), (Pieces_t{kLookTvKey}));
}

// Unloading is not teardown: a host that goes without DeInitKeloVideo leaves
// the board device open and the palette made.  Our windows go first, with the
// host window, while the library's code is still there to answer them.
TEST_F(LoadTrace, UnloadTearsNothingDown)
{
    ConfigureCaptureDriver();
    LoadLibrary();
    ASSERT_RESULT(BringUp(), 0u);
    ASSERT_TRUE(TheBoard().IsOpen());
    // Must come before the unload, because destroying a window sends it messages, and its window
    // procedure lies in the library's code.
    host::DestroyHostWindow(hostWindow);
    hostWindow = nullptr;
    // Taken after the windows are gone, so that calls made while destroying them are not blamed on
    // the unload.
    const int deletes = host::CallCount("DeleteObject");
    const int closes = host::CallCount("CloseHandle");
    const int frees = host::CallCount("FreeLibrary");

    host::Unload(lib);
    EXPECT_TRUE(TheBoard().IsOpen()) << "the board device was closed at unload";
    EXPECT_EQ(host::CallCount("DeleteObject"), deletes) << "the palette was deleted at unload";
    EXPECT_EQ(host::CallCount("CloseHandle"), closes);
    EXPECT_EQ(host::CallCount("FreeLibrary"), frees + 1) << "only the host's own FreeLibrary";
    // What the library held stays behind on purpose.
    checkAccounts = false;
}

// Gives the first load a colour key and windows, then checks that none of it reaches the second
// load: both window handles are null and the parent is erased in black.
TEST_F(LoadTrace, EveryLoadStartsFromTheLoadValues)
{
    ConfigureCaptureDriver();
    TheCapture().paintsPicture = false;  // the parent's own erase is read below
    LoadLibrary();
    const DWORD green = RGB(0, 255, 0);
    // Set before bring-up, and it has to last through it. This function returns TRUE on success,
    // not a result code of 0.
    ASSERT_EQ(lib.SetKeloVideoColorKey(green), TRUE);
    ASSERT_RESULT(BringUp(), 0u);
    ExpectPainted(lib.GetKeloVideoParentWindow(), green, "key set in this load");
    // Tears the video down before the reload, so that the test ends one load cleanly and leaves no
    // window behind whose code is gone.
    lib.DeInitKeloVideo();

    Reload();
    EXPECT_EQ(lib.GetKeloVideoParentWindow(), nullptr);
    EXPECT_EQ(lib.GetKeloCaptureWindow(), nullptr);
    ASSERT_RESULT(BringUp(), 0u);
    ExpectPainted(lib.GetKeloVideoParentWindow(), RGB(0, 0, 0), "after a new load");
}

// ---------------------------------------------------------- bounded lines

struct CutCase {
    // The fixed text around the description has 18 characters before it and 12 after, counting the
    // newline.
    size_t length;  // of the description
    bool cut;       // the formatted line does not fit 255 characters
};

class LoadTraceBoundedLine : public LoadTrace, public ::testing::WithParamInterface<CutCase> {};

// The description (up to 255 characters) is the only text long enough to
// reach the limit of TraceBuffer; a driver name (79 at most) never matches it.
TEST_P(LoadTraceBoundedLine, DriverNotFoundLineIsCutAt255)
{
    const std::string description = Chars(GetParam().length, 'd');
    // The description names a driver that no slot offers, so bring-up ends with
    // VERR_DRIVER_CONNECT and writes the description into its "not found" line.
    host::SetRegistryString(HKEY_LOCAL_MACHINE, host::kDriversKey, "CaptureDescription", description);
    LoadLibrary();
    // Leaves out the load's lines; bring-up may write others, so the wanted one is searched for
    // below.
    host::ClearTrace();
    EXPECT_RESULT(BringUp(), VERR_DRIVER_CONNECT);

    const std::string full = "RIVUDAZU: Driver '" + description + "' not found\n";
    const std::string expected = GetParam().cut ? full.substr(0, 255) : full;
    // Checks the table against the real line length, so that a changed message text is reported as
    // a wrong row and not as a wrong cut.
    ASSERT_EQ(GetParam().cut, full.size() > 255) << "case table";
    Pieces_t pieces = Pieces();
    // rfind with position 0 can match at the start alone, which makes it a "starts with" test.
    const Pieces_t::const_iterator line = std::find_if(pieces.begin(), pieces.end(), [](const std::string &piece) {
        return piece.rfind("RIVUDAZU: Driver '", 0) == 0;
    });
    // Guards the two comparisons below, which read through the iterator.
    ASSERT_NE(line, pieces.end()) << "no driver-not-found line in " << ::testing::PrintToString(pieces);
    EXPECT_EQ(line->size(), expected.size());
    EXPECT_EQ(*line, expected);
}

// 225 + 30 = 255 fits exactly. 226 gives 256 and loses just the newline; 240 and 255 also lose
// part of the closing text.
INSTANTIATE_TEST_SUITE_P(Lengths, LoadTraceBoundedLine,
                         ::testing::Values(CutCase{225, false}, CutCase{226, true}, CutCase{240, true},
                                           CutCase{255, true}));

}  // namespace
