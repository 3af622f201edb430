/* sdk_runtime_load.c - a host that loads Rivudazu.dll itself instead of
 * linking with an import library: LoadLibraryA, then GetProcAddress by each
 * export's name from the header (decorated in a 32-bit host, plain in a
 * 64-bit one), called through the header's pointer types. */
#include <rivudazu.h>

#include <stdio.h>
#include <string.h>

/* The header's name must be this function's: in a 32-bit host its decorated
 * name starts with "_<name>@", in a 64-bit one it is the name itself. */
#if defined(_WIN64)
#define NAME_OF(name)        #name
#define NAMES_FUNCTION(proc) (strcmp((proc).decorated, (proc).prefix) == 0)
#else
#define NAME_OF(name)        "_" #name "@"
#define NAMES_FUNCTION(proc) (strncmp((proc).decorated, (proc).prefix, strlen((proc).prefix)) == 0)
#endif
#define PROC(name)                          \
    {                                       \
        NAME_OF(name), RIVUDAZU_PROC_##name \
    }
/* GetProcAddress's FARPROC to an export's type, through void (*)(void), the
 * type any function pointer may become: a 64-bit FARPROC returns INT_PTR,
 * and GCC's -Wextra objects to casting it straight to an export's type. */
#define LOOK_UP(type, name) ((type)(void (*)(void))GetProcAddress(dll, name))

static const struct {
    const char *prefix;    /* the function's name as above */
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
    for (i = 0; i < sizeof procs / sizeof procs[0]; ++i) {
        if (!NAMES_FUNCTION(procs[i]) || !GetProcAddress(dll, procs[i].decorated)) {
            printf("GetProcAddress(\"%s\") for %s...: not an export of it\n", procs[i].decorated, procs[i].prefix);
            ++failures;
        }
    }
    if (failures == 0) {
        PFN_DeInitKeloVideo deInit = LOOK_UP(PFN_DeInitKeloVideo, RIVUDAZU_PROC_DeInitKeloVideo);
        PFN_InitKeloVideo init = LOOK_UP(PFN_InitKeloVideo, RIVUDAZU_PROC_InitKeloVideo);
        PFN_SetKeloWindowPos setPos = LOOK_UP(PFN_SetKeloWindowPos, RIVUDAZU_PROC_SetKeloWindowPos);
        PFN_IsSourceSyncd isSyncd = LOOK_UP(PFN_IsSourceSyncd, RIVUDAZU_PROC_IsSourceSyncd);
        expect("DeInitKeloVideo()", deInit(), RIVUDAZU_OK);
        expect("SetKeloWindowPos(0, 0, 320, 240)", setPos(0, 0, 320, 240), VERR_NOT_INITIALIZED);
        expect("IsSourceSyncd(&inSync)", isSyncd(&inSync), VERR_NOT_INITIALIZED);
        expect("InitKeloVideo(NULL, ...)", init(NULL, 0, 0, 320, 240, VS_TUNER_CABLE, 0, 0, 0), VERR_PARENT_WINDOW);
        expect("DeInitKeloVideo()", deInit(), RIVUDAZU_OK);
    }
    FreeLibrary(dll);
    printf(failures ? "sdk_runtime_load: %d FAILED\n" : "sdk_runtime_load: all passed\n", failures);
    return failures ? 1 : 0;
}
