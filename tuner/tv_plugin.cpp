// tv_plugin.cpp - loading and freeing the TV control plug-in named in the registry.
#include "tuner/tv_plugin.h"

#include "core/config_store.h"
#include "core/trace.h"
#include "core/video_state.h"

namespace {

const char kProcSetTVParam[] = "SetTVParam";
const char kProcGetTVParam[] = "GetTVParam";
const char kProcGetTVErrString[] = "GetTVErrString";

const char kTraceKeyNotFound[] = "TV Control DLL Key Not Found!!";
const char kTraceBadFormat[] = "Bad Format for TV Control DLL Name Entry";
const char kTraceMustBeString[] = " -- must be String!";
const char kTraceNoValidName[] = "No Valid TV Control DLL Name Entry under Key!!";
const char kTraceFoundName[] = "Found TV Control DLL Name ";
const char kTraceLineEnd[] = "\n";
const char kTraceLoadError[] = "Error loading TV Control DLL!!";
const char kTraceLoaded[] = "Successfully loaded TV Control DLL\n";
const char kTraceNoSetTVParam[] = "Cannot find \"SetTVParam\" func in TV DLL!!";
const char kTraceFoundSetTVParam[] = "Found \"SetTVParam\" func in TV DLL\n";
const char kTraceFoundGetTVParam[] = "Found \"GetTVParam\" func in TV DLL\n";
const char kTraceNoGetTVParam[] = "Cannot find \"GetTVParam\" function in TV DLL";
const char kTraceFoundGetTVErrString[] = "Found \"GetTVErrString\" func in TV DLL\n";
const char kTraceNoGetTVErrString[] = "Cannot find \"GetTVErrString\" function in TV DLL";
const char kTraceOptional[] = " -- okay, optional function\n";
const char kTraceWillLoadBoard[] = " -- will load Kelo_VxD\n";
const char kTraceFreeOk[] = "TV Control FreeLibrary returns OK\n";
const char kTraceFreeError[] = "TV Control FreeLibrary returns error\n";

void ClearPluginFields()
{
    g_video.plugin = 0;
    g_video.pfnSetTVParam = 0;
    g_video.pfnGetTVParam = 0;
    g_video.pfnGetTVErrString = 0;
}

// Every give-up ends in the same words: the board driver will serve instead.
DWORD FallBackToBoard(const char *why, HKEY key)
{
    DebugTrace(why);
    DebugTrace(kTraceWillLoadBoard);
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
        DebugTrace(kTraceOptional);
    }
    return proc;
}

}  // namespace

DWORD LoadTvControlPlugin(void)
{
    // A bring-up that failed before its capture window existed, with no
    // teardown since, still holds the plug-in it loaded: free it rather than
    // lose the module (silently, so the load reads as it always does).
    if (g_video.plugin) FreeLibrary(g_video.plugin);
    ClearPluginFields();

    DebugTrace(T_LOOK_TV_CONTROL_KEY);
    HKEY key = 0;
    if (!OpenConfigKey(HKEY_LOCAL_MACHINE, CONFIG_TVCONTROL_KEY, &key)) return FallBackToBoard(kTraceKeyNotFound, 0);
    DebugTrace(T_FOUND_TV_CONTROL_KEY);

    // Room for a name of 99 characters and its terminator.
    char name[CONFIG_TVCONTROL_DLL_SIZE];
    // A value of another type is reported as such even when it is too long.
    const ConfigTextResult read =
        ReadConfigText(key, CONFIG_TVCONTROL_DLL, name, sizeof name, CONFIG_TYPE_OF_PRESENT_VALUE);
    if (read != CONFIG_TEXT_READ || name[0] == '\0') {
        if (read == CONFIG_TEXT_NOT_STRING) {
            DebugTrace(kTraceBadFormat);
            DebugTrace(kTraceMustBeString);
        }
        return FallBackToBoard(kTraceNoValidName, key);
    }
    DebugTrace(kTraceFoundName);
    DebugTrace(name);
    DebugTrace(kTraceLineEnd);

    g_video.plugin = LoadLibraryA(name);
    if (!g_video.plugin) return FallBackToBoard(kTraceLoadError, key);
    DebugTrace(kTraceLoaded);

    const FARPROC setTVParam = GetProcAddress(g_video.plugin, kProcSetTVParam);
    if (!setTVParam) {
        // A plug-in that cannot take requests is never kept.
        FreeLibrary(g_video.plugin);
        g_video.plugin = 0;
        return FallBackToBoard(kTraceNoSetTVParam, key);
    }
    // Through a generic function type: the entry point is cdecl with two
    // arguments, which the lookup's own type does not say.
    g_video.pfnSetTVParam = reinterpret_cast<SetTVParamProc>(reinterpret_cast<void (*)(void)>(setTVParam));
    DebugTrace(kTraceFoundSetTVParam);

    g_video.pfnGetTVParam = LookUpOptional(kProcGetTVParam, kTraceFoundGetTVParam, kTraceNoGetTVParam);
    g_video.pfnGetTVErrString =
        LookUpOptional(kProcGetTVErrString, kTraceFoundGetTVErrString, kTraceNoGetTVErrString);

    RegCloseKey(key);
    return 0;
}

void UnloadTvControlPlugin(void)
{
    if (g_video.plugin) DebugTrace(FreeLibrary(g_video.plugin) ? kTraceFreeOk : kTraceFreeError);
    ClearPluginFields();
}
