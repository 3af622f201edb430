/* test_host.c - a host that knows nothing of the test devices, for the tests
 * of "rivudazu-ctl run" and "trace": it brings video up in a window of its
 * own (cable, channel 7), unmutes, tunes channel 8, takes video down and exits
 * with 42 when every call succeeded, 3 otherwise.  Built twice: linked with
 * the import library (Rivudazu.dll is loaded before its entry point) and,
 * with TEST_HOST_LOADS_AT_RUN_TIME, loading the DLL itself and freeing it at
 * the end of the session.
 *   --twice               two sessions (loading the DLL again, if it does)
 *   --wait-for-debugger   print "pid N" and wait (up to 30 s) for a debugger
 *   --wait-for-detach     after the session, wait (up to 30 s) for it to go
 *   --crash               write through a null pointer after the bring-up */
#include <rivudazu.h>

#include <stdio.h>
#include <string.h>

enum { EXIT_ALL_OK = 42, EXIT_A_CALL_FAILED = 3 };

static int failures = 0;

static void Report(const char *call, DWORD result)
{
    printf("test_host: %s -> 0x%08lX %s\n", call, (unsigned long)result, RivudazuResultName(result));
    fflush(stdout);
    if (result != RIVUDAZU_OK) ++failures;
}

static void WaitFor(BOOL present)
{
    int waited;
    for (waited = 0; waited < 30000 && IsDebuggerPresent() != present; waited += 20) Sleep(20);
}

/* One session: video up, unmute, a channel, video down. */
static void Session(int crash)
{
    PFN_InitKeloVideo init;
    PFN_DeInitKeloVideo deInit;
    PFN_SetKeloAudioMuteOn mute;
    PFN_SetKeloVideoChannel channel;
    HWND window;
    DWORD result;
#ifdef TEST_HOST_LOADS_AT_RUN_TIME
    HMODULE library = LoadLibraryA("Rivudazu.dll");
    if (!library) {
        printf("test_host: Rivudazu.dll not loaded (error %lu)\n", (unsigned long)GetLastError());
        ++failures;
        return;
    }
    init = (PFN_InitKeloVideo)GetProcAddress(library, RIVUDAZU_PROC_InitKeloVideo);
    deInit = (PFN_DeInitKeloVideo)GetProcAddress(library, RIVUDAZU_PROC_DeInitKeloVideo);
    mute = (PFN_SetKeloAudioMuteOn)GetProcAddress(library, RIVUDAZU_PROC_SetKeloAudioMuteOn);
    channel = (PFN_SetKeloVideoChannel)GetProcAddress(library, RIVUDAZU_PROC_SetKeloVideoChannel);
    if (!init || !deInit || !mute || !channel) {
        printf("test_host: an export is missing\n");
        ++failures;
        FreeLibrary(library);
        return;
    }
#else
    init = InitKeloVideo;
    deInit = DeInitKeloVideo;
    mute = SetKeloAudioMuteOn;
    channel = SetKeloVideoChannel;
#endif
    window = CreateWindowA("STATIC", "test host", WS_OVERLAPPEDWINDOW, 0, 0, 360, 300, NULL, NULL,
                           GetModuleHandleA(NULL), NULL);
    result = init(window, 10, 10, 320, 240, VS_TUNER_CABLE, 0, 0, 7);
    Report("InitKeloVideo", result);
    if (result == RIVUDAZU_OK) {
        if (crash) *(volatile int *)NULL = 1;
        Report("SetKeloAudioMuteOn(0)", mute(0));
        Report("SetKeloVideoChannel(8)", channel(8));
    }
    Report("DeInitKeloVideo", deInit());
    DestroyWindow(window);
#ifdef TEST_HOST_LOADS_AT_RUN_TIME
    FreeLibrary(library);
#endif
}

int main(int argc, char **argv)
{
    int i, sessions = 1, waitForDebugger = 0, waitForDetach = 0, crash = 0;
    for (i = 1; i < argc; ++i) {
        waitForDebugger |= strcmp(argv[i], "--wait-for-debugger") == 0;
        waitForDetach |= strcmp(argv[i], "--wait-for-detach") == 0;
        crash |= strcmp(argv[i], "--crash") == 0;
        if (strcmp(argv[i], "--twice") == 0) sessions = 2;
    }
    printf("test_host: started, pid %lu\n", (unsigned long)GetCurrentProcessId());
    fflush(stdout);
    if (waitForDebugger) WaitFor(TRUE);
    for (i = 0; i < sessions; ++i) Session(crash);
    if (waitForDetach) WaitFor(FALSE);
    return failures ? EXIT_A_CALL_FAILED : EXIT_ALL_OK;
}
