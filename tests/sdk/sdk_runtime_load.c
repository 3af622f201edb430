/* sdk_runtime_load.c - a host that loads Rivudazu.dll itself instead of
 * linking with an import library: LoadLibraryA, then GetProcAddress by each
 * export's decorated name from the header, called through the header's
 * pointer types. */
#include <rivudazu.h>

#include <stdio.h>
#include <string.h>

/* The # operator turns the name into text and ## joins it to the header's macro:
   PROC(InitKeloVideo) becomes {"_InitKeloVideo@", RIVUDAZU_PROC_InitKeloVideo}. The prefix ends at
   the "@", so a row whose header name belongs to another export is caught, while the digits after
   it are left to GetProcAddress. */
#define PROC(name)                          \
    {                                       \
        "_" #name "@", RIVUDAZU_PROC_##name \
    }
static const struct {
    const char *prefix;    /* what the decorated name must start with */
    const char *decorated; /* the header's name for GetProcAddress */
} procs[] = {
    PROC(InitKeloVideo),           PROC(DeInitKeloVideo),
    PROC(GetKeloCaptureWindow),    PROC(GetKeloVideoParentWindow),
    PROC(SetKeloVideoColorKey),    PROC(SetKeloWindowSize),
    PROC(SetKeloWindowPos),        PROC(SetKeloToResizeNow),
    PROC(SetKeloOverlayModeOn),    PROC(SetKeloPreviewModeOn),
    PROC(SetKeloPreviewRate),      PROC(SetKeloVideoDisable),
    PROC(StartKeloFrameGrab),      PROC(SetKeloVideoDriver),
    PROC(SetKeloVideoSource),      PROC(SetKeloVideoChannel),
    PROC(SetKeloAudioMuteOn),      PROC(SetKeloVideoBrightness),
    PROC(SetKeloVideoContrast),    PROC(SetKeloVideoHue),
    PROC(SetKeloVideoSaturation),  PROC(IsSourceSyncd),
    PROC(GetKeloMaxChannel),       PROC(GetKeloMinChannel),
    PROC(GetKeloVideoSizesBitmap),
};

/* Gates the calls in main and decides the exit code. */
static int failures = 0;

/* Prints the call whether or not it matches, so the log shows how far a run came; only a mismatch
   counts. */
static void expect(const char *call, DWORD got, DWORD expected)
{
    printf("%-32s -> 0x%08lX\n", call, (unsigned long)got);
    if (got != expected) {
        printf("    expected 0x%08lX %s\n", (unsigned long)expected, RivudazuResultName(expected));
        ++failures;
    }
}

int main(void)
{
    HMODULE dll = LoadLibraryA("Rivudazu.dll");
    size_t i;
    LONG inSync = -1;
    if (!dll) {
        printf("sdk_runtime_load: Rivudazu.dll not loaded (error %lu)\n", (unsigned long)GetLastError());
        return 1;
    }
    /* Both tests are needed: a header name could be a real export yet stand for a different
       function. */
    for (i = 0; i < sizeof procs / sizeof procs[0]; ++i) {
        if (strncmp(procs[i].decorated, procs[i].prefix, strlen(procs[i].prefix)) != 0 ||
            !GetProcAddress(dll, procs[i].decorated)) {
            printf("GetProcAddress(\"%s\") for %s...: not an export of it\n", procs[i].decorated, procs[i].prefix);
            ++failures;
        }
    }
    /* With every name resolved, none of the pointers fetched below can be null. */
    if (failures == 0) {
        PFN_DeInitKeloVideo deInit = (PFN_DeInitKeloVideo)GetProcAddress(dll, RIVUDAZU_PROC_DeInitKeloVideo);
        PFN_InitKeloVideo init = (PFN_InitKeloVideo)GetProcAddress(dll, RIVUDAZU_PROC_InitKeloVideo);
        PFN_SetKeloWindowPos setPos = (PFN_SetKeloWindowPos)GetProcAddress(dll, RIVUDAZU_PROC_SetKeloWindowPos);
        PFN_IsSourceSyncd isSyncd = (PFN_IsSourceSyncd)GetProcAddress(dll, RIVUDAZU_PROC_IsSourceSyncd);
        /* The order matters: closing before any start must succeed, calls before a start must be
           refused, and a start without a parent window must fail and still allow another close. */
        expect("DeInitKeloVideo()", deInit(), RIVUDAZU_OK);
        expect("SetKeloWindowPos(0, 0, 320, 240)", setPos(0, 0, 320, 240), VERR_NOT_INITIALIZED);
        expect("IsSourceSyncd(&inSync)", isSyncd(&inSync), VERR_NOT_INITIALIZED);
        expect("InitKeloVideo(NULL, ...)", init(NULL, 0, 0, 320, 240, VS_TUNER_CABLE, 0, 0, 0), VERR_PARENT_WINDOW);
        expect("DeInitKeloVideo()", deInit(), RIVUDAZU_OK);
    }
    FreeLibrary(dll);
    /* The second text has no conversion, and C lets printf ignore the spare argument. */
    printf(failures ? "sdk_runtime_load: %d FAILED\n" : "sdk_runtime_load: all passed\n", failures);
    return failures ? 1 : 0;
}
