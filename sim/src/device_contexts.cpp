// device_contexts.cpp - device contexts: the DCs of windows (got and
// released), memory DCs with their bitmaps, what is selected into each, and
// drawing through them (FillRect, SetDIBitsToDevice, GetPixel).
//
// Every GetDC gives a new DC, so whatever was selected into a DC goes with
// its release.  The display is true-colour: realising a palette changes no
// system palette and sends no palette messages.
#include "windowing.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <utility>

namespace sim {
namespace internal {
namespace {

struct DeviceContext {
    HDC handle = nullptr;
    DcKind kind = DcKind::Client;
    HWND window = nullptr;
    RECT paintClip{0, 0, 0, 0};
    HGDIOBJ brush = nullptr;
    HGDIOBJ bitmap = nullptr;  // memory DCs only
    HPALETTE palette = nullptr;
    bool background = false;
    bool realized = false;
};

std::map<uintptr_t, DeviceContext> g_dcs;
std::set<uintptr_t> g_gone;  // released or deleted, to tell them from made-up handles

void ResetDcs()
{
    g_dcs.clear();
    g_gone.clear();
}
void CountDcs(Accounts &accounts)
{
    for (auto &entry : g_dcs) {
        if (entry.second.kind == DcKind::Memory)
            ++accounts.gdiObjects;
        else
            ++accounts.deviceContexts;
    }
}
Part g_part("device contexts", ResetDcs, CountDcs);

DeviceContext *LiveDc(HDC dc)
{
    auto it = g_dcs.find(HandleValue(dc));
    return it == g_dcs.end() ? nullptr : &it->second;
}

DeviceContext *DcForCall(HDC dc, const char *call)
{
    if (!dc) return nullptr;
    if (DeviceContext *d = LiveDc(dc)) return d;
    if (g_gone.count(HandleValue(dc)))
        NoteMisuse(std::string(call) + ": DC " + HandleText(dc) + " was already released or deleted");
    else
        NoteMisuse(std::string(call) + ": " + HandleText(dc) + " is not a DC");
    return nullptr;
}

HDC NewDc(DcKind kind, HWND window, const RECT &paintClip)
{
    DeviceContext d;
    d.handle = NewHandle<HDC>();
    d.kind = kind;
    d.window = window;
    d.paintClip = paintClip;
    d.brush = DefaultBrush();
    d.palette = DefaultPalette();
    if (kind == DcKind::Memory) d.bitmap = DefaultBitmap();
    g_dcs[HandleValue(d.handle)] = d;
    return d.handle;
}

void CloseDc(HDC dc)
{
    DeviceContext *d = LiveDc(dc);
    if (!d) return;
    if (GdiObject *bitmap = LiveGdiObject(d->bitmap))
        if (!bitmap->stock) bitmap->selectedIn = nullptr;
    g_dcs.erase(HandleValue(dc));
    g_gone.insert(HandleValue(dc));
}

// Where a window DC draws: the client area, cut to the update region for a
// paint DC.
RECT DrawArea(const DeviceContext &d, const Window &w)
{
    RECT area = ClientRect(w);
    return d.kind == DcKind::Paint ? RectIntersect(area, d.paintClip) : area;
}

void FillBitmap(GdiObject &bitmap, const RECT &rect, COLORREF color)
{
    RECT area = RectIntersect(rect, RECT{0, 0, bitmap.width, bitmap.height});
    for (LONG y = area.top; y < area.bottom; ++y)
        for (LONG x = area.left; x < area.right; ++x)
            bitmap.pixels[static_cast<size_t>(y) * static_cast<size_t>(bitmap.width) + static_cast<size_t>(x)] = color;
}

HDC GetWindowDcFor(HWND window, DcKind kind, const char *call)
{
    if (!window) return NewDc(DcKind::Screen, nullptr, RECT{0, 0, 0, 0});
    if (!WindowForCall(window, call)) return nullptr;
    return NewDc(kind, window, RECT{0, 0, 0, 0});
}

}  // namespace

HDC OpenWindowDc(HWND window, DcKind kind, const RECT &paintClip)
{
    return NewDc(window ? kind : DcKind::Screen, window, paintClip);
}

bool ClosePaintDc(HDC dc, HWND *window)
{
    DeviceContext *d = LiveDc(dc);
    if (!d || d->kind != DcKind::Paint) return false;
    if (window) *window = d->window;
    CloseDc(dc);
    return true;
}

int FillRectNow(HDC dc, const RECT *rect, HBRUSH brush, const char *call)
{
    DeviceContext *d = DcForCall(dc, call);
    GdiObject *b = GdiObjectForCall(brush, call);
    if (!d || !b || !rect) return 0;
    if (b->kind != GdiKind::Brush) {
        NoteMisuse(std::string(call) + ": " + HandleText(brush) + " is not a brush");
        return 0;
    }
    if (b->brushStyle == BS_NULL) return 1;
    switch (d->kind) {
    case DcKind::Memory: {
        GdiObject *bitmap = LiveGdiObject(d->bitmap);
        if (bitmap && !bitmap->stock) FillBitmap(*bitmap, *rect, b->color);
        return 1;
    }
    case DcKind::Screen:
        return 1;  // the screen keeps no pixels of its own
    default: {
        Window *w = LiveWindow(d->window);
        if (!w) return 0;  // its window is gone
        FillSurface(*w, RectIntersect(*rect, DrawArea(*d, *w)), b->color);
        return 1;
    }
    }
}

bool IsDcHandle(HGDIOBJ handle, bool *memory)
{
    DeviceContext *d = LiveDc(static_cast<HDC>(handle));
    if (d && memory) *memory = d->kind == DcKind::Memory;
    return d != nullptr;
}

bool SelectedInLiveDc(HGDIOBJ object, HDC *dc)
{
    for (auto &entry : g_dcs) {
        const DeviceContext &d = entry.second;
        if (d.brush == object || d.bitmap == object || d.palette == object) {
            if (dc) *dc = d.handle;
            return true;
        }
    }
    return false;
}

WORD DcBitsPerPixel(HDC dc, const char *call)
{
    DeviceContext *d = DcForCall(dc, call);
    if (!d) return 0;
    if (d->kind != DcKind::Memory) return kScreenBitsPerPixel;
    GdiObject *bitmap = LiveGdiObject(d->bitmap);
    return bitmap ? bitmap->bitsPixel : 0;
}

}  // namespace internal
}  // namespace sim

