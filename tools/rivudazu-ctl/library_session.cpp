// library_session.cpp - loading Rivudazu.dll as a host does, and catching
// its trace without a debugger.
#include "tools/rivudazu-ctl/library_session.h"

#include "common/proc_cast.h"
#include "testdevices/board_model.h"
#include "testdevices/capture_model.h"
#include "testdevices/test_devices.h"
#include "testdevices/windows/debug_output_catcher.h"
#include "testdevices/windows/program_directory.h"
#include "tuner/board_protocol.h"

#include <cstdlib>

namespace {

const char kHostClass[] = "RivudazuCtlHost";
const int kHostWidth = 640;
const int kHostHeight = 480;

template <typename Proc>
void LookUp(HMODULE module, const char *decoratedName, Proc &proc)
{
    proc = ProcCast<Proc>(GetProcAddress(module, decoratedName));
}

struct Fault {
    const char *name;
    const char *effect;
    void (*apply)(DWORD argument);
    bool takesArgument;
};

const Fault kFaults[] = {
    {"no-board-device", "the board driver device cannot be opened", [](DWORD) { TheBoard().refuseOpen = true; }, false},
    {"block-refused", "the board driver refuses the control block", [](DWORD) { TheBoard().failGetBlock = true; },
     false},
    {"block-null", "the board driver hands out no control block address", [](DWORD) { TheBoard().nullBlock = true; },
     false},
    {"block-corrupt", "the control block carries a wrong magic", [](DWORD) { TheBoard().badHeadMagic = true; }, false},
    {"no-capture-window", "the capture window cannot be created", [](DWORD) { TheCapture().failCreateWindow = true; },
     false},
    {"no-drivers", "no capture driver slot is present",
     [](DWORD) {
         for (CaptureDriverSlot &slot : TheCapture().slots) slot.present = false;
     },
     false},
    {"connect-refused", "the capture driver refuses to connect", [](DWORD) { TheCapture().slots[0].connects = false; },
     false},
    {"no-overlay", "the capture device has no overlay", [](DWORD) { TheCapture().slots[0].hasOverlay = false; }, false},
    {"no-preview", "the capture device has no overlay and refuses preview",
     [](DWORD) {
         TheCapture().slots[0].hasOverlay = false;
         TheCapture().slots[0].previewRefused = true;
     },
     false},
    {"no-sync", "the board reports no signal lock", [](DWORD) { TheBoard().commandReply[BOARD_CMD_SIGNAL_LOCK] = 0; },
     false},
    {"board-status", "the board reports that status after bring-up",
     [](DWORD status) {
         TheBoard().lastStatusMode = BoardModel::LastStatus::Answer;
         TheBoard().lastStatusAnswer = status;
     },
     true},
};

// One --fault argument: NAME, or NAME=VALUE for a fault that takes a status.
void ApplyFault(const std::string &faultArgument)
{
    const size_t equals = faultArgument.find('=');
    const std::string name = faultArgument.substr(0, equals);
    for (const Fault &fault : kFaults) {
        if (name != fault.name) continue;
        if (fault.takesArgument != (equals != std::string::npos))
            throw UsageError(std::string("--fault ") + fault.name +
                             (fault.takesArgument ? " needs =VALUE" : " takes no value"));
        DWORD argument = 0;
        if (fault.takesArgument) {
            const std::string value = faultArgument.substr(equals + 1);
            char *end = nullptr;
            argument = static_cast<DWORD>(std::strtoul(value.c_str(), &end, 16));
            if (value.empty() || *end != '\0')
                throw UsageError("--fault " + name + " needs a hexadecimal status, not '" + value + "'");
        }
        fault.apply(argument);
        return;
    }
    throw UsageError("unknown fault '" + name + "' (see --help)");
}

bool g_devicesPrepared = false;

}  // namespace

std::string LibraryPath() { return ProgramDirectory() + "Rivudazu.dll"; }

