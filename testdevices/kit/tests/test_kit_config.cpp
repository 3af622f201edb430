// test_kit_config.cpp - RtdConfigure and RtdRestoreConfiguration: what they
// write, and that the registry comes back exactly as it was, from whatever
// state it was in, also after a program that configured died before it
// restored.
#include "tests/fixture.h"
#include "tests/result_expect.h"
#include "testdevices/kit/config_backup.h"
#include "testdevices/kit/kit_config.h"

#include <rivudazu_testdevices.h>

#ifdef _WIN32
#include "testdevices/windows/program_directory.h"
#endif

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

const char *const kKeys[] = {"SOFTWARE", "SOFTWARE\\Orvak", "SOFTWARE\\Orvak\\Vendalore",
                             "SOFTWARE\\Orvak\\Vendalore\\Drivers", "SOFTWARE\\Orvak\\Vendalore\\TVControl"};

struct ValueName {
    const char *key;
    const char *name;
};
// The two values the kit writes, and bystanders it must leave alone.
const ValueName kValues[] = {
    {"SOFTWARE\\Orvak\\Vendalore\\Drivers", "CaptureDescription"},
    {"SOFTWARE\\Orvak\\Vendalore\\TVControl", "TVControlDLL"},
    {"SOFTWARE\\Orvak\\Vendalore\\Drivers", "biBitCount"},
    {"SOFTWARE\\Orvak\\Vendalore\\TVControl", "Other"},
};

struct Value {
    bool present = false;
    DWORD type = 0;
    std::vector<BYTE> data;
    bool operator==(const Value &other) const
    {
        return present == other.present && type == other.type && data == other.data;
    }
};

Value Read(const char *path, const char *name, REGSAM view = 0)
{
    Value value;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ | view, &key) != ERROR_SUCCESS) return value;
    BYTE data[512];
    DWORD size = sizeof(data);
    if (RegQueryValueExA(key, name, nullptr, &value.type, data, &size) == ERROR_SUCCESS) {
        value.present = true;
        value.data.assign(data, data + size);
    }
    RegCloseKey(key);
    return value;
}

Value Text(const std::string &text)
{
    Value value;
    value.present = true;
    value.type = REG_SZ;
    value.data.assign(text.begin(), text.end());
    value.data.push_back(0);
    return value;
}

#ifdef _WIN32
// Under WoW64 the 64-bit registry view is a second registry, which the kit
// must leave alone.
bool OnWow64()
{
    BOOL wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}
const REGSAM kOtherView = KEY_WOW64_64KEY;
#endif

// Which keys exist and every watched value in one view, as comparable text.
std::string ViewSnapshot(REGSAM view)
{
    std::string out;
    for (const char *path : kKeys) {
        HKEY key;
        bool exists = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ | view, &key) == ERROR_SUCCESS;
        if (exists) RegCloseKey(key);
        out += std::string(path) + (exists ? " exists\n" : " absent\n");
    }
    for (const ValueName &name : kValues) {
        Value value = Read(name.key, name.name, view);
        out += std::string(name.key) + " " + name.name;
        if (!value.present) {
            out += " absent\n";
            continue;
        }
        out += " type " + std::to_string(value.type) + ":";
        for (BYTE b : value.data) out += " " + std::to_string(b);
        out += "\n";
    }
    return out;
}

bool BackupKeyExists()
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, CONFIG_BACKUP_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// The library's view, whether a backup key is there, and under WoW64 the
// other view.
std::string Snapshot()
{
    std::string out = ViewSnapshot(0);
    out += BackupKeyExists() ? "backup key exists\n" : "backup key absent\n";
#ifdef _WIN32
    if (OnWow64()) out += "--- 64-bit view\n" + ViewSnapshot(kOtherView);
#endif
    return out;
}

std::string PluginName(int variant)
{
    char name[128] = "";
    EXPECT_EQ(RtdPluginName(variant, name, sizeof(name)), RTD_OK);
    return name;
}

class KitConfigTest : public HostTest {
protected:
    void TearDown() override
    {
        RtdRestoreConfiguration();  // a failed test leaves nothing saved for the next
        HostTest::TearDown();
    }
};

struct StartingState {
    const char *name;
    std::function<void()> make;
};

