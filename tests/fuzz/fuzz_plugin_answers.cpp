// fuzz_plugin_answers.cpp - the TV control plug-in's answers: any SetTVParam
// return value, in any order, to every setter and to the bring-up and the
// driver switch that call it, with the plug-in loaded, freed and loaded again.
#include "tests/fuzz/fuzz_session.h"

#include "testdevices/capture_model.h"
#include "testdevices/plugin_model.h"

namespace {

// Runs a fuzz-chosen sequence of at most 24 exported calls against the library while a scripted
// plug-in answers its SetTVParam calls. The first input byte picks the plug-in variant, and the
// registry names plug-in and driver before the library is loaded. Each step then reads a selector,
// an argument and up to four answers, queues the answers and makes the call. The result is
// compared with a prediction drawn from the state sampled before the call and from the calls the
// plug-in logged during it.
const int kMostCalls = 24;
const size_t kMostAnswersPerCall = 4;

// The selector byte is reduced modulo EXPORT_COUNT, so that entry must stay last. BRIGHTNESS to
// SATURATION must stay adjacent and in the order of kPictures, which is indexed by the distance
// from BRIGHTNESS: selector 17 gives 17 % 11 = 6, HUE, and row 6 - 4 = 2.
enum Export : uint8_t {
    INIT,
    SOURCE,
    CHANNEL,
    MUTE,
    BRIGHTNESS,
    CONTRAST,
    HUE,
    SATURATION,
    IN_SYNC,
    DRIVER,
    DEINIT,
    EXPORT_COUNT
};

// The plug-in's input code for each host input code.
const LONG kPluginInputs[] = {TVINPUT_BASEBAND_COMPOSITE, TVINPUT_TUNER_ANTENNA, TVINPUT_BASEBAND_CAMERA,
                              TVINPUT_BASEBAND_SVIDEO, TVINPUT_TUNER_CABLE};

struct PictureExport {
    const char *name;
    RIVUDAZU_RESULT (WINAPI *host::Library::*call)(LONG);
    LONG param;
};
const PictureExport kPictures[] = {
    {"SetKeloVideoBrightness", &host::Library::SetKeloVideoBrightness, TVPARAM_BRIGHTNESS},
    {"SetKeloVideoContrast", &host::Library::SetKeloVideoContrast, TVPARAM_CONTRAST},
    {"SetKeloVideoHue", &host::Library::SetKeloVideoHue, TVPARAM_HUE},
    {"SetKeloVideoSaturation", &host::Library::SetKeloVideoSaturation, TVPARAM_SATURATION},
};

// Three of the four selector values give 0, 1 or -1 and use one input byte; the fourth reads four
// more bytes for any 32-bit answer. The checks below take 0 as acceptance and every other value as
// a refusal.
LONG AnAnswer(fuzz::Input &input)
{
    switch (input.Byte() % 4) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 2:
        return -1;
    default:
        return static_cast<LONG>(input.Dword());
    }
}

// The calls one export made, which must be exactly `count`; the first one's id and value are checked.
const PluginCall *OnlyCall(const char *name, size_t before, size_t count, LONG id, LONG value)
{
    const std::vector<PluginCall> &calls = ThePlugin().calls;
    // The log grows over the whole session, so the caller passes its size from before the export
    // ran. A log of 5 entries before and 6 after means one call, found at index 5.
    if (calls.size() - before != count)
        fuzz::Fail("%s made %zu SetTVParam call(s), not %zu", name, calls.size() - before, count);
    // With a count of 0 the id and value are ignored and the result is null, so only callers that
    // asked for a call may use the pointer.
    if (count == 0) return nullptr;
    const PluginCall &call = calls[before];
    if (call.id != id || call.value != value)
        fuzz::Fail("%s sent SetTVParam(%d, %d), not (%d, %d)", name, call.id, call.value, id, value);
    // The pointer leads into the plug-in's own log vector, so use it before another export can add
    // an entry.
    return &call;
}

