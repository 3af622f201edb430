// controls_command.cpp - "controls": the five inputs and the tuner and
// picture controls, with what each takes, what it starts from and the back
// end that serves it, by the library's own rules; with the test devices also
// what the devices hold after a bring-up.
#include "core/config_rules.h"
#include "core/result_code.h"
#include "tools/rivudazu-ctl/commands.h"
#include "tools/rivudazu-ctl/config_values.h"
#include "tools/rivudazu-ctl/json_writer.h"
#include "tools/rivudazu-ctl/library_session.h"
#include "tools/rivudazu-ctl/report_text.h"
#include "tuner/control_rules.h"
#include "tuner/plugin_protocol.h"

#include <climits>
#include <cstdio>

namespace {

const char kHelp[] =
    "usage: rivudazu-ctl controls [--json] [--test-devices [--fault NAME]...]\n"
    "Lists the inputs and the tuner and picture controls: the export that sets\n"
    "each, the values it takes, what it starts from, what the back end receives,\n"
    "and which back end serves them (the TV control plug-in or the board driver),\n"
    "as the library chooses it from the configuration (a plug-in that cannot be\n"
    "loaded from here, or has no SetTVParam, leaves the board driver serving).\n"
    "The channel range is the library's own answer (GetKeloMinChannel,\n"
    "GetKeloMaxChannel).\n"
    "  --test-devices  brings video up with the test devices (cable input) and\n"
    "                  shows what they hold now, and the back end that served\n";

struct Input {
    DWORD code;
    const char *name;
    const char *what;
};

#define RIVUDAZU_CTL_INPUT(code, what) \
    {                                  \
        code, #code, what              \
    }
const Input kInputs[] = {
    RIVUDAZU_CTL_INPUT(VS_BASEBAND_COMPOSITE, "composite video"),
    RIVUDAZU_CTL_INPUT(VS_TUNER_ANTENNA, "tuner, antenna"),
    RIVUDAZU_CTL_INPUT(VS_BASEBAND_CAMERA, "camera"),
    RIVUDAZU_CTL_INPUT(VS_BASEBAND_SVIDEO, "S-video"),
    RIVUDAZU_CTL_INPUT(VS_TUNER_CABLE, "tuner, cable"),
};
#undef RIVUDAZU_CTL_INPUT
static_assert(sizeof kInputs / sizeof kInputs[0] == LAST_VIDEO_SOURCE + 1, "one line per input");

const char *PluginInputName(TVInput input)
{
    switch (input) {
    case TVINPUT_BASEBAND_COMPOSITE:
        return "TVINPUT_BASEBAND_COMPOSITE";
    case TVINPUT_BASEBAND_SVIDEO:
        return "TVINPUT_BASEBAND_SVIDEO";
    case TVINPUT_BASEBAND_CAMERA:
        return "TVINPUT_BASEBAND_CAMERA";
    case TVINPUT_TUNER_CABLE:
        return "TVINPUT_TUNER_CABLE";
    case TVINPUT_TUNER_ANTENNA:
        return "TVINPUT_TUNER_ANTENNA";
    }
    return "?";
}

// The host values whose board value fits the 16 bits the board receives,
// found by asking the library's own conversion.
struct Range {
    long minimum;
    long maximum;
};

Range BoardRange(PictureControl control)
{
    const auto fits = [control](long value) {
        const LONG board = static_cast<LONG>(BoardPictureValue(control, static_cast<LONG>(value)));
        return board >= SHRT_MIN && board <= SHRT_MAX;
    };
    // Every conversion is at most a halving: the ends lie within 2^17.
    const long span = 1L << 18;
    Range range = {0, 0};
    for (long value = -span; value <= span; ++value)
        if (fits(value)) {
            range.minimum = value;
            break;
        }
    for (long value = span; value >= -span; --value)
        if (fits(value)) {
            range.maximum = value;
            break;
        }
    return range;
}

struct Control {
    std::string id;          // "hue"
    std::string exportName;  // "SetKeloVideoHue"
    std::string range;       // for people
    long minimum, maximum;   // the range in numbers (both 0 when it is none)
    bool hasRange;
    std::string start;  // what it starts from
    bool hasDefault;
    long defaultValue;
    std::string received;  // what the back end receives
    bool hasNow = false;   // with the test devices
    long now = 0;
    std::string nowText;
};

// What the board receives for one picture control, said by its conversion
// of two values (the library's rule, not a copy of it).
std::string BoardReceives(PictureControl control)
{
    const LONG a = static_cast<LONG>(BoardPictureValue(control, 0));
    const LONG b = static_cast<LONG>(BoardPictureValue(control, 200));
    if (a == 0 && b == 200) return "the value";
    if (a == 0 && b == 100) return "the value halved (toward zero)";
    if (b - a == 200) return "the value - " + std::to_string(-a);
    return "?";
}

Control Picture(const char *id, const char *exportName, PictureControl control, bool board, bool isHue)
{
    Control c;
    c.id = id;
    c.exportName = exportName;
    if (board) {
        const Range range = BoardRange(control);
        c.minimum = range.minimum;
        c.maximum = range.maximum;
        c.hasRange = true;
        c.range = std::to_string(range.minimum) + " to " + std::to_string(range.maximum) +
                  " reach the board whole (it takes 16 bits); the library checks none";
        c.received = "board: " + BoardReceives(control);
    } else {
        c.minimum = LONG_MIN;
        c.maximum = LONG_MAX;
        c.hasRange = true;
        c.range = "any 32-bit number, passed on unchanged; a refusal is only traced (the result is 0)";
        c.received = "plug-in: the value";
    }
    c.hasDefault = isHue;
    c.defaultValue = isHue ? HUE_CENTRE : 0;
    c.start = isHue ? std::to_string(HUE_CENTRE) + ": InitKeloVideo sets it (the board's 0)"
                    : "none: the library sets none, the device keeps its own";
    return c;
}

std::vector<Control> Controls(bool board, long minChannel, long maxChannel)
{
    std::vector<Control> controls;
    Control input;
    input.id = "input";
    input.exportName = RIVUDAZU_CTL_EXPORT_NAME(SetKeloVideoSource);
    input.minimum = 0;
    input.maximum = static_cast<long>(LAST_VIDEO_SOURCE);
    input.hasRange = true;
    input.range =
        "0 to " + std::to_string(LAST_VIDEO_SOURCE) + " (the inputs above); higher: " + ResultName(VERR_BAD_SOURCE);
    input.hasDefault = false;
    input.defaultValue = 0;
    input.start = "InitKeloVideo's input";
    input.received = board ? "board: the input code" : "plug-in: the input's plug-in code (above)";
    controls.push_back(input);

    Control channel;
    channel.id = "channel";
    channel.exportName = RIVUDAZU_CTL_EXPORT_NAME(SetKeloVideoChannel);
    channel.hasRange = minChannel >= 0 && maxChannel >= 0;
    channel.minimum = minChannel;
    channel.maximum = maxChannel;
    channel.range = channel.hasRange ? std::to_string(minChannel) + " to " + std::to_string(maxChannel) +
                                           " (GetKeloMinChannel, GetKeloMaxChannel; not checked by the "
                                           "library), on a tuner input only"
                                     : "unknown: Rivudazu.dll could not be asked";
    channel.hasDefault = false;
    channel.defaultValue = 0;
    channel.start = "InitKeloVideo's channel, when it gives one";
    channel.received = board ? "board: the low 16 bits of the channel" : "plug-in: the channel";
    controls.push_back(channel);

    Control mute;
    mute.id = "mute";
    mute.exportName = RIVUDAZU_CTL_EXPORT_NAME(SetKeloAudioMuteOn);
    mute.hasRange = true;
    mute.minimum = 0;
    mute.maximum = 1;
    mute.range = "0 sounds, any other value mutes";
    mute.hasDefault = true;
    mute.defaultValue = AUDIO_MUTED;
    mute.start = "muted: InitKeloVideo mutes";
    mute.received =
        board ? "board: the flag (low 16 bits 0 but not 0: 1)"
              : "plug-in: " + std::to_string(TVAUDIO_QUIET) + " quiet, " + std::to_string(TVAUDIO_SOUND) + " sound";
    controls.push_back(mute);

    controls.push_back(
        Picture("brightness", RIVUDAZU_CTL_EXPORT_NAME(SetKeloVideoBrightness), PICTURE_BRIGHTNESS, board, false));
    controls.push_back(
        Picture("contrast", RIVUDAZU_CTL_EXPORT_NAME(SetKeloVideoContrast), PICTURE_CONTRAST, board, false));
    controls.push_back(Picture("hue", RIVUDAZU_CTL_EXPORT_NAME(SetKeloVideoHue), PICTURE_HUE, board, true));
    controls.push_back(
        Picture("saturation", RIVUDAZU_CTL_EXPORT_NAME(SetKeloVideoSaturation), PICTURE_SATURATION, board, false));

    Control sync;
    sync.id = "sync";
    sync.exportName = RIVUDAZU_CTL_EXPORT_NAME(IsSourceSyncd);
    sync.hasRange = false;
    sync.minimum = sync.maximum = 0;
    sync.range = "read only: 1 in sync, 0 not";
    sync.hasDefault = false;
    sync.defaultValue = 0;
    sync.start = "-";
    sync.received = board ? "board: asked, its reply is the flag" : "plug-in: not asked, the flag is 1";
    controls.push_back(sync);
    return controls;
}

void SetNow(std::vector<Control> &controls, const DeviceControls &devices)
{
    for (Control &c : controls) {
        long value = 0;
        std::string text;
        if (c.id == "input") {
            value = devices.input;
            text = devices.input < 0 ? "none received yet"
                   : devices.input <= static_cast<int>(LAST_VIDEO_SOURCE)
                       ? std::to_string(devices.input) + " " + kInputs[devices.input].name
                       : std::to_string(devices.input);
        } else if (c.id == "channel") {
            value = devices.channel;
            text = devices.channel ? std::to_string(devices.channel) : "none received yet";
        } else if (c.id == "mute") {
            value = devices.muted;
            text = devices.muted ? "muted" : "sounding";
        } else if (c.id == "sync") {
            value = devices.inSync;
            text = devices.inSync ? "in sync" : "not in sync";
        } else {
            value = c.id == "brightness" ? devices.brightness
                    : c.id == "contrast" ? devices.contrast
                    : c.id == "hue"      ? devices.hue
                                         : devices.saturation;
            text = std::to_string(value);
        }
        c.hasNow = true;
        c.now = value;
        c.nowText = text;
    }
}

std::string ConfiguredPlugin()
{
    return PluginConfigured() ? InspectValue(*FindConfigValue(CONFIG_TVCONTROL_DLL), -1).inForce.value : "";
}

// What keeps the plug-in from serving when the library loads it by that name
// (in this process, so from the tool's directory first), or "".
std::string PluginRefusal(const std::string &plugin)
{
    HMODULE module = LoadLibraryA(plugin.c_str());
    if (!module) return "cannot be loaded (error " + std::to_string(GetLastError()) + ")";
    const bool serves = GetProcAddress(module, PROC_SET_TV_PARAM) != nullptr;
    FreeLibrary(module);
    return serves ? "" : std::string("has no ") + PROC_SET_TV_PARAM;
}

}  // namespace

