// session_runner.cpp - a hostile host: runs a session's steps against the
// library (on the sim, or the real DLL under Windows), with the platform's
// faults armed around each step, and checks after every step what a host can
// see: documented results, no object held beyond a call, no misuse, handles
// that are alive, nothing left after a teardown or an unload (what each
// platform can count: session_platform.h).
#include "tests/fuzz/session_runner.h"
#include "tests/fuzz/fuzz_random.h"
#include "tests/fuzz/session_platform.h"
#include "tests/fuzz/session_results.h"

#include "testdevices/board_model.h"
#include "testdevices/capture_model.h"
#include "testdevices/one_shot_faults.h"
#include "testdevices/plugin_model.h"
#include "testdevices/signal_script.h"
#include "harness/host.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>

namespace fuzz {

namespace {

const char *const kLibraryWindowClass = "TAMBRILClass";
// Never handed out by the sim, whose handles start low and grow by four.
HWND const kGarbageWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7FFF0002u));
const LONG kUnwritten = 0x5A5A5A5A;
const DWORD kHighestChannel = 0xFFFFu;
// A geometric draw of "calls until the next failure" stops here.
const int kLongestFaultSkip = 100000;

std::string HandleText(HWND window)
{
    char text[32];
    std::snprintf(text, sizeof text, "%p", static_cast<void *>(window));
    return text;
}

// Steps a platform cannot take are counted by what they would have done.
std::string NotTakenKind(const Step &step)
{
    if (step.kind == StepKind::FaultRate || step.kind == StepKind::FaultNext)
        return std::string("a fault of ") + FaultCalls()[step.which];
    return Describe(step);
}

void EmptyTheClipboard()
{
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
}

class SessionRun {
public:
    explicit SessionRun(bool narrate) : narrate_(narrate) {}
    Failure Run(const Session &session);

private:
    void Fail(const std::string &kind, const std::string &message);
    void FailMisuse(const std::string &misuse);
    void Execute(const Step &step);
    void Configure(const Step &step);
    void ScriptBoard(const Step &step);
    void ScriptCapture(const Step &step);
    void ScriptSignal(const Step &step);
    void Call(const Step &step);
    DWORD Invoke(Export which, const DWORD *v, HWND hostArgument, LONG *inSync, DWORD *sizes);
    void HostAction(const Step &step);
    void ArmFaults(const Step &step);
    HWND Resolve(WindowRole role);

    void CheckAfterStep();
    void CheckNothingOfTheLibraryLeft(const std::string &when);
    void CheckMuteCommands(DWORD on, size_t boardBefore, size_t pluginBefore);
    void End();

    bool narrate_;
    Failure failure_;
    size_t index_ = 0;
    host::Library lib_;
    bool loaded_ = false;
    HWND host_ = nullptr;
    HWND staleHost_ = nullptr;
    std::vector<HWND> libraryWindowsSeen_;
    std::vector<std::pair<int, int>> rates_;  // fault call, percent
    std::vector<Step> pendingFaults_;
    std::set<DWORD> boardStatuses_;
    bool classBrush_ = false;  // the library's window class holds a live brush
    size_t misusesSeen_ = 0;
};

// One kind per platform call that saw the misuse, so that shrinking keeps
// to the same fault.
void SessionRun::FailMisuse(const std::string &misuse)
{
    // Handles differ from run to run; the rest of the line names the fault.
    std::string kind;
    for (size_t i = 0; i < misuse.size(); ++i) {
        if (misuse.compare(i, 2, "0x") == 0) {
            kind += "#";
            for (i += 2; i < misuse.size() && std::isxdigit(static_cast<unsigned char>(misuse[i])); ++i) {
            }
            --i;
        } else {
            kind += misuse[i];
        }
    }
    Fail("misuse: " + kind, "the platform saw a misuse: " + misuse);
}

void SessionRun::Fail(const std::string &kind, const std::string &message)
{
    if (failure_.failed) return;
    failure_.failed = true;
    failure_.step = index_;
    failure_.kind = kind;
    failure_.message = message;
    if (narrate_) std::printf("      FAILED: %s\n", message.c_str());
}

