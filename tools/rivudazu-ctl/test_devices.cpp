// test_devices.cpp - the kit's test devices through its C interface, and the
// tool's one table of --fault names.
#include "tools/rivudazu-ctl/test_devices.h"

#include <windows.h>

#include <rivudazu_testdevices.h>

#include "common/proc_cast.h"
#include "tools/rivudazu-ctl/library_session.h"
#include "testdevices/windows/program_directory.h"
#include "tuner/plugin_protocol.h"

#include <climits>
#include <cstdlib>
#include <memory>

namespace {

const char kKitFile[] = "RivudazuTestDevices.dll";

// The kit's functions the tool calls, their types taken from the kit's header.
#define RIVUDAZU_CTL_KIT_FUNCTIONS(X) \
    X(RtdInstall)                     \
    X(RtdResultName)                  \
    X(RtdGetBoardScript)              \
    X(RtdSetBoardScript)              \
    X(RtdGetCaptureSlot)              \
    X(RtdSetCaptureSlot)              \
    X(RtdCaptureFailCreateWindow)     \
    X(RtdFailNext)                    \
    X(RtdGetPictureState)             \
    X(RtdGetDeviceState)              \
    X(RtdPluginCalls)                 \
    X(RtdPluginAnswer)

struct Kit {
#define RIVUDAZU_CTL_KIT_POINTER(name) decltype(&::name) name = nullptr;
    RIVUDAZU_CTL_KIT_FUNCTIONS(RIVUDAZU_CTL_KIT_POINTER)
#undef RIVUDAZU_CTL_KIT_POINTER
};

// What the faults script: the board's script, the capture driver slots and
// whether the capture window cannot be made.
struct DeviceScripts {
    RTD_BOARD_SCRIPT board;
    RTD_CAPTURE_SLOT slots[RTD_CAPTURE_SLOTS];
    bool failCreateWindow = false;
    bool pluginRefusesPicture = false;
};

// The failures the doctor names, each scripted into the kit's script fields.
struct Fault {
    const char *name;
    const char *effect;
    void (*apply)(DeviceScripts &scripts, DWORD argument);
    bool takesArgument;
};

const Fault kFaults[] = {
    {"no-board-device", "the board driver device cannot be opened",
     [](DeviceScripts &s, DWORD) { s.board.refuseOpen = 1; }, false},
    {"block-refused", "the board driver refuses the control block",
     [](DeviceScripts &s, DWORD) { s.board.failGetBlock = 1; }, false},
    {"block-null", "the board driver hands out no control block address",
     [](DeviceScripts &s, DWORD) { s.board.nullBlock = 1; }, false},
    {"block-corrupt", "the control block carries a wrong magic",
     [](DeviceScripts &s, DWORD) { s.board.badHeadMagic = 1; }, false},
    {"no-capture-window", "the capture window cannot be created",
     [](DeviceScripts &s, DWORD) { s.failCreateWindow = true; }, false},
    {"no-drivers", "no capture driver slot is present",
     [](DeviceScripts &s, DWORD) {
         for (RTD_CAPTURE_SLOT &slot : s.slots) slot.present = 0;
     },
     false},
    {"connect-refused", "the capture driver refuses to connect",
     [](DeviceScripts &s, DWORD) { s.slots[0].connects = 0; }, false},
    {"no-overlay", "the capture device has no overlay", [](DeviceScripts &s, DWORD) { s.slots[0].hasOverlay = 0; },
     false},
    {"no-preview", "the capture device has no overlay and refuses preview",
     [](DeviceScripts &s, DWORD) {
         s.slots[0].hasOverlay = 0;
         s.slots[0].previewRefused = 1;
     },
     false},
    {"plugin-refuses-picture", "the test plug-in refuses brightness, contrast, hue and saturation",
     [](DeviceScripts &s, DWORD) { s.pluginRefusesPicture = true; }, false},
    {"no-sync", "the board reports no signal lock", [](DeviceScripts &s, DWORD) { s.board.inSync = 0; }, false},
    {"board-status", "the board reports that status after bring-up",
     [](DeviceScripts &s, DWORD status) {
         s.board.lastStatusMode = RTD_LAST_STATUS_ANSWER;
         s.board.lastStatusAnswer = status;
     },
     true},
};

// The kit's one-shot faults, by the stable names of its table: the next
// requests of a kind fail, then the devices work again as scripted.
struct FaultKind {
    const char *name;
    int kind;
    const char *what;
};

const FaultKind kFaultKinds[] = {
#define RIVUDAZU_CTL_FAULT_KIND(name, what) {#name, RTD_FAULT_##name, what},
    RTD_FAULT_KIND_LIST(RIVUDAZU_CTL_FAULT_KIND)
#undef RIVUDAZU_CTL_FAULT_KIND
};

// A scripted failure (fault) or the next `argument` requests of a kind (kind).
struct ChosenFault {
    const Fault *fault;
    const FaultKind *kind;
    DWORD argument;
};

DWORD ParseNumberAfter(const std::string &name, const std::string &value, int base, const char *what)
{
    char *end = nullptr;
    const unsigned long number = std::strtoul(value.c_str(), &end, base);
    if (value.empty() || *end != '\0') throw UsageError("--fault " + name + " needs " + what + ", not '" + value + "'");
    return static_cast<DWORD>(number);
}

// One --fault argument: NAME, NAME=VALUE for a fault that takes a status,
// or a kind of the kit's table as KIND or KIND=COUNT (':' as well as '=').
ChosenFault ParseFault(const std::string &faultArgument)
{
    const size_t equals = faultArgument.find_first_of("=:");
    const std::string name = faultArgument.substr(0, equals);
    for (const Fault &fault : kFaults) {
        if (name != fault.name) continue;
        if (fault.takesArgument != (equals != std::string::npos))
            throw UsageError(std::string("--fault ") + fault.name +
                             (fault.takesArgument ? " needs =VALUE" : " takes no value"));
        const DWORD argument =
            fault.takesArgument ? ParseNumberAfter(name, faultArgument.substr(equals + 1), 16, "a hexadecimal status")
                                : 0;
        return {&fault, nullptr, argument};
    }
    for (const FaultKind &kind : kFaultKinds) {
        if (name != kind.name) continue;
        DWORD count = 1;
        if (equals != std::string::npos) {
            const std::string value = faultArgument.substr(equals + 1);
            count = ParseNumberAfter(name, value, 10, "a count of requests");
            if (value[0] == '-' || count < 1 || count > static_cast<DWORD>(INT_MAX))
                throw UsageError("--fault " + name + " needs a count of requests from 1 up");
        }
        return {nullptr, &kind, count};
    }
    throw UsageError("unknown fault '" + name + "' (see --help)");
}

bool g_prepared = false;
Kit g_kit;
std::vector<ChosenFault> g_faults;

std::string KitFailure(const char *step, RTD_RESULT result)
{
    return std::string(kKitFile) + ": " + step + " answered " + g_kit.RtdResultName(result);
}

// Reads what the faults change, applies them, writes it back.  The same
// faults applied twice script the same: the kit's install resets the devices.
std::string ScriptFaults()
{
    DeviceScripts scripts;
    RTD_RESULT result = g_kit.RtdGetBoardScript(&scripts.board);
    for (int slot = 0; slot < RTD_CAPTURE_SLOTS && result == RTD_OK; ++slot)
        result = g_kit.RtdGetCaptureSlot(slot, &scripts.slots[slot]);
    if (result != RTD_OK) return KitFailure("reading the scripts", result);
    for (const ChosenFault &chosen : g_faults)
        if (chosen.fault) chosen.fault->apply(scripts, chosen.argument);
    result = g_kit.RtdSetBoardScript(&scripts.board);
    for (int slot = 0; slot < RTD_CAPTURE_SLOTS && result == RTD_OK; ++slot)
        result = g_kit.RtdSetCaptureSlot(slot, &scripts.slots[slot]);
    if (result != RTD_OK) return KitFailure("writing the scripts", result);
    if (scripts.failCreateWindow) g_kit.RtdCaptureFailCreateWindow(1);
    if (scripts.pluginRefusesPicture)
        for (LONG id : {TVPARAM_BRIGHTNESS, TVPARAM_CONTRAST, TVPARAM_HUE, TVPARAM_SATURATION})
            g_kit.RtdPluginAnswer(id, 1);
    for (const ChosenFault &chosen : g_faults) {
        if (!chosen.kind) continue;
        result = g_kit.RtdFailNext(chosen.kind->kind, static_cast<int>(chosen.argument));
        if (result != RTD_OK) return KitFailure(chosen.kind->name, result);
    }
    return "";
}

}  // namespace