int RunControls(Arguments &arguments)
{
    const CommonOptions options = arguments.TakeCommonOptions(true, true);
    if (options.help) {
        std::printf("%s  --fault NAME (with --test-devices, repeatable):\n%s", kHelp, FaultHelp().c_str());
        return EXIT_OK;
    }
    arguments.ExpectEnd();
    PrepareTestDevices(options);

    const std::string plugin = ConfiguredPlugin();
    long minChannel = -1, maxChannel = -1;
    DeviceControls devices = {};
    DWORD bringUp = RIVUDAZU_OK;
    bool haveDevices = false;
    std::string refusal;  // why the configured plug-in does not serve
    if (options.testDevices) {
        LibrarySession session(true);
        if (!session.Loaded()) throw RunError(session.LoadError());
        const RivudazuExports &lib = session.Exports();
        HWND host = session.HostWindow();
        if (!host) throw RunError("the tool could not make its own host window");
        bringUp = lib.InitKeloVideo(host, 0, 0, kBringUpWidth, kBringUpHeight, VS_TUNER_CABLE, 0, 0, 0);
        LibrarySession::PumpMessages();
        minChannel = static_cast<long>(lib.GetKeloMinChannel());
        maxChannel = static_cast<long>(lib.GetKeloMaxChannel());
        const std::string failure = ReadDeviceControls(devices);
        lib.DeInitKeloVideo();
        LibrarySession::PumpMessages();
        if (!failure.empty()) throw RunError(failure);
        haveDevices = true;
        if (!plugin.empty() && !devices.pluginServes) {
            refusal = PluginRefusal(plugin);
            if (refusal.empty()) refusal = "did not serve";
        }
    } else {
        const ChannelLimits limits = AskChannelLimits();
        minChannel = limits.minimum;
        maxChannel = limits.maximum;
        if (!plugin.empty()) refusal = PluginRefusal(plugin);
    }
    const bool board = plugin.empty() || !refusal.empty();
    const std::string backEnd = plugin.empty()    ? "the board driver (no " CONFIG_TVCONTROL_DLL " configured)"
                                : refusal.empty() ? "the plug-in \"" + plugin + "\" (" CONFIG_TVCONTROL_DLL ")"
                                                  : "the board driver (the plug-in \"" + plugin + "\" " + refusal + ")";
    std::vector<Control> controls = Controls(board, minChannel, maxChannel);
    if (haveDevices) SetNow(controls, devices);

    if (options.json) {
        JsonArray inputs;
        for (const Input &input : kInputs) {
            JsonObject item;
            item.AddNumber("source", input.code).AddString("name", input.name).AddString("input", input.what);
            item.AddBool("tuner", IsTunerSource(input.code));
            item.AddNumber("pluginCode", PLUGIN_INPUT_OF_SOURCE[input.code]);
            item.AddString("pluginName", PluginInputName(PLUGIN_INPUT_OF_SOURCE[input.code]));
            inputs.Add(item.Text());
        }
        JsonArray list;
        for (const Control &c : controls) {
            JsonObject item;
            item.AddString("control", c.id).AddString("export", c.exportName);
            if (c.hasRange)
                item.AddNumber("minimum", c.minimum).AddNumber("maximum", c.maximum);
            else
                item.AddNull("minimum").AddNull("maximum");
            item.AddString("range", c.range);
            if (c.hasDefault)
                item.AddNumber("default", c.defaultValue);
            else
                item.AddNull("default");
            item.AddString("start", c.start).AddString("received", c.received);
            if (c.hasNow) item.AddNumber("now", c.now).AddString("nowText", c.nowText);
            list.Add(item.Text());
        }
        JsonObject out;
        out.AddBool("testDevices", options.testDevices);
        if (options.testDevices) {
            JsonObject result;
            result.AddResultCode("code", bringUp).AddString("name", ResultName(bringUp));
            out.Add("bringUp", result.Text());
        }
        out.AddString("backEnd", board ? "board" : "plugin").AddString("backEndText", backEnd);
        if (plugin.empty())
            out.AddNull("plugin");
        else
            out.AddString("plugin", plugin);
        out.Add("inputs", inputs.Text()).Add("controls", list.Text());
        std::printf("%s\n", out.Text().c_str());
        return EXIT_OK;
    }

    if (options.testDevices) {
        std::printf("%s\n", kTestDevicesBanner);
        std::printf("InitKeloVideo(hidden window, 0, 0, %ld, %ld, cable, slot 0, 0, no channel) -> %s\n\n",
                    static_cast<long>(kBringUpWidth), static_cast<long>(kBringUpHeight), ResultText(bringUp).c_str());
    }
    std::printf("inputs (SetKeloVideoSource, InitKeloVideo):\n");
    std::printf("  code  %-22s %-16s %-7s the plug-in receives\n", "name", "input", "tuner");
    for (const Input &input : kInputs) {
        const TVInput pluginInput = PLUGIN_INPUT_OF_SOURCE[input.code];
        std::printf("  %-5lu %-22s %-16s %-7s %s (%ld)\n", static_cast<unsigned long>(input.code), input.name,
                    input.what, IsTunerSource(input.code) ? "yes" : "no", PluginInputName(pluginInput),
                    static_cast<long>(pluginInput));
    }
    std::printf("\ncontrols, served by %s:\n", backEnd.c_str());
    for (const Control &c : controls) {
        std::printf("  %-11s %s\n", c.id.c_str(), c.exportName.c_str());
        std::printf("      takes:     %s\n", c.range.c_str());
        std::printf("      starts:    %s\n", c.start.c_str());
        std::printf("      receives:  %s\n", c.received.c_str());
        if (c.hasNow) std::printf("      now:       %s\n", c.nowText.c_str());
    }
    return EXIT_OK;
}
