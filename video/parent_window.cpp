// parent_window.cpp - the video parent window: class, creation, palette, colour key, window procedure.
#include "video/parent_window.h"
#include "core/result_code.h"

#include <stddef.h>

#include "core/caller_thread.h"
#include "core/trace.h"
#include "core/video_state.h"

namespace {

const char VIDEO_WINDOW_CLASS[] = "TAMBRILClass";
const char VIDEO_WINDOW_TITLE[] = "RIVUDAZU Main Video Window";
// Hidden and disabled: the window only shows the colour key around the
// overlay and must never take input from the host.
const DWORD VIDEO_WINDOW_STYLE = WS_CHILD | WS_DISABLED | WS_CLIPSIBLINGS;
// The class brush until the host sets a colour key (red 255, green 0, blue 255).
const COLORREF INITIAL_CLASS_COLOR = 0x00FF00FFu;

// The one-entry palette maps the key's hardware palette index.
enum { PALETTE_BLOCK_SIZE = 12 };
const WORD PALETTE_VERSION = 0x300;
const BYTE PALETTE_INITIAL_INDEX = 253;
// A colour key with a non-zero top byte is a hardware palette index in its low byte.
const DWORD COLOR_KEY_FORM_MASK = 0xFF000000u;
const DWORD COLOR_KEY_INDEX_MASK = 0x000000FFu;

static_assert(sizeof(PALETTEENTRY) == 4, "palette entry layout");
static_assert(offsetof(LOGPALETTE, palVersion) == 0, "palette record layout");
static_assert(offsetof(LOGPALETTE, palNumEntries) == 2, "palette record layout");
static_assert(offsetof(LOGPALETTE, palPalEntry) == 4, "palette record layout");
static_assert(sizeof(LOGPALETTE) <= PALETTE_BLOCK_SIZE, "palette record fits its block");

const char T_NO_CLASS[] = "Could not register the window class TAMBDLLClass.\n";
const char T_NO_PARENT_WINDOW[] = "Could not create the video Parent window\n";
const char T_CLASS_KEPT[] = "Could not unregister the window class TAMBRILClass\n";
const char T_NO_PALETTE_MEMORY[] = "Insufficient memory when allocation our single entry palette\n";

bool IsPaletteIndexKey(DWORD colorKey) { return (colorKey & COLOR_KEY_FORM_MASK) != 0; }

PALETTEENTRY ExplicitEntry(BYTE hardwareIndex)
{
    PALETTEENTRY entry;
    entry.peRed = hardwareIndex;  // low byte of the 16-bit hardware index
    entry.peGreen = 0;            // its high byte
    entry.peBlue = 0;
    entry.peFlags = PC_EXPLICIT;
    return entry;
}

void SelectBackgroundPalette(HDC dc)
{
    SelectPalette(dc, g_video.palette, TRUE);
    RealizePalette(dc);
}

HBRUSH ClassBrush(HWND window)
{
    return reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(GetClassLongA(window, GCL_HBRBACKGROUND)));
}

// Fills the parent window with the colour key; 0 when no brush can be made.
LRESULT EraseWithColorKey(HDC dc)
{
    RECT client;
    GetClientRect(g_video.parentWindow, &client);
    if (IsPaletteIndexKey(g_video.colorKey) && g_video.palette) SelectBackgroundPalette(dc);
    HBRUSH brush = CreateSolidBrush(g_video.colorKey);
    if (!brush) return 0;
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    return 1;
}

void ForwardToCaptureWindow(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The capture window realises its own palette; its answer is not ours.
    if (g_video.captureWindow) SendMessageA(g_video.captureWindow, message, wParam, lParam);
}

// The capture window has ended (the host destroyed or closed it, or it went
// with the parent window): from now on video runs as if it had never been
// made, and nothing addresses the old handle again.
void ForgetCaptureWindow()
{
    g_video.captureWindow = 0;
    g_video.videoShown = 0;
}

// The parent window is ending, and with it the capture window inside it.
// The palette is not tied to the window: it stays ours to delete.
void ForgetParentWindow()
{
    ForgetCaptureWindow();
    g_video.parentWindow = 0;
    g_video.hostWindow = 0;
}

}  // namespace

ResultCode RefuseHost(void)
{
    DebugTrace(T_NO_PARENT_WINDOW);
    return VERR_PARENT_WINDOW;
}

bool IsVideoWindow(HWND window)
{
    if (!g_video.parentWindow) return false;
    return window == g_video.parentWindow || window == g_video.captureWindow || IsChild(g_video.parentWindow, window);
}

BOOL RegisterVideoWindowClass(HINSTANCE instance)
{
    WNDCLASSA windowClass;
    windowClass.style = CS_BYTEALIGNWINDOW;
    windowClass.lpfnWndProc = VideoParentWindowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = 0;
    windowClass.hCursor = LoadCursorA(0, IDC_ARROW);
    windowClass.hbrBackground = CreateSolidBrush(INITIAL_CLASS_COLOR);
    windowClass.lpszMenuName = 0;
    windowClass.lpszClassName = VIDEO_WINDOW_CLASS;
    if (RegisterClassA(&windowClass)) {
        g_video.classRegistered = 1;
        return TRUE;
    }

    // A class that was never registered does not own its brush.
    if (windowClass.hbrBackground) DeleteObject(windowClass.hbrBackground);
    DebugTrace(T_NO_CLASS);
    return FALSE;
}

void UnregisterVideoWindowClass(HINSTANCE instance)
{
    if (!g_video.classRegistered || g_video.parentWindow) return;
    // The class takes its background brush with it.
    if (!UnregisterClassA(VIDEO_WINDOW_CLASS, instance)) DebugTrace(T_CLASS_KEPT);
}

