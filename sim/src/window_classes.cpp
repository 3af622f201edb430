// window_classes.cpp - window classes: registration per instance, class
// attributes, and the system's stock cursors.
#include "windowing.h"

#include <cstdio>
#include <cstring>
#include <map>

namespace sim {
namespace internal {
namespace {

const ATOM kFirstClassAtom = 0xC000;   // where the platform's own class atoms start
const WORD kFirstStockCursor = 32512;  // IDC_ARROW and the other predefined cursors
const WORD kLastStockCursor = 32767;

std::map<ATOM, WindowClass> g_classes;
ATOM g_nextAtom = kFirstClassAtom;

void ResetClasses()
{
    g_classes.clear();
    g_nextAtom = kFirstClassAtom;
}
void CountClasses(Accounts &accounts) { accounts.classes += static_cast<int>(g_classes.size()); }
Part g_part("window classes", ResetClasses, CountClasses);

// A class name may be given as an atom (MAKEINTATOM) instead of text.
bool IsAtomName(LPCSTR name) { return HandleValue(name) <= 0xFFFF; }

bool NameMatches(const WindowClass &cls, LPCSTR name)
{
    if (IsAtomName(name)) return cls.atom == static_cast<ATOM>(HandleValue(name));
    return EqualNoCase(cls.name, name);
}

bool IsGlobal(const WindowClass &cls) { return (cls.style & CS_GLOBALCLASS) != 0; }

ATOM NextFreeAtom()
{
    for (unsigned tries = 0; tries < 0x4000; ++tries) {
        ATOM atom = g_nextAtom;
        g_nextAtom = static_cast<ATOM>(g_nextAtom == 0xFFFF ? kFirstClassAtom : g_nextAtom + 1);
        if (!g_classes.count(atom)) return atom;
    }
    return 0;
}

// The class UnregisterClassA and the duplicate check address: the one of that
// instance, else a global one of that name.
WindowClass *FindClass(LPCSTR name, HINSTANCE instance)
{
    for (auto &entry : g_classes)
        if (!IsGlobal(entry.second) && entry.second.instance == instance && NameMatches(entry.second, name))
            return &entry.second;
    for (auto &entry : g_classes)
        if (IsGlobal(entry.second) && NameMatches(entry.second, name)) return &entry.second;
    return nullptr;
}

std::map<WORD, HCURSOR> &StockCursors()
{
    static std::map<WORD, HCURSOR> cursors;  // stock: kept over Reset, never counted
    return cursors;
}

}  // namespace

int CopyText(const std::string &text, LPSTR out, int size)
{
    if (!out || size <= 0) return 0;
    size_t n = text.size() < static_cast<size_t>(size - 1) ? text.size() : static_cast<size_t>(size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return static_cast<int>(n);
}

WindowClass *FindClassForWindow(LPCSTR name, HINSTANCE instance)
{
    if (!name) return nullptr;
    return FindClass(name, instance);
}

WindowClass *ClassOfAtom(ATOM atom)
{
    auto it = g_classes.find(atom);
    return it == g_classes.end() ? nullptr : &it->second;
}

bool IsClassBackground(HBRUSH brush, std::string *className)
{
    if (!brush) return false;
    for (auto &entry : g_classes)
        if (entry.second.background == brush) {
            if (className) *className = entry.second.name;
            return true;
        }
    return false;
}

std::string HandleText(const void *handle)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(HandleValue(handle)));
    return text;
}

}  // namespace internal
}  // namespace sim

using namespace sim::internal;

