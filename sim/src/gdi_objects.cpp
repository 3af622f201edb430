// gdi_objects.cpp - GDI objects: solid brushes, logical palettes, bitmaps and
// the stock objects, with their lifetime (a selected object cannot be
// deleted; a deleted one is never reused).
#include "windowing.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <set>

namespace sim {
namespace internal {
namespace {

const WORD kPaletteVersion = 0x300;
const size_t kMaxBitmapPixels = 16u << 20;  // larger bitmaps fail, as out of memory
const WORD kMonochromeBits = 1;
const int kStockBrushes = NULL_BRUSH + 1;

// The twenty colours the system keeps in every palette.
const COLORREF kStaticColours[] = {
    RGB(0, 0, 0),       RGB(128, 0, 0),     RGB(0, 128, 0),     RGB(128, 128, 0),   RGB(0, 0, 128),
    RGB(128, 0, 128),   RGB(0, 128, 128),   RGB(192, 192, 192), RGB(192, 220, 192), RGB(166, 202, 240),
    RGB(255, 251, 240), RGB(160, 160, 164), RGB(128, 128, 128), RGB(255, 0, 0),     RGB(0, 255, 0),
    RGB(255, 255, 0),   RGB(0, 0, 255),     RGB(255, 0, 255),   RGB(0, 255, 255),   RGB(255, 255, 255),
};
const COLORREF kStockBrushColours[kStockBrushes] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                                                    RGB(64, 64, 64),    RGB(0, 0, 0),       0};

std::map<uintptr_t, GdiObject> g_objects;
std::set<uintptr_t> g_deleted;

void ResetObjects()
{
    g_objects.clear();
    g_deleted.clear();
}
void CountObjects(Accounts &accounts) { accounts.gdiObjects += static_cast<int>(g_objects.size()); }
Part g_part("gdi objects", ResetObjects, CountObjects);

// Stock objects outlive Reset, as the system's own: never counted, never deleted.
struct StockSet {
    HGDIOBJ brushes[kStockBrushes];
    HPALETTE palette;
    HBITMAP bitmap;
};
std::map<uintptr_t, GdiObject> &StockObjects()
{
    static std::map<uintptr_t, GdiObject> objects;
    return objects;
}
GdiObject &AddStock(GdiKind kind)
{
    GdiObject object;
    object.handle = NewHandle<HGDIOBJ>();
    object.kind = kind;
    object.stock = true;
    return StockObjects()[HandleValue(object.handle)] = object;
}
StockSet MakeStock()
{
    StockSet set{};
    for (int i = 0; i < kStockBrushes; ++i) {
        GdiObject &brush = AddStock(GdiKind::Brush);
        brush.color = kStockBrushColours[i];
        brush.brushStyle = i == NULL_BRUSH ? BS_NULL : BS_SOLID;
        set.brushes[i] = brush.handle;
    }
    GdiObject &palette = AddStock(GdiKind::Palette);
    for (COLORREF colour : kStaticColours)
        palette.entries.push_back(PALETTEENTRY{GetRValue(colour), GetGValue(colour), GetBValue(colour), 0});
    set.palette = static_cast<HPALETTE>(palette.handle);
    GdiObject &bitmap = AddStock(GdiKind::Bitmap);
    bitmap.width = bitmap.height = 1;
    bitmap.bitsPixel = kMonochromeBits;
    bitmap.pixels.assign(1, 0);
    set.bitmap = static_cast<HBITMAP>(bitmap.handle);
    return set;
}
const StockSet &Stock()
{
    static const StockSet set = MakeStock();
    return set;
}

const char *KindName(GdiKind kind)
{
    switch (kind) {
    case GdiKind::Brush:
        return "brush";
    case GdiKind::Palette:
        return "palette";
    default:
        return "bitmap";
    }
}

void NoteDeadObject(HGDIOBJ object, const char *call)
{
    if (g_deleted.count(HandleValue(object)))
        NoteMisuse(std::string(call) + ": object " + HandleText(object) + " was deleted");
    else
        NoteMisuse(std::string(call) + ": " + HandleText(object) + " is not a GDI object");
}

template <class Handle>
Handle AddObject(GdiObject object)
{
    object.handle = NewHandle<HGDIOBJ>();
    g_objects[HandleValue(object.handle)] = object;
    return static_cast<Handle>(object.handle);
}

// Copies up to count entries from start; the number copied.
UINT CopyEntries(std::vector<PALETTEENTRY> &entries, UINT start, UINT count, PALETTEENTRY *out, const PALETTEENTRY *in)
{
    if (start >= entries.size()) return 0;
    UINT n = static_cast<UINT>(entries.size()) - start;
    if (count < n) n = count;
    if (out) std::memcpy(out, &entries[start], n * sizeof(PALETTEENTRY));
    if (in) std::memcpy(&entries[start], in, n * sizeof(PALETTEENTRY));
    return n;
}

}  // namespace

GdiObject *LiveGdiObject(HGDIOBJ object)
{
    uintptr_t key = HandleValue(object);
    auto it = g_objects.find(key);
    if (it != g_objects.end()) return &it->second;
    Stock();
    auto stock = StockObjects().find(key);
    return stock == StockObjects().end() ? nullptr : &stock->second;
}

GdiObject *GdiObjectForCall(HGDIOBJ object, const char *call)
{
    if (!object) return nullptr;
    if (GdiObject *live = LiveGdiObject(object)) return live;
    NoteDeadObject(object, call);
    return nullptr;
}

HPALETTE DefaultPalette() { return Stock().palette; }
HBRUSH DefaultBrush() { return static_cast<HBRUSH>(Stock().brushes[WHITE_BRUSH]); }
HBITMAP DefaultBitmap() { return Stock().bitmap; }

void DeleteOwnedObject(HGDIOBJ object)
{
    GdiObject *o = LiveGdiObject(object);
    if (!o || o->stock || SelectedInLiveDc(object, nullptr)) return;
    g_objects.erase(HandleValue(object));
    g_deleted.insert(HandleValue(object));
}

}  // namespace internal
}  // namespace sim

