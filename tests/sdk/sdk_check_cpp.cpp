// The same host compiled as C++: the header's extern "C" block must give the
// same names, each run-time loading pointer type must be exactly the type of
// its export's prototype, and each run-time loading name must be its own
// export's (the decorated name in a 32-bit host, the plain one in a 64-bit
// host).
#include "sdk_check.c"

#include <type_traits>

constexpr bool SameText(const char *a, const char *b) { return *a == *b && (*a == '\0' || SameText(a + 1, b + 1)); }
constexpr bool StartsWith(const char *text, const char *start)
{
    return *start == '\0' || (*text == *start && StartsWith(text + 1, start + 1));
}
#if defined(_WIN64)
#define NAMES_ITS_EXPORT(name) SameText(RIVUDAZU_PROC_##name, #name)
#else
#define NAMES_ITS_EXPORT(name) StartsWith(RIVUDAZU_PROC_##name, "_" #name "@")
#endif

#define MATCHES_ITS_EXPORT(name)                                                                          \
    static_assert(std::is_same<PFN_##name, decltype(&name)>::value, "PFN_" #name " differs from " #name); \
    static_assert(NAMES_ITS_EXPORT(name), "RIVUDAZU_PROC_" #name " is not the name of " #name)
MATCHES_ITS_EXPORT(InitKeloVideo);
MATCHES_ITS_EXPORT(DeInitKeloVideo);
MATCHES_ITS_EXPORT(GetKeloCaptureWindow);
MATCHES_ITS_EXPORT(GetKeloVideoParentWindow);
MATCHES_ITS_EXPORT(SetKeloVideoColorKey);
MATCHES_ITS_EXPORT(SetKeloWindowSize);
MATCHES_ITS_EXPORT(SetKeloWindowPos);
MATCHES_ITS_EXPORT(SetKeloToResizeNow);
MATCHES_ITS_EXPORT(SetKeloOverlayModeOn);
MATCHES_ITS_EXPORT(SetKeloPreviewModeOn);
MATCHES_ITS_EXPORT(SetKeloPreviewRate);
MATCHES_ITS_EXPORT(SetKeloVideoDisable);
MATCHES_ITS_EXPORT(StartKeloFrameGrab);
MATCHES_ITS_EXPORT(SetKeloVideoDriver);
MATCHES_ITS_EXPORT(SetKeloVideoSource);
MATCHES_ITS_EXPORT(SetKeloVideoChannel);
MATCHES_ITS_EXPORT(SetKeloAudioMuteOn);
MATCHES_ITS_EXPORT(SetKeloVideoBrightness);
MATCHES_ITS_EXPORT(SetKeloVideoContrast);
MATCHES_ITS_EXPORT(SetKeloVideoHue);
MATCHES_ITS_EXPORT(SetKeloVideoSaturation);
MATCHES_ITS_EXPORT(IsSourceSyncd);
MATCHES_ITS_EXPORT(GetKeloMaxChannel);
MATCHES_ITS_EXPORT(GetKeloMinChannel);
MATCHES_ITS_EXPORT(GetKeloVideoSizesBitmap);
