// default_window_proc.cpp - DefWindowProcA: what a window does with the
// messages its own procedure leaves to the system.
#include "windowing.h"

using namespace sim::internal;

// WM_NCCREATE: TRUE.  WM_PAINT: BeginPaint and EndPaint, which validate (and
// erase where asked).  WM_ERASEBKGND: fills the client area with the class
// brush and answers 1, or 0 without one.  WM_CLOSE: destroys the window.
// Everything else: 0.
LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    ShouldFail("DefWindowProcA");  // counted only: the default procedure has no failure
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_PAINT: {
        // Through the counted calls: a test may make BeginPaint fail here.
        PAINTSTRUCT paint{};
        if (BeginPaint(window, &paint)) EndPaint(window, &paint);
        return 0;
    }
    case WM_ERASEBKGND: {
        Window *w = LiveWindow(window);
        WindowClass *cls = w ? ClassOfAtom(w->classAtom) : nullptr;
        if (!cls || !cls->background) return 0;
        RECT client = ClientRect(*w);
        return FillRectNow(reinterpret_cast<HDC>(wParam), &client, cls->background, "DefWindowProcA") ? 1 : 0;
    }
    case WM_CLOSE:
        DestroyWindowNow(window);
        return 0;
    default:
        return 0;
    }
}
