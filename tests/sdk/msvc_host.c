/* msvc_host.c - a host built by an MSVC-style toolchain (clang-cl, lld-link)
 * against the kit's Rivudazu.lib, as C and as C++.  There is no C runtime to
 * link with, so it has an entry point of its own and no library but
 * Rivudazu.lib: its exit code is 0 when each call gave what a machine without
 * video up gives, otherwise the number of the first call that did not. */
#include <rivudazu.h>

#ifdef __cplusplus
extern "C" int HostEntry(void); /* the linker's /entry names it unmangled */
#endif

int HostEntry(void)
{
    LONG inSync = -1;
    if (DeInitKeloVideo() != RIVUDAZU_OK) return 1;
    if (SetKeloWindowSize(320, 240) != VERR_NOT_INITIALIZED) return 2;
    if (IsSourceSyncd(&inSync) != VERR_NOT_INITIALIZED) return 3;
    if (InitKeloVideo(NULL, 0, 0, 320, 240, VS_TUNER_CABLE, 0, 0, 0) != VERR_PARENT_WINDOW) return 4;
    if (DeInitKeloVideo() != RIVUDAZU_OK) return 5;
    return 0;
}
