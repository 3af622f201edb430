// surrogate_kit.cpp - each kit call through its own prototype: scalars from
// the request's words, pointers to the request's struct or to room for what
// comes out, or null where the host passed null, so that the 32-bit kit
// itself gives every answer, its checks of null pointers and sizes included.
#include "bridge/surrogate_kit.h"

#include <common/proc_cast.h>
#include <rivudazu_testdevices.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>

namespace surrogate {

namespace {

using bridge::KitAnswer;
using bridge::KitRequest;

static_assert(
    sizeof(RTD_BOARD_SCRIPT) == bridge::kWireBoardScript && sizeof(RTD_CAPTURE_SLOT) == bridge::kWireCaptureSlot &&
        sizeof(RTD_BOARD_OPEN) == bridge::kWireBoardOpen && sizeof(RTD_BOARD_REQUEST) == bridge::kWireBoardRequest &&
        sizeof(RTD_BOARD_COMMAND) == bridge::kWireBoardCommand &&
        sizeof(RTD_CAPTURE_MESSAGE) == bridge::kWireCaptureMessage &&
        sizeof(RTD_PLUGIN_CALL) == bridge::kWirePluginCall && sizeof(RTD_DEVICE_STATE) == bridge::kWireDeviceState &&
        sizeof(RTD_PICTURE_STATE) == bridge::kWirePictureState && sizeof(RTD_TRACE_LINE) == bridge::kWireTraceLine,
    "the kit's structs and the wire disagree");

FARPROC g_functions[bridge::KIT_CALL_COUNT];

bool LoadKit()
{
    static bool loaded = false;
    if (loaded) return true;
    char path[MAX_PATH] = "";
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
    if (length == 0 || length >= sizeof(path)) return false;
    std::string kit(path, length);
    kit = kit.substr(0, kit.find_last_of("\\/") + 1) + "RivudazuTestDevices.dll";
    HMODULE module = LoadLibraryExA(kit.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) return false;
    for (uint32_t call = 0; call < bridge::KIT_CALL_COUNT; ++call) {
        g_functions[call] = GetProcAddress(module, bridge::kKitNames[call]);
        if (!g_functions[call]) return false;  // another kit than ours: kept loaded, never called
    }
    loaded = true;
    return true;
}

// Hands out the arguments in order: scalars from the words, pointers from
// the pointer list.
struct Arguments {
    const KitRequest &request;
    void *const *pointers;
    uint32_t word = 0;
    uint32_t pointer = 0;

