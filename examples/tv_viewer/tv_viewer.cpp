// tv_viewer.cpp - a small TV viewer: live video in a window, driven from the
// keyboard or the menu, with the result of the last call in the status bar.
//
//   PgUp / PgDn   channel up / down        I   next input
//   M             mute on / off            O   overlay        P   preview
//   B / Shift+B   brightness up / down     C / Shift+C  contrast
//   H / Shift+H   hue                      S / Shift+S  saturation
//   G             grab a frame to the clipboard
//   K             next colour key          Esc quit
//
// Options: --test-devices  put the test devices in front of Rivudazu.dll
//                          (for a machine without the board, such as Wine)
//          --keys TEXT     press these keys once video is up (for scripted runs;
//                          '+' PgUp, '-' PgDn, letters as above, 'q' quit)
#include <rivudazu.h>

#include <commctrl.h>

#include <cstdio>
#include <cstring>

#include "examples/tv_viewer/viewer_devices.h"

namespace {

enum MenuId {
    ID_CHANNEL_UP = 100, ID_CHANNEL_DOWN, ID_INPUT, ID_MUTE, ID_OVERLAY, ID_PREVIEW, ID_GRAB, ID_COLOR_KEY,
    ID_BRIGHTNESS_UP, ID_BRIGHTNESS_DOWN, ID_CONTRAST_UP, ID_CONTRAST_DOWN, ID_HUE_UP, ID_HUE_DOWN,
    ID_SATURATION_UP, ID_SATURATION_DOWN, ID_QUIT,
};

const LONG kVideoLeft = 8, kVideoTop = 8, kVideoWidth = 320, kVideoHeight = 240;
const LONG kPictureStep = 16;
const DWORD kColorKeys[] = {0x00FF00FF, 0x00000010, 0x00F0F000};
const char *const kInputNames[] = {"Composite", "Antenna", "Camera", "S-Video", "Cable"};

struct Viewer {
    HWND window = nullptr;
    HWND statusBar = nullptr;
    DWORD input = VS_TUNER_CABLE;
    LONG channel = 7;
    bool muted = false;
    bool overlay = true;
    bool preview = false;
    LONG brightness = 128, contrast = 128, hue = 128, saturation = 128;
    int colorKey = 0;
    char lastCall[128] = "";
} g_viewer;

void ShowResult(const char *call, DWORD result) {
    const char *name = RivudazuResultName(result);
    char text[256];
    wsprintfA(text, "%s -> 0x%08lX %s: %s   | %s ch %ld%s", call, static_cast<unsigned long>(result),
              name ? name : "", RivudazuResultMeaning(result), kInputNames[g_viewer.input % 5], g_viewer.channel,
              g_viewer.muted ? " (muted)" : "");
    SendMessageA(g_viewer.statusBar, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(text));
    std::printf("%s\n", text);
    std::fflush(stdout);
}

LONG Clamp(LONG value) { return value < 0 ? 0 : value > 255 ? 255 : value; }

void Picture(const char *name, RIVUDAZU_RESULT(WINAPI *set)(LONG), LONG &value, LONG step) {
    value = Clamp(value + step);
    char call[64];
    wsprintfA(call, "%s(%ld)", name, value);
    ShowResult(call, set(value));
}

void Command(int id) {
    char call[64];
    switch (id) {
    case ID_CHANNEL_UP:
    case ID_CHANNEL_DOWN: {
        LONG next = g_viewer.channel + (id == ID_CHANNEL_UP ? 1 : -1);
        if (next > static_cast<LONG>(GetKeloMaxChannel())) next = static_cast<LONG>(GetKeloMinChannel());
        if (next < static_cast<LONG>(GetKeloMinChannel())) next = static_cast<LONG>(GetKeloMaxChannel());
        wsprintfA(call, "SetKeloVideoChannel(%ld)", next);
        DWORD result = SetKeloVideoChannel(next);
        if (result == RIVUDAZU_OK) g_viewer.channel = next;
        ShowResult(call, result);
        break;
    }
    case ID_INPUT: {
        DWORD next = (g_viewer.input + 1) % 5;
        wsprintfA(call, "SetKeloVideoSource(%lu)", static_cast<unsigned long>(next));
        DWORD result = SetKeloVideoSource(next);
        if (result == RIVUDAZU_OK) g_viewer.input = next;
        ShowResult(call, result);
        break;
    }
    case ID_MUTE:
        g_viewer.muted = !g_viewer.muted;
        wsprintfA(call, "SetKeloAudioMuteOn(%d)", g_viewer.muted ? 1 : 0);
        ShowResult(call, SetKeloAudioMuteOn(g_viewer.muted ? 1 : 0));
        break;
    case ID_OVERLAY:
        g_viewer.overlay = !g_viewer.overlay;
        wsprintfA(call, "SetKeloOverlayModeOn(%d)", g_viewer.overlay ? 1 : 0);
        ShowResult(call, SetKeloOverlayModeOn(g_viewer.overlay ? 1 : 0));
        break;
    case ID_PREVIEW:
        g_viewer.preview = !g_viewer.preview;
        wsprintfA(call, "SetKeloPreviewModeOn(%d, 30)", g_viewer.preview ? 1 : 0);
        ShowResult(call, SetKeloPreviewModeOn(g_viewer.preview ? 1 : 0, 30));
        break;
    case ID_GRAB: ShowResult("StartKeloFrameGrab()", StartKeloFrameGrab()); break;
    case ID_COLOR_KEY: {
        g_viewer.colorKey = (g_viewer.colorKey + 1) % 3;
        DWORD key = kColorKeys[g_viewer.colorKey];
        wsprintfA(call, "SetKeloVideoColorKey(0x%08lX)", static_cast<unsigned long>(key));
        ShowResult(call, SetKeloVideoColorKey(key) ? RIVUDAZU_OK : VERR_PARENT_WINDOW);
        break;
    }
    case ID_BRIGHTNESS_UP: Picture("SetKeloVideoBrightness", SetKeloVideoBrightness, g_viewer.brightness, kPictureStep); break;
    case ID_BRIGHTNESS_DOWN: Picture("SetKeloVideoBrightness", SetKeloVideoBrightness, g_viewer.brightness, -kPictureStep); break;
    case ID_CONTRAST_UP: Picture("SetKeloVideoContrast", SetKeloVideoContrast, g_viewer.contrast, kPictureStep); break;
    case ID_CONTRAST_DOWN: Picture("SetKeloVideoContrast", SetKeloVideoContrast, g_viewer.contrast, -kPictureStep); break;
    case ID_HUE_UP: Picture("SetKeloVideoHue", SetKeloVideoHue, g_viewer.hue, kPictureStep); break;
    case ID_HUE_DOWN: Picture("SetKeloVideoHue", SetKeloVideoHue, g_viewer.hue, -kPictureStep); break;
    case ID_SATURATION_UP: Picture("SetKeloVideoSaturation", SetKeloVideoSaturation, g_viewer.saturation, kPictureStep); break;
    case ID_SATURATION_DOWN: Picture("SetKeloVideoSaturation", SetKeloVideoSaturation, g_viewer.saturation, -kPictureStep); break;
    case ID_QUIT: DestroyWindow(g_viewer.window); return;
    }
    ShowViewerPicture(g_viewer.input, g_viewer.channel);
}

int CommandForKey(WPARAM key, bool shift) {
    switch (key) {
    case VK_PRIOR: return ID_CHANNEL_UP;
    case VK_NEXT: return ID_CHANNEL_DOWN;
    case 'I': return ID_INPUT;
    case 'M': return ID_MUTE;
    case 'O': return ID_OVERLAY;
    case 'P': return ID_PREVIEW;
    case 'G': return ID_GRAB;
    case 'K': return ID_COLOR_KEY;
    case 'B': return shift ? ID_BRIGHTNESS_DOWN : ID_BRIGHTNESS_UP;
    case 'C': return shift ? ID_CONTRAST_DOWN : ID_CONTRAST_UP;
    case 'H': return shift ? ID_HUE_DOWN : ID_HUE_UP;
    case 'S': return shift ? ID_SATURATION_DOWN : ID_SATURATION_UP;
    case VK_ESCAPE: return ID_QUIT;
    default: return 0;
    }
}

// A scripted key: '+'/'-' channel, 'q' quit, a letter as its key (capital = with Shift).
int CommandForScriptKey(char key) {
    if (key == '+') return ID_CHANNEL_UP;
    if (key == '-') return ID_CHANNEL_DOWN;
    if (key == 'q') return ID_QUIT;
    if (key >= 'a' && key <= 'z') return CommandForKey(static_cast<WPARAM>(key - 'a' + 'A'), false);
    if (key >= 'A' && key <= 'Z') return CommandForKey(static_cast<WPARAM>(key), true);
    return 0;
}

HMENU BuildMenu() {
    HMENU bar = CreateMenu();
    HMENU tuner = CreatePopupMenu();
    AppendMenuA(tuner, MF_STRING, ID_CHANNEL_UP, "Channel &up\tPgUp");
    AppendMenuA(tuner, MF_STRING, ID_CHANNEL_DOWN, "Channel &down\tPgDn");
    AppendMenuA(tuner, MF_STRING, ID_INPUT, "Next &input\tI");
    AppendMenuA(tuner, MF_STRING, ID_MUTE, "&Mute\tM");
    AppendMenuA(tuner, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(tuner, MF_STRING, ID_QUIT, "E&xit\tEsc");
    HMENU picture = CreatePopupMenu();
    AppendMenuA(picture, MF_STRING, ID_BRIGHTNESS_UP, "Brightness +\tB");
    AppendMenuA(picture, MF_STRING, ID_BRIGHTNESS_DOWN, "Brightness -\tShift+B");
    AppendMenuA(picture, MF_STRING, ID_CONTRAST_UP, "Contrast +\tC");
    AppendMenuA(picture, MF_STRING, ID_CONTRAST_DOWN, "Contrast -\tShift+C");
    AppendMenuA(picture, MF_STRING, ID_HUE_UP, "Hue +\tH");
    AppendMenuA(picture, MF_STRING, ID_HUE_DOWN, "Hue -\tShift+H");
    AppendMenuA(picture, MF_STRING, ID_SATURATION_UP, "Saturation +\tS");
    AppendMenuA(picture, MF_STRING, ID_SATURATION_DOWN, "Saturation -\tShift+S");
    HMENU video = CreatePopupMenu();
    AppendMenuA(video, MF_STRING, ID_OVERLAY, "&Overlay\tO");
    AppendMenuA(video, MF_STRING, ID_PREVIEW, "&Preview\tP");
    AppendMenuA(video, MF_STRING, ID_GRAB, "&Grab frame\tG");
    AppendMenuA(video, MF_STRING, ID_COLOR_KEY, "Colour &key\tK");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(tuner), "&Tuner");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(picture), "&Picture");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(video), "&Video");
    return bar;
}

