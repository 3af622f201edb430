// bridge_exports.cpp - the 25 exports of the 64-bit Rivudazu.dll, each
// carried to the 32-bit library in the surrogate.  The prototypes are
// rivudazu.h's (a definition that differs does not compile), the export
// names come from the export definition (bridge.def, made from
// Rivudazu.def), and each call's words are packed by its argument types.
//
// When no surrogate can take a call, each export gives its loss answer:
// VERR_SURROGATE for the exports that return a result code, and otherwise
// what the export answers when there is nothing to report (NULL windows,
// 0 for the channel range and the colour key, 0 for the two that always
// return 0).
#include "bridge/bridge_session.h"
#include "bridge/call_list.h"

namespace {

using bridge::Need;

template <class T>
uint32_t ToWord(T value)
{
    if constexpr (std::is_same_v<T, HWND>)
        return HandleToULong(value);  // window handles are 32-bit values in every process
    else
        return static_cast<uint32_t>(value);
}

template <class T>
T FromWord(uint32_t word)
{
    if constexpr (std::is_same_v<T, HWND>)
        return static_cast<HWND>(LongToHandle(static_cast<LONG>(word)));  // sign-extended, as the system does
    else
        return static_cast<T>(word);
}

template <class T>
void Pack(bridge::Request &request, uint32_t index, T argument)
{
    if constexpr (bridge::IsOutArgument<T>()) {
        if (argument) {
            request.present |= 1u << index;
            request.arguments[index] = static_cast<uint32_t>(*argument);
        }
    } else {
        request.arguments[index] = ToWord(argument);
    }
}

template <class T>
void Unpack(const bridge::Answer &answer, uint32_t index, T argument)
{
    if constexpr (bridge::IsOutArgument<T>()) {
        if (argument) *argument = static_cast<std::remove_pointer_t<T>>(answer.values[index]);
    }
}

template <bridge::CallId call, class R, class... A>
R Forward(Need need, R lossAnswer, A... arguments)
{
    static_assert(bridge::kCallShapes[call].argumentCount == sizeof...(A), "arguments and call list disagree");
    bridge::Request request{call, sizeof...(A), 0, GetCurrentThreadId(), {}};
    uint32_t index = 0;
    (Pack(request, index++, arguments), ...);
    bridge::Answer answer;
    if (!bridge::Carry(need, request, &answer)) return lossAnswer;
    index = 0;
    (Unpack(answer, index++, arguments), ...);
    return FromWord<R>(answer.result);
}

const HWND kNoWindow = nullptr;

}  // namespace

#define FORWARD(name, ...) Forward<bridge::CALL_##name>(__VA_ARGS__)

