// demo_host.cpp - a scripted viewing session on the simulated Windows, with
// the test devices standing in for the board, the capture driver and the
// plug-in.  Prints every call with its arguments and its result by name, the
// trace as it comes, and what the devices received; writes a PNG of the host
// window as a viewer would see it.  The devices are configured, scripted and
// read back through the kit's interface alone (rivudazu_testdevices.h), as a
// host's own test would; the harness loads the library on the simulated
// Windows.
#include "examples/demo_host/host_picture.h"
#include "examples/demo_host/png_file.h"
#include "examples/demo_host/session_script.h"
#include "harness/host.h"

#include <rivudazu_testdevices.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Options {
    bool plugin = false;         // --route plugin
    bool trace = true;           // --trace off
    bool noDriver = false;       // --no-driver
    bool noOverlay = false;      // --no-overlay
    bool pluginRefuses = false;  // --plugin-refuses
    bool dump = false;           // --dump
    std::string script;          // --script FILE
    std::string pngDirectory;    // --png-dir DIR
};

const char *kUsage =
    "usage: demo_host [--route board|plugin] [--trace on|off] [--no-driver] [--no-overlay]\n"
    "                 [--plugin-refuses] [--dump] [--script FILE] [--png-dir DIR] [--help]\n"
    "  --route          tuner and picture requests to the board driver (default) or a TV control plug-in\n"
    "  --trace          the library's trace on the debugger output (default on)\n"
    "  --no-driver      no capture driver answers to the configured description\n"
    "  --no-overlay     the capture device has no overlay (the library falls back to preview)\n"
    "  --plugin-refuses the plug-in refuses every request (with --route plugin)\n"
    "  --dump           at the end, everything the devices received as the kit's dump prints it\n"
    "  --png-dir DIR    where \"png FILE\" writes (default: the current directory)\n"
    "  --script FILE    run the session in FILE instead of the built-in one: one command per line,\n"
    "                   numbers decimal or 0x hexadecimal, \"#\" starts a comment; the commands:\n";

bool ParseOptions(int argc, char **argv, Options &options)
{
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](const char *name) -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "demo_host: %s needs a value\n", name);
                return "";
            }
            return argv[++i];
        };
        if (arg == "--route") {
            std::string route = value("--route");
            if (route != "board" && route != "plugin") return false;
            options.plugin = route == "plugin";
        } else if (arg == "--trace") {
            std::string trace = value("--trace");
            if (trace != "on" && trace != "off") return false;
            options.trace = trace == "on";
        } else if (arg == "--no-driver") {
            options.noDriver = true;
        } else if (arg == "--no-overlay") {
            options.noOverlay = true;
        } else if (arg == "--plugin-refuses") {
            options.pluginRefuses = true;
        } else if (arg == "--dump") {
            options.dump = true;
        } else if (arg == "--script") {
            options.script = value("--script");
            if (options.script.empty()) return false;
        } else if (arg == "--help" || arg == "-h") {
            std::printf("%s%s", kUsage, SessionCommandHelp());
            std::exit(0);
        } else if (arg == "--png-dir") {
            options.pngDirectory = value("--png-dir");
            if (options.pngDirectory.empty()) return false;
        } else {
            return false;
        }
    }
    return true;
}

std::string ResultText(DWORD result)
{
    char text[96];
    const char *name = RivudazuResultName(result);
    std::snprintf(text, sizeof text, "0x%08lX %s", static_cast<unsigned long>(result),
                  name ? name : "(board driver status)");
    return text;
}

// Prints what reached the debugger output and the devices since the last call.
class Observer {
public:
    void Flush()
    {
        std::vector<std::string> pieces = host::TracePieces();
        std::string pending;
        for (size_t i = tracePieces_; i < pieces.size(); ++i) pending += pieces[i];
        tracePieces_ = pieces.size();
        size_t start = 0;
        while (start < pending.size()) {
            size_t end = pending.find('\n', start);
            std::string line = pending.substr(start, end == std::string::npos ? std::string::npos : end - start);
            std::printf("      trace| %s\n", line.c_str());
            if (end == std::string::npos) break;
            start = end + 1;
        }
        int count = 0;
        RtdBoardCommands(nullptr, 0, &count);
        for (RTD_BOARD_COMMAND command; boardCommands_ < count && RtdBoardCommandAt(boardCommands_, &command) == RTD_OK;
             ++boardCommands_)
            std::printf("      board| command %d, parameter %lu (0x%lX)\n", command.commandId,
                        static_cast<unsigned long>(command.parameter), static_cast<unsigned long>(command.parameter));
        RtdPluginCalls(nullptr, 0, &count);
        for (RTD_PLUGIN_CALL call; pluginCalls_ < count && RtdPluginCallAt(pluginCalls_, &call) == RTD_OK;
             ++pluginCalls_)
            std::printf("     plugin| SetTVParam(%ld, %ld)\n", static_cast<long>(call.id),
                        static_cast<long>(call.value));
        RtdCaptureMessages(nullptr, 0, &count);
        for (RTD_CAPTURE_MESSAGE message;
             captureMessages_ < count && RtdCaptureMessageAt(captureMessages_, &message) == RTD_OK;
             ++captureMessages_) {
            const char *name = RtdCaptureMessageName(message.message);
            std::printf("    capture| %s (0x%04X), wParam %lu, lParam 0x%lX\n", name ? name : "message",
                        message.message, static_cast<unsigned long>(message.wParam),
                        static_cast<unsigned long>(message.lParam));
        }
    }

private:
    // How many records of each kind were printed already.
    size_t tracePieces_ = 0;
    int boardCommands_ = 0, pluginCalls_ = 0, captureMessages_ = 0;
};

