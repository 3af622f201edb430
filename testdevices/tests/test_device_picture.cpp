// test_device_picture.cpp - the test devices' picture: what the board or the
// plug-in accepted, shown on colour bars that answer every control, in the
// capture window and in a grabbed frame.
#include "tests/tuner_fixture.h"
#include "testdevices/test_pattern.h"

#include <rivudazu_testdevices.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

const int kWidth = 320, kHeight = 240;  // the capture window's size after BringUp()
enum Route { Board, Plugin };
const char *const kRouteNames[] = {"board", "plug-in"};

RgbImage Render(int width = kWidth, int height = kHeight)
{
    RgbImage image;
    std::vector<DWORD> pixels(static_cast<size_t>(width) * height);
    EXPECT_EQ(RtdRenderPicture(width, height, pixels.data()), RTD_OK);
    image.width = width;
    image.height = height;
    image.pixels.assign(pixels.begin(), pixels.end());
    return image;
}

RTD_PICTURE_STATE State()
{
    RTD_PICTURE_STATE state;
    std::memset(&state, 0xCC, sizeof state);
    EXPECT_EQ(RtdGetPictureState(&state), RTD_OK);
    return state;
}

// The middle of bar i, above the caption.
uint32_t Bar(const RgbImage &image, int i) { return image.At((2 * i + 1) * image.width / 14, image.height / 3); }
int Red(uint32_t rgb) { return static_cast<int>(rgb >> 16 & 0xFF); }
int Green(uint32_t rgb) { return static_cast<int>(rgb >> 8 & 0xFF); }
int Blue(uint32_t rgb) { return static_cast<int>(rgb & 0xFF); }
int Clamp(double value) { return value < 0 ? 0 : value > 255 ? 255 : static_cast<int>(value + 0.5); }
// Each channel of every bar through f.
bool EveryChannel(uint32_t plain, uint32_t changed, const std::function<int(int)> &f)
{
    return Red(changed) == f(Red(plain)) && Green(changed) == f(Green(plain)) && Blue(changed) == f(Blue(plain));
}

const uint32_t kGreyBar = 0xC0C0C0, kRedBar = 0xC00000, kBlueBar = 0x0000C0;
const int kGrey = 0, kRed = 5, kBlue = 6;  // bar indexes

COLORREF AsColorref(uint32_t rgb) { return RGB(Red(rgb), Green(rgb), Blue(rgb)); }

std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%06lX", static_cast<unsigned long>(value));
    return text;
}

class DevicePictureTest : public TunerTest {
protected:
    // A case of a table afresh: the library loaded again and video up on that route.
    void Restart(Route route)
    {
        if (lib.module) {
            lib.DeInitKeloVideo();
            host::Unload(lib);
        }
        ResetTestDevices();
        ForgetPlugin();
        route == Board ? BringUpOnBoard() : BringUpOnPlugin();
    }
};

TEST_F(DevicePictureTest, BeforeAnythingArrivesThePictureIsThePlainBars)
{
    LoadLibrary();  // nothing reaches the board at load
    RTD_PICTURE_STATE state = State();
    EXPECT_EQ(state.input, -1);
    EXPECT_EQ(state.channel, 0);
    EXPECT_EQ(state.brightness, 128);
    EXPECT_EQ(state.contrast, 128);
    EXPECT_EQ(state.hue, 128);
    EXPECT_EQ(state.saturation, 128);
    EXPECT_EQ(state.inSync, 1);
    EXPECT_EQ(state.muted, 0);
    RgbImage image = Render();
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Hex(Bar(image, i)), Hex(kPatternBars[i])) << "bar " << i;
    EXPECT_EQ(Hex(image.At(0, kHeight - 1)), Hex(0)) << "the ramp starts black";
    EXPECT_EQ(Hex(image.At(kWidth - 1, kHeight - 1)), Hex(0xFEFEFE)) << "and ends near white";

    // A bring-up sends the hue at 128 and the board's neutral 0: still plain.
    BringUpAndForget();
    image = Render();
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Hex(Bar(image, i)), Hex(kPatternBars[i])) << "after bring-up, bar " << i;
}