void ExpectExactly(const char *name, DWORD got, DWORD expected)
{
    if (got != expected) fuzz::Fail("%s returned 0x%08X, expected 0x%08X", name, got, expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input input(data, size);
    fuzz::Session session;

    const uint8_t setup = input.Byte();
    const PluginModel::Variant variant =
        (setup & 1) ? PluginModel::Variant::SetTVParamOnly : PluginModel::Variant::Full;
    const std::string name = ThePlugin().Install(variant);
    // Both values are written before LoadLibrary, which takes the baseline for the configuration
    // writes that End later charges to the library.
    host::SetRegistryString(HKEY_LOCAL_MACHINE, host::kTvControlKey, "TVControlDLL", name);
    host::SetRegistryString(HKEY_LOCAL_MACHINE, host::kDriversKey, "CaptureDescription",
                            CaptureModel::kStandardDriverName);
    session.LoadLibrary();
    session.OpenHostWindow();

    // Input is only tested between steps. One that runs out inside a step still completes it, with
    // zeros for the rest; an empty input just loads and ends the session.
    for (int step = 0; step < kMostCalls && !input.Empty(); ++step) {
        const uint8_t op = input.Byte();
        const DWORD argument = input.Dword();
        const size_t answers = input.Byte() % (kMostAnswersPerCall + 1);
        // Answers the previous step queued but did not use are dropped, so each step is served
        // only by its own.
        ThePlugin().queuedAnswers.clear();
        for (size_t i = 0; i < answers; ++i) ThePlugin().queuedAnswers.push_back(AnAnswer(input));

        // Both states are sampled before the call, because bring-up and shutdown change them and
        // the predictions depend on what the export found on entry.
        const bool serving = ThePlugin().Loaded(name);
        const bool up = session.lib.GetKeloCaptureWindow() != nullptr;
        const size_t before = ThePlugin().calls.size();
        const char *callName = "?";
        switch (op % EXPORT_COUNT) {
        case INIT: {
            callName = "InitKeloVideo";
            // The modulus lets through exactly one source beyond the valid range, VS_TUNER_CABLE +
            // 1.
            const DWORD source = argument % (VS_TUNER_CABLE + 2);
            const DWORD result = session.lib.InitKeloVideo(session.hostWindow, 0, 0, 32, 24, source, 0, 0,
                                                           static_cast<LONG>(argument >> 8));
            // Mute, input, channel and hue refusals other than the input's are only traced.
            DWORD expected = 0;
            // With video already up the expected result stays 0, whatever the source or the
            // answers.
            if (!up) {
                // Bring-up may make several calls, so the log is searched for a refused input
                // selection. The bad source test comes second and overrides that result.
                const std::vector<PluginCall> &calls = ThePlugin().calls;
                for (size_t i = before; i < calls.size(); ++i)
                    if (calls[i].id == TVPARAM_VIDEO_INPUT && calls[i].answer != 0) expected = TVERR_SOURCE;
                if (source > VS_TUNER_CABLE) expected = VERR_BAD_SOURCE;
            }
            ExpectExactly(callName, result, expected);
            break;
        }
        case SOURCE: {
            callName = "SetKeloVideoSource";
            const DWORD source = argument % (VS_TUNER_CABLE + 3);
            const DWORD result = session.lib.SetKeloVideoSource(source);
            if (!up) {
                ExpectExactly(callName, result, VERR_NOT_INITIALIZED);
                OnlyCall(callName, before, 0, 0, 0);
            } else if (source > VS_TUNER_CABLE) {
                ExpectExactly(callName, result, VERR_BAD_SOURCE);
                OnlyCall(callName, before, 0, 0, 0);
            } else {
                // The range test above keeps the index within kPluginInputs. One call must carry
                // the translated input code, and a non-zero answer must come back as TVERR_SOURCE.
                const PluginCall *call = OnlyCall(callName, before, 1, TVPARAM_VIDEO_INPUT, kPluginInputs[source]);
                ExpectExactly(callName, result, call->answer ? TVERR_SOURCE : 0);
            }
            break;
        }
        case CHANNEL: {
            callName = "SetKeloVideoChannel";
            const LONG channel = static_cast<LONG>(argument);
            const DWORD result = session.lib.SetKeloVideoChannel(channel);
            // The current source is not tracked here, so the log decides: no call means the
            // library turned the request down itself, and the reason depends on whether video was
            // up.
            if (ThePlugin().calls.size() == before) {
                ExpectExactly(callName, result, up ? VERR_NOT_TUNER_SOURCE : VERR_NOT_INITIALIZED);
            } else {
                const PluginCall *call = OnlyCall(callName, before, 1, TVPARAM_CHANNEL, channel);
                ExpectExactly(callName, result, call->answer ? TVERR_CHANNEL : 0);
            }
            break;
        }
        case MUTE: {
            callName = "SetKeloAudioMuteOn";
            const DWORD result = session.lib.SetKeloAudioMuteOn(argument);
            // Mute is judged by whether the plug-in is loaded, not by whether video is up.
            if (!serving) {
                // No plug-in loaded and, with one configured, no board device either.
                ExpectExactly(callName, result, VERR_BOARD_NOT_OPEN);
                OnlyCall(callName, before, 0, 0, 0);
            } else {
                const PluginCall *call =
                    OnlyCall(callName, before, 1, TVPARAM_AUDIO, argument ? TVAUDIO_QUIET : TVAUDIO_SOUND);
                ExpectExactly(callName, result, call->answer ? TVERR_MUTE : 0);
            }
            break;
        }
        case BRIGHTNESS:
        case CONTRAST:
        case HUE:
        case SATURATION: {
            const PictureExport &picture = kPictures[op % EXPORT_COUNT - BRIGHTNESS];
            callName = picture.name;
            const LONG value = static_cast<LONG>(argument);
            // The table holds pointers to function pointer members of the library structure. The
            // inner parentheses are needed because a call binds tighter than the member access.
            const DWORD result = (session.lib.*picture.call)(value);
            // A refusal on this route is only traced: the host is told 0.
            ExpectExactly(callName, result, serving ? 0 : VERR_BOARD_NOT_OPEN);
            OnlyCall(callName, before, serving ? 1 : 0, picture.param, value);
            break;
        }
        case IN_SYNC: {
            callName = "IsSourceSyncd";
            // Starting at -1 exposes a flag that was left unwritten, since 0 is expected even when
            // video is down.
            LONG flag = -1;
            const DWORD result = session.lib.IsSourceSyncd(&flag);
            ExpectExactly(callName, result, up ? 0 : VERR_NOT_INITIALIZED);
            if (flag != (up ? 1 : 0)) fuzz::Fail("IsSourceSyncd flag %d", flag);
            OnlyCall(callName, before, 0, 0, 0);
            break;
        }
        case DRIVER: {
            callName = "SetKeloVideoDriver";
            // The index runs from -1 to 2, so it also covers a negative one: argument 7 gives 3 -
            // 1 = 2.
            const DWORD result = session.lib.SetKeloVideoDriver(static_cast<LONG>(argument % 4) - 1);
            fuzz::ExpectResult(callName, result,
                               {0, VERR_DRIVER_CONNECT, VERR_CAPTURE_WINDOW, TVERR_SOURCE, VERR_NOT_TUNER_SOURCE,
                                VERR_BOARD_NOT_OPEN});
            // The number of calls and their answers are left open here; only input and channel may
            // be sent during a switch.
            const std::vector<PluginCall> &calls = ThePlugin().calls;
            for (size_t i = before; i < calls.size(); ++i)
                if (calls[i].id != TVPARAM_VIDEO_INPUT && calls[i].id != TVPARAM_CHANNEL)
                    fuzz::Fail("SetKeloVideoDriver sent SetTVParam(%d, %d)", calls[i].id, calls[i].value);
            break;
        }
        case DEINIT:
            callName = "DeInitKeloVideo";
            // Shutdown must return 0 even when nothing is up, and must release the plug-in without
            // sending it a parameter.
            ExpectExactly(callName, session.lib.DeInitKeloVideo(), 0);
            if (ThePlugin().Loaded(name)) fuzz::Fail("the plug-in is still loaded after DeInitKeloVideo");
            OnlyCall(callName, before, 0, 0, 0);
            break;
        }
        session.CheckNothingHeld(callName);
    }
    session.End();
    return 0;
}