// What the picture shows, written into the host's client area below the video.
void DrawLegend(RgbImage &image, const OverlayState &state)
{
    const uint32_t ink = 0x202020;
    int top = image.height - 112;
    DrawText(image, 16, top, "HOST WINDOW (DEMO HOST)", ink, 2);
    RTD_PICTURE_STATE picture;
    if (RtdGetPictureState(&picture) != RTD_OK) picture = RTD_PICTURE_STATE{-1, 0, 128, 128, 128, 128, 1, 0, 0};
    char line[96];
    std::snprintf(line, sizeof line, "VIDEO: %s  CH %ld  %s", PatternInputName(picture.input),
                  static_cast<long>(picture.channel),
                  state.overlayOn   ? "OVERLAY"
                  : state.previewOn ? "PREVIEW"
                                    : "NO PICTURE");
    DrawText(image, 16, top + 24, line, ink, 2);
    std::snprintf(line, sizeof line, "COLOUR KEY 0x%08lX", static_cast<unsigned long>(state.colorKey));
    DrawText(image, 16, top + 48, line, ink, 2);
    COLORREF key = state.colorKey;
    uint32_t rgb = ((key & 0xFF) << 16) | (key & 0xFF00) | ((key >> 16) & 0xFF);
    for (int y = top + 44; y < top + 66; ++y)
        for (int x = 296; x < 336; ++x) image.Set(x, y, rgb);
    DrawText(image, 16, top + 72,
             !state.videoShown ? "NO VIDEO WINDOW SHOWN"
             : state.overlayOn ? "THE BOARD OVERLAYS ITS PICTURE ON THE KEY"
             : state.previewOn ? "THE CAPTURE WINDOW SHOWS THE FRAMES"
                               : "NO OVERLAY: THE KEY SHOWS",
             ink, 2);
}

struct Session {
    host::Library lib;
    HWND hostWindow = nullptr;
    Observer observer;
    std::string pngDirectory;
    DWORD colorKey = 0;  // the library's key until the host sets one
    int failures = 0;

    void Report(const std::string &call, DWORD result)
    {
        std::printf("    %-44s -> %s\n", call.c_str(), ResultText(result).c_str());
        observer.Flush();
    }

    std::string Call(const char *name, const std::vector<long> &numbers)
    {
        std::string text = name;
        text += "(";
        for (size_t i = 0; i < numbers.size(); ++i) text += (i ? ", " : "") + std::to_string(numbers[i]);
        return text + ")";
    }

    void Picture(const std::string &file)
    {
        host::PumpMessages();
        OverlayState state;
        RTD_DEVICE_STATE devices;
        if (RtdGetDeviceState(&devices) == RTD_OK) {
            state.overlayOn = devices.overlayOn != 0;
            state.previewOn = devices.previewOn != 0;
        }
        state.colorKey = colorKey;
        const HWND parent = lib.GetKeloVideoParentWindow();
        state.videoShown = parent && IsWindow(parent) && IsWindowVisible(parent);
        RgbImage image =
            RenderHostWindow(hostWindow, lib.GetKeloVideoParentWindow(), lib.GetKeloCaptureWindow(), state);
        DrawLegend(image, state);
        std::string path = pngDirectory.empty() ? file : pngDirectory + "/" + file;
        if (WritePng(path, image)) {
            char *full = realpath(path.c_str(), nullptr);
            std::printf("    wrote %s (%d x %d): the host window, %s\n", full ? full : path.c_str(), image.width,
                        image.height,
                        !state.videoShown ? "no video window shown"
                        : state.overlayOn ? "the board's picture overlaid where the colour key shows"
                        : state.previewOn ? "the capture window showing frames (preview)"
                                          : "the video parent window in the colour key (no overlay)");
            std::free(full);
        } else
            ++failures;
    }

