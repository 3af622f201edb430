// surrogate_no_test_hooks.cpp - the shipped surrogate: nothing but the calls.
#include "bridge/surrogate_test_hooks.h"

namespace surrogate {

void AfterLibraryLoad(HMODULE, DWORD) {}

void BeforeCall(uint32_t) {}

void AfterCall(uint32_t) {}

}  // namespace surrogate
