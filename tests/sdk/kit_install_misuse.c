/* kit_install_misuse.c - RtdInstall and the configuration calls used wrongly,
 * from a test program built with the SDK alone: Rivudazu.dll is loaded and
 * freed at run time, RivudazuTestDevices.dll is linked through an import
 * library.  Each step's result must be the one the header promises.
 *
 * Built for x64 it runs through the bridge and the x64 kit, which carries
 * each call to the 32-bit kit in the surrogate of the loaded bridge; the
 * test compares its output with the 32-bit one's line by line, less the
 * lines marked with a side ([x86], [x64]): the answers that differ by design
 * (docs/64-bit-hosts.md, "The test kit"). */
#include <rivudazu_testdevices.h>

#include <stdio.h>
#include <string.h>

static int failures = 0;

/* With no Rivudazu.dll loaded the x64 kit has no surrogate to ask, so even
 * the calls the 32-bit kit answers itself (the scripts saying "not
 * installed", the configuration) are not loaded. */
#ifdef _WIN64
#define SIDE               "[x64]"
#define SCRIPTING_UNLOADED RTD_ERR_NOT_LOADED
#else
#define SIDE               "[x86]"
#define SCRIPTING_UNLOADED RTD_ERR_NOT_INSTALLED
#endif

static void expect(const char *what, RTD_RESULT got, RTD_RESULT expected)
{
    printf("%-44s -> %d\n", what, got);
    if (got != expected) {
        printf("    expected %d\n", expected);
        ++failures;
    }
}

static int EndsWith(const char *text, const char *end)
{
    size_t length = strlen(text), endLength = strlen(end);
    return length >= endLength && strcmp(text + length - endLength, end) == 0;
}

/* The folder of the file at path, as a full path with its last backslash
 * (empty when it cannot be had). */
static void FolderOf(const char *path, char folder[MAX_PATH])
{
    char *slash;
    DWORD length = GetFullPathNameA(path, MAX_PATH, folder, NULL);
    if (length == 0 || length >= MAX_PATH) folder[0] = '\0';
    slash = strrchr(folder, '\\');
    if (slash)
        slash[1] = '\0';
    else
        folder[0] = '\0';
}

/* The folder of the kit DLL that answers: for x64 the 32-bit kit beside the
 * bridge's surrogate, in the x86 folder below the bridge's or beside it. */
static void KitFolder(HMODULE library, char folder[MAX_PATH])
{
    char path[MAX_PATH];
    DWORD length;
#ifdef _WIN64
    static const char *const places[] = {"x86\\RivudazuTestDevices.dll", "..\\x86\\RivudazuTestDevices.dll"};
    char candidate[2 * MAX_PATH];
    char *slash;
    size_t i;
    folder[0] = '\0';
    length = GetModuleFileNameA(library, path, sizeof path);
    slash = strrchr(path, '\\');
    if (length == 0 || length >= sizeof path || !slash) return;
    slash[1] = '\0';
    for (i = 0; i < sizeof places / sizeof places[0]; ++i) {
        strcpy(candidate, path); /* both parts are shorter than MAX_PATH */
        strcat(candidate, places[i]);
        if (GetFileAttributesA(candidate) != INVALID_FILE_ATTRIBUTES) {
            FolderOf(candidate, folder);
            return;
        }
    }
#else
    (void)library;
    length = GetModuleFileNameA(GetModuleHandleA("RivudazuTestDevices.dll"), path, sizeof path);
    if (length == 0 || length >= sizeof path)
        folder[0] = '\0';
    else
        FolderOf(path, folder);
#endif
}

/* Freed with no video up, the library removes its window class itself, so
 * that it loads again into the same process. */
static void freeLibrary(HMODULE library) { FreeLibrary(library); }

/* The scripts and the state answer only while the devices are in front of
 * the Rivudazu.dll loaded now; refused, they write nothing. */
static void expectScripting(const char *when, RTD_RESULT expected)
{
    RTD_DEVICE_STATE state;
    char what[96];
    memset(&state, 0xEE, sizeof state);
    sprintf(what, "RtdFailNext() %s", when);
    expect(what, RtdFailNext(RTD_FAULT_BOARD_COMMAND, 0), expected);
    sprintf(what, "RtdBoardCommandStatus() %s", when);
    expect(what, RtdBoardCommandStatus(RTD_BOARD_CMD_CHANNEL, 0), expected);
    sprintf(what, "RtdGetDeviceState() %s", when);
    expect(what, RtdGetDeviceState(&state), expected);
    if (expected != RTD_OK && state.boardHandlesOpen != (int)0xEEEEEEEE) {
        printf("    RtdGetDeviceState wrote its state\n");
        ++failures;
    }
}

