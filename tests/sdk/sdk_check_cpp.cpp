// The same host compiled as C++: the header's extern "C" block must give the
// same decorated names, and each run-time loading pointer type must be exactly
// the type of its export's prototype.
#include "sdk_check.c"

#include <type_traits>

#define SAME_TYPE_AS_PROTOTYPE(name) \
    static_assert(std::is_same<PFN_##name, decltype(&name)>::value, "PFN_" #name " differs from " #name)
SAME_TYPE_AS_PROTOTYPE(InitKeloVideo);
SAME_TYPE_AS_PROTOTYPE(DeInitKeloVideo);
SAME_TYPE_AS_PROTOTYPE(GetKeloCaptureWindow);
SAME_TYPE_AS_PROTOTYPE(GetKeloVideoParentWindow);
SAME_TYPE_AS_PROTOTYPE(SetKeloVideoColorKey);
SAME_TYPE_AS_PROTOTYPE(SetKeloWindowSize);
SAME_TYPE_AS_PROTOTYPE(SetKeloWindowPos);
SAME_TYPE_AS_PROTOTYPE(SetKeloToResizeNow);
SAME_TYPE_AS_PROTOTYPE(SetKeloOverlayModeOn);
SAME_TYPE_AS_PROTOTYPE(SetKeloPreviewModeOn);
SAME_TYPE_AS_PROTOTYPE(SetKeloPreviewRate);
SAME_TYPE_AS_PROTOTYPE(SetKeloVideoDisable);
SAME_TYPE_AS_PROTOTYPE(StartKeloFrameGrab);
SAME_TYPE_AS_PROTOTYPE(SetKeloVideoDriver);
SAME_TYPE_AS_PROTOTYPE(SetKeloVideoSource);
SAME_TYPE_AS_PROTOTYPE(SetKeloVideoChannel);
SAME_TYPE_AS_PROTOTYPE(SetKeloAudioMuteOn);
SAME_TYPE_AS_PROTOTYPE(SetKeloVideoBrightness);
SAME_TYPE_AS_PROTOTYPE(SetKeloVideoContrast);
SAME_TYPE_AS_PROTOTYPE(SetKeloVideoHue);
SAME_TYPE_AS_PROTOTYPE(SetKeloVideoSaturation);
SAME_TYPE_AS_PROTOTYPE(IsSourceSyncd);
SAME_TYPE_AS_PROTOTYPE(GetKeloMaxChannel);
SAME_TYPE_AS_PROTOTYPE(GetKeloMinChannel);
SAME_TYPE_AS_PROTOTYPE(GetKeloVideoSizesBitmap);
