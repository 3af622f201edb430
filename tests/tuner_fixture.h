// tuner_fixture.h - the tuner and picture tests' fixture and their view of the
// board driver and plug-in records, in a form that compares and prints as the
// host sees it.
#ifndef TESTS_TUNER_FIXTURE_H
#define TESTS_TUNER_FIXTURE_H

#include "tests/fixture.h"
#include "testdevices/board_model.h"
#include "testdevices/plugin_model.h"
#include "testdevices/test_devices.h"

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

// One command as the board driver found it: its id and parameter.
struct Posted {
    int id;
    DWORD parameter;
    bool operator==(const Posted &other) const { return id == other.id && parameter == other.parameter; }
};
inline void PrintTo(const Posted &posted, std::ostream *out)
{
    char text[40];
    std::snprintf(text, sizeof text, "{%d, 0x%08lX}", posted.id, static_cast<unsigned long>(posted.parameter));
    *out << text;
}

// Every command the board received, in order.  Each must carry the command
// word, so a command without it shows as id -1.
inline std::vector<Posted> PostedCommands()
{
    std::vector<Posted> posted;
    for (const BoardCommandRecord &record : TheBoard().commands)
        posted.push_back(Posted{record.commandWord == BOARD_COMMAND_WORD ? record.commandId : -1, record.parameter});
    return posted;
}

// One SetTVParam call: id and value.
struct Sent {
    LONG id;
    LONG value;
    bool operator==(const Sent &other) const { return id == other.id && value == other.value; }
};
inline void PrintTo(const Sent &sent, std::ostream *out) { *out << "{" << sent.id << ", " << sent.value << "}"; }

inline std::vector<Sent> SentToPlugin()
{
    std::vector<Sent> sent;
    for (const PluginCall &call : ThePlugin().calls) sent.push_back(Sent{call.id, call.value});
    return sent;
}

// The count pieces from the first one equal to first on (fewer when the
// trace ends sooner; none when first is not there).
inline std::vector<std::string> PiecesFrom(const std::vector<std::string> &pieces, const std::string &first,
                                           size_t count)
{
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i] != first) continue;
        const size_t end = i + count < pieces.size() ? i + count : pieces.size();
        return std::vector<std::string>(pieces.begin() + i, pieces.begin() + end);
    }
    return {};
}

inline int CountOf(const std::vector<std::string> &pieces, const std::string &text)
{
    int count = 0;
    for (const std::string &piece : pieces) count += piece == text;
    return count;
}

inline int RequestsOf(DWORD code)
{
    int count = 0;
    for (const BoardRequestRecord &request : TheBoard().requests) count += request.code == code;
    return count;
}

// A host with the standard capture driver configured.  Reload starts a case
// of a table afresh: video down, library unloaded, devices at their defaults,
// the library loaded again with the configuration as it stands.
class TunerTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        ConfigureCaptureDriver();
    }

    void Reload()
    {
        if (lib.module) {
            lib.DeInitKeloVideo();
            host::Unload(lib);
        }
        ResetTestDevices();
        ConfigureCaptureDriver();
        LoadLibrary();
        host::ClearTrace();
    }

    // Names no plug-in any more (for the next Reload).
    void ForgetPlugin() { host::DeleteRegistryKey(HKEY_LOCAL_MACHINE, host::kTvControlKey); }

    // A bring-up that must succeed, with its own records dropped afterwards.
    void BringUpAndForget(DWORD source = VS_TUNER_CABLE)
    {
        ASSERT_RESULT(0u, BringUp(source)) << "bring-up";
        TheBoard().commands.clear();
        TheBoard().requests.clear();
        ThePlugin().calls.clear();
        TheCapture().messages.clear();
        host::ClearTrace();
    }

    // Loads the library with no plug-in named and brings video up on the
    // board driver, records dropped.
    void BringUpOnBoard(DWORD source = VS_TUNER_CABLE)
    {
        LoadLibrary();
        BringUpAndForget(source);
        ASSERT_TRUE(TheBoard().IsOpen()) << "the board driver serves";
    }
    // The same with the full test plug-in named, which then serves.
    void BringUpOnPlugin(DWORD source = VS_TUNER_CABLE)
    {
        ConfigurePlugin();
        LoadLibrary();
        BringUpAndForget(source);
        ASSERT_FALSE(TheBoard().IsOpen()) << "the plug-in serves";
    }
};

#endif  // TESTS_TUNER_FIXTURE_H