using namespace sim::internal;

// The client area's DC; a null window gives the screen's.
HDC WINAPI GetDC(HWND window)
{
    if (ShouldFail("GetDC")) return nullptr;
    return GetWindowDcFor(window, DcKind::Client, "GetDC");
}

// The whole window's DC (the same pixels as the client DC: the sim's windows
// have no frame).
HDC WINAPI GetWindowDC(HWND window)
{
    if (ShouldFail("GetWindowDC")) return nullptr;
    return GetWindowDcFor(window, DcKind::Whole, "GetWindowDC");
}

// 1 when released.  Only DCs from GetDC and GetWindowDC are released here.
int WINAPI ReleaseDC(HWND window, HDC dc)
{
    if (ShouldFail("ReleaseDC")) return 0;
    DeviceContext *d = DcForCall(dc, "ReleaseDC");
    if (!d) return 0;
    if (d->kind == DcKind::Memory) {
        NoteMisuse("ReleaseDC: " + HandleText(dc) + " is a memory DC (DeleteDC deletes it)");
        return 0;
    }
    if (d->kind == DcKind::Paint) {
        NoteMisuse("ReleaseDC: " + HandleText(dc) + " is from BeginPaint (EndPaint releases it)");
        return 0;
    }
    if (d->window != window)
        NoteMisuse("ReleaseDC: DC " + HandleText(dc) + " belongs to window " + HandleText(d->window) + ", not " +
                   HandleText(window));
    CloseDc(dc);
    return 1;
}

int WINAPI FillRect(HDC dc, const RECT *rect, HBRUSH brush)
{
    if (ShouldFail("FillRect")) return 0;
    return FillRectNow(dc, rect, brush, "FillRect");
}