extern "C" {

RIVUDAZU_RESULT WINAPI InitKeloVideo(HWND hostWindow, LONG left, LONG top, LONG width, LONG height, DWORD source,
                                     LONG driverIndex, DWORD ignored, LONG channel)
{
    return FORWARD(InitKeloVideo, Need::Restarts, VERR_SURROGATE, hostWindow, left, top, width, height, source,
                   driverIndex, ignored, channel);
}
RIVUDAZU_RESULT WINAPI DeInitKeloVideo(void) { return FORWARD(DeInitKeloVideo, Need::Running, RIVUDAZU_OK); }

HWND WINAPI GetKeloCaptureWindow(void) { return FORWARD(GetKeloCaptureWindow, Need::Running, kNoWindow); }
HWND WINAPI GetKeloVideoParentWindow(void) { return FORWARD(GetKeloVideoParentWindow, Need::Running, kNoWindow); }
BOOL WINAPI SetKeloVideoColorKey(DWORD colorKey)
{
    return FORWARD(SetKeloVideoColorKey, Need::Starts, BOOL{FALSE}, colorKey);
}

RIVUDAZU_RESULT WINAPI SetKeloWindowSize(LONG width, LONG height)
{
    return FORWARD(SetKeloWindowSize, Need::Starts, VERR_SURROGATE, width, height);
}
RIVUDAZU_RESULT WINAPI SetKeloWindowPos(LONG left, LONG top, LONG width, LONG height)
{
    return FORWARD(SetKeloWindowPos, Need::Starts, VERR_SURROGATE, left, top, width, height);
}
RIVUDAZU_RESULT WINAPI SetKeloToResizeNow(void) { return FORWARD(SetKeloToResizeNow, Need::Starts, RIVUDAZU_OK); }

RIVUDAZU_RESULT WINAPI SetKeloOverlayModeOn(DWORD on)
{
    return FORWARD(SetKeloOverlayModeOn, Need::Starts, VERR_SURROGATE, on);
}
RIVUDAZU_RESULT WINAPI SetKeloPreviewModeOn(DWORD on, LONG framesPerSecond)
{
    return FORWARD(SetKeloPreviewModeOn, Need::Starts, VERR_SURROGATE, on, framesPerSecond);
}
RIVUDAZU_RESULT WINAPI SetKeloPreviewRate(LONG framesPerSecond)
{
    return FORWARD(SetKeloPreviewRate, Need::Starts, VERR_SURROGATE, framesPerSecond);
}
RIVUDAZU_RESULT WINAPI SetKeloVideoDisable(void) { return FORWARD(SetKeloVideoDisable, Need::Starts, VERR_SURROGATE); }
RIVUDAZU_RESULT WINAPI StartKeloFrameGrab(void) { return FORWARD(StartKeloFrameGrab, Need::Starts, VERR_SURROGATE); }

RIVUDAZU_RESULT WINAPI SetKeloVideoDriver(LONG driverIndex)
{
    return FORWARD(SetKeloVideoDriver, Need::Starts, VERR_SURROGATE, driverIndex);
}

RIVUDAZU_RESULT WINAPI SetKeloVideoSource(DWORD source)
{
    return FORWARD(SetKeloVideoSource, Need::Starts, VERR_SURROGATE, source);
}
RIVUDAZU_RESULT WINAPI SetKeloVideoChannel(LONG channel)
{
    return FORWARD(SetKeloVideoChannel, Need::Starts, VERR_SURROGATE, channel);
}
RIVUDAZU_RESULT WINAPI SetKeloAudioMuteOn(DWORD on)
{
    return FORWARD(SetKeloAudioMuteOn, Need::Starts, VERR_SURROGATE, on);
}
RIVUDAZU_RESULT WINAPI SetKeloVideoBrightness(LONG value)
{
    return FORWARD(SetKeloVideoBrightness, Need::Starts, VERR_SURROGATE, value);
}
RIVUDAZU_RESULT WINAPI SetKeloVideoContrast(LONG value)
{
    return FORWARD(SetKeloVideoContrast, Need::Starts, VERR_SURROGATE, value);
}
RIVUDAZU_RESULT WINAPI SetKeloVideoHue(LONG value)
{
    return FORWARD(SetKeloVideoHue, Need::Starts, VERR_SURROGATE, value);
}
RIVUDAZU_RESULT WINAPI SetKeloVideoSaturation(LONG value)
{
    return FORWARD(SetKeloVideoSaturation, Need::Starts, VERR_SURROGATE, value);
}
RIVUDAZU_RESULT WINAPI IsSourceSyncd(LONG *inSync)
{
    return FORWARD(IsSourceSyncd, Need::Starts, VERR_SURROGATE, inSync);
}
DWORD WINAPI GetKeloMaxChannel(void) { return FORWARD(GetKeloMaxChannel, Need::Starts, DWORD{0}); }
DWORD WINAPI GetKeloMinChannel(void) { return FORWARD(GetKeloMinChannel, Need::Starts, DWORD{0}); }

RIVUDAZU_RESULT WINAPI GetKeloVideoSizesBitmap(DWORD *sizes)
{
    return FORWARD(GetKeloVideoSizesBitmap, Need::Starts, VERR_SURROGATE, sizes);
}

}  // extern "C"