TEST_F(DevicePictureTest, BadArgumentsGetAResultCode)
{
    LoadLibrary();
    DWORD pixel = 0;
    EXPECT_EQ(RtdGetPictureState(nullptr), RTD_ERR_NULL_POINTER);
    EXPECT_EQ(RtdRenderPicture(1, 1, nullptr), RTD_ERR_NULL_POINTER);
    struct Size {
        int width, height;
        RTD_RESULT expected;
    };
    const Size sizes[] = {{0, 1, RTD_ERR_OUT_OF_RANGE},
                          {1, 0, RTD_ERR_OUT_OF_RANGE},
                          {-1, 1, RTD_ERR_OUT_OF_RANGE},
                          {1, -5, RTD_ERR_OUT_OF_RANGE},
                          {4097, 1, RTD_ERR_OUT_OF_RANGE},
                          {1, 4097, RTD_ERR_OUT_OF_RANGE},
                          {1, 1, RTD_OK}};
    for (const Size &size : sizes)
        EXPECT_EQ(RtdRenderPicture(size.width, size.height, &pixel), size.expected)
            << size.width << " x " << size.height;
    std::vector<DWORD> column(4096);
    EXPECT_EQ(RtdRenderPicture(1, 4096, column.data()), RTD_OK);
}

// One picture control as the host sets it, and the field that shows it.
struct ControlCase {
    const char *what;
    RIVUDAZU_RESULT (*set)(const host::Library &lib, LONG value);
    int RTD_PICTURE_STATE::*field;
    LONG value;
    // Whether the changed bars are right, against the plain ones.
    std::function<std::string(const RgbImage &changed)> check;
};

RIVUDAZU_RESULT SetBrightness(const host::Library &lib, LONG value) { return lib.SetKeloVideoBrightness(value); }
RIVUDAZU_RESULT SetContrast(const host::Library &lib, LONG value) { return lib.SetKeloVideoContrast(value); }
RIVUDAZU_RESULT SetHue(const host::Library &lib, LONG value) { return lib.SetKeloVideoHue(value); }
RIVUDAZU_RESULT SetSaturation(const host::Library &lib, LONG value) { return lib.SetKeloVideoSaturation(value); }

// Every bar's channels through f, or what went wrong.
std::function<std::string(const RgbImage &)> ChannelsThrough(std::function<int(int)> f)
{
    return [f](const RgbImage &changed) {
        for (int i = 0; i < 7; ++i)
            if (!EveryChannel(kPatternBars[i], Bar(changed, i), f))
                return "bar " + std::to_string(i) + " is " + Hex(Bar(changed, i));
        return std::string();
    };
}

std::string GreyBars(const RgbImage &changed)
{
    for (int i = 0; i < 7; ++i) {
        uint32_t bar = Bar(changed, i);
        if (Red(bar) != Green(bar) || Green(bar) != Blue(bar)) return "bar " + std::to_string(i) + " is " + Hex(bar);
    }
    if (Bar(changed, kGrey) != kGreyBar) return "the grey bar is " + Hex(Bar(changed, kGrey));
    return "";
}

std::string MoreColourful(const RgbImage &changed)
{
    if (Bar(changed, kGrey) != kGreyBar) return "the grey bar is " + Hex(Bar(changed, kGrey));
    const uint32_t red = Bar(changed, kRed);
    if (Red(red) - Green(red) <= 0xC0) return "the red bar is only " + Hex(red);
    return "";
}

std::string RedTurned(const RgbImage &changed)
{
    if (Bar(changed, kGrey) != kGreyBar) return "the grey bar is " + Hex(Bar(changed, kGrey));
    const uint32_t red = Bar(changed, kRed);
    if (Red(red) >= Green(red) && Red(red) >= Blue(red)) return "the red bar is still red: " + Hex(red);
    return "";
}

std::string PlainBars(const RgbImage &changed)
{
    for (int i = 0; i < 7; ++i)
        if (Bar(changed, i) != kPatternBars[i]) return "bar " + std::to_string(i) + " is " + Hex(Bar(changed, i));
    return "";
}