const StartingState kStartingStates[] = {
    {"an empty registry", [] {}},
    {"the keys, without the values",
     [] {
         host::CreateRegistryKey(HKEY_LOCAL_MACHINE, host::kDriversKey);
         host::CreateRegistryKey(HKEY_LOCAL_MACHINE, host::kTvControlKey);
     }},
    {"the Drivers key alone, with a bystander",
     [] { host::SetRegistryString(HKEY_LOCAL_MACHINE, host::kDriversKey, "biBitCount", "16"); }},
    {"both values of other types, with bystanders",
     [] {
         host::SetRegistryDword(HKEY_LOCAL_MACHINE, host::kDriversKey, "CaptureDescription", 0x11223344);
         const BYTE bytes[] = {0, 1, 2, 0xFF, 0};
         host::SetRegistryValue(HKEY_LOCAL_MACHINE, host::kTvControlKey, "TVControlDLL", REG_BINARY, bytes,
                                sizeof(bytes));
         host::SetRegistryString(HKEY_LOCAL_MACHINE, host::kDriversKey, "biBitCount", "24");
         host::SetRegistryString(HKEY_LOCAL_MACHINE, host::kTvControlKey, "Other", "left alone");
     }},
    {"both values as strings, one empty",
     [] {
         host::SetRegistryString(HKEY_LOCAL_MACHINE, host::kDriversKey, "CaptureDescription", "Real Board Driver");
         host::SetRegistryString(HKEY_LOCAL_MACHINE, host::kTvControlKey, "TVControlDLL", "");
     }},
};

}  // namespace

// Every variant in turn, then back: each starting state is put back exactly.
TEST_F(KitConfigTest, WritesTheTestDevicesAndRestoresExactly)
{
    for (const StartingState &state : kStartingStates) {
        SCOPED_TRACE(state.name);
        host::ResetConfig();
        state.make();
        const std::string before = Snapshot();

        ASSERT_EQ(RtdConfigure(RTD_PLUGIN_FULL), RTD_OK);
        EXPECT_EQ(Read(host::kDriversKey, "CaptureDescription"), Text(RTD_STANDARD_DRIVER_NAME));
        EXPECT_EQ(Read(host::kTvControlKey, "TVControlDLL"), Text(PluginName(RTD_PLUGIN_FULL)));
        ASSERT_EQ(RtdConfigure(RTD_PLUGIN_SET_ONLY), RTD_OK);
        EXPECT_EQ(Read(host::kTvControlKey, "TVControlDLL"), Text(PluginName(RTD_PLUGIN_SET_ONLY)));
        ASSERT_EQ(RtdConfigure(RTD_PLUGIN_NONE), RTD_OK);
        EXPECT_FALSE(Read(host::kTvControlKey, "TVControlDLL").present);
        EXPECT_EQ(Read(host::kDriversKey, "CaptureDescription"), Text(RTD_STANDARD_DRIVER_NAME));

        EXPECT_EQ(RtdRestoreConfiguration(), RTD_OK);
        EXPECT_EQ(Snapshot(), before);
        EXPECT_EQ(RtdRestoreConfiguration(), RTD_ERR_NOTHING_SAVED);
    }
}