    void Run(const SessionStep &step)
    {
        const std::vector<long> &n = step.numbers;
        const std::string &c = step.command;
        std::string call = Call(c.c_str(), n);
        if (c == "say") {
            std::printf("\n--- %s\n", step.text.c_str());
        } else if (c == "init") {
            DWORD result = lib.InitKeloVideo(hostWindow, n[0], n[1], n[2], n[3], static_cast<DWORD>(n[4]), n[5],
                                             static_cast<DWORD>(n[6]), n[7]);
            Report("InitKeloVideo(hostWindow, " + Call("", n).substr(1), result);
        } else if (c == "deinit") {
            Report("DeInitKeloVideo()", lib.DeInitKeloVideo());
        } else if (c == "source") {
            Report(Call("SetKeloVideoSource", n), lib.SetKeloVideoSource(static_cast<DWORD>(n[0])));
        } else if (c == "channel") {
            Report(Call("SetKeloVideoChannel", n), lib.SetKeloVideoChannel(n[0]));
        } else if (c == "mute") {
            Report(Call("SetKeloAudioMuteOn", n), lib.SetKeloAudioMuteOn(static_cast<DWORD>(n[0])));
        } else if (c == "brightness") {
            Report(Call("SetKeloVideoBrightness", n), lib.SetKeloVideoBrightness(n[0]));
        } else if (c == "contrast") {
            Report(Call("SetKeloVideoContrast", n), lib.SetKeloVideoContrast(n[0]));
        } else if (c == "hue") {
            Report(Call("SetKeloVideoHue", n), lib.SetKeloVideoHue(n[0]));
        } else if (c == "saturation") {
            Report(Call("SetKeloVideoSaturation", n), lib.SetKeloVideoSaturation(n[0]));
        } else if (c == "sync") {
            LONG inSync = -1;
            DWORD result = lib.IsSourceSyncd(&inSync);
            Report("IsSourceSyncd(&inSync) [inSync " + std::to_string(inSync) + "]", result);
        } else if (c == "channels") {
            DWORD low = lib.GetKeloMinChannel(), high = lib.GetKeloMaxChannel();
            std::printf("    %-44s -> %lu\n    %-44s -> %lu\n", "GetKeloMinChannel()", static_cast<unsigned long>(low),
                        "GetKeloMaxChannel()", static_cast<unsigned long>(high));
            observer.Flush();
        } else if (c == "sizes") {
            DWORD sizes = 0;
            DWORD result = lib.GetKeloVideoSizesBitmap(&sizes);
            char text[64];
            std::snprintf(text, sizeof text, "GetKeloVideoSizesBitmap(&sizes) [sizes 0x%lX]",
                          static_cast<unsigned long>(sizes));
            Report(text, result);
        } else if (c == "colorkey") {
            char text[64];
            std::snprintf(text, sizeof text, "SetKeloVideoColorKey(0x%08lX)", static_cast<unsigned long>(n[0]));
            BOOL done = lib.SetKeloVideoColorKey(static_cast<DWORD>(n[0]));
            if (done) colorKey = static_cast<DWORD>(n[0]);
            std::printf("    %-44s -> %d\n", text, done);
            observer.Flush();
        } else if (c == "windowsize") {
            Report(Call("SetKeloWindowSize", n), lib.SetKeloWindowSize(n[0], n[1]));
        } else if (c == "windowpos") {
            Report(Call("SetKeloWindowPos", n), lib.SetKeloWindowPos(n[0], n[1], n[2], n[3]));
        } else if (c == "resize") {
            Report("SetKeloToResizeNow()", lib.SetKeloToResizeNow());
        } else if (c == "overlay") {
            Report(Call("SetKeloOverlayModeOn", n), lib.SetKeloOverlayModeOn(static_cast<DWORD>(n[0])));
        } else if (c == "preview") {
            Report(Call("SetKeloPreviewModeOn", n), lib.SetKeloPreviewModeOn(static_cast<DWORD>(n[0]), n[1]));
        } else if (c == "previewrate") {
            Report(Call("SetKeloPreviewRate", n), lib.SetKeloPreviewRate(n[0]));
        } else if (c == "disable") {
            Report("SetKeloVideoDisable()", lib.SetKeloVideoDisable());
        } else if (c == "grab") {
            DWORD result = lib.StartKeloFrameGrab();
            Report("StartKeloFrameGrab()", result);
            RTD_DEVICE_STATE devices;
            if (result == RIVUDAZU_OK && RtdGetDeviceState(&devices) == RTD_OK)
                std::printf("    the clipboard holds the frame (%d frame(s) copied)\n", devices.framesCopied);
        } else if (c == "driver") {
            Report(Call("SetKeloVideoDriver", n), lib.SetKeloVideoDriver(n[0]));
        } else if (c == "png") {
            Picture(step.text);
        }
        host::PumpMessages();
    }
};