const ControlCase kControlCases[] = {
    {"brightness up", SetBrightness, &RTD_PICTURE_STATE::brightness, 160,
     ChannelsThrough([](int c) { return Clamp(c + 32); })},
    {"brightness down", SetBrightness, &RTD_PICTURE_STATE::brightness, 96,
     ChannelsThrough([](int c) { return Clamp(c - 32); })},
    {"contrast up", SetContrast, &RTD_PICTURE_STATE::contrast, 192,
     ChannelsThrough([](int c) { return Clamp((c - 128) * 1.5 + 128); })},
    {"contrast 0", SetContrast, &RTD_PICTURE_STATE::contrast, 0, ChannelsThrough([](int) { return 128; })},
    {"saturation 0", SetSaturation, &RTD_PICTURE_STATE::saturation, 0, GreyBars},
    {"saturation up", SetSaturation, &RTD_PICTURE_STATE::saturation, 254, MoreColourful},
    {"hue a quarter turn", SetHue, &RTD_PICTURE_STATE::hue, 192, RedTurned},
    {"hue a quarter turn back", SetHue, &RTD_PICTURE_STATE::hue, 64, RedTurned},
    {"hue a whole turn", SetHue, &RTD_PICTURE_STATE::hue, 128 + 256, PlainBars},
};

TEST_F(DevicePictureTest, EachControlChangesTheBarsAsTheBoardWould)
{
    for (Route route : {Board, Plugin})
        for (const ControlCase &c : kControlCases) {
            SCOPED_TRACE(std::string(kRouteNames[route]) + ": " + c.what);
            Restart(route);
            ASSERT_RESULT(0u, c.set(lib, c.value));
            RTD_PICTURE_STATE state = State();
            EXPECT_EQ(state.*c.field, c.value) << "on the host's scale";
            EXPECT_EQ(c.check(Render()), "");
        }
}

TEST_F(DevicePictureTest, OutOfSyncShowsNoSignal)
{
    BringUpOnBoard();
    TheBoard().commandReply[BOARD_CMD_SIGNAL_LOCK] = 0;
    LONG inSync = -1;
    ASSERT_RESULT(0u, lib.IsSourceSyncd(&inSync));
    EXPECT_EQ(inSync, 0);
    EXPECT_EQ(State().inSync, 0) << "what the library is told";
    RgbImage image = Render();
    for (int i = 0; i < 7; ++i) EXPECT_NE(Hex(Bar(image, i)), Hex(kPatternBars[i])) << "no bars: bar " << i;

    TheBoard().commandReply[BOARD_CMD_SIGNAL_LOCK] = 1;
    EXPECT_EQ(State().inSync, 1);
    EXPECT_EQ(PlainBars(Render()), "");

    // The library asks the plug-in nothing about sync: in sync whatever the board says.
    Restart(Plugin);
    TheBoard().commandReply[BOARD_CMD_SIGNAL_LOCK] = 0;
    ASSERT_RESULT(0u, lib.IsSourceSyncd(&inSync));
    EXPECT_EQ(inSync, 1);
    EXPECT_EQ(State().inSync, 1);
}

TEST_F(DevicePictureTest, MutedShowsTheMuteMark)
{
    for (Route route : {Board, Plugin}) {
        SCOPED_TRACE(kRouteNames[route]);
        Restart(route);
        const int x = kWidth - 9, y = 5;  // inside the mark, beside its letters
        EXPECT_EQ(State().muted, 1) << "a bring-up leaves the audio muted";
        EXPECT_EQ(Hex(Render().At(x, y)), Hex(0xFF0000));
        ASSERT_RESULT(0u, lib.SetKeloAudioMuteOn(0));
        EXPECT_EQ(State().muted, 0);
        EXPECT_EQ(Hex(Render().At(x, y)), Hex(kBlueBar));
    }
}

