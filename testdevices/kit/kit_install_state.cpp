// kit_install_state.cpp - the load of Rivudazu.dll the kit was installed for.
#include "testdevices/kit/kit_install_state.h"

namespace {

HMODULE g_installedFor = nullptr;
bool (*g_stillBound)(HMODULE) = nullptr;

}  // namespace

void KitInstalledFor(HMODULE library, bool (*stillBound)(HMODULE))
{
    g_installedFor = library;
    g_stillBound = stillBound;
}

bool KitInstalled()
{
    HMODULE now = GetModuleHandleA("Rivudazu.dll");
    if (!now || now != g_installedFor) return false;
    return !g_stillBound || g_stillBound(now);
}
