// painting.cpp - update regions and the paint cycle: invalidation,
// validation, UpdateWindow, BeginPaint and EndPaint.
//
// A window's update region is kept as its bounding rectangle, with a flag for
// "erase before painting".  Hidden windows keep their region but are painted
// only once they (and all their ancestors) are shown.
#include "windowing.h"

namespace sim {
namespace internal {
namespace {

template <class Visit>
void ForEachWindow(HWND window, Visit visit)
{
    if (!LiveWindow(window)) return;
    visit(window);
    Window *w = LiveWindow(window);
    if (!w) return;
    std::vector<HWND> children = w->children;
    for (HWND child : children) ForEachWindow(child, visit);
}

template <class Visit>
void ForEveryWindow(Visit visit)
{
    std::vector<HWND> topLevel = TopLevelWindows();
    for (HWND window : topLevel) ForEachWindow(window, visit);
}

void Validate(Window &w)
{
    w.updatePending = false;
    w.erasePending = false;
    w.update = RECT{0, 0, 0, 0};
}

// A null window stands for every window; each is invalidated whole, with erasing.
void InvalidateEverything()
{
    ForEveryWindow([](HWND window) {
        if (Window *w = LiveWindow(window)) InvalidateArea(*w, nullptr, true);
    });
}

// WM_PAINT at once to each visible window of the tree with a pending paint,
// parents before children.
void PaintTree(HWND window)
{
    Window *w = LiveWindow(window);
    if (!w) return;
    if (WindowIsVisible(*w) && w->updatePending) SendToWindow(window, WM_PAINT, 0, 0);
    w = LiveWindow(window);
    if (!w) return;
    std::vector<HWND> children = w->children;
    for (HWND child : children) PaintTree(child);
}

HWND FindPaintIn(HWND window, HWND filter)
{
    Window *w = LiveWindow(window);
    if (!w || !(w->style & WS_VISIBLE)) return nullptr;
    if (w->updatePending && (!filter || IsSelfOrDescendant(filter, window))) return window;
    for (HWND child : w->children)
        if (HWND found = FindPaintIn(child, filter)) return found;
    return nullptr;
}

}  // namespace

void InvalidateArea(Window &window, const RECT *rect, bool erase)
{
    RECT area = rect ? RectIntersect(*rect, ClientRect(window)) : ClientRect(window);
    if (RectEmpty(area)) return;
    window.update = window.updatePending ? RectUnion(window.update, area) : area;
    window.updatePending = true;
    if (erase) window.erasePending = true;
}

void InvalidateShownTree(HWND window)
{
    Window *w = LiveWindow(window);
    if (!w || !(w->style & WS_VISIBLE)) return;
    InvalidateArea(*w, nullptr, true);
    for (HWND child : w->children) InvalidateShownTree(child);
}

void ClipToClient(Window &window)
{
    if (window.updatePending) {
        window.update = RectIntersect(window.update, ClientRect(window));
        if (RectEmpty(window.update)) Validate(window);
    }
    ClipSurface(window);
}

HWND NextWindowToPaint(HWND filter)
{
    for (HWND window : TopLevelWindows())
        if (HWND found = FindPaintIn(window, filter)) return found;
    return nullptr;
}

}  // namespace internal
}  // namespace sim

using namespace sim::internal;

// rect: client coordinates, null for all of it.  A null window invalidates
// every window whole, with erasing.
BOOL WINAPI InvalidateRect(HWND window, const RECT *rect, BOOL erase)
{
    if (ShouldFail("InvalidateRect")) return FALSE;
    if (!window) {
        InvalidateEverything();
        return TRUE;
    }
    Window *w = WindowForCall(window, "InvalidateRect");
    if (!w) return FALSE;
    InvalidateArea(*w, rect, erase != FALSE);
    return TRUE;
}

// Removes the region when rect (null: the whole window) covers all of it; a
// rect covering only part leaves the bounding rectangle as it is.  A null
// window invalidates every window, as the platform documents.
BOOL WINAPI ValidateRect(HWND window, const RECT *rect)
{
    if (ShouldFail("ValidateRect")) return FALSE;
    if (!window) {
        InvalidateEverything();
        return TRUE;
    }
    Window *w = WindowForCall(window, "ValidateRect");
    if (!w) return FALSE;
    if (w->updatePending && (!rect || RectCovers(*rect, w->update))) Validate(*w);
    return TRUE;
}

// TRUE when a paint is pending.  With erase, a pending erase is done now.
BOOL WINAPI GetUpdateRect(HWND window, LPRECT rect, BOOL erase)
{
    if (ShouldFail("GetUpdateRect")) return FALSE;
    Window *w = WindowForCall(window, "GetUpdateRect");
    if (!w) return FALSE;
    bool pending = w->updatePending;
    if (rect) *rect = pending ? w->update : RECT{0, 0, 0, 0};
    if (erase && pending && w->erasePending) {
        HDC dc = OpenWindowDc(window, DcKind::Paint, w->update);
        LRESULT erased = SendToWindow(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        ClosePaintDc(dc, nullptr);
        w = LiveWindow(window);
        if (w && erased) w->erasePending = false;
    }
    return pending;
}

// Paints at once: WM_PAINT goes straight to the procedure of the window, and
// of each of its descendants, that is visible and has a pending paint.
BOOL WINAPI UpdateWindow(HWND window)
{
    if (ShouldFail("UpdateWindow")) return FALSE;
    if (!WindowForCall(window, "UpdateWindow")) return FALSE;
    PaintTree(window);
    return TRUE;
}

// Takes the update region (validating the window) and a DC clipped to it.
// Where the region was invalidated with erasing, WM_ERASEBKGND comes first,
// with the paint DC as wParam; fErase says whether it was left undone.
HDC WINAPI BeginPaint(HWND window, PAINTSTRUCT *paint)
{
    if (ShouldFail("BeginPaint")) return nullptr;
    Window *w = WindowForCall(window, "BeginPaint");
    if (!w || !paint) return nullptr;
    RECT area = w->updatePending ? w->update : RECT{0, 0, 0, 0};
    bool erase = w->updatePending && w->erasePending;
    Validate(*w);
    ++w->beginPaints;
    HDC dc = OpenWindowDc(window, DcKind::Paint, area);
    *paint = PAINTSTRUCT{};
    paint->hdc = dc;
    paint->rcPaint = area;
    paint->fErase = FALSE;
    if (erase) paint->fErase = SendToWindow(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

// Releases the paint DC; always TRUE.
BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT *paint)
{
    if (ShouldFail("EndPaint")) return FALSE;
    if (!paint) return FALSE;
    HWND owner = nullptr;
    if (!ClosePaintDc(paint->hdc, &owner)) {
        NoteMisuse("EndPaint: " + HandleText(paint->hdc) + " is not a DC from BeginPaint");
        return TRUE;
    }
    if (owner != window)
        NoteMisuse("EndPaint: the DC " + HandleText(paint->hdc) + " was painting window " + HandleText(owner) +
                   ", not " + HandleText(window));
    return TRUE;
}

namespace sim {

bool PaintPending(HWND window)
{
    internal::Window *w = internal::LiveWindow(window);
    return w && w->updatePending;
}

}  // namespace sim