TEST_F(DevicePictureTest, TheInputAndChannelAreWrittenOnThePicture)
{
    for (Route route : {Board, Plugin}) {
        SCOPED_TRACE(kRouteNames[route]);
        Restart(route);
        ASSERT_RESULT(0u, lib.SetKeloVideoChannel(7));
        RTD_PICTURE_STATE state = State();
        EXPECT_EQ(state.input, static_cast<int>(VS_TUNER_CABLE)) << "the device's input code, as the host's";
        EXPECT_EQ(state.channel, 7);
        const RgbImage seven = Render();
        ASSERT_RESULT(0u, lib.SetKeloVideoChannel(8));
        EXPECT_NE(Render().pixels, seven.pixels) << "the channel is drawn";
        const struct {
            DWORD source;
            int expected;
        } inputs[] = {
            {VS_BASEBAND_COMPOSITE, 0}, {VS_TUNER_ANTENNA, 1}, {VS_BASEBAND_CAMERA, 2}, {VS_BASEBAND_SVIDEO, 3}};
        std::vector<std::vector<uint32_t>> seen = {seven.pixels};
        for (const auto &input : inputs) {
            ASSERT_RESULT(0u, lib.SetKeloVideoSource(input.source));
            EXPECT_EQ(State().input, input.expected);
            const RgbImage image = Render();
            for (const std::vector<uint32_t> &earlier : seen)
                EXPECT_NE(image.pixels, earlier) << "input " << input.expected << " has a caption of its own";
            seen.push_back(image.pixels);
        }
    }
    // Only the tuner inputs show a channel.
    PatternState composite;
    composite.input = static_cast<int>(VS_BASEBAND_COMPOSITE);
    composite.channel = 7;
    PatternState other = composite;
    other.channel = 8;
    EXPECT_EQ(RenderTestPattern(composite, kWidth, kHeight).pixels, RenderTestPattern(other, kWidth, kHeight).pixels);
}

// A request the device refuses leaves the picture as it was.
struct RefusalCase {
    const char *what;
    Route route;
    std::function<void()> refuse;
    std::function<void(const host::Library &)> request;
};

const RefusalCase kRefusals[] = {
    {"a picture command with a non-zero status", Board,
     [] { TheBoard().commandStatus[BOARD_CMD_PICTURE] = 0x70044001; },
     [](const host::Library &lib) { lib.SetKeloVideoHue(192); }},
    {"a failed picture request", Board, [] { TheBoard().failCommand.insert(BOARD_CMD_PICTURE); },
     [](const host::Library &lib) { lib.SetKeloVideoBrightness(200); }},
    {"a source command the board refuses", Board, [] { TheBoard().commandStatus[BOARD_CMD_SOURCE] = 0x70044001; },
     [](const host::Library &lib) { lib.SetKeloVideoSource(VS_BASEBAND_CAMERA); }},
    {"an unmute the board refuses", Board, [] { TheBoard().commandStatus[BOARD_CMD_MUTE] = 0x70044001; },
     [](const host::Library &lib) { lib.SetKeloAudioMuteOn(0); }},
    {"a hue the plug-in refuses", Plugin, [] { ThePlugin().answers[TVPARAM_HUE] = 1; },
     [](const host::Library &lib) { lib.SetKeloVideoHue(192); }},
    {"a saturation the plug-in refuses", Plugin, [] { ThePlugin().answers[TVPARAM_SATURATION] = 7; },
     [](const host::Library &lib) { lib.SetKeloVideoSaturation(0); }},
    {"an input the plug-in refuses", Plugin, [] { ThePlugin().answers[TVPARAM_VIDEO_INPUT] = 1; },
     [](const host::Library &lib) { lib.SetKeloVideoSource(VS_BASEBAND_SVIDEO); }},
    {"an unmute the plug-in refuses", Plugin, [] { ThePlugin().answers[TVPARAM_AUDIO] = 1; },
     [](const host::Library &lib) { lib.SetKeloAudioMuteOn(0); }},
};

TEST_F(DevicePictureTest, ARefusedRequestLeavesThePicture)
{
    for (const RefusalCase &c : kRefusals) {
        SCOPED_TRACE(c.what);
        Restart(c.route);
        const RTD_PICTURE_STATE before = State();
        const RgbImage picture = Render();
        c.refuse();
        c.request(lib);
        const RTD_PICTURE_STATE after = State();
        EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
        EXPECT_EQ(Render().pixels, picture.pixels);
    }
}

