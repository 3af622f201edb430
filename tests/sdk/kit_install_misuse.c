/* kit_install_misuse.c - RtdInstall and the configuration calls used wrongly,
 * from a test program built with the SDK alone: Rivudazu.dll is loaded and
 * freed at run time, RivudazuTestDevices.dll is linked through an import
 * library.  Each step's result must be the one the header promises. */
#include <rivudazu_testdevices.h>

#include <stdio.h>
#include <string.h>

static int failures = 0;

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
    char name[MAX_PATH];
    char kitDirectory[MAX_PATH];
    char *slash;

    expectScripting("before the load", RTD_ERR_NOT_INSTALLED);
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
    expectScripting("after FreeLibrary", RTD_ERR_NOT_INSTALLED);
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

    expect("RtdRestoreConfiguration() before RtdConfigure", RtdRestoreConfiguration(), RTD_ERR_NOTHING_SAVED);
    expect("RtdConfigure(99)", RtdConfigure(99), RTD_ERR_OUT_OF_RANGE);
    expect("RtdPluginName(RTD_PLUGIN_NONE, ...)", RtdPluginName(RTD_PLUGIN_NONE, name, sizeof name),
           RTD_ERR_OUT_OF_RANGE);
    expect("RtdPluginName(RTD_PLUGIN_FULL, NULL, 10)", RtdPluginName(RTD_PLUGIN_FULL, NULL, 10), RTD_ERR_NULL_POINTER);
    expect("RtdPluginName(RTD_PLUGIN_FULL, name, 4)", RtdPluginName(RTD_PLUGIN_FULL, name, 4),
           RTD_ERR_BUFFER_TOO_SMALL);

    /* The test plug-ins lie beside the kit DLL, wherever the program is. */
    expect("RtdPluginName(RTD_PLUGIN_FULL, name, MAX_PATH)", RtdPluginName(RTD_PLUGIN_FULL, name, sizeof name), RTD_OK);
    GetModuleFileNameA(GetModuleHandleA("RivudazuTestDevices.dll"), kitDirectory, sizeof kitDirectory);
    slash = strrchr(kitDirectory, '\\');
    if (slash) slash[1] = '\0';
    printf("    %s\n", name);
    if (strncmp(name, kitDirectory, strlen(kitDirectory)) != 0 || !EndsWith(name, "testplugin_full.dll")) {
        printf("    expected testplugin_full.dll in %s\n", kitDirectory);
        ++failures;
    }

    printf(failures ? "kit_install_misuse: %d FAILED\n" : "kit_install_misuse: all passed\n", failures);
    return failures ? 1 : 0;
}