void PrepareTestDevices(const CommonOptions &options)
{
    if (!options.testDevices) return;
    for (const std::string &fault : options.faults) g_faults.push_back(ParseFault(fault));
    const std::string path = ProgramDirectory() + kKitFile;
    HMODULE kit = LoadLibraryA(path.c_str());
    if (!kit)
        throw RunError("--test-devices: cannot load " + path + " (error " + std::to_string(GetLastError()) +
                       "); it ships beside rivudazu-ctl.exe in the kit's bin/x86/");
    bool complete = true;
#define RIVUDAZU_CTL_KIT_LOOK_UP(name)                                    \
    g_kit.name = ProcCast<decltype(&::name)>(GetProcAddress(kit, #name)); \
    complete = complete && g_kit.name != nullptr;
    RIVUDAZU_CTL_KIT_FUNCTIONS(RIVUDAZU_CTL_KIT_LOOK_UP)
#undef RIVUDAZU_CTL_KIT_LOOK_UP
    if (!complete) throw RunError("--test-devices: " + path + " lacks some of the kit's functions");
    g_prepared = true;
}

bool TestDevicesPrepared() { return g_prepared; }

std::string InstallTestDevices()
{
    const RTD_RESULT result = g_kit.RtdInstall();
    if (result != RTD_OK) return KitFailure("RtdInstall", result);
    return ScriptFaults();
}

std::vector<DriverSlot> TestDeviceSlots()
{
    std::vector<DriverSlot> slots;
    // The kit answers only once it is in front of a loaded library: without
    // a session of the command's own, one is held while the slots are read.
    std::unique_ptr<LibrarySession> session;
    if (!GetModuleHandleA("Rivudazu.dll")) {
        session.reset(new LibrarySession(true));
        if (!session->Loaded()) throw RunError(session->LoadError());
    }
    for (int index = 0; index < RTD_CAPTURE_SLOTS; ++index) {
        RTD_CAPTURE_SLOT slot;
        if (g_kit.RtdGetCaptureSlot(index, &slot) != RTD_OK) slot.present = 0;
        // As the capture library answers the library: a slot without a name
        // is none.  The kit's names are terminated within their arrays.
        DriverSlot listed{index, slot.present != 0 && slot.name[0] != '\0', "", ""};
        if (listed.present) {
            listed.name = slot.name;
            listed.version = slot.version;
        }
        slots.push_back(listed);
    }
    return slots;
}

std::string ReadDeviceControls(DeviceControls &controls)
{
    RTD_PICTURE_STATE picture;
    RTD_DEVICE_STATE devices;
    RTD_RESULT result = g_kit.RtdGetPictureState(&picture);
    if (result != RTD_OK) return KitFailure("RtdGetPictureState", result);
    result = g_kit.RtdGetDeviceState(&devices);
    if (result != RTD_OK) return KitFailure("RtdGetDeviceState", result);
    controls = {picture.input,      picture.channel,     picture.brightness, picture.contrast,         picture.hue,
                picture.saturation, picture.inSync != 0, picture.muted != 0, devices.pluginLoaded != 0};
    return "";
}

long TestPluginRefusals()
{
    if (!g_prepared) return -1;
    int count = 0;
    if (g_kit.RtdPluginCalls(nullptr, 0, &count) != RTD_OK || count <= 0) return 0;
    std::vector<RTD_PLUGIN_CALL> calls(static_cast<size_t>(count));
    if (g_kit.RtdPluginCalls(calls.data(), count, &count) != RTD_OK) return 0;
    long refused = 0;
    for (int i = 0; i < count && i < static_cast<int>(calls.size()); ++i) refused += calls[i].answer != 0;
    return refused;
}

std::string FaultHelp()
{
    std::string help;
    for (const Fault &fault : kFaults) {
        std::string name = fault.name;
        name += fault.takesArgument ? "=HEX" : "";
        name.resize(20, ' ');
        help += "    " + name + fault.effect + "\n";
    }
    help += "  the next request of a kind fails (=N: the next N), then the devices work again:\n";
    for (const FaultKind &kind : kFaultKinds) {
        std::string name = std::string(kind.name) + "[=N]";
        name.resize(24, ' ');
        help += "    " + name + kind.what + "\n";
    }
    return help;
}