    template <class T>
    T Take()
    {
        if constexpr (std::is_pointer_v<T>)
            return static_cast<T>(const_cast<void *>(pointers[pointer++]));
        else
            return static_cast<T>(request.words[word++]);
    }
};

template <class Function>
struct Caller;

template <class R, class... A>
struct Caller<R(RTD_CALL *)(A...)> {
    static uint32_t Call(FARPROC function, [[maybe_unused]] Arguments arguments)
    {
        auto typed = ProcCast<R(RTD_CALL *)(A...)>(function);
        std::tuple<A...> values{arguments.template Take<A>()...};  // braces: taken left to right
        if constexpr (std::is_void_v<R>) {
            std::apply(typed, values);
            return 0;
        } else {
            return static_cast<uint32_t>(std::apply(typed, values));
        }
    }
};

template <class Function>
uint32_t CallWith(uint32_t call, const KitRequest &request, void *const *pointers)
{
    return Caller<Function>::Call(g_functions[call], Arguments{request, pointers});
}

// A call of scalars alone (only those are made here).
template <class Function, bool scalarsAlone>
uint32_t Scalar(uint32_t call, const KitRequest &request)
{
    if constexpr (scalarsAlone)
        return CallWith<Function>(call, request, nullptr);
    else
        return 0;
}

void *Passed(const KitRequest &request, uint32_t pointer, void *room)
{
    return (request.present >> pointer & 1u) ? room : nullptr;
}

// (records, capacity, count): the count first, then room for no more than
// both the capacity and the count, so that a large capacity costs nothing.
template <class T>
void Records(uint32_t call, const KitRequest &request, KitAnswer *answer)
{
    using Function = RTD_RESULT(RTD_CALL *)(T *, int, int *);
    auto function = ProcCast<Function>(g_functions[call]);
    const int capacity = static_cast<int>(request.words[0]);
    int count = static_cast<int>(request.words[1]);
    const bool records = request.present & 1u;
    const bool counted = request.present & 2u;
    RTD_RESULT result;
    if (!records || !counted) {
        T none{};
        result = function(records ? &none : nullptr, capacity, counted ? &count : nullptr);
    } else {
        int there = 0;
        result = function(nullptr, 0, &there);
        if (result != RTD_OK) {
            count = there;
        } else {
            const int room = std::max(0, std::min(capacity, there));
            std::vector<T> buffer(static_cast<size_t>(room) + 1);
            result = function(buffer.data(), std::min(capacity, there), &count);
            if (result == RTD_OK && count >= 0 && count <= room) {
                const uint8_t *bytes = reinterpret_cast<const uint8_t *>(buffer.data());
                answer->out.assign(bytes, bytes + sizeof(T) * static_cast<size_t>(count));
            }
        }
    }
    answer->result = static_cast<uint32_t>(result);
    answer->word = static_cast<uint32_t>(count);
}

template <class T>
void Fixed(uint32_t call, const KitRequest &request, KitAnswer *answer,
           uint32_t (*make)(uint32_t, const KitRequest &, void *const *))
{
    T room{};
    void *pointers[1] = {Passed(request, 0, &room)};
    answer->result = make(call, request, pointers);
    if (answer->result == RTD_OK && pointers[0]) {
        const uint8_t *bytes = reinterpret_cast<const uint8_t *>(&room);
        answer->out.assign(bytes, bytes + sizeof(T));
    }
}

void Make(const KitRequest &request, KitAnswer *answer)
{
    const uint32_t call = request.call;
    switch (call) {
#define KIT_FIXED(name, type)                                           \
    case bridge::KIT_##name:                                            \
        Fixed<type>(call, request, answer, &CallWith<decltype(&name)>); \
        return;
        KIT_FIXED(RtdGetBoardScript, RTD_BOARD_SCRIPT)
        KIT_FIXED(RtdGetCaptureSlot, RTD_CAPTURE_SLOT)
        KIT_FIXED(RtdBoardCommandAt, RTD_BOARD_COMMAND)
        KIT_FIXED(RtdCaptureMessageAt, RTD_CAPTURE_MESSAGE)
        KIT_FIXED(RtdPluginCallAt, RTD_PLUGIN_CALL)
        KIT_FIXED(RtdGetDeviceState, RTD_DEVICE_STATE)
        KIT_FIXED(RtdGetPictureState, RTD_PICTURE_STATE)
        KIT_FIXED(RtdTraceLineAt, RTD_TRACE_LINE)
#undef KIT_FIXED
#define KIT_RECORDS(name, type)               \
    case bridge::KIT_##name:                  \
        Records<type>(call, request, answer); \
        return;
        KIT_RECORDS(RtdBoardOpens, RTD_BOARD_OPEN)
        KIT_RECORDS(RtdBoardRequests, RTD_BOARD_REQUEST)
        KIT_RECORDS(RtdBoardCommands, RTD_BOARD_COMMAND)
        KIT_RECORDS(RtdCaptureMessages, RTD_CAPTURE_MESSAGE)
        KIT_RECORDS(RtdPluginCalls, RTD_PLUGIN_CALL)
        KIT_RECORDS(RtdTraceLines, RTD_TRACE_LINE)
        KIT_RECORDS(RtdDumpRecords, char)
#undef KIT_RECORDS
    case bridge::KIT_RtdSetBoardScript:
    case bridge::KIT_RtdSetCaptureSlot: {
        std::vector<uint8_t> in = request.in;
        void *pointers[1] = {Passed(request, 0, in.data())};
        answer->result = call == bridge::KIT_RtdSetBoardScript
                             ? CallWith<decltype(&RtdSetBoardScript)>(call, request, pointers)
                             : CallWith<decltype(&RtdSetCaptureSlot)>(call, request, pointers);
        return;
    }
    case bridge::KIT_RtdPluginName: {
        char name[bridge::kKitMaxName] = "";
        const int size = std::min(static_cast<int>(request.words[1]), static_cast<int>(sizeof(name)));
        KitRequest sized = request;
        sized.words[1] = static_cast<uint32_t>(size);
        void *pointers[1] = {Passed(request, 0, name)};
        answer->result = CallWith<decltype(&RtdPluginName)>(call, sized, pointers);
        // A buffer larger than the room here holds any name the kit has.
        if (answer->result == RTD_OK && pointers[0]) answer->out.assign(name, name + std::strlen(name) + 1);
        return;
    }
    case bridge::KIT_RtdCaptureMessageName: {
        auto function = ProcCast<decltype(&RtdCaptureMessageName)>(g_functions[call]);
        const char *name = function(static_cast<UINT>(request.words[0]));
        if (name) {
            answer->word = 1;
            answer->out.assign(name, name + std::min<size_t>(std::strlen(name), bridge::kKitMaxName - 1));
        }
        return;
    }
    case bridge::KIT_RtdRenderPicture: {
        const int width = static_cast<int>(request.words[0]);
        const int height = static_cast<int>(request.words[1]);
        const bool fits = width >= 1 && width <= static_cast<int>(bridge::kKitMaxPicture) && height >= 1 &&
                          height <= static_cast<int>(bridge::kKitMaxPicture);
        std::vector<DWORD> pixels(fits ? static_cast<size_t>(width) * static_cast<size_t>(height) : 1);
        void *pointers[1] = {Passed(request, 0, pixels.data())};
        answer->result = CallWith<decltype(&RtdRenderPicture)>(call, request, pointers);
        if (answer->result == RTD_OK && pointers[0] && fits) {
            const uint8_t *bytes = reinterpret_cast<const uint8_t *>(pixels.data());
            answer->out.assign(bytes, bytes + pixels.size() * 4);
        }
        return;
    }
    default:
        break;
    }
    // The rest take scalars alone.
    switch (call) {
#define KIT_SCALAR(name, words, pointers, in, out, unit)                                  \
    case bridge::KIT_##name:                                                              \
        answer->result = Scalar < decltype(&name),                                        \
        bridge::KitOut::out == bridge::KitOut::None && (pointers) == 0 > (call, request); \
        return;
        RIVUDAZU_KIT_CALLS(KIT_SCALAR)
#undef KIT_SCALAR
    default:
        return;
    }
}

}  // namespace

KitAnswer MakeKitCall(const KitRequest &request)
{
    KitAnswer answer;
    answer.call = request.call;
    if (!LoadKit()) {
        answer.result = RTD_ERR_NOT_LOADED;
        // A name is still null, a count still as it was.
        if (bridge::kKitShapes[request.call].out == bridge::KitOut::Records) answer.word = request.words[1];
        return answer;
    }
    Make(request, &answer);
    return answer;
}

}  // namespace surrogate
