// surrogate_test_hooks.h - where the test build of the surrogate differs
// from the shipped one.  The shipped RivudazuSurrogate.exe links the empty
// hooks (surrogate_no_test_hooks.cpp); only the ctest build links the others.
#ifndef RIVUDAZU_BRIDGE_SURROGATE_TEST_HOOKS_H
#define RIVUDAZU_BRIDGE_SURROGATE_TEST_HOOKS_H

#include <windows.h>

#include <cstdint>

namespace surrogate {

// Once the library has loaded, in the surrogate of the host process hostId.
void AfterLibraryLoad(HMODULE library, DWORD hostId);

// Right before each call is made on the library, and right after it returned
// (before its trace pieces and answer go back).
void BeforeCall(uint32_t call);
void AfterCall(uint32_t call);

}  // namespace surrogate

#endif  // RIVUDAZU_BRIDGE_SURROGATE_TEST_HOOKS_H