using namespace sim::internal;

HBRUSH WINAPI CreateSolidBrush(COLORREF color)
{
    if (ShouldFail("CreateSolidBrush")) return nullptr;
    GdiObject brush;
    brush.kind = GdiKind::Brush;
    brush.color = color;
    return AddObject<HBRUSH>(brush);
}

// The stock brushes and the default palette; null for any other index.
HGDIOBJ WINAPI GetStockObject(int object)
{
    if (ShouldFail("GetStockObject")) return nullptr;
    if (object >= WHITE_BRUSH && object <= NULL_BRUSH) return Stock().brushes[object];
    if (object == DEFAULT_PALETTE) return Stock().palette;
    return nullptr;
}

// Fails (FALSE) for an object still selected into a live DC and for anything
// that is no live object.  Stock objects stay: TRUE and nothing happens.
BOOL WINAPI DeleteObject(HGDIOBJ object)
{
    if (ShouldFail("DeleteObject")) return FALSE;
    if (!object) return FALSE;
    bool memory = false;
    if (IsDcHandle(object, &memory)) {
        NoteMisuse("DeleteObject: " + HandleText(object) + " is a DC, not a GDI object");
        return FALSE;
    }
    GdiObject *o = GdiObjectForCall(object, "DeleteObject");
    if (!o) return FALSE;
    if (o->stock) return TRUE;
    HDC dc = nullptr;
    if (SelectedInLiveDc(object, &dc)) {
        NoteMisuse(std::string("DeleteObject: ") + KindName(o->kind) + " " + HandleText(object) +
                   " is still selected into DC " + HandleText(dc));
        return FALSE;
    }
    std::string className;
    if (o->kind == GdiKind::Brush && IsClassBackground(static_cast<HBRUSH>(object), &className))
        NoteMisuse("DeleteObject: brush " + HandleText(object) + " is still the background brush of class \"" +
                   className + "\"");
    if (ClipboardHolds(object)) NoteMisuse("DeleteObject: " + HandleText(object) + " belongs to the clipboard");
    g_objects.erase(HandleValue(object));
    g_deleted.insert(HandleValue(object));
    return TRUE;
}

