// kit64_exports.cpp - the 64-bit RivudazuTestDevices.dll: every function of
// rivudazu_testdevices.h carried to the 32-bit kit in the surrogate of this
// process's 64-bit Rivudazu.dll, through the bridge's private entry
// (kit_entry.h).  The surrogate loads the kit at the first call, and the
// bridge starts the surrogate for it when none runs yet.  With no bridge
// loaded, or its surrogate lost, a call answers RTD_ERR_NOT_LOADED (the
// functions without a result do nothing, RtdFaultsPending answers 0, a name
// is null).  RtdResultName answers here, from the kit's own table.
#include "bridge/kit_entry.h"
#include "bridge/kit_wire.h"

#include <common/proc_cast.h>
#include <rivudazu_testdevices.h>

#include <cstring>
#include <set>
#include <string>

namespace {

using bridge::KitAnswer;
using bridge::KitCall;
using bridge::KitRequest;

// The structs without handles are laid out as the 32-bit kit's.
static_assert(
    sizeof(RTD_BOARD_SCRIPT) == bridge::kWireBoardScript && sizeof(RTD_CAPTURE_SLOT) == bridge::kWireCaptureSlot &&
        sizeof(RTD_BOARD_OPEN) == bridge::kWireBoardOpen && sizeof(RTD_BOARD_REQUEST) == bridge::kWireBoardRequest &&
        sizeof(RTD_BOARD_COMMAND) == bridge::kWireBoardCommand && sizeof(RTD_PLUGIN_CALL) == bridge::kWirePluginCall &&
        sizeof(RTD_PICTURE_STATE) == bridge::kWirePictureState && sizeof(RTD_TRACE_LINE) == bridge::kWireTraceLine,
    "the kit's structs and the wire disagree");

struct Received {
    const KitRequest &sent;
    KitAnswer *answer;
    bool decoded;
};

void Receive(void *context, const uint8_t *payload, uint32_t length)
{
    auto *received = static_cast<Received *>(context);
    received->decoded = bridge::DecodeKitAnswer(payload, length, received->sent, received->answer);
}

// false: no bridge, no surrogate for it, or an answer that does not fit.
bool Carry(const KitRequest &request, KitAnswer *answer)
{
    HMODULE bridgeModule = GetModuleHandleW(L"Rivudazu.dll");
    if (!bridgeModule) return false;
    auto entry = ProcCast<KitEntry>(GetProcAddress(bridgeModule, MAKEINTRESOURCEA(RIVUDAZU_BRIDGE_KIT_ORDINAL)));
    if (!entry) return false;  // a 32-bit library cannot be here; another DLL of the name can
    const std::vector<uint8_t> frame = bridge::EncodeKitRequest(request);
    Received received{request, answer, false};
    const uint8_t *payload = frame.data() + 8;
    return entry(payload, static_cast<uint32_t>(frame.size() - 8), &Receive, &received) && received.decoded;
}

KitRequest Make(KitCall call, std::initializer_list<uint32_t> words, uint32_t present = 0)
{
    KitRequest request;
    request.call = call;
    request.present = present;
    uint32_t i = 0;
    for (uint32_t word : words) request.words[i++] = word;
    return request;
}

template <class T>
uint32_t Word(T value)
{
    return static_cast<uint32_t>(value);
}

// A call of scalars alone; lossAnswer when it cannot be carried.
uint32_t Scalar(KitCall call, std::initializer_list<uint32_t> words, uint32_t lossAnswer = RTD_ERR_NOT_LOADED)
{
    KitAnswer answer;
    return Carry(Make(call, words), &answer) ? answer.result : lossAnswer;
}

void CopyOut(const KitAnswer &answer, void *out)
{
    if (answer.result == RTD_OK && out && !answer.out.empty()) std::memcpy(out, answer.out.data(), answer.out.size());
}

RTD_RESULT Fixed(KitCall call, std::initializer_list<uint32_t> words, void *out)
{
    KitAnswer answer;
    if (!Carry(Make(call, words, out ? 1u : 0u), &answer)) return RTD_ERR_NOT_LOADED;
    CopyOut(answer, out);
    return static_cast<RTD_RESULT>(answer.result);
}

RTD_RESULT In(KitCall call, std::initializer_list<uint32_t> words, const void *in, size_t bytes)
{
    KitRequest request = Make(call, words, in ? 1u : 0u);
    if (in) request.in.assign(static_cast<const uint8_t *>(in), static_cast<const uint8_t *>(in) + bytes);
    KitAnswer answer;
    return Carry(request, &answer) ? static_cast<RTD_RESULT>(answer.result) : RTD_ERR_NOT_LOADED;
}

// A record as the 32-bit kit wrote it into a record of this side.
template <class T>
void FromWire(const uint8_t *wire, T *record)
{
    std::memcpy(record, wire, sizeof(T));
}

uint32_t WireWord(const uint8_t *wire, size_t at)
{
    uint32_t word;
    std::memcpy(&word, wire + at, 4);
    return word;
}

HWND WindowFromWire(uint32_t word) { return static_cast<HWND>(LongToHandle(static_cast<LONG>(word))); }

template <>
void FromWire(const uint8_t *wire, RTD_CAPTURE_MESSAGE *record)
{
    record->window = WindowFromWire(WireWord(wire, 0));
    record->message = WireWord(wire, 4);
    record->wParam = WireWord(wire, 8);                                              // unsigned, as a 32-bit WPARAM
    record->lParam = static_cast<LPARAM>(static_cast<int32_t>(WireWord(wire, 12)));  // signed, as a 32-bit LPARAM
}

template <>
void FromWire(const uint8_t *wire, RTD_DEVICE_STATE *state)
{
    state->boardHandlesOpen = static_cast<int>(WireWord(wire, 0));
    state->captureWindows = static_cast<int>(WireWord(wire, 4));
    state->captureWindow = WindowFromWire(WireWord(wire, 8));
    state->connectedSlot = static_cast<int>(WireWord(wire, 12));
    state->overlayOn = static_cast<int>(WireWord(wire, 16));
    state->previewOn = static_cast<int>(WireWord(wire, 20));
    state->previewInterval = WireWord(wire, 24);
    state->framesCopied = static_cast<int>(WireWord(wire, 28));
    state->pluginLoaded = static_cast<int>(WireWord(wire, 32));
}

template <class T>
RTD_RESULT Converted(KitCall call, std::initializer_list<uint32_t> words, T *out)
{
    KitAnswer answer;
    if (!Carry(Make(call, words, out ? 1u : 0u), &answer)) return RTD_ERR_NOT_LOADED;
    if (answer.result == RTD_OK && out && !answer.out.empty()) FromWire(answer.out.data(), out);
    return static_cast<RTD_RESULT>(answer.result);
}

template <class T>
RTD_RESULT Records(KitCall call, T *records, int capacity, int *count)
{
    const uint32_t present = (records ? 1u : 0u) | (count ? 2u : 0u);
    KitAnswer answer;
    if (!Carry(Make(call, {Word(capacity), count ? Word(*count) : 0u}, present), &answer)) return RTD_ERR_NOT_LOADED;
    if (count) *count = static_cast<int>(answer.word);
    const size_t unit = bridge::kKitShapes[call].unit;
    if (answer.result == RTD_OK && records) {
        for (size_t i = 0; i * unit < answer.out.size(); ++i) FromWire(answer.out.data() + i * unit, records + i);
    }
    return static_cast<RTD_RESULT>(answer.result);
}

template <>
RTD_RESULT Records(KitCall call, char *text, int size, int *needed)
{
    const uint32_t present = (text ? 1u : 0u) | (needed ? 2u : 0u);
    KitAnswer answer;
    if (!Carry(Make(call, {Word(size), needed ? Word(*needed) : 0u}, present), &answer)) return RTD_ERR_NOT_LOADED;
    if (needed) *needed = static_cast<int>(answer.word);
    CopyOut(answer, text);
    return static_cast<RTD_RESULT>(answer.result);
}

// Names live as long as the DLL, as the 32-bit kit's do: one copy of each.
const char *Kept(const std::string &name)
{
    static SRWLOCK lock = SRWLOCK_INIT;
    static std::set<std::string> *names = new std::set<std::string>;  // never freed: callers may hold them
    AcquireSRWLockExclusive(&lock);
    const char *kept = names->insert(name).first->c_str();
    ReleaseSRWLockExclusive(&lock);
    return kept;
}

}  // namespace