Failure SessionRun::Run(const Session &session)
{
    platform::ResetMachine();
    // Traced by default, so that the bounded formatting runs; a step may
    // switch it off again before the load.
    host::SetIniValue("ReruZuv", "dddebug", "1");
    // The statuses the board reports without a script: success, and the
    // value the library presets before a capture driver connects.
    boardStatuses_ = {0, VERR_DRIVER_CONNECT};
    host_ = host::CreateHostWindow();
    for (index_ = 0; index_ < session.size() && !failure_.failed; ++index_) {
        if (!platform::CanTake(session[index_])) {
            if (narrate_)
                std::printf("  %3zu. (not taken here) %s\n", index_ + 1, fuzz::Describe(session[index_]).c_str());
            ++failure_.notTaken[NotTakenKind(session[index_])];
            continue;
        }
        if (narrate_) std::printf("  %3zu. %s\n", index_ + 1, fuzz::Describe(session[index_]).c_str());
        Execute(session[index_]);
        host::ClearFaults();
        if (!failure_.failed) CheckAfterStep();
        host::ClearTrace();
    }
    if (!failure_.failed) {
        index_ = session.size();
        End();
    } else {
        // Leave the machine fit for the next session whatever state it is in.
        host::ClearFaults();
        if (loaded_) lib_.DeInitKeloVideo();
        host::DestroyHostWindow(host_);
        host::Unload(lib_);
        EmptyTheClipboard();
        TheCapture().UnregisterWindowClass();
    }
    return failure_;
}

void SessionRun::Execute(const Step &step)
{
    switch (step.kind) {
    case StepKind::RegistryValue:
    case StepKind::RegistryDeleteKey:
    case StepKind::IniValue:
        Configure(step);
        platform::NoteConfiguration();
        return;
    case StepKind::BoardScript:
        ScriptBoard(step);
        return;
    case StepKind::CaptureScript:
        ScriptCapture(step);
        return;
    case StepKind::PluginInstall:
        ThePlugin().freeFails = step.detail != 0;
        ThePlugin().Install(static_cast<PluginModel::Variant>(step.which));
        return;
    case StepKind::PluginAnswer:
        ThePlugin().answers[static_cast<LONG>(step.values[0])] = static_cast<LONG>(step.values[1]);
        return;
    case StepKind::FaultRate:
        rates_.emplace_back(step.which, step.detail);
        return;
    case StepKind::FaultNext:
        pendingFaults_.push_back(step);
        return;
    case StepKind::DeviceFault:
        TheFaults().FailNext(static_cast<FaultKind>(step.which), static_cast<int>(step.values[0]));
        return;
    case StepKind::Signal:
        ScriptSignal(step);
        return;
    case StepKind::Load: {
        if (loaded_) return;
        const int gdiBefore = platform::LiveGdiObjects();
        ArmFaults(step);
        // The host's own look-ups of the exports are not the library's to handle.
        host::FailCall("GetProcAddress", 0, 0);
        loaded_ = host::Load(lib_);
        host::ClearFaults();
        classBrush_ = loaded_ && platform::LiveGdiObjects() > gdiBefore;
        if (narrate_) std::printf("      -> %s\n", loaded_ ? "loaded" : "the load failed");
        return;
    }
    case StepKind::Call:
        Call(step);
        return;
    default:
        HostAction(step);
        return;
    }
}