int main(void)
{
    HMODULE library;
    char name[MAX_PATH], fullName[MAX_PATH];
    char kitDirectory[MAX_PATH];

    expectScripting("before the load " SIDE, SCRIPTING_UNLOADED);
    expect("RtdInstall() before the load", RtdInstall(), RTD_ERR_NOT_LOADED);
    library = LoadLibraryA("Rivudazu.dll");
    if (!library) {
        printf("kit_install_misuse: Rivudazu.dll not loaded (error %lu)\n", (unsigned long)GetLastError());
        return 1;
    }
    expectScripting("before RtdInstall", RTD_ERR_NOT_INSTALLED);
    expect("RtdInstall() after LoadLibraryA", RtdInstall(), RTD_OK);
    expectScripting("after RtdInstall", RTD_OK);
    expect("RtdInstall() again", RtdInstall(), RTD_ERR_ALREADY_INSTALLED);
    freeLibrary(library);
    expectScripting("after FreeLibrary " SIDE, SCRIPTING_UNLOADED);
    expect("RtdInstall() after FreeLibrary", RtdInstall(), RTD_ERR_NOT_LOADED);
    library = LoadLibraryA("Rivudazu.dll");
    if (!library) {
        printf("kit_install_misuse: Rivudazu.dll not loaded again (error %lu)\n", (unsigned long)GetLastError());
        return 1;
    }
    expectScripting("loaded again, before RtdInstall", RTD_ERR_NOT_INSTALLED);
    expect("RtdInstall() after loading it again", RtdInstall(), RTD_OK);
    expectScripting("after installing again", RTD_OK);
    expect("RtdInstall() again", RtdInstall(), RTD_ERR_ALREADY_INSTALLED);
    freeLibrary(library);

#ifdef _WIN64
    expect("RtdConfigure(99) with no Rivudazu.dll " SIDE, RtdConfigure(99), RTD_ERR_NOT_LOADED);
    expect("RtdPluginName() with no Rivudazu.dll " SIDE, RtdPluginName(RTD_PLUGIN_FULL, name, sizeof name),
           RTD_ERR_NOT_LOADED);
    library = LoadLibraryA("Rivudazu.dll");
    if (!library) {
        printf("kit_install_misuse: Rivudazu.dll not loaded for the configuration (error %lu)\n",
               (unsigned long)GetLastError());
        return 1;
    }
#endif
    expect("RtdRestoreConfiguration() before RtdConfigure", RtdRestoreConfiguration(), RTD_ERR_NOTHING_SAVED);
    expect("RtdConfigure(99)", RtdConfigure(99), RTD_ERR_OUT_OF_RANGE);
    expect("RtdPluginName(RTD_PLUGIN_NONE, ...)", RtdPluginName(RTD_PLUGIN_NONE, name, sizeof name),
           RTD_ERR_OUT_OF_RANGE);
    expect("RtdPluginName(RTD_PLUGIN_FULL, NULL, 10)", RtdPluginName(RTD_PLUGIN_FULL, NULL, 10), RTD_ERR_NULL_POINTER);
    expect("RtdPluginName(RTD_PLUGIN_FULL, name, 4)", RtdPluginName(RTD_PLUGIN_FULL, name, 4),
           RTD_ERR_BUFFER_TOO_SMALL);

    /* The test plug-ins lie beside the kit DLL, wherever the program is. */
    expect("RtdPluginName(RTD_PLUGIN_FULL, name, MAX_PATH)", RtdPluginName(RTD_PLUGIN_FULL, name, sizeof name), RTD_OK);
    KitFolder(library, kitDirectory);
    if (!GetFullPathNameA(name, sizeof fullName, fullName, NULL)) fullName[0] = '\0';
    printf("    %s\n", fullName);
    if (!kitDirectory[0] || _strnicmp(fullName, kitDirectory, strlen(kitDirectory)) != 0 ||
        !EndsWith(fullName, "testplugin_full.dll")) {
        printf("    expected testplugin_full.dll in %s\n", kitDirectory[0] ? kitDirectory : "the kit's folder");
        ++failures;
    }
#ifdef _WIN64
    freeLibrary(library);
#endif

    printf(failures ? "kit_install_misuse: %d FAILED\n" : "kit_install_misuse: all passed\n", failures);
    return failures ? 1 : 0;
}
