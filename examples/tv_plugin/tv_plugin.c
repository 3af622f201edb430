/* tv_plugin.c - a minimal TV control plug-in for Rivudazu.dll.
 *
 * Build (MinGW), in examples/tv_plugin of the installed SDK:
 *   i686-w64-mingw32-gcc -shared tv_plugin.c -I../../include -o tv_plugin.dll
 * (MSVC-style: cl /LD /I..\..\include tv_plugin.c).  Name it in the registry
 * value TVControlDLL (docs/plugin.md) and the library sends it every input,
 * channel, audio and picture request of the next InitKeloVideo's video.
 *
 * It drives no hardware: it accepts each request it understands, refuses the
 * others, and writes one line per request on the debugger output, which is
 * where a real plug-in would talk to its tuner and video decoder. */
#include <rivudazu.h>

static const char *ParameterName(LONG id)
{
    switch (id) {
    case RIVUDAZU_TVPARAM_VIDEO_INPUT:
        return "input";
    case RIVUDAZU_TVPARAM_CHANNEL:
        return "channel";
    case RIVUDAZU_TVPARAM_BRIGHTNESS:
        return "brightness";
    case RIVUDAZU_TVPARAM_CONTRAST:
        return "contrast";
    case RIVUDAZU_TVPARAM_HUE:
        return "hue";
    case RIVUDAZU_TVPARAM_SATURATION:
        return "saturation";
    case RIVUDAZU_TVPARAM_AUDIO:
        return "audio";
    default:
        return NULL;
    }
}

/* The one entry point the library needs: C calling convention, exported
 * under its plain name "SetTVParam".  0 accepts the request; anything else
 * refuses it. */
__declspec(dllexport) LONG __cdecl SetTVParam(LONG id, LONG value)
{
    char line[80];
    const char *name = ParameterName(id);
    if (!name) return 1;
    if (id == RIVUDAZU_TVPARAM_VIDEO_INPUT && value == 3) return 1; /* 3 is no input */
    if (id == RIVUDAZU_TVPARAM_AUDIO && value != RIVUDAZU_TVAUDIO_QUIET && value != RIVUDAZU_TVAUDIO_SOUND) return 1;
    wsprintfA(line, "tv_plugin: %s %ld\n", name, (long)value);
    OutputDebugStringA(line);
    return 0;
}

/* Being loaded and freed is all the notice a plug-in gets of a video session. */
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)instance;
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH)
        OutputDebugStringA("tv_plugin: loaded\n");
    else if (reason == DLL_PROCESS_DETACH)
        OutputDebugStringA("tv_plugin: freed\n");
    return TRUE;
}