void SessionRun::Configure(const Step &step)
{
    const RegistryPlace &place = RegistryPlaces()[step.which];
    if (step.kind == StepKind::RegistryDeleteKey) {
        RegDeleteTreeA(place.root, place.path);
        return;
    }
    if (step.kind == StepKind::IniValue) {
        const char *section = step.which ? "Reruzuv" : "ReruZuv";
        const char *key = step.which ? "ValidSize" : "dddebug";
        WritePrivateProfileStringA(section, key, step.detail ? nullptr : step.text.c_str(), "SYSTEM.INI");
        return;
    }
    HKEY key = nullptr;
    if (RegCreateKeyExA(place.root, place.path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        Fail("harness", std::string("the host could not create ") + place.path);
        return;
    }
    static const BYTE kNoData = 0;
    RegSetValueExA(key, step.text.c_str(), 0, step.values[0], step.data.empty() ? &kNoData : step.data.data(),
                   static_cast<DWORD>(step.data.size()));
    RegCloseKey(key);
}

void SessionRun::ScriptBoard(const Step &step)
{
    BoardModel &board = TheBoard();
    const int command = static_cast<int>(step.values[0]);
    const bool on = step.values[1] != 0;
    if (step.which < static_cast<int>(BoardKnob::Count)) {
        const BoardKnob knob = static_cast<BoardKnob>(step.which);
        SetKnob(board, knob, step.values[1]);
        if (InfoOf(knob).type == KnobType::STATUS) boardStatuses_.insert(step.values[1]);
        return;
    }
    switch (static_cast<BoardField>(step.which)) {
    case BoardField::FailCommand:
        if (on)
            board.failCommand.insert(command);
        else
            board.failCommand.erase(command);
        break;
    case BoardField::CommandStatus:
        board.commandStatus[command] = step.values[1];
        boardStatuses_.insert(step.values[1]);
        break;
    case BoardField::KeepStatus:
        if (on)
            board.keepStatus.insert(command);
        else
            board.keepStatus.erase(command);
        break;
    case BoardField::CommandReply:
        board.commandReply[command] = step.values[1];
        break;
    case BoardField::FailCommandNext:
        // What the kit refuses sets nothing.
        if (command >= 0 && command <= 255 && static_cast<LONG>(step.values[1]) >= 0)
            board.failCommandNext.Set(command, static_cast<int>(step.values[1]));
        break;
    default:
        break;
    }
}

void SessionRun::ScriptCapture(const Step &step)
{
    CaptureModel &capture = TheCapture();
    CaptureDriverSlot &slot = capture.slots[step.detail % CaptureModel::SLOTS];
    if (step.which < static_cast<int>(CaptureKnob::Count)) {
        SetKnob(slot, static_cast<CaptureKnob>(step.which), step.values[0]);
        return;
    }
    switch (static_cast<CaptureField>(step.which)) {
    case CaptureField::AddDriver:
        capture.AddDriver(step.detail, step.text, static_cast<LONG>(step.values[0]), static_cast<LONG>(step.values[1]),
                          static_cast<WORD>(step.values[2]));
        break;
    case CaptureField::RemoveDriver:
        slot = CaptureDriverSlot();
        break;
    case CaptureField::FormatBytes:
        slot.format = step.data;
        break;
    case CaptureField::FailCreateWindow:
        capture.failCreateWindow = step.values[0] != 0;
        break;
    case CaptureField::MessageFails:
        if (CaptureModel::IsCaptureMessage(step.values[0]))
            capture.failMessage.Set(step.values[0], static_cast<int>(step.values[1]));
        break;
    default:
        break;
    }
}

void SessionRun::ScriptSignal(const Step &step)
{
    SignalScript &signals = TheSignals();
    const bool receives = step.values[1] != 0;
    if (step.which == static_cast<int>(SignalField::Channel)) {
        const long channel = static_cast<LONG>(step.values[0]);
        if (receives)
            signals.channelsWithoutLock.erase(channel);
        else
            signals.channelsWithoutLock.insert(channel);
        return;
    }
    const int input = static_cast<int>(step.values[0]);
    if (input < static_cast<int>(VS_BASEBAND_COMPOSITE) || input > static_cast<int>(VS_TUNER_CABLE)) return;
    if (receives)
        signals.inputsWithoutSignal.erase(input);
    else
        signals.inputsWithoutSignal.insert(input);
}

// Each rate fault fails its call once, after a geometric number of calls
// that succeed; the draw comes from the step's own salt, so the step fails
// the same way when a shrunk session runs it again.
void SessionRun::ArmFaults(const Step &step)
{
    for (const std::pair<int, int> &rate : rates_) {
        // A draw of its own per call: dropping one rate while shrinking
        // leaves where the others fall unchanged.
        Random random(step.salt ^ (static_cast<uint64_t>(rate.first + 1) << 32));
        const double chance = rate.second / 100.0;
        const double draw = (random.Word() + 0.5) / 4294967296.0;
        const double skip = std::floor(std::log(draw) / std::log(1.0 - chance));
        host::FailCall(FaultCalls()[rate.first], skip < kLongestFaultSkip ? static_cast<int>(skip) : kLongestFaultSkip,
                       1);
    }
    for (const Step &fault : pendingFaults_) {
        const int times = fault.values[1] == 0xFFFFFFFFu ? -1 : static_cast<int>(fault.values[1]);
        host::FailCall(FaultCalls()[fault.which], static_cast<int>(fault.values[0]), times);
    }
    pendingFaults_.clear();
}

HWND SessionRun::Resolve(WindowRole role)
{
    switch (role) {
    case WindowRole::Null:
        return nullptr;
    case WindowRole::Host:
        return host_;
    case WindowRole::StaleHost:
        return staleHost_ ? staleHost_ : kGarbageWindow;
    case WindowRole::VideoParent:
        return loaded_ ? lib_.GetKeloVideoParentWindow() : nullptr;
    case WindowRole::Capture:
        return loaded_ ? lib_.GetKeloCaptureWindow() : nullptr;
    case WindowRole::StaleLibrary:
        for (auto it = libraryWindowsSeen_.rbegin(); it != libraryWindowsSeen_.rend(); ++it)
            if (!IsWindow(*it)) return *it;
        return kGarbageWindow;
    case WindowRole::Garbage:
    case WindowRole::Count:
        break;
    }
    return kGarbageWindow;
}

DWORD SessionRun::Invoke(Export which, const DWORD *v, HWND hostArgument, LONG *inSync, DWORD *sizes)
{
    const LONG *s = reinterpret_cast<const LONG *>(v);
    switch (which) {
    case Export::InitKeloVideo:
        return lib_.InitKeloVideo(hostArgument, s[1], s[2], s[3], s[4], v[5], s[6], v[7], s[8]);
    case Export::DeInitKeloVideo:
        return lib_.DeInitKeloVideo();
    case Export::GetKeloCaptureWindow:
        return lib_.GetKeloCaptureWindow() ? 1 : 0;
    case Export::GetKeloVideoParentWindow:
        return lib_.GetKeloVideoParentWindow() ? 1 : 0;
    case Export::SetKeloVideoColorKey:
        return static_cast<DWORD>(lib_.SetKeloVideoColorKey(v[0]));
    case Export::SetKeloWindowSize:
        return lib_.SetKeloWindowSize(s[0], s[1]);
    case Export::SetKeloWindowPos:
        return lib_.SetKeloWindowPos(s[0], s[1], s[2], s[3]);
    case Export::SetKeloToResizeNow:
        return lib_.SetKeloToResizeNow();
    case Export::SetKeloOverlayModeOn:
        return lib_.SetKeloOverlayModeOn(v[0]);
    case Export::SetKeloPreviewModeOn:
        return lib_.SetKeloPreviewModeOn(v[0], s[1]);
    case Export::SetKeloPreviewRate:
        return lib_.SetKeloPreviewRate(s[0]);
    case Export::SetKeloVideoDisable:
        return lib_.SetKeloVideoDisable();
    case Export::StartKeloFrameGrab:
        return lib_.StartKeloFrameGrab();
    case Export::SetKeloVideoDriver:
        return lib_.SetKeloVideoDriver(s[0]);
    case Export::SetKeloVideoSource:
        return lib_.SetKeloVideoSource(v[0]);
    case Export::SetKeloVideoChannel:
        return lib_.SetKeloVideoChannel(s[0]);
    case Export::SetKeloAudioMuteOn:
        return lib_.SetKeloAudioMuteOn(v[0]);
    case Export::SetKeloVideoBrightness:
        return lib_.SetKeloVideoBrightness(s[0]);
    case Export::SetKeloVideoContrast:
        return lib_.SetKeloVideoContrast(s[0]);
    case Export::SetKeloVideoHue:
        return lib_.SetKeloVideoHue(s[0]);
    case Export::SetKeloVideoSaturation:
        return lib_.SetKeloVideoSaturation(s[0]);
    case Export::IsSourceSyncd:
        return lib_.IsSourceSyncd(inSync);
    case Export::GetKeloMaxChannel:
        return lib_.GetKeloMaxChannel();
    case Export::GetKeloMinChannel:
        return lib_.GetKeloMinChannel();
    case Export::GetKeloVideoSizesBitmap:
        return lib_.GetKeloVideoSizesBitmap(sizes);
    case Export::Count:
        break;
    }
    return 0;
}

void SessionRun::Call(const Step &step)
{
    if (!loaded_) return;
    const Export which = static_cast<Export>(step.which);
    const std::string name = ExportName(which);
    HWND hostArgument = which == Export::InitKeloVideo ? Resolve(static_cast<WindowRole>(step.values[0])) : nullptr;

    CallContext context;
    context.args = step.values;
    context.videoUp = lib_.GetKeloCaptureWindow() != nullptr;
    context.pluginLoaded = ThePlugin().AnyLoaded();
    context.hostArgIsWindow = hostArgument && IsWindow(hostArgument);
    context.boardStatuses = &boardStatuses_;
    const size_t boardBefore = TheBoard().commands.size();
    const size_t pluginBefore = ThePlugin().calls.size();
    LONG inSync = kUnwritten;
    DWORD sizes = static_cast<DWORD>(kUnwritten);
    const bool withAddress = step.values[0] != 0;

    ArmFaults(step);
    const DWORD result =
        Invoke(which, step.values, hostArgument, withAddress ? &inSync : nullptr, withAddress ? &sizes : nullptr);
    host::ClearFaults();
    if (narrate_) std::printf("      -> %s\n", ResultText(result).c_str());

    const std::string problem = CheckResult(which, result, context);
    if (!problem.empty()) return Fail("result of " + name, problem);

    if (which == Export::IsSourceSyncd && withAddress) {
        // A refusal by the board still hands on its reply; the library's own
        // failures leave the flag at 0.
        if (result != 0 && !boardStatuses_.count(result) && inSync != 0)
            return Fail("result of " + name, name + " failed and left the in-sync flag at " + std::to_string(inSync));
        if (result == 0 && context.pluginLoaded && inSync != 1)
            return Fail("result of " + name, name + " on the plug-in route gave in-sync " + std::to_string(inSync));
    }
    if (which == Export::GetKeloVideoSizesBitmap && withAddress && result != 0 &&
        sizes != static_cast<DWORD>(kUnwritten))
        return Fail("result of " + name, name + " failed but wrote the mask");
    if ((which == Export::GetKeloMaxChannel || which == Export::GetKeloMinChannel) && result > kHighestChannel)
        return Fail("result of " + name, name + " returned " + std::to_string(result) + ", above 65535");
    if (which == Export::SetKeloAudioMuteOn) CheckMuteCommands(step.values[0], boardBefore, pluginBefore);
    if (which == Export::DeInitKeloVideo) CheckNothingOfTheLibraryLeft("after DeInitKeloVideo");
}

// Non-zero mutes, 0 gives sound: what reaches the board or the plug-in must
// say the same, whatever bits of the argument are set.
void SessionRun::CheckMuteCommands(DWORD on, size_t boardBefore, size_t pluginBefore)
{
    const std::vector<BoardCommandRecord> &commands = TheBoard().commands;
    for (size_t i = boardBefore; i < commands.size(); ++i) {
        if (commands[i].commandId != BOARD_CMD_MUTE) continue;
        if ((commands[i].parameter != 0) != (on != 0)) {
            char text[160];
            std::snprintf(text, sizeof text, "SetKeloAudioMuteOn(0x%lX) posted the board mute command with 0x%lX (%s)",
                          static_cast<unsigned long>(on), static_cast<unsigned long>(commands[i].parameter),
                          commands[i].parameter ? "mute" : "sound");
            return Fail("mute sent", text);
        }
    }
    const std::vector<PluginCall> &calls = ThePlugin().calls;
    for (size_t i = pluginBefore; i < calls.size(); ++i) {
        if (calls[i].id != TVPARAM_AUDIO) continue;
        const LONG expected = on ? TVAUDIO_QUIET : TVAUDIO_SOUND;
        if (calls[i].value != expected)
            return Fail("mute sent",
                        "SetKeloAudioMuteOn sent the plug-in audio value " + std::to_string(calls[i].value));
    }
}

void SessionRun::HostAction(const Step &step)
{
    ArmFaults(step);
    switch (step.kind) {
    case StepKind::Pump:
        host::PumpMessages();
        break;
    case StepKind::DestroyHostWindow:
        if (host_ && IsWindow(host_)) {
            DestroyWindow(host_);
            host::PumpMessages();
        }
        break;
    case StepKind::CreateHostWindow:
        if (!host_) host_ = host::CreateHostWindow();
        break;
    case StepKind::DestroyLibraryWindow: {
        HWND window = Resolve(static_cast<WindowRole>(step.which));
        // The host destroys only what is a window: a handle the library
        // handed out after it died is the library's fault, found elsewhere.
        if (window && IsWindow(window)) DestroyWindow(window);
        break;
    }
    case StepKind::MessageToWindow: {
        HWND window = Resolve(static_cast<WindowRole>(step.which));
        if (!window || !IsWindow(window)) break;
        UINT message = WM_CLOSE;
        WPARAM wParam = 0;
        LPARAM lParam = 0;
        switch (static_cast<HostMessage>(step.detail)) {
        case HostMessage::Close:
            break;
        case HostMessage::SetFocus:
            message = WM_SETFOCUS;
            break;
        case HostMessage::QueryNewPalette:
            message = WM_QUERYNEWPALETTE;
            break;
        case HostMessage::PaletteChanged:
            message = WM_PALETTECHANGED;
            wParam = reinterpret_cast<WPARAM>(host_);
            break;
        case HostMessage::Size:
            message = WM_SIZE;
            lParam = (100 << 16) | 120;
            break;
        case HostMessage::Repaint:
            InvalidateRect(window, nullptr, TRUE);
            UpdateWindow(window);
            return;
        case HostMessage::Count:
            break;
        }
        if (step.values[0]) {
            PostMessageA(window, message, wParam, lParam);
            host::PumpMessages();
        } else {
            SendMessageA(window, message, wParam, lParam);
        }
        break;
    }
    default:
        break;
    }
}

void SessionRun::CheckAfterStep()
{
    host::ClearFaults();
    if (host_ && !IsWindow(host_)) {
        staleHost_ = host_;
        host_ = nullptr;
    }
    const std::vector<std::string> misuses = platform::Misuses();
    if (misuses.size() > misusesSeen_) return FailMisuse(misuses[misusesSeen_]);

    // A frame on the clipboard is the clipboard's; everything else the
    // library holds must be released before its call returns.
    EmptyTheClipboard();
    const std::string held = platform::HeldBeyondCall();
    if (!held.empty()) return Fail("held beyond a call", held);

    if (!loaded_) return;
    HWND parent = lib_.GetKeloVideoParentWindow();
    HWND capture = lib_.GetKeloCaptureWindow();
    if (parent && !IsWindow(parent))
        return Fail("dead handle", "GetKeloVideoParentWindow returns " + HandleText(parent) + ", no longer a window");
    if (capture && !IsWindow(capture))
        return Fail("dead handle", "GetKeloCaptureWindow returns " + HandleText(capture) + ", no longer a window");
    if (capture && parent && GetParent(capture) != parent)
        return Fail("dead handle", "the capture window is not a child of the video parent window");
    for (HWND window : {parent, capture})
        if (window && (libraryWindowsSeen_.empty() || libraryWindowsSeen_.back() != window))
            libraryWindowsSeen_.push_back(window);
    if (parent) {
        // Only a colour key with the parent window up changes the class brush.
        HBRUSH brush = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(GetClassLongA(parent, GCL_HBRBACKGROUND)));
        classBrush_ = brush && GetObjectType(brush) == OBJ_BRUSH;
    }
}