LRESULT CALLBACK ViewerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND: Command(LOWORD(wParam)); return 0;
    case WM_KEYDOWN: {
        int id = CommandForKey(wParam, GetKeyState(VK_SHIFT) < 0);
        if (id) Command(id);
        return 0;
    }
    case WM_SIZE: SendMessageA(g_viewer.statusBar, WM_SIZE, 0, 0); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int show) {
    const char *keys = std::strstr(commandLine, "--keys ");
    if (keys) keys += 7;
    if (std::strstr(commandLine, "--test-devices")) {
        const char *problem = InstallViewerTestDevices();
        if (problem) {
            std::printf("tv_viewer: %s\n", problem);
            return 2;
        }
    }

    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = ViewerProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = "RivudazuTvViewer";
    RegisterClassA(&windowClass);
    RECT frame = {0, 0, kVideoLeft * 2 + kVideoWidth, kVideoTop * 2 + kVideoHeight + 24};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, TRUE);
    g_viewer.window = CreateWindowA("RivudazuTvViewer", "Rivudazu TV viewer", WS_OVERLAPPEDWINDOW, 40, 40,
                                    frame.right - frame.left + 200, frame.bottom - frame.top, nullptr, BuildMenu(),
                                    instance, nullptr);
    g_viewer.statusBar = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, g_viewer.window,
                                         nullptr, instance, nullptr);
    ShowWindow(g_viewer.window, show);
    UpdateWindow(g_viewer.window);

    ShowResult("InitKeloVideo", InitKeloVideo(g_viewer.window, kVideoLeft, kVideoTop, kVideoWidth, kVideoHeight,
                                              g_viewer.input, 0, 0, g_viewer.channel));
    ShowViewerPicture(g_viewer.input, g_viewer.channel);
    if (keys) {
        for (const char *key = keys; *key && *key != ' '; ++key) {
            int id = CommandForScriptKey(*key);
            if (id) Command(id);
        }
    }

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_KEYDOWN && message.hwnd != g_viewer.window) {
            // Keys typed while a child window has the focus still steer the viewer.
            int id = CommandForKey(message.wParam, GetKeyState(VK_SHIFT) < 0);
            if (id) {
                Command(id);
                continue;
            }
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    ShowResult("DeInitKeloVideo", DeInitKeloVideo());
    return 0;
}
