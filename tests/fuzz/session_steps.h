// session_steps.h - what one step of a fuzzed host session is, how a seed
// turns into sessions of steps, and how a step reads in a report.
//
// A step holds plain data only (no handles): the library's windows, the host
// window and stale handles are named by role and looked up when the step
// runs, so that any sub-list of a session's steps can be run again while a
// failing session is shrunk.
#ifndef TESTS_FUZZ_SESSION_STEPS_H
#define TESTS_FUZZ_SESSION_STEPS_H

#include "core/platform.h"
#include "testdevices/device_knobs.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

enum class StepKind {
    RegistryValue,      // place, value name (text), type (values[0]), data
    RegistryDeleteKey,  // place
    IniValue,           // which (0 dddebug, 1 ValidSize), text; detail 1: remove the entry
    BoardScript,        // which (BoardField), values[0..1]
    CaptureScript,      // which (CaptureField), detail (slot), values[0..2], text, data
    PluginInstall,      // which (variant), detail (free reports failure)
    PluginAnswer,       // values[0] id, values[1] answer
    FaultRate,          // which (fault call), detail (percent)
    FaultNext,          // which (fault call), values[0] skip, values[1] times
    Load,
    Call,  // which (Export), values[0..8]
    Pump,
    DestroyHostWindow,
    CreateHostWindow,
    DestroyLibraryWindow,  // which (WindowRole)
    MessageToWindow,       // which (WindowRole), detail (HostMessage), values[0] 1: posted, then pumped
    DeviceFault,           // which (the kit's fault kind), values[0] how many of the next requests fail
    Signal,                // which (SignalField), values[0] input or channel, values[1] 1: receives
};

// The 25 exports, in the order of the host header.
enum class Export {
    InitKeloVideo,
    DeInitKeloVideo,
    GetKeloCaptureWindow,
    GetKeloVideoParentWindow,
    SetKeloVideoColorKey,
    SetKeloWindowSize,
    SetKeloWindowPos,
    SetKeloToResizeNow,
    SetKeloOverlayModeOn,
    SetKeloPreviewModeOn,
    SetKeloPreviewRate,
    SetKeloVideoDisable,
    StartKeloFrameGrab,
    SetKeloVideoDriver,
    SetKeloVideoSource,
    SetKeloVideoChannel,
    SetKeloAudioMuteOn,
    SetKeloVideoBrightness,
    SetKeloVideoContrast,
    SetKeloVideoHue,
    SetKeloVideoSaturation,
    IsSourceSyncd,
    GetKeloMaxChannel,
    GetKeloMinChannel,
    GetKeloVideoSizesBitmap,
    Count
};
const char *ExportName(Export which);

// A window argument or target, by role.
enum class WindowRole { Null, Host, StaleHost, VideoParent, Capture, StaleLibrary, Garbage, Count };
const char *WindowRoleName(WindowRole role);

enum class HostMessage { Close, SetFocus, QueryNewPalette, PaletteChanged, Size, Repaint, Count };

// A board step sets a knob of the kit's board table (FuzzedKnob) or one of
// the per-command scripts; a capture step a knob of the slot table or one of
// the scripts outside it.
#define SESSION_KNOB_FIELD(type, name, value, what) name,
enum class BoardField {
    RTD_BOARD_SCRIPT_KNOBS(SESSION_KNOB_FIELD) FailCommand,
    CommandStatus,
    KeepStatus,
    CommandReply,
    FailCommandNext,  // values[1]: how many of the next requests fail (the kit refuses below 0)
    Count
};
enum class CaptureField {
    RTD_CAPTURE_SLOT_KNOBS(SESSION_KNOB_FIELD) AddDriver,
    RemoveDriver,
    FormatBytes,
    FailCreateWindow,
    MessageFails,  // values[0] message, values[1] count (below 0: every one)
    Count
};
#undef SESSION_KNOB_FIELD

// Whether an input has a signal, whether a channel locks.
enum class SignalField { Input, Channel, Count };

// The knobs a step sets by their number; names, texts and the format's size
// come by their own steps (AddDriver, FormatBytes).
bool FuzzedKnob(KnobType type);

// A place the library reads its registry values from.
struct RegistryPlace {
    HKEY root;
    const char *rootName;
    const char *path;
};
const std::vector<RegistryPlace> &RegistryPlaces();

// Platform calls whose failure the library must handle, by name for sim::FailCall.
const std::vector<const char *> &FaultCalls();

struct Step {
    StepKind kind = StepKind::Pump;
    int which = 0;
    int detail = 0;
    DWORD values[9] = {};
    std::string text;
    std::vector<BYTE> data;
    uint32_t salt = 0;  // this step's own randomness (where its rate faults fall)
};

// One host session: configuration, devices, faults, a load, then the calls
// and host actions.  The runner ends every session with DeInitKeloVideo and
// an unload.
typedef std::vector<Step> Session;

// The sessions of a seed, `steps` steps in all (the last one cut short).
std::vector<Session> GenerateSessions(uint64_t seed, size_t steps);

// One line, e.g. `call SetKeloAudioMuteOn(0x10000)`.
std::string Describe(const Step &step);

}  // namespace fuzz

#endif  // TESTS_FUZZ_SESSION_STEPS_H
