// call_list.h - the calls the bridge carries: the exports of the export
// definition (harness_exports.h is generated from it), numbered in its order,
// each with its shape taken from its prototype in rivudazu.h.  Both ends are
// built from this one list, so a request names the same export on both.
#ifndef RIVUDAZU_BRIDGE_CALL_LIST_H
#define RIVUDAZU_BRIDGE_CALL_LIST_H

#include "bridge/protocol.h"

#include <harness_exports.h>
#include <rivudazu.h>

#include <cstdint>
#include <type_traits>
#include <utility>

namespace bridge {

enum CallId : uint32_t {
#define RIVUDAZU_BRIDGE_CALL_ID(name, decorated, bytes) CALL_##name,
    RIVUDAZU_FOR_EACH_EXPORT(RIVUDAZU_BRIDGE_CALL_ID)
#undef RIVUDAZU_BRIDGE_CALL_ID
        CALL_COUNT
};

// An out argument: the address of one 32-bit value (IsSourceSyncd's flag,
// GetKeloVideoSizesBitmap's mask).  Window handles are values, not out
// arguments.
template <class T>
constexpr bool IsOutArgument()
{
    using Target = std::remove_pointer_t<T>;
    return std::is_pointer_v<T> && (std::is_same_v<Target, LONG> || std::is_same_v<Target, DWORD>);
}

// Every argument and result travels as one 32-bit word: the exports take
// 32-bit values, and window handles are 32-bit values in every process.
template <class T>
constexpr bool FitsOneWord()
{
    return IsOutArgument<T>() || std::is_same_v<T, HWND> || (std::is_integral_v<T> && sizeof(T) == 4);
}

template <class Function>
struct ShapeOf;

template <class R, class... A>
struct ShapeOf<R(WINAPI *)(A...)> {
    static_assert(sizeof...(A) <= kMaxArguments, "an export with more arguments than a request carries");
    static_assert(FitsOneWord<R>() && (FitsOneWord<A>() && ...), "an export whose types do not travel as words");
    template <size_t... I>
    static constexpr uint32_t OutMask(std::index_sequence<I...>)
    {
        return ((IsOutArgument<A>() ? 1u << I : 0u) | ... | 0u);
    }
    static constexpr CallShape Value{sizeof...(A), OutMask(std::index_sequence_for<A...>{})};
};

// The shape of each call, by CallId.  The decoration's byte count must
// agree with the prototype (the harness checks the same).
#define RIVUDAZU_BRIDGE_CALL_SHAPE(name, decorated, bytes) ShapeOf<PFN_##name>::Value,
inline constexpr CallShape kCallShapes[CALL_COUNT] = {RIVUDAZU_FOR_EACH_EXPORT(RIVUDAZU_BRIDGE_CALL_SHAPE)};
#undef RIVUDAZU_BRIDGE_CALL_SHAPE

#define RIVUDAZU_BRIDGE_CALL_BYTES(name, decorated, bytes) \
    static_assert(ShapeOf<PFN_##name>::Value.argumentCount * 4 == (bytes), #name ": prototype and .def differ");
RIVUDAZU_FOR_EACH_EXPORT(RIVUDAZU_BRIDGE_CALL_BYTES)
#undef RIVUDAZU_BRIDGE_CALL_BYTES

// The decorated name of each call, as the 32-bit DLL exports it.
#define RIVUDAZU_BRIDGE_CALL_NAME(name, decorated, bytes) decorated,
inline constexpr const char *kDecoratedNames[CALL_COUNT] = {RIVUDAZU_FOR_EACH_EXPORT(RIVUDAZU_BRIDGE_CALL_NAME)};
#undef RIVUDAZU_BRIDGE_CALL_NAME

// The plain name of each call (the 64-bit DLL's export name).
#define RIVUDAZU_BRIDGE_PLAIN_NAME(name, decorated, bytes) #name,
inline constexpr const char *kPlainNames[CALL_COUNT] = {RIVUDAZU_FOR_EACH_EXPORT(RIVUDAZU_BRIDGE_PLAIN_NAME)};
#undef RIVUDAZU_BRIDGE_PLAIN_NAME

}  // namespace bridge

#endif  // RIVUDAZU_BRIDGE_CALL_LIST_H