// Whether the capture window shows the rendered picture at a few points;
// a point Windows does not let us read is a skipped part.
std::string WindowShows(HWND capture, const RgbImage &picture)
{
    const POINT points[] = {{5, 5},
                            {kWidth / 14, kHeight / 3},
                            {11 * kWidth / 14, kHeight / 3},
                            {kWidth / 2, kHeight / 2},
                            {kWidth - 1, kHeight - 1},
                            {kWidth - 9, 5}};
    for (const POINT &p : points) {
        const COLORREF shown = host::WindowPixel(capture, p.x, p.y);
        if (shown == CLR_INVALID && !host::IsSim()) {
            SkipPart(kUnreadablePixel);
            continue;
        }
        if (shown != AsColorref(picture.At(p.x, p.y)))
            return "at " + std::to_string(p.x) + "," + std::to_string(p.y) + " the window shows " + Hex(shown) +
                   " (COLORREF), the picture " + Hex(picture.At(p.x, p.y));
    }
    return "";
}

TEST_F(DevicePictureTest, TheCaptureWindowPaintsThePictureWhileItShowsVideo)
{
    BringUpOnBoard();
    const HWND capture = lib.GetKeloCaptureWindow();
    ASSERT_TRUE(TheCapture().OverlayOn());
    EXPECT_EQ(WindowShows(capture, Render()), "") << "overlay";
    ASSERT_RESULT(0u, lib.SetKeloVideoHue(192));
    ASSERT_RESULT(0u, lib.SetKeloAudioMuteOn(0));
    EXPECT_EQ(WindowShows(capture, Render()), "") << "it paints again when the picture changes";
    ASSERT_RESULT(0u, lib.SetKeloPreviewModeOn(1, 30));
    ASSERT_TRUE(TheCapture().PreviewOn());
    ASSERT_RESULT(0u, lib.SetKeloVideoSaturation(0));
    EXPECT_EQ(WindowShows(capture, Render()), "") << "preview";
}

// The frame on the clipboard, as 0x00RRGGBB pixels top row first; empty
// when there is none.
RgbImage ClipboardFrame(BITMAPINFOHEADER &header)
{
    RgbImage frame;
    if (!OpenClipboard(nullptr)) return frame;
    HANDLE data = GetClipboardData(CF_DIB);
    const BYTE *dib = data ? static_cast<const BYTE *>(GlobalLock(data)) : nullptr;
    if (dib) {
        std::memcpy(&header, dib, sizeof header);
        if (header.biBitCount == 32 && header.biWidth > 0 && header.biHeight != 0) {
            frame.width = header.biWidth;
            frame.height = std::abs(header.biHeight);
            frame.pixels.resize(static_cast<size_t>(frame.width) * frame.height);
            const DWORD *pixels = reinterpret_cast<const DWORD *>(dib + header.biSize);
            for (int y = 0; y < frame.height; ++y) {
                const int stored = header.biHeight < 0 ? y : frame.height - 1 - y;  // bottom-up unless negative
                for (int x = 0; x < frame.width; ++x)
                    frame.Set(x, y, pixels[static_cast<size_t>(stored) * frame.width + x] & 0xFFFFFF);
            }
        }
        GlobalUnlock(data);
    }
    CloseClipboard();
    return frame;
}

