// test_kit_config.cpp - RtdConfigure and RtdRestoreConfiguration: what they
// write, and that the registry comes back exactly as it was, from whatever
// state it was in.
#include "tests/fixture.h"
#include "tests/result_expect.h"

#include <rivudazu_testdevices.h>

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

Value Read(const char *path, const char *name)
{
    Value value;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return value;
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

// Which keys exist and every watched value, as one comparable text.
std::string Snapshot()
{
    std::string out;
    for (const char *path : kKeys) {
        HKEY key;
        bool exists = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) == ERROR_SUCCESS;
        if (exists) RegCloseKey(key);
        out += std::string(path) + (exists ? " exists\n" : " absent\n");
    }
    for (const ValueName &name : kValues) {
        Value value = Read(name.key, name.name);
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