// Configured without a plug-in from the start: the TVControl key is not
// needed, and a later plug-in still has it restored away.
TEST_F(KitConfigTest, BoardRouteFirstThenPlugin)
{
    const std::string before = Snapshot();
    ASSERT_EQ(RtdConfigure(RTD_PLUGIN_NONE), RTD_OK);
    ASSERT_EQ(RtdConfigure(RTD_PLUGIN_NO_SETTVPARAM), RTD_OK);
    EXPECT_EQ(Read(host::kTvControlKey, "TVControlDLL"), Text(PluginName(RTD_PLUGIN_NO_SETTVPARAM)));
    EXPECT_EQ(RtdRestoreConfiguration(), RTD_OK);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(KitConfigTest, BadArguments)
{
    char name[128];
    EXPECT_EQ(RtdRestoreConfiguration(), RTD_ERR_NOTHING_SAVED);
    EXPECT_EQ(RtdConfigure(4), RTD_ERR_OUT_OF_RANGE);
    EXPECT_EQ(RtdConfigure(-1), RTD_ERR_OUT_OF_RANGE);
    EXPECT_EQ(RtdRestoreConfiguration(), RTD_ERR_NOTHING_SAVED);  // a refused call saves nothing
    EXPECT_EQ(RtdPluginName(RTD_PLUGIN_NONE, name, sizeof(name)), RTD_ERR_OUT_OF_RANGE);
    EXPECT_EQ(RtdPluginName(RTD_PLUGIN_FULL, nullptr, 10), RTD_ERR_NULL_POINTER);
    const std::string full = PluginName(RTD_PLUGIN_FULL);
    std::fill(name, name + sizeof(name), 'x');
    EXPECT_EQ(RtdPluginName(RTD_PLUGIN_FULL, name, static_cast<int>(full.size())), RTD_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(name[0], 'x') << "written although too small";
    EXPECT_EQ(RtdPluginName(RTD_PLUGIN_FULL, name, static_cast<int>(full.size() + 1)), RTD_OK);
    EXPECT_EQ(std::string(name), full);
}

// The configuration it writes is one the library brings video up with, on
// each route.
TEST_F(KitConfigTest, LibraryBringsUpWithIt)
{
    ASSERT_EQ(RtdConfigure(RTD_PLUGIN_FULL), RTD_OK);
    LoadLibrary();
    EXPECT_RESULT(BringUp(VS_TUNER_CABLE, 7), RIVUDAZU_OK);
    EXPECT_FALSE(ThePlugin().calls.empty()) << "the plug-in route was not taken";
    lib.DeInitKeloVideo();
    host::Unload(lib);

    ThePlugin().Reset();
    ASSERT_EQ(RtdConfigure(RTD_PLUGIN_NONE), RTD_OK);
    LoadLibrary();
    EXPECT_RESULT(BringUp(VS_TUNER_CABLE, 7), RIVUDAZU_OK);
    EXPECT_TRUE(ThePlugin().calls.empty()) << "the plug-in was called on the board route";
    EXPECT_EQ(RtdRestoreConfiguration(), RTD_OK);
}

// ------------------------------------------------ a program that dies

namespace {

#ifdef _WIN32
// A program of its own configures and is killed before it restores.
void ConfigureInAProgramThatDies(int variant)
{
    std::string command = "\"" + ProgramDirectory() + "kit_configure_and_die.exe\" " + std::to_string(variant);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        << command;
    WaitForSingleObject(process.hProcess, 60000);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    ASSERT_EQ(3u, code) << command << ": RtdConfigure failed there, or the program was not killed";
}

// Values in the 64-bit view, where the 32-bit kit and library do not look.
void WriteInOtherView(const char *path, const char *name, const std::string &text)
{
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                             KEY_WRITE | kOtherView, nullptr, &key, nullptr));
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
}

void ClearOtherView()
{
    HKEY software;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_ALL_ACCESS | kOtherView, &software) != ERROR_SUCCESS)
        return;
    RegDeleteTreeA(software, "Orvak");
    RegCloseKey(software);
}
#else
// The sim runs one process, and its registry lives in it: what the end of a
// process takes from the kit, its memory of its own backup, is dropped.
void ConfigureInAProgramThatDies(int variant)
{
    ASSERT_EQ(RTD_OK, RtdConfigure(variant));
    ForgetOwnConfigurationBackup();
}
#endif

std::vector<StartingState> StatesToDieIn()
{
    std::vector<StartingState> states(std::begin(kStartingStates), std::end(kStartingStates));
#ifdef _WIN32
    if (OnWow64())
        states.push_back({"other values in the 64-bit view", [] {
                              host::SetRegistryString(HKEY_LOCAL_MACHINE, host::kDriversKey, "CaptureDescription",
                                                      "Real Board Driver");
                              WriteInOtherView(host::kDriversKey, "CaptureDescription", "64-bit Driver");
                              WriteInOtherView(host::kTvControlKey, "TVControlDLL", "tv64.dll");
                          }});
#endif
    return states;
}

class KitConfigBackupTest : public KitConfigTest {
protected:
    void TearDown() override
    {
#ifdef _WIN32
        ClearOtherView();
#endif
        KitConfigTest::TearDown();
    }
};

}  // namespace

// Killed after RtdConfigure, even twice in a row: the next RtdConfigure (or
// RtdRestoreConfiguration alone, as the field tool uses it) puts back what
// was there before the first, with its types and its absent values.
TEST_F(KitConfigBackupTest, AProgramKilledBeforeItRestoresLosesNothing)
{
    for (const StartingState &state : StatesToDieIn()) {
        SCOPED_TRACE(state.name);
        host::ResetConfig();
        state.make();
        const std::string before = Snapshot();

        ConfigureInAProgramThatDies(RTD_PLUGIN_FULL);
        EXPECT_EQ(Read(host::kDriversKey, "CaptureDescription"), Text(RTD_STANDARD_DRIVER_NAME));
        EXPECT_TRUE(Read(CONFIG_BACKUP_KEY, CONFIG_BACKUP_MARKER).present);
        EXPECT_EQ(RtdRestoreConfiguration(), RTD_OK);
        EXPECT_EQ(Snapshot(), before);
        EXPECT_EQ(RtdRestoreConfiguration(), RTD_ERR_NOTHING_SAVED);

        ConfigureInAProgramThatDies(RTD_PLUGIN_FULL);
        ConfigureInAProgramThatDies(RTD_PLUGIN_NONE);
        ASSERT_EQ(RtdConfigure(RTD_PLUGIN_SET_ONLY), RTD_OK);
        EXPECT_EQ(Read(host::kTvControlKey, "TVControlDLL"), Text(PluginName(RTD_PLUGIN_SET_ONLY)));
        EXPECT_EQ(RtdRestoreConfiguration(), RTD_OK);
        EXPECT_EQ(Snapshot(), before);
    }
}

