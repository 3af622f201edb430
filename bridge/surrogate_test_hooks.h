// surrogate_test_hooks.h - where the test build of the surrogate differs
// from the shipped one.  The shipped RivudazuSurrogate.exe links the empty
// hooks (surrogate_no_test_hooks.cpp); only the ctest build links the others.
#ifndef RIVUDAZU_BRIDGE_SURROGATE_TEST_HOOKS_H
#define RIVUDAZU_BRIDGE_SURROGATE_TEST_HOOKS_H

#include <windows.h>

#include <cstdint>

namespace surrogate {

// Once the library has loaded.
void AfterLibraryLoad(HMODULE library);

// Before each call is made.
void BeforeCall(uint32_t call);

}  // namespace surrogate

#endif  // RIVUDAZU_BRIDGE_SURROGATE_TEST_HOOKS_H
