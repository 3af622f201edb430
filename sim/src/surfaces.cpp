// surfaces.cpp - the pixels of a window: what FillRect and SetDIBitsToDevice
// left there.
//
// A surface is the list of fills in the order they happened (a fill that
// covers earlier ones replaces them), so a window of any size costs only
// what was painted into it.  Colours are kept as the brush gave them; a
// palette-index colour stays a palette-index colour.
#include "windowing.h"

#include <algorithm>
#include <utility>

namespace sim {
namespace internal {

namespace {

void AddFill(Window &window, SurfaceFill fill)
{
    fill.rect = RectIntersect(fill.rect, ClientRect(window));
    if (RectEmpty(fill.rect)) return;
    std::vector<SurfaceFill> &fills = window.surface;
    fills.erase(std::remove_if(fills.begin(), fills.end(),
                               [&](const SurfaceFill &earlier) { return RectCovers(fill.rect, earlier.rect); }),
                fills.end());
    fills.push_back(std::move(fill));
}

}  // namespace

void FillSurface(Window &window, const RECT &rect, COLORREF color)
{
    SurfaceFill fill;
    fill.rect = rect;
    fill.color = color;
    AddFill(window, std::move(fill));
}

void SetSurfacePixels(Window &window, const RECT &rect, LONG left, LONG top, LONG width,
                      std::shared_ptr<const std::vector<COLORREF>> pixels)
{
    SurfaceFill fill;
    fill.rect = rect;
    fill.color = 0;
    fill.picture = std::move(pixels);
    fill.pictureLeft = left;
    fill.pictureTop = top;
    fill.pictureWidth = width;
    AddFill(window, std::move(fill));
}

COLORREF SurfaceColor(const Window &window, int x, int y)
{
    if (!RectHolds(ClientRect(window), x, y)) return CLR_INVALID;
    for (auto it = window.surface.rbegin(); it != window.surface.rend(); ++it)
        if (RectHolds(it->rect, x, y))
            return it->picture ? (*it->picture)[static_cast<size_t>(y - it->pictureTop) * it->pictureWidth +
                                                static_cast<size_t>(x - it->pictureLeft)]
                               : it->color;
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