// What could replace a pending backup does not: a put-back that fails
// leaves it (and writes nothing of the test's), a backup the kit cannot read
// stops RtdConfigure, and a later RtdConfigure of the program that saved it
// keeps it and what the test wrote meanwhile.  A save that never wrote its
// marker is no backup, and is replaced.
TEST_F(KitConfigBackupTest, APendingBackupIsNeverWrittenOver)
{
    kStartingStates[3].make();  // values of other types
    const std::string before = Snapshot();

    ConfigureInAProgramThatDies(RTD_PLUGIN_NONE);
    const std::string configured = Snapshot();
    host::FailCall("RegSetValueExA");
    EXPECT_EQ(RtdConfigure(RTD_PLUGIN_FULL), RTD_ERR_REGISTRY);
    host::ClearFaults();
    EXPECT_EQ(Snapshot(), configured);
    EXPECT_EQ(RtdRestoreConfiguration(), RTD_OK);
    EXPECT_EQ(Snapshot(), before);

    // A damaged marker or copy: neither put back nor written over.
    ConfigureInAProgramThatDies(RTD_PLUGIN_NONE);
    const char *const copy = "SOFTWARE\\Orvak\\Vendalore\\Drivers\\CaptureDescription";
    for (const char *name : {CONFIG_BACKUP_MARKER, copy}) {
        SCOPED_TRACE(name);
        const Value kept = Read(CONFIG_BACKUP_KEY, name);
        ASSERT_TRUE(kept.present);
        host::SetRegistryString(HKEY_LOCAL_MACHINE, CONFIG_BACKUP_KEY, name, "key SOFTWARE found", REG_MULTI_SZ);
        const std::string damaged = Snapshot();
        EXPECT_EQ(RtdConfigure(RTD_PLUGIN_FULL), RTD_ERR_REGISTRY);
        EXPECT_EQ(RtdRestoreConfiguration(), RTD_ERR_REGISTRY);
        EXPECT_EQ(Snapshot(), damaged);
        host::SetRegistryValue(HKEY_LOCAL_MACHINE, CONFIG_BACKUP_KEY, name, kept.type, kept.data.data(),
                               static_cast<DWORD>(kept.data.size()));
    }
    EXPECT_EQ(RtdRestoreConfiguration(), RTD_OK);
    EXPECT_EQ(Snapshot(), before);

    // On a machine without the values: a save that died before its marker,
    // then the program's own backup, which stays with the key it made and
    // what the test wrote there meanwhile.
    host::ResetConfig();
    const std::string empty = Snapshot();
    // The save that died changed nothing yet: its copies go, a new backup is made.
    host::SetRegistryString(HKEY_LOCAL_MACHINE, CONFIG_BACKUP_KEY,
                            "SOFTWARE\\Orvak\\Vendalore\\TVControl\\TVControlDLL", "left by a save that died");
    ASSERT_EQ(RtdConfigure(RTD_PLUGIN_NONE), RTD_OK);
    EXPECT_EQ(RtdRestoreConfiguration(), RTD_OK);
    EXPECT_EQ(Snapshot(), empty);

    ASSERT_EQ(RtdConfigure(RTD_PLUGIN_FULL), RTD_OK);
    host::SetRegistryString(HKEY_LOCAL_MACHINE, host::kDriversKey, "MaximumChannel", "written by the test");
    ASSERT_EQ(RtdConfigure(RTD_PLUGIN_NONE), RTD_OK);
    EXPECT_EQ(Read(host::kDriversKey, "MaximumChannel"), Text("written by the test"));
    EXPECT_EQ(RtdRestoreConfiguration(), RTD_OK);
    EXPECT_EQ(Snapshot(), empty);
}