// The static C++ runtime's pool for exceptions thrown when memory runs out,
// which its start-up allocates in each module that links it and never frees.
namespace __gnu_cxx {
void __freeres() noexcept;
}

// Freed by the host: the pool goes with this copy of the runtime (else every
// load and free of the kit leaks a page of the host's).
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_DETACH && !reserved) __gnu_cxx::__freeres();
    return TRUE;
}

#define KIT(name) bridge::KIT_##name

extern "C" {

RTD_RESULT RTD_CALL RtdInstall(void) { return static_cast<RTD_RESULT>(Scalar(KIT(RtdInstall), {})); }
void RTD_CALL RtdReset(void) { Scalar(KIT(RtdReset), {}); }
void RTD_CALL RtdClearRecords(void) { Scalar(KIT(RtdClearRecords), {}); }
RTD_RESULT RTD_CALL RtdConfigure(int pluginVariant)
{
    return static_cast<RTD_RESULT>(Scalar(KIT(RtdConfigure), {Word(pluginVariant)}));
}
RTD_RESULT RTD_CALL RtdRestoreConfiguration(void)
{
    return static_cast<RTD_RESULT>(Scalar(KIT(RtdRestoreConfiguration), {}));
}

RTD_RESULT RTD_CALL RtdGetBoardScript(RTD_BOARD_SCRIPT *script) { return Fixed(KIT(RtdGetBoardScript), {}, script); }
RTD_RESULT RTD_CALL RtdSetBoardScript(const RTD_BOARD_SCRIPT *script)
{
    return In(KIT(RtdSetBoardScript), {}, script, sizeof(*script));
}
RTD_RESULT RTD_CALL RtdBoardCommandFails(int commandId, int fails)
{
    return static_cast<RTD_RESULT>(Scalar(KIT(RtdBoardCommandFails), {Word(commandId), Word(fails)}));
}
RTD_RESULT RTD_CALL RtdBoardCommandFailsNext(int commandId, int count)
{
    return static_cast<RTD_RESULT>(Scalar(KIT(RtdBoardCommandFailsNext), {Word(commandId), Word(count)}));
}
RTD_RESULT RTD_CALL RtdBoardCommandStatus(int commandId, DWORD status)
{
    return static_cast<RTD_RESULT>(Scalar(KIT(RtdBoardCommandStatus), {Word(commandId), status}));
}
RTD_RESULT RTD_CALL RtdBoardCommandKeepsStatus(int commandId, int keep)
{
    return static_cast<RTD_RESULT>(Scalar(KIT(RtdBoardCommandKeepsStatus), {Word(commandId), Word(keep)}));
}
RTD_RESULT RTD_CALL RtdBoardCommandReply(int commandId, int replies, DWORD value)
{
    return static_cast<RTD_RESULT>(Scalar(KIT(RtdBoardCommandReply), {Word(commandId), Word(replies), value}));
}

RTD_RESULT RTD_CALL RtdGetCaptureSlot(int slot, RTD_CAPTURE_SLOT *out)
{
    return Fixed(KIT(RtdGetCaptureSlot), {Word(slot)}, out);
}
RTD_RESULT RTD_CALL RtdSetCaptureSlot(int slot, const RTD_CAPTURE_SLOT *in)
{
    return In(KIT(RtdSetCaptureSlot), {Word(slot)}, in, sizeof(*in));
}
void RTD_CALL RtdCaptureFailCreateWindow(int fails) { Scalar(KIT(RtdCaptureFailCreateWindow), {Word(fails)}); }
void RTD_CALL RtdCaptureNoParentNotify(int on) { Scalar(KIT(RtdCaptureNoParentNotify), {Word(on)}); }
RTD_RESULT RTD_CALL RtdCaptureMessageFails(UINT message, int count)
{
    return static_cast<RTD_RESULT>(Scalar(KIT(RtdCaptureMessageFails), {message, Word(count)}));
}

RTD_RESULT RTD_CALL RtdPluginName(int variant, char *name, int size)
{
    KitAnswer answer;
    if (!Carry(Make(KIT(RtdPluginName), {Word(variant), Word(size)}, name ? 1u : 0u), &answer))
        return RTD_ERR_NOT_LOADED;
    CopyOut(answer, name);
    return static_cast<RTD_RESULT>(answer.result);
}
void RTD_CALL RtdPluginAnswer(LONG parameterId, LONG answer)
{
    Scalar(KIT(RtdPluginAnswer), {Word(parameterId), Word(answer)});
}
RTD_RESULT RTD_CALL RtdPluginAnswerDelay(DWORD milliseconds)
{
    return static_cast<RTD_RESULT>(Scalar(KIT(RtdPluginAnswerDelay), {milliseconds}));
}
// The test plug-ins are 32-bit and call the 32-bit kit; these two are here
// for the export list, answered as the plug-in model answers.
LONG RTD_CALL RtdPluginSetTVParam(LONG id, LONG value)
{
    return static_cast<LONG>(Scalar(KIT(RtdPluginSetTVParam), {Word(id), Word(value)}, 1));
}
LONG RTD_CALL RtdPluginOtherCall(void) { return static_cast<LONG>(Scalar(KIT(RtdPluginOtherCall), {}, 0)); }

RTD_RESULT RTD_CALL RtdInputSignal(int input, int hasSignal)
{
    return static_cast<RTD_RESULT>(Scalar(KIT(RtdInputSignal), {Word(input), Word(hasSignal)}));
}
RTD_RESULT RTD_CALL RtdChannelLock(LONG channel, int locks)
{
    return static_cast<RTD_RESULT>(Scalar(KIT(RtdChannelLock), {Word(channel), Word(locks)}));
}
RTD_RESULT RTD_CALL RtdFailNext(int kind, int count)
{
    return static_cast<RTD_RESULT>(Scalar(KIT(RtdFailNext), {Word(kind), Word(count)}));
}
int RTD_CALL RtdFaultsPending(int kind) { return static_cast<int>(Scalar(KIT(RtdFaultsPending), {Word(kind)}, 0)); }

RTD_RESULT RTD_CALL RtdBoardOpens(RTD_BOARD_OPEN *records, int capacity, int *count)
{
    return Records(KIT(RtdBoardOpens), records, capacity, count);
}
RTD_RESULT RTD_CALL RtdBoardRequests(RTD_BOARD_REQUEST *records, int capacity, int *count)
{
    return Records(KIT(RtdBoardRequests), records, capacity, count);
}
RTD_RESULT RTD_CALL RtdBoardCommands(RTD_BOARD_COMMAND *records, int capacity, int *count)
{
    return Records(KIT(RtdBoardCommands), records, capacity, count);
}
RTD_RESULT RTD_CALL RtdCaptureMessages(RTD_CAPTURE_MESSAGE *records, int capacity, int *count)
{
    return Records(KIT(RtdCaptureMessages), records, capacity, count);
}
RTD_RESULT RTD_CALL RtdPluginCalls(RTD_PLUGIN_CALL *records, int capacity, int *count)
{
    return Records(KIT(RtdPluginCalls), records, capacity, count);
}
RTD_RESULT RTD_CALL RtdTraceLines(RTD_TRACE_LINE *records, int capacity, int *count)
{
    return Records(KIT(RtdTraceLines), records, capacity, count);
}
RTD_RESULT RTD_CALL RtdDumpRecords(char *text, int size, int *needed)
{
    return Records(KIT(RtdDumpRecords), text, size, needed);
}

RTD_RESULT RTD_CALL RtdBoardCommandAt(int index, RTD_BOARD_COMMAND *record)
{
    return Fixed(KIT(RtdBoardCommandAt), {Word(index)}, record);
}
RTD_RESULT RTD_CALL RtdCaptureMessageAt(int index, RTD_CAPTURE_MESSAGE *record)
{
    return Converted(KIT(RtdCaptureMessageAt), {Word(index)}, record);
}
RTD_RESULT RTD_CALL RtdPluginCallAt(int index, RTD_PLUGIN_CALL *record)
{
    return Fixed(KIT(RtdPluginCallAt), {Word(index)}, record);
}
RTD_RESULT RTD_CALL RtdTraceLineAt(int index, RTD_TRACE_LINE *record)
{
    return Fixed(KIT(RtdTraceLineAt), {Word(index)}, record);
}

const char *RTD_CALL RtdCaptureMessageName(UINT message)
{
    KitAnswer answer;
    if (!Carry(Make(KIT(RtdCaptureMessageName), {message}), &answer) || answer.word == 0) return nullptr;
    return Kept(std::string(answer.out.begin(), answer.out.end()));
}

RTD_RESULT RTD_CALL RtdGetDeviceState(RTD_DEVICE_STATE *state) { return Converted(KIT(RtdGetDeviceState), {}, state); }
RTD_RESULT RTD_CALL RtdGetPictureState(RTD_PICTURE_STATE *state) { return Fixed(KIT(RtdGetPictureState), {}, state); }
RTD_RESULT RTD_CALL RtdRenderPicture(int width, int height, DWORD *pixels)
{
    return Fixed(KIT(RtdRenderPicture), {Word(width), Word(height)}, pixels);
}

}  // extern "C"