// Returns the class atom, 0 when the class is unusable or its name is taken
// for that instance (or by a global class, for a global one).
ATOM WINAPI RegisterClassA(const WNDCLASSA *windowClass)
{
    if (ShouldFail("RegisterClassA")) return 0;
    if (!windowClass || !windowClass->lpfnWndProc || !windowClass->lpszClassName) return 0;
    if (IsAtomName(windowClass->lpszClassName) || !windowClass->lpszClassName[0]) return 0;
    if (windowClass->cbClsExtra < 0 || windowClass->cbWndExtra < 0) return 0;
    bool global = (windowClass->style & CS_GLOBALCLASS) != 0;
    for (auto &entry : g_classes) {
        const WindowClass &other = entry.second;
        if (!EqualNoCase(other.name, windowClass->lpszClassName)) continue;
        if (global ? IsGlobal(other) : (!IsGlobal(other) && other.instance == windowClass->hInstance)) return 0;
    }
    ATOM atom = NextFreeAtom();
    if (!atom) return 0;
    WindowClass cls;
    cls.atom = atom;
    cls.name = windowClass->lpszClassName;
    cls.instance = windowClass->hInstance;
    cls.style = windowClass->style;
    cls.proc = windowClass->lpfnWndProc;
    cls.icon = windowClass->hIcon;
    cls.cursor = windowClass->hCursor;
    cls.background = windowClass->hbrBackground;
    g_classes[atom] = cls;
    return atom;
}

// Fails while windows of the class live.  The class background brush is the
// system's to delete, and it does so here.
BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance)
{
    if (ShouldFail("UnregisterClassA")) return FALSE;
    if (!className) return FALSE;
    WindowClass *cls = FindClass(className, instance);
    if (!cls) return FALSE;
    if (cls->windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        NoteMisuse("UnregisterClassA: class \"" + cls->name + "\" still has " + std::to_string(cls->windows) +
                   " live window(s)");
        return FALSE;
    }
    HBRUSH background = cls->background;
    g_classes.erase(cls->atom);
    if (background && !IsClassBackground(background, nullptr)) DeleteOwnedObject(background);
    return TRUE;
}

// Only the system's predefined cursors exist: the sim has no resources.
HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name)
{
    if (ShouldFail("LoadCursorA")) return nullptr;
    if (instance || !IsAtomName(name)) return nullptr;
    WORD id = static_cast<WORD>(HandleValue(name));
    if (id < kFirstStockCursor || id > kLastStockCursor) return nullptr;
    HCURSOR &cursor = StockCursors()[id];
    if (!cursor) cursor = NewHandle<HCURSOR>();
    return cursor;
}

// Handles fit 32 bits in the sim, so brush and cursor handles travel whole.
// The window procedure does not fit on this host and reads as 0.
DWORD WINAPI GetClassLongA(HWND window, int index)
{
    if (ShouldFail("GetClassLongA")) return 0;
    Window *w = WindowForCall(window, "GetClassLongA");
    WindowClass *cls = w ? ClassOfAtom(w->classAtom) : nullptr;
    if (!cls) return 0;
    switch (index) {
    case GCL_HBRBACKGROUND:
        return static_cast<DWORD>(HandleValue(cls->background));
    case GCL_HCURSOR:
        return static_cast<DWORD>(HandleValue(cls->cursor));
    case GCL_STYLE:
        return cls->style;
    default:
        return 0;
    }
}

// Returns the previous value (0 on failure).
DWORD WINAPI SetClassLongA(HWND window, int index, LONG value)
{
    if (ShouldFail("SetClassLongA")) return 0;
    Window *w = WindowForCall(window, "SetClassLongA");
    WindowClass *cls = w ? ClassOfAtom(w->classAtom) : nullptr;
    if (!cls) return 0;
    uintptr_t handle = static_cast<uint32_t>(value);
    DWORD previous = 0;
    switch (index) {
    case GCL_HBRBACKGROUND:
        previous = static_cast<DWORD>(HandleValue(cls->background));
        cls->background = reinterpret_cast<HBRUSH>(handle);
        return previous;
    case GCL_HCURSOR:
        previous = static_cast<DWORD>(HandleValue(cls->cursor));
        cls->cursor = reinterpret_cast<HCURSOR>(handle);
        return previous;
    case GCL_STYLE:
        previous = cls->style;
        cls->style = static_cast<UINT>(value);
        return previous;
    default:
        return 0;
    }
}

int WINAPI GetClassNameA(HWND window, LPSTR name, int size)
{
    if (ShouldFail("GetClassNameA")) return 0;
    Window *w = WindowForCall(window, "GetClassNameA");
    WindowClass *cls = w ? ClassOfAtom(w->classAtom) : nullptr;
    if (!cls) return 0;
    return CopyText(cls->name, name, size);
}
