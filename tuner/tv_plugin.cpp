// tv_plugin.cpp - loading and freeing the TV control plug-in named in the registry.
#include "tuner/tv_plugin.h"
#include "core/result_code.h"
#include "tuner/tv_plugin_trace.h"

#include "core/config_rules.h"
#include "core/config_trace.h"
#include "core/trace.h"
#include "core/video_state.h"

namespace {

// The pieces the field tool reads too are in tv_plugin_trace.h.
const char T_KEY_NOT_FOUND[] = "TV Control DLL Key Not Found!!";
const char T_MUST_BE_STRING[] = " -- must be String!";
const char T_NO_VALID_NAME[] = "No Valid TV Control DLL Name Entry under Key!!";
const char T_LOADED[] = "Successfully loaded TV Control DLL\n";
const char T_FOUND_GET_TV_PARAM[] = "Found \"GetTVParam\" func in TV DLL\n";
const char T_NO_GET_TV_PARAM[] = "Cannot find \"GetTVParam\" function in TV DLL";
const char T_FOUND_GET_TV_ERR_STRING[] = "Found \"GetTVErrString\" func in TV DLL\n";
const char T_NO_GET_TV_ERR_STRING[] = "Cannot find \"GetTVErrString\" function in TV DLL";
const char T_OPTIONAL[] = " -- okay, optional function\n";
const char T_WILL_LOAD_BOARD[] = " -- will load Kelo_VxD\n";
const char T_FREE_OK[] = "TV Control FreeLibrary returns OK\n";
const char T_FREE_ERROR[] = "TV Control FreeLibrary returns error\n";

void ClearPluginFields()
{
    g_video.plugin = 0;
    g_video.pfnSetTVParam = 0;
    g_video.pfnGetTVParam = 0;
    g_video.pfnGetTVErrString = 0;
}

// Every give-up ends in the same words: the board driver will serve instead.
ResultCode FallBackToBoard(const char *why, HKEY key)
{
    DebugTrace(why);
    DebugTrace(T_WILL_LOAD_BOARD);
    if (key) RegCloseKey(key);
    return 0;
}

// The optional entry points are only looked up and kept.
FARPROC LookUpOptional(const char *name, const char *foundTrace, const char *missingTrace)
{
    const FARPROC proc = GetProcAddress(g_video.plugin, name);
    if (proc) {
        DebugTrace(foundTrace);
    } else {
        DebugTrace(missingTrace);
        DebugTrace(T_OPTIONAL);
    }
    return proc;
}

}  // namespace

ResultCode LoadTvControlPlugin(void)
{
    // A bring-up that failed before its capture window existed, with no
    // teardown since, still holds the plug-in it loaded: free it rather than
    // lose the module (silently, so the load reads as it always does).
    if (g_video.plugin) FreeLibrary(g_video.plugin);
    ClearPluginFields();

    DebugTrace(T_LOOK_TV_CONTROL_KEY);
    HKEY key = 0;
    if (!OpenConfigKey(CONFIG_TVCONTROL_ROOT, CONFIG_TVCONTROL_KEY, &key)) return FallBackToBoard(T_KEY_NOT_FOUND, 0);
    DebugTrace(T_FOUND_TV_CONTROL_KEY);

    // Room for a name of 99 characters and its terminator.
    char name[CONFIG_TVCONTROL_DLL_SIZE];
    // A value of another type is reported as such even when it is too long.
    const ConfigTextResult read =
        ReadConfigText(key, CONFIG_TVCONTROL_DLL, name, sizeof name, CONFIG_TYPE_OF_PRESENT_VALUE);
    if (read != CONFIG_TEXT_READ || name[0] == '\0') {
        if (read == CONFIG_TEXT_NOT_STRING) {
            DebugTrace(T_BAD_FORMAT);
            DebugTrace(T_MUST_BE_STRING);
        }
        return FallBackToBoard(T_NO_VALID_NAME, key);
    }
    DebugTrace(T_FOUND_NAME);
    DebugTrace(name);
    DebugTrace(T_LINE_END);

    g_video.plugin = LoadLibraryA(name);
    if (!g_video.plugin) return FallBackToBoard(T_LOAD_ERROR, key);
    DebugTrace(T_LOADED);

    const FARPROC setTVParam = GetProcAddress(g_video.plugin, PROC_SET_TV_PARAM);
    if (!setTVParam) {
        // A plug-in that cannot take requests is never kept.
        FreeLibrary(g_video.plugin);
        g_video.plugin = 0;
        return FallBackToBoard(T_NO_SET_TV_PARAM, key);
    }
    // Through a generic function type: the entry point is cdecl with two
    // arguments, which the lookup's own type does not say.
    g_video.pfnSetTVParam = reinterpret_cast<SetTVParamProc>(reinterpret_cast<void (*)(void)>(setTVParam));
    DebugTrace(T_FOUND_SET_TV_PARAM);

    g_video.pfnGetTVParam = LookUpOptional(PROC_GET_TV_PARAM, T_FOUND_GET_TV_PARAM, T_NO_GET_TV_PARAM);
    g_video.pfnGetTVErrString =
        LookUpOptional(PROC_GET_TV_ERR_STRING, T_FOUND_GET_TV_ERR_STRING, T_NO_GET_TV_ERR_STRING);

    RegCloseKey(key);
    return 0;
}

void UnloadTvControlPlugin(void)
{
    if (g_video.plugin) DebugTrace(FreeLibrary(g_video.plugin) ? T_FREE_OK : T_FREE_ERROR);
    ClearPluginFields();
}