ResultCode PrepareParentWindow(HWND host, LONG x, LONG y, LONG width, LONG height)
{
    // The window procedure clears parentWindow the moment the window ends, so
    // a parent window on record is alive and ours.
    const bool reuse = host && host == g_video.hostWindow && g_video.parentWindow;
    if (!reuse) {
        g_video.hostWindow = host;
        // A child window needs a live parent: a host handle that is not a
        // window (never one, or one the host destroyed) is refused before it
        // reaches the platform, where its value may name another window.
        if (!host || !IsWindow(host)) return RefuseHost();
        g_video.parentWindow = CreateWindowExA(0, VIDEO_WINDOW_CLASS, VIDEO_WINDOW_TITLE, VIDEO_WINDOW_STYLE, x, y,
                                               width, height, host, 0, g_video.moduleInstance, 0);
        if (!g_video.parentWindow) return RefuseHost();
        g_video.windowThread = CallerThread();
    }

    ShowWindow(g_video.parentWindow, SW_HIDE);
    UpdateWindow(g_video.parentWindow);

    HLOCAL block = LocalAlloc(LMEM_FIXED, PALETTE_BLOCK_SIZE);
    if (!block) {
        DebugTrace(T_NO_PALETTE_MEMORY);
        return VERR_PARENT_WINDOW;
    }
    LOGPALETTE *record = static_cast<LOGPALETTE *>(static_cast<void *>(block));
    record->palVersion = PALETTE_VERSION;
    record->palNumEntries = 1;
    record->palPalEntry[0] = ExplicitEntry(PALETTE_INITIAL_INDEX);
    // A palette the platform refuses is no error: the palette steps are skipped.
    HPALETTE palette = CreatePalette(record);
    if (g_video.palette) DeleteObject(g_video.palette);
    g_video.palette = palette;
    LocalFree(block);
    return 0;
}

LRESULT CALLBACK VideoParentWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only the video parent window on record acts on the video state; any
    // other window of the class gets the default handling.
    if (!window || window != g_video.parentWindow) return DefWindowProcA(window, message, wParam, lParam);

    switch (message) {
    case WM_CLOSE:
        // The window is the library's, not the host's: only DeInitKeloVideo
        // takes it down.
        return 0;
    case WM_PARENTNOTIFY:
        // The capture window tells us it is going (destroyed or closed).
        if (LOWORD(wParam) == WM_DESTROY && g_video.captureWindow &&
            reinterpret_cast<HWND>(lParam) == g_video.captureWindow)
            ForgetCaptureWindow();
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_DESTROY:
    case WM_NCDESTROY:
        // Whoever destroys it (the host, directly or with its own window, or
        // our own teardown), no handle of the ended windows is used again.
        ForgetParentWindow();
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_SETFOCUS:
        // The window is only a backdrop: keyboard input belongs to the host.
        SetFocus(g_video.hostWindow);
        return 0;
    case WM_PAINT:
        // Keep the capture window at our top-left corner at the video size,
        // beneath the host's other children.
        if (g_video.captureWindow)
            SetWindowPos(g_video.captureWindow, HWND_BOTTOM, 0, 0, g_video.videoWidth, g_video.videoHeight,
                         SWP_SHOWWINDOW);
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_ERASEBKGND:
        return EraseWithColorKey(reinterpret_cast<HDC>(wParam));
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED:
        ForwardToCaptureWindow(message, wParam, lParam);
        return DefWindowProcA(window, message, wParam, lParam);
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// Stores the colour key, points the palette at its index (palette-index form
// only), makes it the class brush and has the parent window repainted.  1 when
// done, 0 when no device context was to be had for a palette-index key.
BOOL WINAPI SetKeloVideoColorKey(DWORD colorKey)
{
    // The truth value has no room for a result code: the trace names the threads.
    if (RefuseOtherThread()) return FALSE;
    g_video.colorKey = colorKey;
    HWND parent = g_video.parentWindow;
    // Without a parent window the key waits for the next bring-up, whose
    // erasing uses it; no brush or device context is taken for nothing.
    if (!parent) return TRUE;

    HDC dc = 0;
    if (IsPaletteIndexKey(colorKey)) {
        dc = GetWindowDC(parent);
        if (!dc) return FALSE;
        if (g_video.palette) {
            PALETTEENTRY entry = ExplicitEntry(static_cast<BYTE>(colorKey & COLOR_KEY_INDEX_MASK));
            SetPaletteEntries(g_video.palette, 0, 1, &entry);
            SelectBackgroundPalette(dc);
        }
    }

    HBRUSH brush = CreateSolidBrush(colorKey);
    const HBRUSH previous = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(
        SetClassLongA(parent, GCL_HBRBACKGROUND, static_cast<LONG>(reinterpret_cast<LONG_PTR>(brush)))));
    // The answer is the brush replaced, so 0 cannot tell a refusal from a
    // class that had none: only then is the class read back.  (A class that
    // had a brush answers with it when the replacement succeeds, so the class
    // is not read beforehand: there would be nothing to learn from it.)
    const bool installed = previous || ClassBrush(parent) == brush;
    if (installed) {
        if (previous && previous != brush) DeleteObject(previous);
    } else if (brush) {
        // The class kept its brush and still paints with it; the brush that
        // was not installed is not kept either.
        DeleteObject(brush);
    }

    if (dc) ReleaseDC(parent, dc);
    // Repainted when the host next handles its messages.
    InvalidateRect(parent, 0, TRUE);
    return TRUE;
}

HWND WINAPI GetKeloCaptureWindow(void) { return g_video.captureWindow; }

HWND WINAPI GetKeloVideoParentWindow(void) { return g_video.parentWindow; }
