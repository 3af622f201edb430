// surrogate_calls.cpp - each export called through its own pointer type, its
// arguments unpacked from the request's words by the types of its prototype.
#include "bridge/surrogate_calls.h"

#include <common/proc_cast.h>

namespace bridge {

namespace {

// An out argument points at the request's copy of its value, or is null
// when the host passed null.
struct Arguments {
    const Request &request;
    uint32_t *slots;

    template <class T>
    T At(size_t index) const
    {
        if constexpr (IsOutArgument<T>()) {
            static_assert(sizeof(*T()) == sizeof(uint32_t), "an out argument is one 32-bit value");
            return (request.present >> index & 1u) ? reinterpret_cast<T>(&slots[index]) : nullptr;
        } else if constexpr (std::is_same_v<T, HWND>) {
            return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(request.arguments[index]));
        } else {
            return static_cast<T>(request.arguments[index]);
        }
    }
};

template <class R>
uint32_t ResultWord(R result)
{
    if constexpr (std::is_same_v<R, HWND>)
        return static_cast<uint32_t>(reinterpret_cast<ULONG_PTR>(result));
    else
        return static_cast<uint32_t>(result);
}

template <class Function>
struct Caller;

template <class R, class... A>
struct Caller<R(WINAPI *)(A...)> {
    template <size_t... I>
    static uint32_t Call(FARPROC function, const Arguments &arguments, std::index_sequence<I...>)
    {
        auto typed = ProcCast<R(WINAPI *)(A...)>(function);
        return ResultWord(typed(arguments.template At<A>(I)...));
    }
    static uint32_t Call(FARPROC function, const Arguments &arguments)
    {
        return Call(function, arguments, std::index_sequence_for<A...>{});
    }
};

using Invoker = uint32_t (*)(FARPROC, const Arguments &);

#define RIVUDAZU_BRIDGE_INVOKER(name, decorated, bytes) &Caller<PFN_##name>::Call,
const Invoker kInvokers[CALL_COUNT] = {RIVUDAZU_FOR_EACH_EXPORT(RIVUDAZU_BRIDGE_INVOKER)};
#undef RIVUDAZU_BRIDGE_INVOKER

}  // namespace

bool FindExports(HMODULE module, LibraryExports *exports)
{
    for (uint32_t call = 0; call < CALL_COUNT; ++call) {
        exports->functions[call] = GetProcAddress(module, kDecoratedNames[call]);
        if (!exports->functions[call]) return false;
    }
    return true;
}

void MakeCall(const LibraryExports &exports, const Request &request, Answer *answer)
{
    uint32_t slots[kMaxArguments];
    for (uint32_t i = 0; i < kMaxArguments; ++i) slots[i] = request.arguments[i];
    const Arguments arguments{request, slots};
    answer->call = request.call;
    answer->result = kInvokers[request.call](exports.functions[request.call], arguments);
    answer->argumentCount = request.argumentCount;
    answer->present = request.present;
    for (uint32_t i = 0; i < kMaxArguments; ++i) answer->values[i] = (request.present >> i & 1u) ? slots[i] : 0;
}

}  // namespace bridge