// Sets the pixels of a rectangle of the DC (xDest, yDest, width x height)
// from a device-independent bitmap; returns the scan lines set, 0 when it
// fails.  The sim draws uncompressed 24- and 32-bit bitmaps with
// DIB_RGB_COLORS, bottom-up (positive height) or top-down, whole: from
// (0, 0) of the image, all of its scan lines at once.  Anything else is
// noted as a use the sim does not support, and fails.
int WINAPI SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                             UINT startScan, UINT lines, const void *bits, const BITMAPINFO *info, UINT colorUse)
{
    if (ShouldFail("SetDIBitsToDevice")) return 0;
    DeviceContext *d = DcForCall(dc, "SetDIBitsToDevice");
    if (!d || !bits || !info) return 0;
    const BITMAPINFOHEADER &header = info->bmiHeader;
    const LONG imageWidth = header.biWidth;
    const LONG imageHeight = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    if (header.biCompression != BI_RGB || (header.biBitCount != 24 && header.biBitCount != 32) ||
        colorUse != DIB_RGB_COLORS || xSrc != 0 || ySrc != 0 || startScan != 0 || imageWidth <= 0 || imageHeight <= 0 ||
        lines != static_cast<UINT>(imageHeight)) {
        NoteMisuse("SetDIBitsToDevice: the sim draws whole uncompressed 24- or 32-bit bitmaps only");
        return 0;
    }
    const LONG columns = std::min(static_cast<LONG>(std::min<DWORD>(width, 0x7FFFFFFF)), imageWidth);
    const LONG rows = std::min(static_cast<LONG>(std::min<DWORD>(height, 0x7FFFFFFF)), imageHeight);
    const size_t pixelBytes = header.biBitCount / 8;
    const size_t rowBytes = (static_cast<size_t>(imageWidth) * pixelBytes + 3) & ~static_cast<size_t>(3);
    const BYTE *source = static_cast<const BYTE *>(bits);
    const RECT image{xDest, yDest, xDest + columns, yDest + rows};
    // Where the pixels land: only those are read from the bitmap.
    RECT area{0, 0, 0, 0};
    GdiObject *bitmap = nullptr;
    Window *w = nullptr;
    switch (d->kind) {
    case DcKind::Memory:
        bitmap = LiveGdiObject(d->bitmap);
        if (bitmap && !bitmap->stock) area = RectIntersect(image, RECT{0, 0, bitmap->width, bitmap->height});
        break;
    case DcKind::Screen:
        break;  // the screen keeps no pixels of its own
    default:
        w = LiveWindow(d->window);
        if (!w) return 0;  // its window is gone
        area = RectIntersect(image, DrawArea(*d, *w));
        break;
    }
    if (RectEmpty(area)) return static_cast<int>(lines);
    const size_t areaWidth = static_cast<size_t>(area.right - area.left);
    auto pixels = std::make_shared<std::vector<COLORREF>>(areaWidth * static_cast<size_t>(area.bottom - area.top));
    for (LONG y = area.top; y < area.bottom; ++y) {
        const LONG row = y - yDest;
        const LONG stored = header.biHeight < 0 ? row : imageHeight - 1 - row;  // bottom-up: last row first
        const BYTE *in =
            source + static_cast<size_t>(stored) * rowBytes + static_cast<size_t>(area.left - xDest) * pixelBytes;
        COLORREF *out = pixels->data() + static_cast<size_t>(y - area.top) * areaWidth;
        for (size_t column = 0; column < areaWidth; ++column, in += pixelBytes) out[column] = RGB(in[2], in[1], in[0]);
    }
    if (w) {
        SetSurfacePixels(*w, area, area.left, area.top, static_cast<LONG>(areaWidth), std::move(pixels));
    } else {
        for (LONG y = area.top; y < area.bottom; ++y)
            std::copy_n(pixels->data() + static_cast<size_t>(y - area.top) * areaWidth, areaWidth,
                        bitmap->pixels.begin() +
                            static_cast<ptrdiff_t>(static_cast<size_t>(y) * static_cast<size_t>(bitmap->width) +
                                                   static_cast<size_t>(area.left)));
    }
    return static_cast<int>(lines);
}