TEST_F(DevicePictureTest, AGrabbedFrameIsThePictureAtTheFormatsSize)
{
    for (Route route : {Board, Plugin}) {
        SCOPED_TRACE(kRouteNames[route]);
        Restart(route);
        ASSERT_RESULT(0u, lib.SetKeloVideoHue(100));
        ASSERT_RESULT(0u, lib.SetKeloVideoBrightness(150));
        ASSERT_RESULT(0u, lib.SetKeloWindowSize(200, 150));
        BITMAPINFOHEADER format;
        std::memcpy(&format, TheCapture().slots[0].format.data(), sizeof format);
        ASSERT_RESULT(0u, lib.StartKeloFrameGrab());
        BITMAPINFOHEADER header;
        std::memset(&header, 0, sizeof header);
        const RgbImage frame = ClipboardFrame(header);
        EXPECT_EQ(header.biBitCount, 32);
        EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB));
        EXPECT_GT(header.biHeight, 0) << "rows stored bottom-up, as the documentation says";
        ASSERT_EQ(frame.width, format.biWidth);
        ASSERT_EQ(frame.height, std::abs(format.biHeight));
        EXPECT_TRUE(frame.pixels == Render(frame.width, frame.height).pixels) << "the frame is the rendered picture";
    }
}

// Signal per input and lock per channel: a kit script, then one host step
// after a bring-up on the cable input; what the library and the picture say.
struct SignalCase {
    const char *what;
    Route route;
    std::function<void()> script;
    std::function<RIVUDAZU_RESULT(const host::Library &)> step;
    RIVUDAZU_RESULT result;  // of the step
    LONG hostSync;           // IsSourceSyncd's flag afterwards
    int pictureSync;         // RtdGetPictureState's inSync
    LONG channel;            // the channel the device holds
};

const auto kNoScript = [] {};
RIVUDAZU_RESULT ToCamera(const host::Library &lib) { return lib.SetKeloVideoSource(VS_BASEBAND_CAMERA); }
RIVUDAZU_RESULT ToComposite(const host::Library &lib) { return lib.SetKeloVideoSource(VS_BASEBAND_COMPOSITE); }
std::function<RIVUDAZU_RESULT(const host::Library &)> Tune(LONG channel)
{
    return [channel](const host::Library &lib) { return lib.SetKeloVideoChannel(channel); };
}

const SignalCase kSignalCases[] = {
    {"every input has a signal by default", Board, kNoScript, ToCamera, 0u, 1, 1, 0},
    {"an input without signal", Board, [] { RtdInputSignal(VS_BASEBAND_CAMERA, 0); }, ToCamera, 0u, 0, 0, 0},
    {"another input keeps its signal", Board, [] { RtdInputSignal(VS_BASEBAND_SVIDEO, 0); }, ToCamera, 0u, 1, 1, 0},
    {"leaving the input without signal", Board, [] { RtdInputSignal(VS_TUNER_CABLE, 0); }, ToComposite, 0u, 1, 1, 0},
    {"a signal given back", Board,
     [] {
         RtdInputSignal(VS_BASEBAND_CAMERA, 0);
         RtdInputSignal(VS_BASEBAND_CAMERA, 1);
     },
     ToCamera, 0u, 1, 1, 0},
    {"a channel without lock is tuned, out of sync", Board, [] { RtdChannelLock(7, 0); }, Tune(7), 0u, 0, 0, 7},
    {"another channel locks", Board, [] { RtdChannelLock(7, 0); }, Tune(8), 0u, 1, 1, 8},
    {"the board gets the channel's low 16 bits", Board, [] { RtdChannelLock(7, 0); }, Tune(0x10007), 0u, 0, 0, 7},
    {"a lock matters on a tuner input only", Board, [] { RtdChannelLock(7, 0); },
     [](const host::Library &lib) {
         lib.SetKeloVideoChannel(7);
         return ToComposite(lib);
     },
     0u, 1, 1, 7},
    {"the device-wide script still answers", Board,
     [] {
         RTD_BOARD_SCRIPT board;
         RtdGetBoardScript(&board);
         board.inSync = 0;
         RtdSetBoardScript(&board);
     },
     ToCamera, 0u, 0, 0, 0},
    // The library asks the plug-in nothing about sync: it reports 1 whatever
    // the input receives, while the picture shows no signal.
    {"plug-in: an input without signal", Plugin, [] { RtdInputSignal(VS_BASEBAND_CAMERA, 0); }, ToCamera, 0u, 1, 0, 0},
    {"plug-in: a channel without lock is refused", Plugin, [] { RtdChannelLock(7, 0); }, Tune(7), TVERR_CHANNEL, 1, 1,
     0},
    {"plug-in: another channel is tuned", Plugin, [] { RtdChannelLock(7, 0); }, Tune(8), 0u, 1, 1, 8},
};

