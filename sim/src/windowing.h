// windowing.h - what the windowing parts of the simulated Windows share: the
// class, window, device context and GDI object records and the calls between
// those parts that do not go through the counted (and fault-injectable) Win32
// entry points.
#ifndef SIM_WINDOWING_H
#define SIM_WINDOWING_H

#include "sim_internal.h"

#include <memory>
#include <string>
#include <vector>

namespace sim {
namespace internal {

// "0x1234", for misuse lines.
std::string HandleText(const void *handle);
// Copies text into a caller's buffer of size bytes, always terminated;
// returns the characters copied.
int CopyText(const std::string &text, LPSTR out, int size);

// ------------------------------------------------------------- rectangles
inline bool RectEmpty(const RECT &r) { return r.right <= r.left || r.bottom <= r.top; }
inline RECT RectIntersect(const RECT &a, const RECT &b)
{
    RECT r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top, a.right < b.right ? a.right : b.right,
           a.bottom < b.bottom ? a.bottom : b.bottom};
    if (RectEmpty(r)) r = RECT{0, 0, 0, 0};
    return r;
}
inline RECT RectUnion(const RECT &a, const RECT &b)
{
    if (RectEmpty(a)) return b;
    if (RectEmpty(b)) return a;
    return RECT{a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top, a.right > b.right ? a.right : b.right,
                a.bottom > b.bottom ? a.bottom : b.bottom};
}
inline bool RectCovers(const RECT &outer, const RECT &inner)
{
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}
inline bool RectHolds(const RECT &r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// ---------------------------------------------------------------- classes
struct WindowClass {
    ATOM atom = 0;
    std::string name;
    HINSTANCE instance = nullptr;
    UINT style = 0;
    WNDPROC proc = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    int windows = 0;  // live windows of the class
};
// The class CreateWindowExA finds for a name (or atom) and instance: that
// instance's own class first, then a global one; null when there is none.
WindowClass *FindClassForWindow(LPCSTR name, HINSTANCE instance);
WindowClass *ClassOfAtom(ATOM atom);
// Is the brush some class's background brush now?  (name: that class)
bool IsClassBackground(HBRUSH brush, std::string *className);

// ---------------------------------------------------------------- windows
// One FillRect into the window's surface, or the pixels of a bitmap set into
// it (SetDIBitsToDevice); later fills lie on top.
struct SurfaceFill {
    RECT rect{0, 0, 0, 0};
    COLORREF color = 0;
    // A bitmap's pixels: the colour at (x, y) is
    // (*picture)[(y - pictureTop) * pictureWidth + (x - pictureLeft)].
    std::shared_ptr<const std::vector<COLORREF>> picture;
    LONG pictureLeft = 0, pictureTop = 0, pictureWidth = 0;
};

// The sim's windows have no non-client area: the client area is the whole
// window, and the window DC and the client DC address the same pixels.
struct Window {
    HWND handle = nullptr;
    ATOM classAtom = 0;
    WNDPROC proc = nullptr;
    std::string title;
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG id = 0;  // child window id (the menu argument of a child)
    HINSTANCE instance = nullptr;
    DWORD thread = 0;        // the thread that created it, whose messages it gets
    HWND parent = nullptr;   // WS_CHILD windows only
    HWND owner = nullptr;    // top-level windows created with a parent
    LONG left = 0, top = 0;  // in the parent's client area (screen for top-level)
    LONG width = 0, height = 0;
    std::vector<HWND> children;  // z-order, top first
    bool destroying = false;
    // paint state: a bounding rectangle stands for the update region
    bool updatePending = false;
    bool erasePending = false;
    RECT update{0, 0, 0, 0};
    int beginPaints = 0;  // BeginPaint calls so far, to spot a WM_PAINT left unhandled
    std::vector<SurfaceFill> surface;
};

Window *LiveWindow(HWND window);
// The live window for a call taking a window; a non-null handle that is not
// a live window is noted as a misuse of that call.
Window *WindowForCall(HWND window, const char *call);
// It and every ancestor have WS_VISIBLE.
bool WindowIsVisible(const Window &window);
bool IsSelfOrDescendant(HWND ancestor, HWND window);
// Top-level windows, top first.
const std::vector<HWND> &TopLevelWindows();
inline RECT ClientRect(const Window &w) { return RECT{0, 0, w.width, w.height}; }
// DestroyWindow without counting or fault injection (WM_CLOSE of the default procedure).
BOOL DestroyWindowNow(HWND window);

// --------------------------------------------------------------- messages
// Calls the window procedure at once; 0 for a window that is not live.
LRESULT SendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A window is gone: so are the messages posted to it.
void DropPostedMessages(HWND window);

// --------------------------------------------------------------- painting
// Adds a client rectangle (null: all of it) to the update region.
void InvalidateArea(Window &window, const RECT *rect, bool erase);
// A window and its WS_VISIBLE descendants came into view: all of them need painting.
void InvalidateShownTree(HWND window);
// The size changed: the update region and the surface keep only what still lies inside.
void ClipToClient(Window &window);
// The first window, in z-order with parents before children, that is visible,
// has a pending paint and passes the filter (null: any; else it or a descendant).
HWND NextWindowToPaint(HWND filter);

// --------------------------------------------------------------- surfaces
void FillSurface(Window &window, const RECT &rect, COLORREF color);
// Pixels of width columns whose top-left lies at (left, top), set where rect
// (cut to the client area) lies.
void SetSurfacePixels(Window &window, const RECT &rect, LONG left, LONG top, LONG width,
                      std::shared_ptr<const std::vector<COLORREF>> pixels);
COLORREF SurfaceColor(const Window &window, int x, int y);
void ClipSurface(Window &window);

// -------------------------------------------------------- device contexts
enum class DcKind { Client, Whole, Paint, Screen, Memory };
// A DC of a window (or of the screen for a null window); Paint DCs are
// clipped to paintClip.  Counted as a DC got until ReleaseDc/EndPaint.
HDC OpenWindowDc(HWND window, DcKind kind, const RECT &paintClip);
// EndPaint's half: releases a Paint DC (window: whose it was); false when dc
// is not a live Paint DC.
bool ClosePaintDc(HDC dc, HWND *window);
// FillRect without counting the call: what the default erase uses.
int FillRectNow(HDC dc, const RECT *rect, HBRUSH brush, const char *call);
bool IsDcHandle(HGDIOBJ handle, bool *memory);
// Is the object selected into a DC that is still live?  (dc: that DC)
bool SelectedInLiveDc(HGDIOBJ object, HDC *dc);
// Bits per pixel of what a DC draws on; 0 (with a misuse) for no live DC.
WORD DcBitsPerPixel(HDC dc, const char *call);

// ------------------------------------------------------------ GDI objects
const WORD kScreenBitsPerPixel = 32;  // a true-colour display: no system palette to share
enum class GdiKind { Brush, Palette, Bitmap };
struct GdiObject {
    HGDIOBJ handle = nullptr;
    GdiKind kind = GdiKind::Brush;
    bool stock = false;
    // brush
    UINT brushStyle = BS_SOLID;
    COLORREF color = 0;
    // palette
    std::vector<PALETTEENTRY> entries;
    // bitmap
    LONG width = 0, height = 0;
    WORD bitsPixel = 0;
    std::vector<COLORREF> pixels;
    HDC selectedIn = nullptr;  // bitmaps live in one memory DC at a time
};
GdiObject *LiveGdiObject(HGDIOBJ object);
// As LiveGdiObject, noting a misuse of the call for a non-null handle that is
// no live object.
GdiObject *GdiObjectForCall(HGDIOBJ object, const char *call);
HPALETTE DefaultPalette();
HBRUSH DefaultBrush();
HBITMAP DefaultBitmap();
// What the system deletes on its own (class brushes, clipboard data): no
// misuse, nothing for stock or dead objects or objects still selected.
void DeleteOwnedObject(HGDIOBJ object);

// -------------------------------------------------------------- clipboard
bool ClipboardHolds(HANDLE data);

}  // namespace internal
}  // namespace sim

#endif  // SIM_WINDOWING_H
