/* kit_trace_record.c - the trace record of the shipped kit, from a test
 * program built with the SDK alone: with the trace switched on, the lines
 * Rivudazu.dll writes after RtdInstall are in RtdTraceLines, and every piece
 * still reaches the debugger output (read here as a host would, with a
 * vectored exception handler).  Exit status 0: all passed.
 *
 * Built for x64 it runs through the bridge and the x64 kit, which carries
 * each call to the 32-bit kit in the surrogate of the loaded bridge, and the
 * bridge writes the library's pieces to this process's debugger output; the
 * test compares its output with the 32-bit one's line by line, less the
 * lines marked [x64] (docs/64-bit-hosts.md, "The test kit"). */
#include <rivudazu.h>
#include <rivudazu_testdevices.h>

#include <stdio.h>
#include <string.h>

#define DEBUG_PRINT 0x40010006UL /* what OutputDebugStringA raises */

static int failures = 0;
static char caught[4096];

static void check(int passed, const char *what)
{
    printf("%-64s %s\n", what, passed ? "ok" : "FAILED");
    if (!passed) ++failures;
}

/* RtdConfigure(RTD_PLUGIN_FULL), or RtdRestoreConfiguration() with restore.
 * The x64 kit carries them to the surrogate of a loaded bridge, so there
 * Rivudazu.dll is loaded for the call and freed after it: the surrogate the
 * call started ends, and the next load's reads the configuration as it
 * loads, as the library in a 32-bit host does. */
static RTD_RESULT withLibrary(int restore)
{
#ifdef _WIN64
    RTD_RESULT result = RTD_ERR_NOT_LOADED;
    HMODULE library = LoadLibraryA("Rivudazu.dll");
    check(library != NULL, "LoadLibraryA(\"Rivudazu.dll\") for the configuration [x64]");
    if (library) {
        result = restore ? RtdRestoreConfiguration() : RtdConfigure(RTD_PLUGIN_FULL);
        FreeLibrary(library);
    }
    return result;
#else
    return restore ? RtdRestoreConfiguration() : RtdConfigure(RTD_PLUGIN_FULL);
#endif
}

static LONG CALLBACK catchDebugOutput(EXCEPTION_POINTERS *info)
{
    const EXCEPTION_RECORD *record = info->ExceptionRecord;
    if (record->ExceptionCode != DEBUG_PRINT || record->NumberParameters < 2) return EXCEPTION_CONTINUE_SEARCH;
    if (strlen(caught) + strlen((const char *)record->ExceptionInformation[1]) < sizeof caught)
        strcat(caught, (const char *)record->ExceptionInformation[1]);
    return EXCEPTION_CONTINUE_EXECUTION;
}

int main(void)
{
    typedef DWORD(WINAPI * SizesProc)(DWORD *);
    static RTD_TRACE_LINE lines[64];
    char recorded[4096] = "";
    HMODULE library;
    SizesProc sizes;
    DWORD mask = 0;
    int count = -1, i;
    PVOID handler = AddVectoredExceptionHandler(1, catchDebugOutput);

    /* The switch and the plug-in name are read as the library loads; with a
     * plug-in named, the size query reads the registry and says so. */
    WritePrivateProfileStringA("ReruZuv", "dddebug", "1", "SYSTEM.INI");
#ifdef _WIN64
    check(RtdConfigure(RTD_PLUGIN_FULL) == RTD_ERR_NOT_LOADED, "RtdConfigure with no Rivudazu.dll: not loaded [x64]");
#endif
    check(withLibrary(0) == RTD_OK, "RtdConfigure(RTD_PLUGIN_FULL)");
    caught[0] = '\0'; /* what that surrogate's library wrote as it loaded */
    library = LoadLibraryA("Rivudazu.dll");
    check(library != NULL, "LoadLibraryA(\"Rivudazu.dll\")");
    if (!library) return 1;
    check(RtdTraceLines(NULL, 0, &count) == RTD_ERR_NOT_INSTALLED, "RtdTraceLines before RtdInstall: not installed");
    /* (through the bridge the load's pieces come with the first call) */
    check(caught[0] != '\0', "the load traced (to the debugger output)");
    check(RtdInstall() == RTD_OK, "RtdInstall()");
    check(RtdTraceLines(NULL, 0, &count) == RTD_OK && count == 0, "no line recorded yet: the load came before");

    caught[0] = '\0';
    sizes = (SizesProc)(void (*)(void))GetProcAddress(library, RIVUDAZU_PROC_GetKeloVideoSizesBitmap);
    check(sizes != NULL && sizes(&mask) == 0, "GetKeloVideoSizesBitmap");
    check(RtdTraceLines(lines, 64, &count) == RTD_OK && count >= 2, "RtdTraceLines: its lines");
    check(count > 0 && strcmp(lines[0].text, "Looking for Display Size Registry Key") == 0 && lines[0].complete &&
              lines[0].pieces == 1,
          "  the first: \"Looking for Display Size Registry Key\", one piece");
    for (i = 0; i < count && i < 64; ++i) {
        printf("    %s\n", lines[i].text);
        strcat(recorded, lines[i].text);
        if (lines[i].complete) strcat(recorded, "\n");
    }
    check(strcmp(recorded, caught) == 0, "  the debugger output got the same text");

    FreeLibrary(library);
#ifdef _WIN64
    check(RtdRestoreConfiguration() == RTD_ERR_NOT_LOADED,
          "RtdRestoreConfiguration with no Rivudazu.dll: not loaded [x64]");
#endif
    check(withLibrary(1) == RTD_OK, "RtdRestoreConfiguration()");
    WritePrivateProfileStringA("ReruZuv", "dddebug", NULL, "SYSTEM.INI");
    RemoveVectoredExceptionHandler(handler);
    printf(failures ? "kit_trace_record: %d FAILED\n" : "kit_trace_record: all passed\n", failures);
    return failures ? 1 : 0;
}