TEST_F(DevicePictureTest, SyncAndLockFollowTheInputAndChannelTheDeviceIsOn)
{
    for (const SignalCase &c : kSignalCases) {
        SCOPED_TRACE(c.what);
        Restart(c.route);
        c.script();
        EXPECT_RESULT(c.result, c.step(lib));
        LONG inSync = -1;
        ASSERT_RESULT(0u, lib.IsSourceSyncd(&inSync));
        EXPECT_EQ(inSync, c.hostSync);
        const RTD_PICTURE_STATE state = State();
        EXPECT_EQ(state.inSync, c.pictureSync);
        EXPECT_EQ(state.channel, c.channel);
        // The picture shows it: bars in sync, snow without.
        EXPECT_EQ(PlainBars(Render()) == "", c.pictureSync == 1) << PlainBars(Render());
    }
}

// The grey of the ramp along the bottom row: how many times it rises.
int RampRises(const RgbImage &image)
{
    int rises = 1;
    for (int x = 1; x < image.width; ++x)
        if (image.At(x, image.height - 1) < image.At(x - 1, image.height - 1)) ++rises;
    return rises;
}

TEST_F(DevicePictureTest, EachInputHasARampOfItsOwnUnderTheSameBars)
{
    for (Route route : {Board, Plugin}) {
        SCOPED_TRACE(kRouteNames[route]);
        Restart(route);
        for (DWORD input :
             {VS_BASEBAND_COMPOSITE, VS_TUNER_ANTENNA, VS_BASEBAND_CAMERA, VS_BASEBAND_SVIDEO, VS_TUNER_CABLE}) {
            SCOPED_TRACE(input);
            ASSERT_RESULT(0u, lib.SetKeloVideoSource(input));
            const RgbImage image = Render();
            EXPECT_EQ(RampRises(image), static_cast<int>(input) + 1);
            EXPECT_EQ(PlainBars(image), "") << "the bars answer the controls alone";
        }
    }
    EXPECT_EQ(RampRises(RenderTestPattern(PatternState(), kWidth, kHeight)), 1) << "before any input";
}

TEST_F(DevicePictureTest, EachGrabbedFrameIsTheNextWithItsNumberOnThePicture)
{
    const struct {
        bool grabFails;
        RIVUDAZU_RESULT result;
        DWORD frame;
    } grabs[] = {{false, 0u, 1}, {false, 0u, 2}, {true, VERR_GRAB_FRAME, 2}, {false, 0u, 3}};
    for (Route route : {Board, Plugin}) {
        SCOPED_TRACE(kRouteNames[route]);
        Restart(route);
        EXPECT_EQ(State().frame, 0u);
        RgbImage previous = Render();
        for (const auto &grab : grabs) {
            SCOPED_TRACE(grab.frame);
            TheCapture().slots[0].grabFails = grab.grabFails;
            EXPECT_RESULT(grab.result, lib.StartKeloFrameGrab());
            EXPECT_EQ(State().frame, grab.frame);
            const RgbImage now = Render();
            EXPECT_TRUE(now.pixels == Render().pixels) << "the same state renders the same pixels";
            if (grab.result != 0u) {
                EXPECT_TRUE(now.pixels == previous.pixels) << "no frame was taken";
                continue;
            }
            BITMAPINFOHEADER header;
            EXPECT_TRUE(ClipboardFrame(header).pixels == now.pixels) << "the frame grabbed is the one rendered";
            // The number changes the ramp's band and nothing above it.
            const size_t above = static_cast<size_t>(kWidth) * (kHeight * 3 / 4);
            EXPECT_TRUE(std::equal(now.pixels.begin(), now.pixels.begin() + above, previous.pixels.begin()));
            EXPECT_FALSE(now.pixels == previous.pixels) << "the frame number is written";
            previous = now;
        }
        RtdReset();
        EXPECT_EQ(State().frame, 3u) << "a reset leaves the picture";
    }
}

}  // namespace
