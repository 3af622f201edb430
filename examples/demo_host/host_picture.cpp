// host_picture.cpp - composing the host window from the sim's window surfaces.
#include "examples/demo_host/host_picture.h"

#include <rivudazu_testdevices.h>
#include <sim_control.h>

#include <utility>
#include <vector>

namespace {

const uint32_t kUnpaintedHost = 0xE8E8E8;  // a host that never painted shows a light grey

uint32_t ToRgb(COLORREF color) { return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF); }

// A child window's rectangle in the host's client coordinates; empty when
// the window is gone or hidden.
RECT PlaceOf(HWND host, HWND window)
{
    RECT place = {0, 0, 0, 0};
    if (!window || !IsWindow(window) || !IsWindowVisible(window)) return place;
    RECT hostRect, rect;
    GetWindowRect(host, &hostRect);
    GetWindowRect(window, &rect);
    place.left = rect.left - hostRect.left;
    place.top = rect.top - hostRect.top;
    place.right = rect.right - hostRect.left;
    place.bottom = rect.bottom - hostRect.top;
    return place;
}

bool Inside(const RECT &rect, int x, int y)
{
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

}  // namespace

RgbImage DevicePicture(int width, int height)
{
    RgbImage image;
    std::vector<uint32_t> pixels(width > 0 && height > 0 ? static_cast<size_t>(width) * height : 0);
    if (RtdRenderPicture(width, height, reinterpret_cast<DWORD *>(pixels.data())) != RTD_OK) return image;
    image.width = width;
    image.height = height;
    image.pixels = std::move(pixels);
    return image;
}

RgbImage RenderHostWindow(HWND host, HWND parent, HWND capture, const OverlayState &state)
{
    RECT client;
    GetClientRect(host, &client);
    RgbImage image;
    image.width = client.right;
    image.height = client.bottom;
    image.pixels.assign(static_cast<size_t>(image.width) * image.height, kUnpaintedHost);

    RECT parentPlace = PlaceOf(host, parent);
    RECT capturePlace = PlaceOf(host, capture);
    RgbImage overlay = DevicePicture(parentPlace.right - parentPlace.left, parentPlace.bottom - parentPlace.top);
    RgbImage frames = DevicePicture(capturePlace.right - capturePlace.left, capturePlace.bottom - capturePlace.top);
    const bool picture = state.overlayOn || state.previewOn;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            COLORREF pixel = sim::SurfacePixel(host, x, y);
            bool onParent = false;
            if (Inside(parentPlace, x, y)) {
                COLORREF own = sim::SurfacePixel(parent, x - parentPlace.left, y - parentPlace.top);
                if (own != CLR_INVALID) {
                    pixel = own;
                    onParent = true;
                }
            }
            // The capture window paints the picture itself while it shows one;
            // otherwise the board shows nothing there and the parent shows.
            if (picture && Inside(capturePlace, x, y)) {
                image.Set(x, y, frames.At(x - capturePlace.left, y - capturePlace.top));
                continue;
            }
            if (onParent && state.overlayOn && pixel == (state.colorKey & 0x00FFFFFF)) {
                image.Set(x, y, overlay.At(x - parentPlace.left, y - parentPlace.top));
                continue;
            }
            if (pixel != CLR_INVALID) image.Set(x, y, ToRgb(pixel));
        }
    return image;
}