std::string FaultHelp()
{
    std::string help;
    for (const Fault &fault : kFaults) {
        std::string name = fault.name;
        name += fault.takesArgument ? "=HEX" : "";
        name.resize(20, ' ');
        help += "    " + name + fault.effect + "\n";
    }
    return help;
}

void PrepareTestDevices(const CommonOptions &options)
{
    if (!options.testDevices) return;
    InstallTestDevices();
    ResetTestDevices();
    for (const std::string &fault : options.faults) ApplyFault(fault);
    TheCapture().RegisterWindowClass();
    g_devicesPrepared = true;
}

LibrarySession::LibrarySession(bool testDevices)
{
    // First in line, before the library's load writes its first piece.
    debug_output::StartCatching();
    const std::string path = LibraryPath();
    module_ = LoadLibraryA(path.c_str());
    if (!module_) {
        loadError_ = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
        return;
    }
    if (testDevices && g_devicesPrepared && !BindTestDevices(module_)) {
        loadError_ = "cannot put the test devices in front of " + path;
        FreeLibrary(module_);
        module_ = nullptr;
        return;
    }
    RivudazuExports &e = exports_;
    LookUp(module_, "_InitKeloVideo@36", e.InitKeloVideo);
    LookUp(module_, "_DeInitKeloVideo@0", e.DeInitKeloVideo);
    LookUp(module_, "_SetKeloVideoSource@4", e.SetKeloVideoSource);
    LookUp(module_, "_SetKeloVideoChannel@4", e.SetKeloVideoChannel);
    LookUp(module_, "_SetKeloAudioMuteOn@4", e.SetKeloAudioMuteOn);
    LookUp(module_, "_SetKeloVideoBrightness@4", e.SetKeloVideoBrightness);
    LookUp(module_, "_SetKeloVideoContrast@4", e.SetKeloVideoContrast);
    LookUp(module_, "_SetKeloVideoHue@4", e.SetKeloVideoHue);
    LookUp(module_, "_SetKeloVideoSaturation@4", e.SetKeloVideoSaturation);
    LookUp(module_, "_IsSourceSyncd@4", e.IsSourceSyncd);
    LookUp(module_, "_GetKeloVideoSizesBitmap@4", e.GetKeloVideoSizesBitmap);
    LookUp(module_, "_StartKeloFrameGrab@0", e.StartKeloFrameGrab);
    LookUp(module_, "_GetKeloMaxChannel@0", e.GetKeloMaxChannel);
    LookUp(module_, "_GetKeloMinChannel@0", e.GetKeloMinChannel);
    LookUp(module_, "_GetKeloCaptureWindow@0", e.GetKeloCaptureWindow);
    const bool complete = e.InitKeloVideo && e.DeInitKeloVideo && e.SetKeloVideoSource && e.SetKeloVideoChannel &&
                          e.SetKeloAudioMuteOn && e.SetKeloVideoBrightness && e.SetKeloVideoContrast &&
                          e.SetKeloVideoHue && e.SetKeloVideoSaturation && e.IsSourceSyncd &&
                          e.GetKeloVideoSizesBitmap && e.StartKeloFrameGrab && e.GetKeloMaxChannel &&
                          e.GetKeloMinChannel && e.GetKeloCaptureWindow;
    if (!complete) {
        loadError_ = path + " lacks some of the exports (is it Rivudazu.dll?)";
        FreeLibrary(module_);
        module_ = nullptr;
        exports_ = RivudazuExports();
    }
}

LibrarySession::~LibrarySession()
{
    if (hostWindow_) DestroyWindow(hostWindow_);
    PumpMessages();
    if (module_) FreeLibrary(module_);
}

HWND LibrarySession::HostWindow()
{
    if (hostWindow_) return hostWindow_;
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kHostClass;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    RegisterClassA(&windowClass);  // fails harmlessly when it is registered already
    hostWindow_ = CreateWindowExA(0, kHostClass, "rivudazu-ctl", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0,
                                  kHostWidth, kHostHeight, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    return hostWindow_;
}

void LibrarySession::PumpMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

const std::vector<std::string> &LibrarySession::TracePieces() { return debug_output::CaughtPieces(); }
