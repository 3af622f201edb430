// tune_command.cpp - "tune": a short session from the command line, each
// call printed with its arguments and its result by name, in the order given.
#include "tools/rivudazu-ctl/commands.h"
#include "tools/rivudazu-ctl/json_writer.h"
#include "tools/rivudazu-ctl/library_session.h"
#include "tools/rivudazu-ctl/report_text.h"

#include <cstdio>
#include <functional>

namespace {

const char kHelp[] =
    "usage: rivudazu-ctl tune ACTION... [--json] [--test-devices [--fault NAME]...]\n"
    "Brings video up in a hidden window (cable input, 320 x 240), runs the actions\n"
    "in the order given, and takes video down.  Exit code 0 when every call\n"
    "succeeded, 1 otherwise.  A picture control the plug-in refused counts as\n"
    "failed though the library returns 0 for it (seen in the trace, or in the\n"
    "test plug-in's records).  Actions:\n"
    "  --input cable|antenna|composite|svideo|camera|N   SetKeloVideoSource\n"
    "  --channel N                                        SetKeloVideoChannel\n"
    "  --mute on|off                                      SetKeloAudioMuteOn\n"
    "  --brightness N  --contrast N  --hue N  --saturation N\n"
    "  --sync          IsSourceSyncd: in sync or not\n"
    "  --sizes         GetKeloVideoSizesBitmap, the mask decoded\n"
    "  --grab FILE.bmp StartKeloFrameGrab, then saves the clipboard's picture\n";

struct Call {
    std::string text;  // "SetKeloVideoChannel(8)"
    std::string name;  // "SetKeloVideoChannel"
    long argument = 0;
    bool hasArgument = false;
    std::function<DWORD(const RivudazuExports &, std::string &note)> run;
};

DWORD ParseInput(const std::string &text)
{
    struct Named {
        const char *name;
        DWORD code;
    };
    const Named inputs[] = {{"cable", VS_TUNER_CABLE},
                            {"antenna", VS_TUNER_ANTENNA},
                            {"composite", VS_BASEBAND_COMPOSITE},
                            {"svideo", VS_BASEBAND_SVIDEO},
                            {"camera", VS_BASEBAND_CAMERA}};
    for (const Named &input : inputs)
        if (text == input.name) return input.code;
    return static_cast<DWORD>(ParseNumber(text, "--input (cable, antenna, composite, svideo, camera or a number)"));
}

std::string DecodeSizes(DWORD mask)
{
    static const char *const kNames[] = {"s", "m", "l"};
    std::string out;
    for (int bit = 0; bit < 32; ++bit) {
        if (!(mask & (1u << bit))) continue;
        if (!out.empty()) out += ", ";
        out += "bit " + std::to_string(bit);
        if (bit < 3) out += std::string(" (") + kNames[bit] + ")";
    }
    return out.empty() ? "no size" : out;
}

// The clipboard's device-independent bitmap, as a .bmp file.
std::string SaveClipboardBitmap(const std::string &path)
{
    if (!OpenClipboard(nullptr)) return "the clipboard cannot be opened";
    std::string failure;
    HANDLE data = GetClipboardData(CF_DIB);
    const BYTE *dib = data ? static_cast<const BYTE *>(GlobalLock(data)) : nullptr;
    if (!dib) {
        failure = "the clipboard holds no picture";
    } else {
        const SIZE_T size = GlobalSize(data);
        const BITMAPINFOHEADER *header = reinterpret_cast<const BITMAPINFOHEADER *>(dib);
        DWORD colours = header->biClrUsed;
        if (!colours && header->biBitCount <= 8) colours = 1u << header->biBitCount;
        DWORD masks = header->biCompression == BI_BITFIELDS ? 3 * sizeof(DWORD) : 0;
        BITMAPFILEHEADER file = {};
        file.bfType = 0x4D42;  // "BM"
        file.bfSize = static_cast<DWORD>(sizeof file + size);
        file.bfOffBits = static_cast<DWORD>(sizeof file + header->biSize + masks + colours * sizeof(RGBQUAD));
        FILE *out = std::fopen(path.c_str(), "wb");
        if (!out) {
            failure = "cannot write " + path;
        } else {
            std::fwrite(&file, sizeof file, 1, out);
            std::fwrite(dib, 1, size, out);
            if (std::fclose(out) != 0) failure = "cannot write " + path;
        }
        GlobalUnlock(data);
    }
    CloseClipboard();
    return failure;
}

// One of the setters that take one LONG (PFN_SetKeloVideoChannel's type).
Call Simple(const char *name, long argument, PFN_SetKeloVideoChannel RivudazuExports::*export_)
{
    Call call;
    call.name = name;
    call.argument = argument;
    call.hasArgument = true;
    call.text = std::string(name) + "(" + std::to_string(argument) + ")";
    call.run = [export_, argument](const RivudazuExports &lib, std::string &) { return (lib.*export_)(argument); };
    return call;
}
// The setter by its export's name.
#define RIVUDAZU_CTL_SETTER(name, argument) Simple(#name, argument, &RivudazuExports::name)

std::vector<Call> ParseActions(Arguments &arguments)
{
    std::vector<Call> calls;
    while (!arguments.Empty()) {
        const std::string option = arguments.Take("action");
        if (option == "--input") {
            const DWORD input = ParseInput(arguments.Take("the input after --input"));
            Call call;
            call.name = RIVUDAZU_CTL_EXPORT_NAME(SetKeloVideoSource);
            call.argument = static_cast<long>(input);
            call.hasArgument = true;
            call.text = call.name + "(" + std::to_string(input) + ")";
            call.run = [input](const RivudazuExports &lib, std::string &) { return lib.SetKeloVideoSource(input); };
            calls.push_back(call);
        } else if (option == "--channel") {
            calls.push_back(RIVUDAZU_CTL_SETTER(
                SetKeloVideoChannel, ParseNumber(arguments.Take("the channel after --channel"), "--channel")));
        } else if (option == "--mute") {
            const bool on = ParseOnOff(arguments.Take("on or off after --mute"), "--mute");
            Call call;
            call.name = RIVUDAZU_CTL_EXPORT_NAME(SetKeloAudioMuteOn);
            call.argument = on ? 1 : 0;
            call.hasArgument = true;
            call.text = call.name + (on ? "(1)" : "(0)");
            call.run = [on](const RivudazuExports &lib, std::string &) { return lib.SetKeloAudioMuteOn(on ? 1 : 0); };
            calls.push_back(call);
        } else if (option == "--brightness" || option == "--contrast" || option == "--hue" ||
                   option == "--saturation") {
            const long value = ParseNumber(arguments.Take(("a number after " + option).c_str()), option.c_str());
            if (option == "--brightness")
                calls.push_back(RIVUDAZU_CTL_SETTER(SetKeloVideoBrightness, value));
            else if (option == "--contrast")
                calls.push_back(RIVUDAZU_CTL_SETTER(SetKeloVideoContrast, value));
            else if (option == "--hue")
                calls.push_back(RIVUDAZU_CTL_SETTER(SetKeloVideoHue, value));
            else
                calls.push_back(RIVUDAZU_CTL_SETTER(SetKeloVideoSaturation, value));
        } else if (option == "--sync") {
            Call call;
            call.name = call.text = RIVUDAZU_CTL_EXPORT_NAME(IsSourceSyncd);
            call.text += "(&inSync)";
            call.run = [](const RivudazuExports &lib, std::string &note) {
                LONG inSync = 0;
                const DWORD result = lib.IsSourceSyncd(&inSync);
                note = inSync ? "in sync" : "not in sync";
                return result;
            };
            calls.push_back(call);
        } else if (option == "--sizes") {
            Call call;
            call.name = call.text = RIVUDAZU_CTL_EXPORT_NAME(GetKeloVideoSizesBitmap);
            call.text += "(&sizes)";
            call.run = [](const RivudazuExports &lib, std::string &note) {
                DWORD sizes = 0;
                const DWORD result = lib.GetKeloVideoSizesBitmap(&sizes);
                char mask[32];
                std::snprintf(mask, sizeof mask, "0x%lX: ", static_cast<unsigned long>(sizes));
                note = result ? "" : mask + DecodeSizes(sizes);
                return result;
            };
            calls.push_back(call);
        } else if (option == "--grab") {
            const std::string path = arguments.Take("the file after --grab");
            Call call;
            call.name = call.text = RIVUDAZU_CTL_EXPORT_NAME(StartKeloFrameGrab);
            call.text += "()";
            call.run = [path](const RivudazuExports &lib, std::string &note) {
                const DWORD result = lib.StartKeloFrameGrab();
                if (result) return result;
                const std::string failure = SaveClipboardBitmap(path);
                note = failure.empty() ? "saved " + path : "not saved: " + failure;
                return result;
            };
            calls.push_back(call);
        } else {
            throw UsageError("tune: unknown action '" + option + "' (see rivudazu-ctl tune --help)");
        }
    }
    if (calls.empty()) throw UsageError("tune: no action given (see rivudazu-ctl tune --help)");
    return calls;
}

JsonObject CallJson(const std::string &name, const std::string &text, DWORD result, const std::string &note)
{
    JsonObject item;
    item.AddString("call", name).AddString("text", text).AddResultCode("code", result);
    item.AddString("result", ResultName(result)).AddString("note", note);
    return item;
}

}  // namespace

