/* empty_entry.c - an entry point that does nothing: linked into a DLL of its
   own, and into Rivudazu.dll's image in place of DllMain, it shows what the
   loader alone costs, beside which wine_bench weighs loading Rivudazu.dll. */
#include <windows.h>

BOOL WINAPI EmptyEntry(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)instance;
    (void)reason;
    (void)reserved;
    return TRUE;
}
