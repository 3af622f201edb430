/* sdk_check.c - a host built from the installed SDK alone.
 *
 * It is linked through an import library, so every call below is resolved by
 * the decorated name that the header's prototype makes (_InitKeloVideo@36, ...):
 * a prototype that disagreed with the DLL's export table would not link.  At
 * run time it checks what needs no board: before any bring-up, the exports
 * report that video is not brought up. */
#include <rivudazu.h>

#include <stdio.h>

/* The build passes the SDK's version (from its CMake package or pkg-config
 * file): the header must carry the same. */
#if RIVUDAZU_VERSION_MAJOR != EXPECTED_VERSION_MAJOR || RIVUDAZU_VERSION_MINOR != EXPECTED_VERSION_MINOR || \
    RIVUDAZU_VERSION_PATCH != EXPECTED_VERSION_PATCH
#error "the version in rivudazu.h is not the SDK's version"
#endif

/* No host window (the C++ build of this file runs under
 * -Wzero-as-null-pointer-constant, and mingw-w64's NULL is 0 there). */
#ifdef __cplusplus
#define NO_WINDOW nullptr
#else
#define NO_WINDOW NULL
#endif

static int failures = 0;

static void expect(const char *call, DWORD got, DWORD expected)
{
    const char *name = RivudazuResultName(got);
    printf("%-32s -> 0x%08lX %s\n", call, (unsigned long)got, name ? name : "(board status)");
    if (got != expected) {
        printf("    expected 0x%08lX %s\n", (unsigned long)expected, RivudazuResultName(expected));
        ++failures;
    }
}

int main(void)
{
    LONG inSync = -1;
    DWORD sizes = 0;

    expect("DeInitKeloVideo()", DeInitKeloVideo(), RIVUDAZU_OK);
    expect("GetKeloCaptureWindow()", (DWORD)(ULONG_PTR)GetKeloCaptureWindow(), 0);
    expect("GetKeloVideoParentWindow()", (DWORD)(ULONG_PTR)GetKeloVideoParentWindow(), 0);
    expect("SetKeloWindowSize(320, 240)", SetKeloWindowSize(320, 240), VERR_NOT_INITIALIZED);
    expect("SetKeloWindowPos(0, 0, 320, 240)", SetKeloWindowPos(0, 0, 320, 240), VERR_NOT_INITIALIZED);
    expect("SetKeloToResizeNow()", SetKeloToResizeNow(), RIVUDAZU_OK);
    expect("SetKeloOverlayModeOn(1)", SetKeloOverlayModeOn(1), VERR_NOT_INITIALIZED);
    expect("SetKeloPreviewModeOn(1, 30)", SetKeloPreviewModeOn(1, 30), VERR_NOT_INITIALIZED);
    expect("SetKeloPreviewRate(30)", SetKeloPreviewRate(30), VERR_NOT_INITIALIZED);
    expect("SetKeloVideoDisable()", SetKeloVideoDisable(), VERR_NOT_INITIALIZED);
    expect("StartKeloFrameGrab()", StartKeloFrameGrab(), VERR_NOT_INITIALIZED);
    expect("SetKeloVideoSource(VS_TUNER_CABLE)", SetKeloVideoSource(VS_TUNER_CABLE), VERR_NOT_INITIALIZED);
    expect("SetKeloVideoChannel(7)", SetKeloVideoChannel(7), VERR_NOT_INITIALIZED);
    expect("IsSourceSyncd(&inSync)", IsSourceSyncd(&inSync), VERR_NOT_INITIALIZED);

    /* These reach the board or the plug-in without a bring-up; with neither
     * present their results depend on the machine, so they are only shown. */
    printf("SetKeloAudioMuteOn(0)            -> 0x%08lX\n", (unsigned long)SetKeloAudioMuteOn(0));
    printf("SetKeloVideoBrightness(128)      -> 0x%08lX\n", (unsigned long)SetKeloVideoBrightness(128));
    printf("SetKeloVideoContrast(128)        -> 0x%08lX\n", (unsigned long)SetKeloVideoContrast(128));
    printf("SetKeloVideoHue(128)             -> 0x%08lX\n", (unsigned long)SetKeloVideoHue(128));
    printf("SetKeloVideoSaturation(128)      -> 0x%08lX\n", (unsigned long)SetKeloVideoSaturation(128));
    printf("SetKeloVideoColorKey(0x00FF00FF) -> %d\n", (int)SetKeloVideoColorKey(0x00FF00FFUL));
    printf("SetKeloVideoDriver(0)            -> 0x%08lX\n", (unsigned long)SetKeloVideoDriver(0));
    printf("GetKeloVideoSizesBitmap(&sizes)  -> 0x%08lX, sizes 0x%08lX\n",
           (unsigned long)GetKeloVideoSizesBitmap(&sizes), (unsigned long)sizes);
    printf("channels                         -> %lu to %lu\n", (unsigned long)GetKeloMinChannel(),
           (unsigned long)GetKeloMaxChannel());
    /* No host window: no parent window can be made for it. */
    expect("InitKeloVideo(NULL, ...)", InitKeloVideo(NO_WINDOW, 0, 0, 320, 240, VS_TUNER_CABLE, 0, 0, 0),
           VERR_PARENT_WINDOW);
    expect("DeInitKeloVideo()", DeInitKeloVideo(), RIVUDAZU_OK);

    printf(failures ? "sdk_check: %d FAILED\n" : "sdk_check: all passed\n", failures);
    return failures ? 1 : 0;
}
