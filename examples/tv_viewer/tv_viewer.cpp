// tv_viewer.cpp - a small TV viewer: live video in a window, driven from the
// keyboard or the menu. A pane beside the video keeps every call with its
// result and the library's trace lines; the status bar shows how the bring-up
// went and the last result.
//
//   PgUp / PgDn   channel up / down        I   next input
//   M             mute on / off            O   overlay        P   preview
//   B / Shift+B   brightness up / down     C / Shift+C  contrast
//   H / Shift+H   hue                      S / Shift+S  saturation
//   G             grab a frame to the clipboard
//   K             next colour key          Esc quit
//
// Options: see kUsage.
#include <rivudazu.h>

#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "viewer_devices.h"

namespace {

enum MenuId {
    ID_CHANNEL_UP = 100,
    ID_CHANNEL_DOWN,
    ID_INPUT,
    ID_MUTE,
    ID_OVERLAY,
    ID_PREVIEW,
    ID_GRAB,
    ID_COLOR_KEY,
    ID_BRIGHTNESS_UP,
    ID_BRIGHTNESS_DOWN,
    ID_CONTRAST_UP,
    ID_CONTRAST_DOWN,
    ID_HUE_UP,
    ID_HUE_DOWN,
    ID_SATURATION_UP,
    ID_SATURATION_DOWN,
    ID_QUIT,
};

const LONG kVideoLeft = 8, kVideoTop = 8, kVideoWidth = 320, kVideoHeight = 240;
const LONG kPictureStep = 16;
const DWORD kColorKeys[] = {0x00FF00FF, 0x00000010, 0x00F0F000};
const char *const kInputNames[] = {"Composite", "Antenna", "Camera", "S-Video", "Cable"};
// Wide enough that a call's line fits the pane (a longer one wraps) and its
// status text the status bar.
const int kHistoryWidth = 528;
const int kStatusMargin = 12;  // a status bar part's borders and inner margin
const char kUsage[] =
    "usage: tv_viewer [--test-devices] [--keys TEXT]\n"
    "  --test-devices  put the test devices in front of Rivudazu.dll\n"
    "                  (for a machine without the board, such as Wine)\n"
    "  --keys TEXT     press these keys once video is up (for scripted runs; '+' PgUp,\n"
    "                  '-' PgDn, letters as the keys, capitals with Shift, 'q' quit);\n"
    "                  the history is printed when the viewer closes\n"
    "  --help          this text\n"
    "keys: PgUp/PgDn channel, I input, M mute, O overlay, P preview, G grab,\n"
    "      K colour key, B/C/H/S picture (Shift: down), Esc quit\n";

struct Viewer {
    HWND window = nullptr;
    HWND statusBar = nullptr;
    HWND history = nullptr;
    DWORD input = VS_TUNER_CABLE;
    LONG channel = 7;
    bool muted = true;  // a bring-up leaves the audio muted
    bool overlay = true;
    bool preview = false;
    LONG brightness = 128, contrast = 128, hue = 128, saturation = 128;
    int colorKey = 0;
    std::string tracePending;  // trace text not yet ended by a line feed
    std::string bringUpText;   // the status bar's first part
    int statusCut = 0;         // status texts wider than their part
    bool scripted = false;     // --keys: print the history pane when closing
} g_viewer;

// One line into the history pane (and onto stdout), kept in view. The pane
// wraps a line too long for it, so no text is ever cut off.
void AddHistory(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
    if (!g_viewer.history) return;
    const int end = GetWindowTextLengthA(g_viewer.history);
    SendMessageA(g_viewer.history, EM_SETSEL, static_cast<WPARAM>(end), end);
    const std::string text = (end ? "\r\n" : "") + std::string(line);
    SendMessageA(g_viewer.history, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageA(g_viewer.history, EM_SCROLLCARET, 0, 0);
}

// Width in pixels of a text in the font a window draws with.
int TextWidth(HWND window, const char *text)
{
    HDC dc = GetDC(window);
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(window, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    SIZE size = {0, 0};
    GetTextExtentPoint32A(dc, text, lstrlenA(text), &size);
    if (old) SelectObject(dc, old);
    ReleaseDC(window, dc);
    return size.cx;
}

// The status bar's first part as wide as the bring-up's text, the second
// the rest; a last-call text wider than that is counted (reported at exit).
void ShowStatus(const char *lastCall)
{
    const int first = TextWidth(g_viewer.statusBar, g_viewer.bringUpText.c_str()) + kStatusMargin;
    int parts[] = {first, -1};
    SendMessageA(g_viewer.statusBar, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
    SendMessageA(g_viewer.statusBar, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(g_viewer.bringUpText.c_str()));
    if (!lastCall) return;
    SendMessageA(g_viewer.statusBar, SB_SETTEXTA, 1, reinterpret_cast<LPARAM>(lastCall));
    RECT part;
    if (SendMessageA(g_viewer.statusBar, SB_GETRECT, 1, reinterpret_cast<LPARAM>(&part)) &&
        TextWidth(g_viewer.statusBar, lastCall) + kStatusMargin > part.right - part.left)
        ++g_viewer.statusCut;
}

// The library's trace, caught as docs/trace.md shows. The handler runs inside
// the library's call, so it only collects; the lines go to the pane after the
// call (FlushTrace).
LONG CALLBACK CatchTrace(EXCEPTION_POINTERS *exception)
{
    const EXCEPTION_RECORD *record = exception->ExceptionRecord;
    if (record->ExceptionCode != DBG_PRINTEXCEPTION_C || record->NumberParameters < 2) return EXCEPTION_CONTINUE_SEARCH;
    g_viewer.tracePending += reinterpret_cast<const char *>(record->ExceptionInformation[1]);
    return EXCEPTION_CONTINUE_EXECUTION;
}

void FlushTrace()
{
    std::string &pending = g_viewer.tracePending;
    for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
        AddHistory(("  trace| " + pending.substr(0, end)).c_str());
}

void ShowResult(const char *call, DWORD result)
{
    FlushTrace();
    const char *name = RivudazuResultName(result);
    const char *input = kInputNames[g_viewer.input % 5];
    const char *muted = g_viewer.muted ? " (muted)" : "";
    // The status bar has the short form, the pane the meaning as well.
    char text[256];
    wsprintfA(text, "%s -> 0x%08lX %s   | %s ch %ld%s", call, static_cast<unsigned long>(result), name ? name : "",
              input, g_viewer.channel, muted);
    if (g_viewer.window) ShowStatus(text);
    wsprintfA(text, "%s -> 0x%08lX %s: %s   | %s ch %ld%s", call, static_cast<unsigned long>(result), name ? name : "",
              RivudazuResultMeaning(result), input, g_viewer.channel, muted);
    AddHistory(text);
}

// A switch of the viewer's own state that follows the library: the state
// changes only when the call succeeded.
void Toggle(bool &state, const char *format, RIVUDAZU_RESULT (*call)(DWORD on))
{
    const bool wanted = !state;
    char text[64];
    wsprintfA(text, format, wanted ? 1 : 0);
    const RIVUDAZU_RESULT result = call(wanted ? 1 : 0);
    if (result == RIVUDAZU_OK) state = wanted;
    ShowResult(text, result);
}

RIVUDAZU_RESULT Mute(DWORD on) { return SetKeloAudioMuteOn(on); }
RIVUDAZU_RESULT Overlay(DWORD on) { return SetKeloOverlayModeOn(on); }
RIVUDAZU_RESULT Preview(DWORD on) { return SetKeloPreviewModeOn(on, 30); }

LONG Clamp(LONG value) { return value < 0 ? 0 : value > 255 ? 255 : value; }

void Picture(const char *name, RIVUDAZU_RESULT(WINAPI *set)(LONG), LONG &value, LONG step)
{
    value = Clamp(value + step);
    char call[64];
    wsprintfA(call, "%s(%ld)", name, value);
    ShowResult(call, set(value));
}

void Command(int id)
{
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
        Toggle(g_viewer.muted, "SetKeloAudioMuteOn(%d)", Mute);
        break;
    case ID_OVERLAY:
        Toggle(g_viewer.overlay, "SetKeloOverlayModeOn(%d)", Overlay);
        break;
    case ID_PREVIEW:
        Toggle(g_viewer.preview, "SetKeloPreviewModeOn(%d, 30)", Preview);
        break;
    case ID_GRAB:
        ShowResult("StartKeloFrameGrab()", StartKeloFrameGrab());
        break;
    case ID_COLOR_KEY: {
        g_viewer.colorKey = (g_viewer.colorKey + 1) % 3;
        DWORD key = kColorKeys[g_viewer.colorKey];
        wsprintfA(call, "SetKeloVideoColorKey(0x%08lX)", static_cast<unsigned long>(key));
        ShowResult(call, SetKeloVideoColorKey(key) ? RIVUDAZU_OK : VERR_PARENT_WINDOW);
        break;
    }
    case ID_BRIGHTNESS_UP:
        Picture("SetKeloVideoBrightness", SetKeloVideoBrightness, g_viewer.brightness, kPictureStep);
        break;
    case ID_BRIGHTNESS_DOWN:
        Picture("SetKeloVideoBrightness", SetKeloVideoBrightness, g_viewer.brightness, -kPictureStep);
        break;
    case ID_CONTRAST_UP:
        Picture("SetKeloVideoContrast", SetKeloVideoContrast, g_viewer.contrast, kPictureStep);
        break;
    case ID_CONTRAST_DOWN:
        Picture("SetKeloVideoContrast", SetKeloVideoContrast, g_viewer.contrast, -kPictureStep);
        break;
    case ID_HUE_UP:
        Picture("SetKeloVideoHue", SetKeloVideoHue, g_viewer.hue, kPictureStep);
        break;
    case ID_HUE_DOWN:
        Picture("SetKeloVideoHue", SetKeloVideoHue, g_viewer.hue, -kPictureStep);
        break;
    case ID_SATURATION_UP:
        Picture("SetKeloVideoSaturation", SetKeloVideoSaturation, g_viewer.saturation, kPictureStep);
        break;
    case ID_SATURATION_DOWN:
        Picture("SetKeloVideoSaturation", SetKeloVideoSaturation, g_viewer.saturation, -kPictureStep);
        break;
    case ID_QUIT:
        DestroyWindow(g_viewer.window);
        return;
    }
}

int CommandForKey(WPARAM key, bool shift)
{
    switch (key) {
    case VK_PRIOR:
        return ID_CHANNEL_UP;
    case VK_NEXT:
        return ID_CHANNEL_DOWN;
    case 'I':
        return ID_INPUT;
    case 'M':
        return ID_MUTE;
    case 'O':
        return ID_OVERLAY;
    case 'P':
        return ID_PREVIEW;
    case 'G':
        return ID_GRAB;
    case 'K':
        return ID_COLOR_KEY;
    case 'B':
        return shift ? ID_BRIGHTNESS_DOWN : ID_BRIGHTNESS_UP;
    case 'C':
        return shift ? ID_CONTRAST_DOWN : ID_CONTRAST_UP;
    case 'H':
        return shift ? ID_HUE_DOWN : ID_HUE_UP;
    case 'S':
        return shift ? ID_SATURATION_DOWN : ID_SATURATION_UP;
    case VK_ESCAPE:
        return ID_QUIT;
    default:
        return 0;
    }
}

// A scripted key: '+'/'-' channel, 'q' quit, a letter as its key (capital = with Shift).
int CommandForScriptKey(char key)
{
    if (key == '+') return ID_CHANNEL_UP;
    if (key == '-') return ID_CHANNEL_DOWN;
    if (key == 'q') return ID_QUIT;
    if (key >= 'a' && key <= 'z') return CommandForKey(static_cast<WPARAM>(key - 'a' + 'A'), false);
    if (key >= 'A' && key <= 'Z') return CommandForKey(static_cast<WPARAM>(key), true);
    return 0;
}

HMENU BuildMenu()
{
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

// The scripted run's record: what the history pane holds when the viewer closes.
void PrintHistory()
{
    std::printf("--- history pane\n");
    std::string text(static_cast<size_t>(GetWindowTextLengthA(g_viewer.history)) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowTextA(g_viewer.history, &text[0], static_cast<int>(text.size()))));
    for (size_t at = 0; (at = text.find('\r', at)) != std::string::npos;) text.erase(at, 1);
    std::printf("%s%s", text.c_str(), text.empty() ? "" : "\n");
    std::printf("--- end of history pane\n");
    std::fflush(stdout);
}

LRESULT CALLBACK ViewerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        Command(LOWORD(wParam));
        return 0;
    case WM_KEYDOWN: {
        int id = CommandForKey(wParam, GetKeyState(VK_SHIFT) < 0);
        if (id) Command(id);
        return 0;
    }
    case WM_SIZE: {
        SendMessageA(g_viewer.statusBar, WM_SIZE, 0, 0);
        RECT bar;
        GetWindowRect(g_viewer.statusBar, &bar);
        const int width = LOWORD(lParam), height = HIWORD(lParam) - (bar.bottom - bar.top);
        const int left = kVideoLeft * 2 + kVideoWidth;
        MoveWindow(g_viewer.history, left, kVideoTop, width - left - kVideoLeft, height - 2 * kVideoTop, TRUE);
        ShowStatus(nullptr);
        return 0;
    }
    case WM_CTLCOLORSTATIC:
        // The read-only pane on the window colour, as a list would be.
        if (reinterpret_cast<HWND>(lParam) == g_viewer.history) {
            SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
        }
        break;
    case WM_DESTROY:
        if (g_viewer.scripted) PrintHistory();
        if (g_viewer.statusCut) std::printf("tv_viewer: %d status bar texts were cut short\n", g_viewer.statusCut);
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The viewer is a windowed program: its text goes to the console it was
// started from, if any (stdout stays as it is when it was redirected).
void UseParentConsole()
{
    if (GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) != FILE_TYPE_UNKNOWN) return;
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show)
{
    UseParentConsole();
    bool testDevices = false;
    std::string keyText;
    const char *keys = nullptr;
    for (int i = 1; i < __argc; ++i) {
        const char *option = __argv[i];
        if (std::strcmp(option, "--test-devices") == 0) {
            testDevices = true;
        } else if (std::strcmp(option, "--keys") == 0 && i + 1 < __argc) {
            keyText = __argv[++i];
            keys = keyText.c_str();
            g_viewer.scripted = true;
        } else if (std::strcmp(option, "--help") == 0 || std::strcmp(option, "-h") == 0 ||
                   std::strcmp(option, "/?") == 0) {
            std::printf("%s", kUsage);
            return 0;
        } else {
            std::fprintf(stderr, "tv_viewer: unknown option %s\n%s", option, kUsage);
            return 2;
        }
    }
    AddVectoredExceptionHandler(1, CatchTrace);
    if (testDevices) {
        const char *problem = InstallViewerTestDevices();
        if (problem) {
            std::printf("tv_viewer: %s\n", problem);
            RemoveViewerTestDevices();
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
                                    frame.right - frame.left + kHistoryWidth, frame.bottom - frame.top, nullptr,
                                    BuildMenu(), instance, nullptr);
    g_viewer.statusBar = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, g_viewer.window,
                                         nullptr, instance, nullptr);
    // Measured and drawn in the same font.
    SendMessageA(g_viewer.statusBar, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
    g_viewer.history = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "",
                                       WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                                       0, 0, 0, 0, g_viewer.window, nullptr, instance, nullptr);
    SendMessageA(g_viewer.history, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(ANSI_FIXED_FONT)), 0);
    SendMessageA(g_viewer.history, EM_SETLIMITTEXT, 0, 0);
    ShowWindow(g_viewer.window, show);
    UpdateWindow(g_viewer.window);

    // The bring-up's result stays in the status bar's first part; the second
    // shows the last call, the pane all of them.
    const RIVUDAZU_RESULT init = InitKeloVideo(g_viewer.window, kVideoLeft, kVideoTop, kVideoWidth, kVideoHeight,
                                               g_viewer.input, 0, 0, g_viewer.channel);
    char initText[96];
    const char *initName = RivudazuResultName(init);
    wsprintfA(initText, init == RIVUDAZU_OK ? "video up" : "InitKeloVideo failed: %s", initName ? initName : "");
    g_viewer.bringUpText = initText;
    ShowResult("InitKeloVideo", init);
    if (keys) {
        for (const char *key = keys; *key; ++key) {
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
    g_viewer.window = g_viewer.history = nullptr;  // the window is gone: the last lines go to stdout only
    ShowResult("DeInitKeloVideo", DeInitKeloVideo());
    RemoveViewerTestDevices();
    return 0;
}
