// library_load.cpp - the load entry: module instance, plug-in decision, window
// class.  The top of the library: it registers the video window class, so it
// may use every layer, and no layer uses it.
#include "core/config_rules.h"
#include "core/config_trace.h"
#include "core/trace.h"
#include "core/video_state.h"
#include "video/parent_window.h"

namespace {

// nativeBoard says only whether a plug-in is named at all; whether it loads
// is found out at each bring-up.
void DecideNativeBoard()
{
    g_video.nativeBoard = 1;
    DebugTrace(T_LOOK_TV_CONTROL_KEY);  // the first trace of the load: reads "dddebug"
    HKEY key;
    if (!OpenConfigKey(CONFIG_TVCONTROL_ROOT, CONFIG_TVCONTROL_KEY, &key)) return;
    DebugTrace(T_FOUND_TV_CONTROL_KEY);
    if (KeyNamesPlugin(key)) g_video.nativeBoard = 0;
    RegCloseKey(key);
}

}  // namespace

// The platform finds the entry point by its name alone, and no header of
// the platform's that the library includes declares it.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

// The platform's entry point of the library.  On process attach, 0 fails the
// load (the window class could not be registered).  Freed by FreeLibrary
// (reserved null), the library removes its window class, which Windows
// keeps after the code of its window procedure is gone and which would make
// the next load's registration fail; nothing else is released there, that is
// DeInitKeloVideo's work.  At process exit (reserved non-null) nothing is done.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_DETACH && !reserved) UnregisterVideoWindowClass(instance);
    if (reason != DLL_PROCESS_ATTACH) return TRUE;

    SetLoadValues(instance);
    DisableThreadLibraryCalls(instance);
    DecideNativeBoard();
    return RegisterVideoWindowClass(instance) ? TRUE : FALSE;
}