int RunTune(Arguments &arguments)
{
    const CommonOptions options = arguments.TakeCommonOptions(true, true);
    if (options.help) {
        std::printf("%s  --fault NAME (with --test-devices, repeatable):\n%s", kHelp, FaultHelp().c_str());
        return EXIT_OK;
    }
    std::vector<Call> calls = ParseActions(arguments);
    PrepareTestDevices(options);

    LibrarySession session(options.testDevices);
    if (!session.Loaded()) {
        std::fprintf(stderr, "rivudazu-ctl tune: %s\n", session.LoadError().c_str());
        return EXIT_FAILED;
    }
    const RivudazuExports &lib = session.Exports();
    HWND host = session.HostWindow();
    if (!host) {
        std::fprintf(stderr, "rivudazu-ctl tune: %s\n", HostWindowFailure().c_str());
        return EXIT_FAILED;
    }
    if (options.testDevices && !options.json) std::printf("%s\n", kTestDevicesBanner);

    JsonArray done;
    bool ok = true;
    auto report = [&](const std::string &name, const std::string &text, DWORD result, const std::string &note,
                      bool refused = false) {
        if (options.json) {
            JsonObject item = CallJson(name, text, result, note);
            item.AddBool("ok", result == RIVUDAZU_OK && !refused);
            done.Add(item.Text());
        } else {
            std::printf("%s -> %s%s%s\n", text.c_str(), ResultText(result).c_str(), note.empty() ? "" : "   | ",
                        note.c_str());
            std::fflush(stdout);
        }
    };

    const DWORD init = lib.InitKeloVideo(host, 0, 0, kBringUpWidth, kBringUpHeight, VS_TUNER_CABLE, 0, 0, 0);
    char initText[96];
    std::snprintf(initText, sizeof initText, "%s(hidden window, 0, 0, %ld, %ld, %lu, 0, 0, 0)",
                  RIVUDAZU_CTL_EXPORT_NAME(InitKeloVideo), static_cast<long>(kBringUpWidth),
                  static_cast<long>(kBringUpHeight), static_cast<unsigned long>(VS_TUNER_CABLE));
    report(RIVUDAZU_CTL_EXPORT_NAME(InitKeloVideo), initText, init, "");
    LibrarySession::PumpMessages();
    if (init != RIVUDAZU_OK) {
        ok = false;
        if (!options.json) std::printf("bring-up failed: the actions were not run (rivudazu-ctl check tells why)\n");
    } else {
        for (Call &call : calls) {
            std::string note;
            const size_t tracedBefore = LibrarySession::TracePieces().size();
            const long refusalsBefore = TestPluginRefusals();
            const DWORD result = call.run(lib, note);
            LibrarySession::PumpMessages();
            if (result != RIVUDAZU_OK) ok = false;
            const bool refused = PluginRefusedSince(tracedBefore, refusalsBefore);
            if (result == RIVUDAZU_OK && refused) {
                ok = false;
                note = "but the plug-in refused it (the library returns 0 for a picture control)";
            }
            report(call.name, call.text, result, note, refused);
        }
    }
    const DWORD teardown = lib.DeInitKeloVideo();
    report(RIVUDAZU_CTL_EXPORT_NAME(DeInitKeloVideo), std::string(RIVUDAZU_CTL_EXPORT_NAME(DeInitKeloVideo)) + "()",
           teardown, "");
    if (options.json) {
        JsonObject out;
        out.AddBool("testDevices", options.testDevices).AddBool("ok", ok).Add("calls", done.Text());
        std::printf("%s\n", out.Text().c_str());
    }
    return ok ? EXIT_OK : EXIT_FAILED;
}
