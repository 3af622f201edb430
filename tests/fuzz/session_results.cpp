// session_results.cpp - one table of documented results per export (the host
// reference and its result-code list), and the few rules that depend on the
// state a call was made in.
#include "tests/fuzz/session_results.h"

#include "rivudazu.h"

#include <cstdio>
#include <vector>

namespace fuzz {

namespace {

// Judges the result of one export call against a fixed list of codes plus a few rules that depend
// on the state the call was made in. CheckResult fetches the list through TableOf, applies the
// state rules, then accepts a listed code, and last a raw board status where both the table and
// the context allow one. The state rules have to run before the list is scanned, because codes
// they reject in one state, such as RIVUDAZU_OK without video up, are listed as good for another.
// Nothing here calls the library's exports under test; the caller passes in what it sampled before
// the call.
struct ResultTable {
    // An empty list switches the list check off: CheckResult then accepts whatever passed the
    // state rules.
    std::vector<DWORD> codes;
    bool boardStatus;   // a status of the board driver may come back unchanged
    bool needsVideoUp;  // VERR_NOT_INITIALIZED, and nothing else, without a capture window
};

// The tables are function statics, built on the first call and alive to the end of the program, so
// the returned reference stays valid. Exports with the same set of results share one table.
const ResultTable &TableOf(Export which)
{
    static const ResultTable kNone = {{}, false, false};
    static const ResultTable kInit = {{RIVUDAZU_OK, VERR_PARENT_WINDOW, VERR_BOARD_NOT_OPEN, VERR_CAPTURE_WINDOW,
                                       VERR_DRIVER_CONNECT, VERR_NO_DRIVER_RESPONSE, VERR_GET_FORMAT, VERR_SET_FORMAT,
                                       VERR_PREVIEW_AT_INIT, VERR_BAD_SOURCE, TVERR_SOURCE, VERR_BOARD_CALL},
                                      true,
                                      false};
    // With one code and no board status allowed, these exports have no way to report a failure,
    // not even when called before InitKeloVideo.
    static const ResultTable kAlwaysOk = {{RIVUDAZU_OK}, false, false};
    // These are plain 0 and 1, not result codes; CheckResult narrows down further when 0 may come
    // back.
    static const ResultTable kColorKey = {{0, 1}, false, false};
    static const ResultTable kGeometry = {
        {RIVUDAZU_OK, VERR_NOT_INITIALIZED, VERR_GET_FORMAT, VERR_SET_FORMAT}, false, true};
    static const ResultTable kOverlay = {
        {RIVUDAZU_OK, VERR_NOT_INITIALIZED, VERR_GET_CAPS, VERR_NO_OVERLAY, VERR_OVERLAY_SWITCH}, false, true};
    static const ResultTable kPreview = {
        {RIVUDAZU_OK, VERR_NOT_INITIALIZED, VERR_PREVIEW_RATE, VERR_PREVIEW_MODE}, false, true};
    static const ResultTable kDisable = {{RIVUDAZU_OK, VERR_NOT_INITIALIZED, VERR_PREVIEW_MODE}, false, true};
    static const ResultTable kGrab = {
        {RIVUDAZU_OK, VERR_NOT_INITIALIZED, VERR_GRAB_FRAME, VERR_CLIPBOARD_COPY}, false, true};
    // This call may be made without video up, so VERR_NOT_INITIALIZED is not listed and would be
    // reported.
    static const ResultTable kDriver = {{RIVUDAZU_OK, VERR_CAPTURE_WINDOW, VERR_DRIVER_CONNECT, VERR_NO_DRIVER_RESPONSE,
                                         VERR_GET_FORMAT, VERR_SET_FORMAT, VERR_PREVIEW_AT_INIT, TVERR_SOURCE,
                                         VERR_BOARD_NOT_OPEN, VERR_BOARD_CALL, VERR_NOT_TUNER_SOURCE},
                                        true,
                                        false};
    static const ResultTable kSource = {
        {RIVUDAZU_OK, VERR_NOT_INITIALIZED, VERR_BAD_SOURCE, TVERR_SOURCE, VERR_BOARD_NOT_OPEN, VERR_BOARD_CALL},
        true,
        true};
    static const ResultTable kChannel = {
        {RIVUDAZU_OK, VERR_NOT_INITIALIZED, VERR_NOT_TUNER_SOURCE, TVERR_CHANNEL, VERR_BOARD_NOT_OPEN, VERR_BOARD_CALL},
        true,
        true};
    static const ResultTable kMute = {{RIVUDAZU_OK, TVERR_MUTE, VERR_BOARD_NOT_OPEN, VERR_BOARD_CALL}, true, false};
    static const ResultTable kPicture = {{RIVUDAZU_OK, VERR_BOARD_NOT_OPEN, VERR_BOARD_CALL}, true, false};
    static const ResultTable kSync = {
        {RIVUDAZU_OK, VERR_NOT_INITIALIZED, VERR_BOARD_NOT_OPEN, VERR_BOARD_CALL}, true, true};
    // The two board codes are listed but boardStatus is false: a raw driver status coming back
    // from this export is reported.
    static const ResultTable kSizes = {{RIVUDAZU_OK, VERR_BOARD_NOT_OPEN, VERR_BOARD_CALL}, false, false};

    switch (which) {
    case Export::InitKeloVideo:
        return kInit;
    case Export::DeInitKeloVideo:
    case Export::SetKeloToResizeNow:
        return kAlwaysOk;
    case Export::SetKeloVideoColorKey:
        return kColorKey;
    case Export::SetKeloWindowSize:
    case Export::SetKeloWindowPos:
        return kGeometry;
    case Export::SetKeloOverlayModeOn:
        return kOverlay;
    case Export::SetKeloPreviewModeOn:
    case Export::SetKeloPreviewRate:
        return kPreview;
    case Export::SetKeloVideoDisable:
        return kDisable;
    case Export::StartKeloFrameGrab:
        return kGrab;
    case Export::SetKeloVideoDriver:
        return kDriver;
    case Export::SetKeloVideoSource:
        return kSource;
    case Export::SetKeloVideoChannel:
        return kChannel;
    case Export::SetKeloAudioMuteOn:
        return kMute;
    case Export::SetKeloVideoBrightness:
    case Export::SetKeloVideoContrast:
    case Export::SetKeloVideoHue:
    case Export::SetKeloVideoSaturation:
        return kPicture;
    case Export::IsSourceSyncd:
        return kSync;
    case Export::GetKeloVideoSizesBitmap:
        return kSizes;
    // An export added to the enum without a case here lands in kNone too, and its results go
    // unchecked.
    default:
        return kNone;  // the getters return handles or numbers: checked by the runner
    }
}

// Names the same four exports that TableOf maps to kPicture; a new picture control has to go into
// both places, or the plug-in rule in CheckResult misses it.
bool IsPictureControl(Export which)
{
    return which == Export::SetKeloVideoBrightness || which == Export::SetKeloVideoContrast ||
           which == Export::SetKeloVideoHue || which == Export::SetKeloVideoSaturation;
}

// Keeps the low 16 bits of a result: 0x70044014 becomes 0x4014. Comparing low halves also catches
// a refusal whose high half differs.
const DWORD kLowHalf = 0xFFFFu;

}  // namespace

std::string ResultText(DWORD result)
{
    char number[16];
    std::snprintf(number, sizeof number, "0x%08lX", static_cast<unsigned long>(result));
    const char *name = RivudazuResultName(result);
    return name ? std::string(name) + " (" + number + ")" : std::string(number) + " (not a library code)";
}

std::string CheckResult(Export which, DWORD result, const CallContext &context)
{
    const ResultTable &table = TableOf(which);
    const std::string got = std::string(ExportName(which)) + " returned " + ResultText(result);

    // Documented for every export that uses the windows or devices, for a
    // call from a thread that does not own them; the sessions make every
    // call on the thread that owns the host window, so it never comes back.
    if (result == VERR_WRONG_THREAD && !table.codes.empty()) return got + " on the thread that owns the windows";

    if (table.needsVideoUp && !context.videoUp) {
        if (result != VERR_NOT_INITIALIZED) return got + " without video up (expected VERR_NOT_INITIALIZED)";
        return "";
    }
    if (which == Export::InitKeloVideo && !context.hostArgIsWindow && result != VERR_PARENT_WINDOW)
        return got + " for a host window that is not a window (expected VERR_PARENT_WINDOW)";
    if (IsPictureControl(which) && context.pluginLoaded && result != RIVUDAZU_OK)
        return got + " on the plug-in route (expected 0 whatever the plug-in answers)";
    if (which == Export::SetKeloVideoColorKey && result == 0 && (context.args[0] & 0xFF000000u) == 0)
        return got + " for an RGB key (0 is for a palette-index key without a device context)";
    // Only the channel step's refusal counts as 0; on the board route the
    // source step passes the driver's status on unchanged, whatever its low
    // half, so the rule can be checked only where the plug-in answers.
    if (which == Export::SetKeloVideoDriver && context.pluginLoaded &&
        (result & kLowHalf) == (TVERR_CHANNEL & kLowHalf))
        return got + ": a refused channel (low half 0x3003) counts as 0";
    if (which == Export::SetKeloPreviewRate && static_cast<LONG>(context.args[0]) <= 0 && result != VERR_PREVIEW_RATE)
        return got + " for a rate of 0 or below (expected VERR_PREVIEW_RATE)";

    if (table.codes.empty()) return "";
    for (DWORD code : table.codes)
        if (result == code) return "";
    if (table.boardStatus && !context.pluginLoaded && context.boardStatuses && context.boardStatuses->count(result))
        return "";
    if (table.boardStatus && which == Export::InitKeloVideo && context.boardStatuses &&
        context.boardStatuses->count(result))
        return "";  // the final status check asks the board even when the plug-in answered the rest
    return got + ", which it does not document";
}

}  // namespace fuzz
