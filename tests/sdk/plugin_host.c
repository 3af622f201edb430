/* plugin_host.c - loads the kit's example TV control plug-in through the
 * library, as docs/plugin.md describes: names tv_plugin.dll (beside this
 * program) in TVControlDLL, loads Rivudazu.dll, brings video up and down, and
 * checks what the plug-in reported on the debugger output.  Run it in a Wine
 * prefix of its own: it writes the registry value (and removes it again). */
#include <rivudazu.h>

#include <stdio.h>
#include <string.h>

static const char kTVControlKey[] = "SOFTWARE\\Orvak\\Vendalore\\TVControl";
static char debugOutput[4096];

/* The debugger output, caught as docs/trace.md shows. */
static LONG CALLBACK CatchDebugOutput(EXCEPTION_POINTERS *exception)
{
    const EXCEPTION_RECORD *record = exception->ExceptionRecord;
    if (record->ExceptionCode != DBG_PRINTEXCEPTION_C || record->NumberParameters < 2) return EXCEPTION_CONTINUE_SEARCH;
    strncat(debugOutput, (const char *)record->ExceptionInformation[1], sizeof debugOutput - strlen(debugOutput) - 1);
    return EXCEPTION_CONTINUE_EXECUTION;
}

static int NamePlugin(const char *path)
{
    HKEY key;
    LONG status = RegCreateKeyExA(HKEY_LOCAL_MACHINE, kTVControlKey, 0, NULL, 0, KEY_SET_VALUE, NULL, &key, NULL);
    if (status != ERROR_SUCCESS) return 0;
    if (path)
        status = RegSetValueExA(key, "TVControlDLL", 0, REG_SZ, (const BYTE *)path, (DWORD)strlen(path) + 1);
    else
        status = RegDeleteValueA(key, "TVControlDLL");
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

static int Expect(const char *line)
{
    if (strstr(debugOutput, line)) return 0;
    printf("plugin_host: the plug-in did not report \"%s\"\n", line);
    return 1;
}

int main(void)
{
    char plugin[MAX_PATH];
    char *slash;
    HMODULE dll;
    HWND window;
    int failures = 0;
    PVOID catcher;

    GetModuleFileNameA(NULL, plugin, sizeof plugin);
    slash = strrchr(plugin, '\\');
    strcpy(slash ? slash + 1 : plugin, "tv_plugin.dll");
    if (!NamePlugin(plugin)) {
        printf("plugin_host: cannot write TVControlDLL\n");
        return 1;
    }
    catcher = AddVectoredExceptionHandler(1, CatchDebugOutput);
    dll = LoadLibraryA("Rivudazu.dll");
    window = CreateWindowA("STATIC", "plugin host", WS_OVERLAPPEDWINDOW, 0, 0, 360, 300, NULL, NULL, NULL, NULL);
    if (dll && window) {
        PFN_InitKeloVideo init = (PFN_InitKeloVideo)GetProcAddress(dll, RIVUDAZU_PROC_InitKeloVideo);
        PFN_DeInitKeloVideo deInit = (PFN_DeInitKeloVideo)GetProcAddress(dll, RIVUDAZU_PROC_DeInitKeloVideo);
        PFN_GetKeloMaxChannel maxChannel = (PFN_GetKeloMaxChannel)GetProcAddress(dll, RIVUDAZU_PROC_GetKeloMaxChannel);
        RIVUDAZU_RESULT result = init(window, 0, 0, 320, 240, VS_TUNER_CABLE, 0, 0, 7);
        printf("InitKeloVideo -> 0x%08lX (no capture driver here: the bring-up stops after the first mute)\n",
               (unsigned long)result);
        /* With a plug-in configured, the default highest channel is 125. */
        printf("GetKeloMaxChannel -> %lu\n", (unsigned long)maxChannel());
        failures += maxChannel() != 125;
        deInit();
    } else {
        printf("plugin_host: no Rivudazu.dll or no window\n");
        ++failures;
    }
    if (dll) FreeLibrary(dll);
    RemoveVectoredExceptionHandler(catcher);
    NamePlugin(NULL);
    printf("%s", debugOutput);
    failures += Expect("tv_plugin: loaded\n");
    failures += Expect("tv_plugin: audio 0\n"); /* bring-up mutes through the plug-in */
    failures += Expect("tv_plugin: freed\n");
    printf(failures ? "plugin_host: %d FAILED\n" : "plugin_host: all passed\n", failures);
    return failures ? 1 : 0;
}