// What a kit call that failed returned, on the standard error.
bool KitCall(const char *call, RTD_RESULT result)
{
    if (result == RTD_OK) return true;
    std::fprintf(stderr, "demo_host: %s -> %s\n", call, RtdResultName(result));
    return false;
}

bool ScriptDevices(const Options &options)
{
    if (options.noDriver || options.noOverlay) {
        RTD_CAPTURE_SLOT slot;
        if (!KitCall("RtdGetCaptureSlot(0)", RtdGetCaptureSlot(0, &slot))) return false;
        if (options.noDriver) slot.present = 0;
        if (options.noOverlay) slot.hasOverlay = 0;
        if (!KitCall("RtdSetCaptureSlot(0)", RtdSetCaptureSlot(0, &slot))) return false;
    }
    if (options.pluginRefuses)
        for (LONG id :
             {RIVUDAZU_TVPARAM_VIDEO_INPUT, RIVUDAZU_TVPARAM_CHANNEL, RIVUDAZU_TVPARAM_BRIGHTNESS,
              RIVUDAZU_TVPARAM_CONTRAST, RIVUDAZU_TVPARAM_HUE, RIVUDAZU_TVPARAM_SATURATION, RIVUDAZU_TVPARAM_AUDIO})
            RtdPluginAnswer(id, 1);
    return true;
}

// Everything the devices received, as the kit writes it for a test's log.
void PrintDump()
{
    int needed = 0;
    if (!KitCall("RtdDumpRecords", RtdDumpRecords(nullptr, 0, &needed))) return;
    std::vector<char> text(static_cast<size_t>(needed));
    if (!KitCall("RtdDumpRecords", RtdDumpRecords(text.data(), needed, &needed))) return;
    std::printf("\n[dump] RtdDumpRecords\n%s", text.data());
}

}  // namespace

int main(int argc, char **argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "%s%s", kUsage, SessionCommandHelp());
        return 2;
    }
    std::vector<SessionStep> steps;
    if (options.script.empty()) {
        steps = BuiltInSession();
    } else {
        std::string error;
        if (!ReadSessionScript(options.script, steps, error)) {
            std::fprintf(stderr, "demo_host: %s\n", error.c_str());
            return 2;
        }
    }
    setvbuf(stdout, nullptr, _IOLBF, 0);

    std::printf("Rivudazu demo host: a viewing session on the simulated Windows\n");
    std::printf("route: %s; trace %s; capture driver \"%s\"%s%s%s\n",
                options.plugin ? "TV control plug-in" : "board driver", options.trace ? "on" : "off",
                RTD_STANDARD_DRIVER_NAME, options.noDriver ? " (absent)" : "", options.noOverlay ? " (no overlay)" : "",
                options.pluginRefuses ? "; the plug-in refuses" : "");

    host::ResetMachine();
    host::ResetConfig();
    host::SetIniValue("ReruZuv", "dddebug", options.trace ? "1" : "0");
    // The configuration is read at load: the test capture driver, and the
    // plug-in on its route.
    if (!KitCall("RtdConfigure", RtdConfigure(options.plugin ? RTD_PLUGIN_FULL : RTD_PLUGIN_NONE))) return 1;

    Session session;
    session.pngDirectory = options.pngDirectory;
    host::ClearTrace();
    std::printf("\n[load] LoadLibraryA(\"Rivudazu.dll\")\n");
    if (!host::Load(session.lib)) {
        session.observer.Flush();
        std::printf("demo_host: the library did not load\n");
        return 1;
    }
    if (!KitCall("RtdInstall", RtdInstall()) || !ScriptDevices(options)) return 1;
    session.observer.Flush();
    session.hostWindow = host::CreateHostWindow();

    int step = 0, total = 0;
    for (const SessionStep &s : steps) total += s.command != "say";
    for (const SessionStep &s : steps) {
        if (s.command != "say") std::printf("[%d/%d] %s\n", ++step, total, s.command.c_str());
        session.Run(s);
    }

    session.lib.DeInitKeloVideo();
    if (options.dump) PrintDump();
    host::DestroyHostWindow(session.hostWindow);
    host::Unload(session.lib);
    if (!KitCall("RtdRestoreConfiguration", RtdRestoreConfiguration())) ++session.failures;
    host::ResetMachine();  // the clipboard's frame and the devices go with the machine
    std::printf("\nsession done: %d step(s)%s\n", total, session.failures ? ", with failures" : "");
    return session.failures ? 1 : 0;
}