// CLR_INVALID outside what the DC can draw on, and where nothing was painted.
COLORREF WINAPI GetPixel(HDC dc, int x, int y)
{
    if (ShouldFail("GetPixel")) return CLR_INVALID;
    DeviceContext *d = DcForCall(dc, "GetPixel");
    if (!d) return CLR_INVALID;
    if (d->kind == DcKind::Memory) {
        GdiObject *bitmap = LiveGdiObject(d->bitmap);
        if (!bitmap || !RectHolds(RECT{0, 0, bitmap->width, bitmap->height}, x, y)) return CLR_INVALID;
        return bitmap->pixels[static_cast<size_t>(y) * static_cast<size_t>(bitmap->width) + static_cast<size_t>(x)];
    }
    if (d->kind == DcKind::Screen) return CLR_INVALID;
    Window *w = LiveWindow(d->window);
    if (!w || !RectHolds(DrawArea(*d, *w), x, y)) return CLR_INVALID;
    return SurfaceColor(*w, x, y);
}

// A memory DC starts with the stock 1 x 1 monochrome bitmap; it counts among
// the GDI objects until DeleteDC.
HDC WINAPI CreateCompatibleDC(HDC dc)
{
    if (ShouldFail("CreateCompatibleDC")) return nullptr;
    if (dc && !DcForCall(dc, "CreateCompatibleDC")) return nullptr;
    return NewDc(DcKind::Memory, nullptr, RECT{0, 0, 0, 0});
}

// Only memory DCs are deleted; their bitmap is deselected, not deleted.
BOOL WINAPI DeleteDC(HDC dc)
{
    if (ShouldFail("DeleteDC")) return FALSE;
    DeviceContext *d = DcForCall(dc, "DeleteDC");
    if (!d) return FALSE;
    if (d->kind != DcKind::Memory) {
        NoteMisuse("DeleteDC: " + HandleText(dc) + " was got, not created (release it instead)");
        return FALSE;
    }
    CloseDc(dc);
    return TRUE;
}

// Brushes into any DC, bitmaps into memory DCs (one DC at a time); returns
// the object it replaces, null on failure.  Palettes go through SelectPalette.
HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object)
{
    if (ShouldFail("SelectObject")) return nullptr;
    DeviceContext *d = DcForCall(dc, "SelectObject");
    GdiObject *o = GdiObjectForCall(object, "SelectObject");
    if (!d || !o) return nullptr;
    HGDIOBJ previous = nullptr;
    switch (o->kind) {
    case GdiKind::Brush:
        previous = d->brush;
        d->brush = object;
        return previous;
    case GdiKind::Bitmap: {
        if (d->kind != DcKind::Memory) return nullptr;
        if (!o->stock && o->selectedIn && o->selectedIn != dc) return nullptr;
        previous = d->bitmap;
        if (GdiObject *old = LiveGdiObject(previous))
            if (!old->stock) old->selectedIn = nullptr;
        if (!o->stock) o->selectedIn = dc;
        d->bitmap = object;
        return previous;
    }
    default:
        return nullptr;
    }
}

// Returns the palette it replaces (the default palette at first), null on failure.
HPALETTE WINAPI SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground)
{
    if (ShouldFail("SelectPalette")) return nullptr;
    DeviceContext *d = DcForCall(dc, "SelectPalette");
    GdiObject *o = GdiObjectForCall(palette, "SelectPalette");
    if (!d || !o) return nullptr;
    if (o->kind != GdiKind::Palette) {
        NoteMisuse("SelectPalette: " + HandleText(palette) + " is not a palette");
        return nullptr;
    }
    HPALETTE previous = d->palette;
    d->palette = palette;
    d->background = forceBackground != FALSE;
    d->realized = false;
    return previous;
}

// The number of entries of the DC's palette mapped (0 for the default
// palette), GDI_ERROR on failure.
UINT WINAPI RealizePalette(HDC dc)
{
    if (ShouldFail("RealizePalette")) return GDI_ERROR;
    DeviceContext *d = DcForCall(dc, "RealizePalette");
    if (!d) return GDI_ERROR;
    GdiObject *palette = LiveGdiObject(d->palette);
    if (!palette) return GDI_ERROR;
    d->realized = true;
    return palette->stock ? 0 : static_cast<UINT>(palette->entries.size());
}

namespace sim {

DcPaletteState PaletteOf(HDC dc)
{
    DcPaletteState state;
    internal::DeviceContext *d = internal::LiveDc(dc);
    if (!d) return state;
    state.palette = d->palette == internal::DefaultPalette() ? nullptr : d->palette;
    state.background = d->background;
    state.realized = d->realized;
    return state;
}

}  // namespace sim