// Brush: LOGBRUSH; palette: its entry count as a WORD; bitmap: BITMAP.  With
// no buffer, the size it needs; else the bytes copied (at most size).
int WINAPI GetObjectA(HGDIOBJ object, int size, LPVOID out)
{
    if (ShouldFail("GetObjectA")) return 0;
    GdiObject *o = GdiObjectForCall(object, "GetObjectA");
    if (!o) return 0;
    LOGBRUSH brush{};
    WORD entries = 0;
    BITMAP bitmap{};
    const void *data = nullptr;
    int needed = 0;
    switch (o->kind) {
    case GdiKind::Brush:
        brush.lbStyle = o->brushStyle;
        brush.lbColor = o->color;
        data = &brush;
        needed = sizeof brush;
        break;
    case GdiKind::Palette:
        entries = static_cast<WORD>(o->entries.size());
        data = &entries;
        needed = sizeof entries;
        break;
    case GdiKind::Bitmap:
        bitmap.bmWidth = o->width;
        bitmap.bmHeight = o->height;
        bitmap.bmWidthBytes = ((o->width * o->bitsPixel + 15) / 16) * 2;  // rows of whole 16-bit words
        bitmap.bmPlanes = 1;
        bitmap.bmBitsPixel = o->bitsPixel;
        data = &bitmap;
        needed = sizeof bitmap;
        break;
    }
    if (!out) return needed;
    if (size <= 0) return 0;
    int n = size < needed ? size : needed;
    std::memcpy(out, data, static_cast<size_t>(n));
    return n;
}

// 0 for anything that is not a live object or DC (a probe, so no misuse).
DWORD WINAPI GetObjectType(HGDIOBJ object)
{
    if (ShouldFail("GetObjectType")) return 0;
    bool memory = false;
    if (IsDcHandle(object, &memory)) return memory ? OBJ_MEMDC : OBJ_DC;
    GdiObject *o = LiveGdiObject(object);
    if (!o) return 0;
    switch (o->kind) {
    case GdiKind::Brush:
        return OBJ_BRUSH;
    case GdiKind::Palette:
        return OBJ_PAL;
    default:
        return OBJ_BITMAP;
    }
}

// Needs at least one entry.  A palVersion other than 0x300 is noted.
HPALETTE WINAPI CreatePalette(const LOGPALETTE *palette)
{
    if (ShouldFail("CreatePalette")) return nullptr;
    if (!palette || palette->palNumEntries == 0) return nullptr;
    if (palette->palVersion != kPaletteVersion) {
        char text[64];
        std::snprintf(text, sizeof text, "CreatePalette: palVersion is 0x%X, not 0x300", palette->palVersion);
        NoteMisuse(text);
    }
    GdiObject object;
    object.kind = GdiKind::Palette;
    object.entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    return AddObject<HPALETTE>(object);
}

// The number of entries set; the default palette cannot be changed.
UINT WINAPI SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY *entries)
{
    if (ShouldFail("SetPaletteEntries")) return 0;
    GdiObject *o = GdiObjectForCall(palette, "SetPaletteEntries");
    if (!o || o->kind != GdiKind::Palette || o->stock || !entries) return 0;
    return CopyEntries(o->entries, start, count, nullptr, entries);
}

// With no buffer, the palette's size; else the number of entries copied.
UINT WINAPI GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY *entries)
{
    if (ShouldFail("GetPaletteEntries")) return 0;
    GdiObject *o = GdiObjectForCall(palette, "GetPaletteEntries");
    if (!o || o->kind != GdiKind::Palette) return 0;
    if (!entries) return static_cast<UINT>(o->entries.size());
    return CopyEntries(o->entries, start, count, entries, nullptr);
}

// Of the depth of what the DC draws on: a fresh memory DC holds a monochrome
// bitmap, so a bitmap compatible with it is monochrome too.  A zero width or
// height gives the stock 1 x 1 monochrome bitmap.  Pixels start black.
HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height)
{
    if (ShouldFail("CreateCompatibleBitmap")) return nullptr;
    WORD bits = DcBitsPerPixel(dc, "CreateCompatibleBitmap");
    if (!bits || width < 0 || height < 0) return nullptr;
    if (width == 0 || height == 0) return DefaultBitmap();
    if (static_cast<size_t>(width) * static_cast<size_t>(height) > kMaxBitmapPixels) return nullptr;
    GdiObject bitmap;
    bitmap.kind = GdiKind::Bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.bitsPixel = bits;
    bitmap.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), RGB(0, 0, 0));
    return AddObject<HBITMAP>(bitmap);
}

namespace sim {

COLORREF BrushColor(HBRUSH brush)
{
    internal::GdiObject *o = internal::LiveGdiObject(brush);
    if (!o || o->kind != internal::GdiKind::Brush || o->brushStyle != BS_SOLID) return CLR_INVALID;
    return o->color;
}

}  // namespace sim