void SessionRun::CheckNothingOfTheLibraryLeft(const std::string &when)
{
    if (lib_.GetKeloVideoParentWindow() || lib_.GetKeloCaptureWindow())
        return Fail("left " + when, "a window handle is still recorded " + when);
    if (host_ && !host::ChildrenTopFirst(host_).empty())
        return Fail("left " + when, "a window is left in the host window " + when);
    const int hostWindows = host_ && IsWindow(host_) ? 1 : 0;
    const int windows = platform::LiveWindows();
    if (windows != hostWindows)
        return Fail("left " + when, "windows left " + when + ": " + std::to_string(windows - hostWindows));
    const int gdiObjects = platform::LiveGdiObjects();
    if (gdiObjects >= 0 && gdiObjects != (classBrush_ ? 1 : 0))
        return Fail("left " + when, "GDI objects left " + when + " besides the class brush (" +
                                        (classBrush_ ? "1" : "none") + "): " + std::to_string(gdiObjects));
    if (host::CountLiveObjects().deviceHandles || TheBoard().IsOpen())
        return Fail("left " + when, "the board device is open " + when);
    if (ThePlugin().AnyLoaded()) return Fail("left " + when, "the plug-in is loaded " + when);
}

void SessionRun::End()
{
    host::ClearFaults();
    if (loaded_) {
        const DWORD result = lib_.DeInitKeloVideo();
        if (result != 0) Fail("result of DeInitKeloVideo", "the final DeInitKeloVideo returned " + ResultText(result));
        CheckNothingOfTheLibraryLeft("after the final DeInitKeloVideo");
    }
    host::DestroyHostWindow(host_);
    host_ = nullptr;
    host::Unload(lib_);
    loaded_ = false;
    EmptyTheClipboard();
    TheCapture().UnregisterWindowClass();
    if (failure_.failed) return;
    const std::string left = platform::LeftAfterUnload();
    if (!left.empty()) return Fail("left after unload", left);
    const std::vector<std::string> misuses = platform::Misuses();
    if (misuses.size() > misusesSeen_) return FailMisuse(misuses[misusesSeen_]);
}

}  // namespace

Failure RunSession(const Session &session, bool narrate) { return SessionRun(narrate).Run(session); }

}  // namespace fuzz
