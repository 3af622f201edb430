// surfaces.cpp - the pixels of a window: what FillRect left there.
//
// A surface is the list of fills in the order they happened (a fill that
// covers earlier ones replaces them), so a window of any size costs only
// what was painted into it.  Colours are kept as the brush gave them; a
// palette-index colour stays a palette-index colour.
#include "windowing.h"

#include <algorithm>

namespace sim {
namespace internal {

void FillSurface(Window &window, const RECT &rect, COLORREF color)
{
    RECT area = RectIntersect(rect, ClientRect(window));
    if (RectEmpty(area)) return;
    std::vector<SurfaceFill> &fills = window.surface;
    fills.erase(std::remove_if(fills.begin(), fills.end(),
                               [&](const SurfaceFill &fill) { return RectCovers(area, fill.rect); }),
                fills.end());
    fills.push_back(SurfaceFill{area, color});
}

COLORREF SurfaceColor(const Window &window, int x, int y)
{
    if (!RectHolds(ClientRect(window), x, y)) return CLR_INVALID;
    for (auto it = window.surface.rbegin(); it != window.surface.rend(); ++it)
        if (RectHolds(it->rect, x, y)) return it->color;
    return CLR_INVALID;
}

// A smaller window loses the pixels outside; growing again does not bring
// them back.
void ClipSurface(Window &window)
{
    std::vector<SurfaceFill> &fills = window.surface;
    for (SurfaceFill &fill : fills) fill.rect = RectIntersect(fill.rect, ClientRect(window));
    fills.erase(
        std::remove_if(fills.begin(), fills.end(), [](const SurfaceFill &fill) { return RectEmpty(fill.rect); }),
        fills.end());
}

}  // namespace internal

COLORREF SurfacePixel(HWND window, int x, int y)
{
    internal::Window *w = internal::LiveWindow(window);
    return w ? internal::SurfaceColor(*w, x, y) : CLR_INVALID;
}

}  // namespace sim
