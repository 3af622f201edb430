// windows.cpp - windows: creation and destruction, the parent and child tree
// with the z-order of siblings, visibility, position and size, and focus.
#include "windowing.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace sim {
namespace internal {
namespace {

// What CW_USEDEFAULT gives a top-level window; a child gets 0.
const LONG kDefaultWidth = 640;
const LONG kDefaultHeight = 480;
// SetWindowPos insert-after values besides HWND_TOP and HWND_BOTTOM; in the
// sim there are no topmost windows, so both mean the top.
const uintptr_t kTopmost = static_cast<uintptr_t>(-1);
const uintptr_t kNoTopmost = static_cast<uintptr_t>(-2);
const UINT kGwOwner = 4;
const WPARAM kSizeRestored = 0;

std::map<uintptr_t, std::unique_ptr<Window>> g_windows;
std::set<uintptr_t> g_destroyed;  // to tell a destroyed window from a made-up handle
std::vector<HWND> g_topLevel;     // top first
HWND g_focus = nullptr;

void ResetWindows()
{
    g_windows.clear();
    g_destroyed.clear();
    g_topLevel.clear();
    g_focus = nullptr;
}
void CountWindows(Accounts &accounts) { accounts.windows += static_cast<int>(g_windows.size()); }
Part g_part("windows", ResetWindows, CountWindows);

std::vector<HWND> &SiblingsOf(const Window &w)
{
    if (w.parent)
        if (Window *parent = LiveWindow(w.parent)) return parent->children;
    return g_topLevel;
}

void Unlink(const Window &w)
{
    std::vector<HWND> &siblings = SiblingsOf(w);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), w.handle), siblings.end());
}

HWND TopLevelOf(HWND window)
{
    Window *w = LiveWindow(window);
    while (w && w->parent) {
        Window *parent = LiveWindow(w->parent);
        if (!parent) break;
        w = parent;
    }
    return w ? w->handle : nullptr;
}

HWND SetFocusNow(HWND window)
{
    HWND previous = g_focus;
    if (previous == window) return previous;
    // GetFocus already answers the new window while the old one hears of its loss.
    g_focus = window;
    if (previous && LiveWindow(previous)) SendToWindow(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    if (window && g_focus == window && LiveWindow(window))
        SendToWindow(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

void ShowNow(HWND window, bool redraw)
{
    Window *w = LiveWindow(window);
    if (!w) return;
    w->style |= WS_VISIBLE;
    if (redraw) InvalidateShownTree(window);
}

// A hidden window cannot keep the focus: it goes to the parent (none for a
// top-level window).
void HideNow(HWND window)
{
    Window *w = LiveWindow(window);
    if (!w) return;
    w->style &= ~WS_VISIBLE;
    if (g_focus && IsSelfOrDescendant(window, g_focus)) SetFocusNow(w->parent);
}

void Restack(Window &w, HWND insertAfter)
{
    if (insertAfter == w.handle) return;
    std::vector<HWND> &siblings = SiblingsOf(w);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), w.handle), siblings.end());
    uintptr_t after = HandleValue(insertAfter);
    if (insertAfter == HWND_BOTTOM) {
        siblings.push_back(w.handle);
        return;
    }
    auto it = std::find(siblings.begin(), siblings.end(), insertAfter);
    if (after == 0 || after == kTopmost || after == kNoTopmost || it == siblings.end())
        siblings.insert(siblings.begin(), w.handle);
    else
        siblings.insert(it + 1, w.handle);
}

// What a bigger window newly shows needs painting; a class with CS_HREDRAW
// or CS_VREDRAW repaints all of it when that dimension changes.
void InvalidateExposed(Window &w, LONG oldWidth, LONG oldHeight)
{
    WindowClass *cls = ClassOfAtom(w.classAtom);
    bool all = cls && (((cls->style & CS_HREDRAW) && w.width != oldWidth) ||
                       ((cls->style & CS_VREDRAW) && w.height != oldHeight));
    if (all) {
        InvalidateArea(w, nullptr, true);
        return;
    }
    RECT exposed{0, 0, 0, 0};
    if (w.width > oldWidth) exposed = RectUnion(exposed, RECT{oldWidth, 0, w.width, w.height});
    if (w.height > oldHeight) exposed = RectUnion(exposed, RECT{0, oldHeight, w.width, w.height});
    if (!RectEmpty(exposed)) InvalidateArea(w, &exposed, true);
}

bool IsSpecialInsertAfter(HWND insertAfter)
{
    uintptr_t after = HandleValue(insertAfter);
    return after == 0 || insertAfter == HWND_BOTTOM || after == kTopmost || after == kNoTopmost;
}

BOOL PlaceWindow(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags, const char *call)
{
    Window *w = LiveWindow(window);
    if (!w) return FALSE;
    if (!(flags & SWP_NOZORDER) && !IsSpecialInsertAfter(insertAfter)) {
        Window *after = WindowForCall(insertAfter, call);
        if (!after || after->parent != w->parent) return FALSE;  // only among siblings
    }
    LONG oldWidth = w->width, oldHeight = w->height;
    if (!(flags & SWP_NOMOVE)) {
        w->left = x;
        w->top = y;
    }
    if (!(flags & SWP_NOSIZE)) {
        w->width = width < 0 ? 0 : width;
        w->height = height < 0 ? 0 : height;
    }
    if (!(flags & SWP_NOZORDER)) Restack(*w, insertAfter);
    bool sized = w->width != oldWidth || w->height != oldHeight;
    LONG newWidth = w->width, newHeight = w->height;
    if (sized) {
        ClipToClient(*w);
        if (!(flags & SWP_NOREDRAW) && WindowIsVisible(*w)) InvalidateExposed(*w, oldWidth, oldHeight);
    }
    if (flags & SWP_SHOWWINDOW) {
        if (!(w->style & WS_VISIBLE)) ShowNow(window, !(flags & SWP_NOREDRAW));
    } else if (flags & SWP_HIDEWINDOW) {
        if (w->style & WS_VISIBLE) HideNow(window);
    }
    if (sized && LiveWindow(window)) SendToWindow(window, WM_SIZE, kSizeRestored, MAKELPARAM(newWidth, newHeight));
    return TRUE;
}

// WM_DESTROY goes to the window first and then down to its children, all of
// which still exist meanwhile.
void SendDestroyTree(HWND window)
{
    if (!LiveWindow(window)) return;
    SendToWindow(window, WM_DESTROY, 0, 0);
    Window *w = LiveWindow(window);
    if (!w) return;
    std::vector<HWND> children = w->children;
    for (HWND child : children) SendDestroyTree(child);
}

// WM_NCDESTROY goes to the children first, the window itself last; then the
// window is gone.
void FreeTree(HWND window)
{
    Window *w = LiveWindow(window);
    if (!w) return;
    std::vector<HWND> children = w->children;
    for (HWND child : children) FreeTree(child);
    SendToWindow(window, WM_NCDESTROY, 0, 0);
    for (;;) {  // children made during WM_NCDESTROY go with it all the same
        w = LiveWindow(window);
        if (!w) return;
        if (w->children.empty()) break;
        HWND child = w->children.front();
        if (LiveWindow(child))
            FreeTree(child);
        else
            w->children.erase(w->children.begin());
    }
    if (WindowClass *cls = ClassOfAtom(w->classAtom)) --cls->windows;
    Unlink(*w);
    if (g_focus == window) g_focus = nullptr;
    DropPostedMessages(window);
    g_destroyed.insert(HandleValue(window));
    g_windows.erase(HandleValue(window));
}

// A child tells its parent, and each ancestor above it, that it came into
// being or is about to go.  The telling stops at a window made with
// WS_EX_NOPARENTNOTIFY (the child itself or an ancestor passing it on) and at
// the top-level window.
void NotifyAncestors(HWND child, UINT event)
{
    Window *w = LiveWindow(child);
    if (!w) return;
    const WPARAM what = MAKEWPARAM(event, w->id);
    HWND up = child;
    while (Window *current = LiveWindow(up)) {
        if (current->exStyle & WS_EX_NOPARENTNOTIFY) return;
        if (!(current->style & WS_CHILD) || !current->parent) return;
        up = current->parent;
        if (!LiveWindow(up)) return;
        SendToWindow(up, WM_PARENTNOTIFY, what, reinterpret_cast<LPARAM>(child));
    }
}

void MarkDestroying(HWND window)
{
    Window *w = LiveWindow(window);
    if (!w) return;
    w->destroying = true;
    for (HWND child : w->children) MarkDestroying(child);
}

}  // namespace

Window *LiveWindow(HWND window)
{
    auto it = g_windows.find(HandleValue(window));
    return it == g_windows.end() ? nullptr : it->second.get();
}

Window *WindowForCall(HWND window, const char *call)
{
    if (!window) return nullptr;
    if (Window *w = LiveWindow(window)) return w;
    if (g_destroyed.count(HandleValue(window)))
        NoteMisuse(std::string(call) + ": window " + HandleText(window) + " was destroyed");
    else
        NoteMisuse(std::string(call) + ": " + HandleText(window) + " is not a window");
    return nullptr;
}

bool WindowIsVisible(const Window &window)
{
    const Window *w = &window;
    while (w) {
        if (!(w->style & WS_VISIBLE)) return false;
        w = w->parent ? LiveWindow(w->parent) : nullptr;
    }
    return true;
}

bool IsSelfOrDescendant(HWND ancestor, HWND window)
{
    for (Window *w = LiveWindow(window); w; w = w->parent ? LiveWindow(w->parent) : nullptr)
        if (w->handle == ancestor) return true;
    return false;
}

const std::vector<HWND> &TopLevelWindows() { return g_topLevel; }

// Owned windows go first, then the window with its children.  Asked again for
// a window already on its way (from a WM_DESTROY handler), it does nothing.
BOOL DestroyWindowNow(HWND window)
{
    Window *w = LiveWindow(window);
    if (!w) return FALSE;
    if (w->destroying) return TRUE;
    // Before anything of the window goes: the parent may still address it.
    NotifyAncestors(window, WM_DESTROY);
    w = LiveWindow(window);
    if (!w || w->destroying) return TRUE;
    std::vector<HWND> owned;
    for (auto &entry : g_windows)
        if (entry.second->owner == window) owned.push_back(entry.second->handle);
    for (HWND other : owned) DestroyWindowNow(other);
    if (!LiveWindow(window)) return TRUE;
    MarkDestroying(window);
    // The focus leaves quietly: its window is going.
    if (g_focus && IsSelfOrDescendant(window, g_focus)) g_focus = nullptr;
    SendDestroyTree(window);
    FreeTree(window);
    return TRUE;
}

}  // namespace internal
}  // namespace sim

using namespace sim::internal;

// A child needs a live parent; a top-level window given a parent is owned by
// that parent's top-level window.  WM_NCCREATE answering 0 or WM_CREATE
// answering -1 fails the creation.  The window starts hidden unless
// WS_VISIBLE, and a visible one starts with a pending paint.
HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                            int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    if (ShouldFail("CreateWindowExA")) return nullptr;
    WindowClass *cls = FindClassForWindow(className, instance);
    if (!cls) return nullptr;
    bool child = (style & WS_CHILD) != 0;
    if (child && !parent) return nullptr;
    if (parent && !WindowForCall(parent, "CreateWindowExA")) return nullptr;

    auto record = std::make_unique<Window>();
    Window &w = *record;
    w.handle = NewHandle<HWND>();
    w.classAtom = cls->atom;
    w.proc = cls->proc;
    w.title = title ? title : "";
    w.style = style;
    w.exStyle = exStyle;
    w.instance = instance;
    w.thread = CurrentThreadId();
    if (child) {
        w.parent = parent;
        w.id = static_cast<LONG>(HandleValue(menu));
    } else if (parent) {
        w.owner = TopLevelOf(parent);
    }
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) {
        width = child ? 0 : kDefaultWidth;
        height = child ? 0 : kDefaultHeight;
    }
    w.left = x;
    w.top = y;
    w.width = width < 0 ? 0 : width;
    w.height = height < 0 ? 0 : height;

    HWND window = w.handle;
    ++cls->windows;
    g_windows[HandleValue(window)] = std::move(record);
    // New windows go on top of their siblings.
    std::vector<HWND> &siblings = child ? LiveWindow(parent)->children : g_topLevel;
    siblings.insert(siblings.begin(), window);

    CREATESTRUCTA create{param, instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
                         title, className, exStyle};
    if (!SendToWindow(window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
        // Refused before it was created: no WM_DESTROY, only WM_NCDESTROY.
        MarkDestroying(window);
        FreeTree(window);
        return nullptr;
    }
    if (SendToWindow(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindowNow(window);
        return nullptr;
    }
    NotifyAncestors(window, WM_CREATE);
    Window *made = LiveWindow(window);
    if (!made) return nullptr;
    if (made->style & WS_VISIBLE) InvalidateShownTree(window);
    return window;
}

// Destroying a destroyed window is a misuse (noted by WindowForCall).  Only
// the thread that made a window can destroy it.
BOOL WINAPI DestroyWindow(HWND window)
{
    if (ShouldFail("DestroyWindow")) return FALSE;
    Window *w = WindowForCall(window, "DestroyWindow");
    if (!w) return FALSE;
    if (w->thread != CurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return DestroyWindowNow(window);
}

// The thread that made the window; 0 for a handle that is no window.
DWORD WINAPI GetWindowThreadProcessId(HWND window, LPDWORD processId)
{
    ShouldFail("GetWindowThreadProcessId");
    Window *w = LiveWindow(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (processId) *processId = CurrentProcessId();
    return w->thread;
}

// The one call that may be asked about any handle.
BOOL WINAPI IsWindow(HWND window)
{
    if (ShouldFail("IsWindow")) return FALSE;
    return LiveWindow(window) != nullptr;
}

// True when window lies below parent along a chain of child windows.  It has
// no failure of its own: counted, never failed.
BOOL WINAPI IsChild(HWND parent, HWND window)
{
    ShouldFail("IsChild");
    if (!parent) return FALSE;
    for (Window *w = LiveWindow(window); w && (w->style & WS_CHILD) && w->parent; w = LiveWindow(w->parent))
        if (w->parent == parent) return TRUE;
    return FALSE;
}

// Visible: it and every ancestor are shown.
BOOL WINAPI IsWindowVisible(HWND window)
{
    if (ShouldFail("IsWindowVisible")) return FALSE;
    Window *w = WindowForCall(window, "IsWindowVisible");
    return w && WindowIsVisible(*w);
}

BOOL WINAPI IsWindowEnabled(HWND window)
{
    if (ShouldFail("IsWindowEnabled")) return FALSE;
    Window *w = WindowForCall(window, "IsWindowEnabled");
    return w && !(w->style & WS_DISABLED);
}

// The parent of a child; the owner of a popup; null otherwise.
HWND WINAPI GetParent(HWND window)
{
    if (ShouldFail("GetParent")) return nullptr;
    Window *w = WindowForCall(window, "GetParent");
    if (!w) return nullptr;
    if (w->style & WS_CHILD) return w->parent;
    if (w->style & WS_POPUP) return w->owner;
    return nullptr;
}

HWND WINAPI GetWindow(HWND window, UINT relation)
{
    if (ShouldFail("GetWindow")) return nullptr;
    Window *w = WindowForCall(window, "GetWindow");
    if (!w) return nullptr;
    if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
    if (relation == kGwOwner) return w->owner;
    const std::vector<HWND> &siblings = SiblingsOf(*w);
    auto it = std::find(siblings.begin(), siblings.end(), window);
    switch (relation) {
    case GW_HWNDFIRST:
        return siblings.front();
    case GW_HWNDLAST:
        return siblings.back();
    case GW_HWNDNEXT:
        return it + 1 == siblings.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV:
        return it == siblings.begin() ? nullptr : *(it - 1);
    default:
        return nullptr;
    }
}

LONG WINAPI GetWindowLongA(HWND window, int index)
{
    if (ShouldFail("GetWindowLongA")) return 0;
    Window *w = WindowForCall(window, "GetWindowLongA");
    if (!w) return 0;
    switch (index) {
    case GWL_STYLE:
        return static_cast<LONG>(w->style);
    case GWL_EXSTYLE:
        return static_cast<LONG>(w->exStyle);
    case GWL_ID:
        return w->id;
    default:
        return 0;
    }
}

// Returns the value replaced, 0 on failure.  Only the extended style and the
// child id can be set: the style's side effects are beyond the sim.  The
// extended style is read afresh wherever it counts (WS_EX_NOPARENTNOTIFY when
// the window comes or goes).
LONG WINAPI SetWindowLongA(HWND window, int index, LONG value)
{
    if (ShouldFail("SetWindowLongA")) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    Window *w = WindowForCall(window, "SetWindowLongA");
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG previous = 0;
    switch (index) {
    case GWL_EXSTYLE:
        previous = static_cast<LONG>(w->exStyle);
        w->exStyle = static_cast<DWORD>(value);
        break;
    case GWL_ID:
        previous = w->id;
        w->id = value;
        break;
    default:
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    // A previous value of 0 is told from a failure by the last error.
    SetLastError(ERROR_SUCCESS);
    return previous;
}

int WINAPI GetWindowTextA(HWND window, LPSTR text, int size)
{
    if (ShouldFail("GetWindowTextA")) return 0;
    Window *w = WindowForCall(window, "GetWindowTextA");
    if (!w) {
        if (text && size > 0) text[0] = '\0';
        return 0;
    }
    return CopyText(w->title, text, size);
}

// Returns whether the window was shown before.  Every command but SW_HIDE shows.
BOOL WINAPI ShowWindow(HWND window, int command)
{
    if (ShouldFail("ShowWindow")) return FALSE;
    Window *w = WindowForCall(window, "ShowWindow");
    if (!w) return FALSE;
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    if (command == SW_HIDE) {
        if (wasVisible) HideNow(window);
    } else if (!wasVisible) {
        ShowNow(window, true);
    }
    return wasVisible;
}

// insertAfter: HWND_TOP, HWND_BOTTOM or a sibling.  Moving keeps the
// window's pixels; growing exposes new ones to paint.
BOOL WINAPI SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    if (ShouldFail("SetWindowPos")) return FALSE;
    if (!WindowForCall(window, "SetWindowPos")) return FALSE;
    return PlaceWindow(window, insertAfter, x, y, width, height, flags, "SetWindowPos");
}

BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint)
{
    if (ShouldFail("MoveWindow")) return FALSE;
    if (!WindowForCall(window, "MoveWindow")) return FALSE;
    return PlaceWindow(window, nullptr, x, y, width, height,
                       SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : static_cast<UINT>(SWP_NOREDRAW)), "MoveWindow");
}

// Returns the window that had the focus.  A disabled window, or one inside a
// disabled window, cannot take it (the call then fails with null).
HWND WINAPI SetFocus(HWND window)
{
    if (ShouldFail("SetFocus")) return nullptr;
    if (window) {
        Window *w = WindowForCall(window, "SetFocus");
        if (!w) return nullptr;
        if (window == g_focus) return g_focus;
        for (Window *up = w; up; up = up->parent ? LiveWindow(up->parent) : nullptr)
            if (up->style & WS_DISABLED) return nullptr;
    }
    return SetFocusNow(window);
}

HWND WINAPI GetFocus(void)
{
    if (ShouldFail("GetFocus")) return nullptr;
    return g_focus;
}

BOOL WINAPI GetClientRect(HWND window, LPRECT rect)
{
    if (ShouldFail("GetClientRect")) return FALSE;
    Window *w = WindowForCall(window, "GetClientRect");
    if (!w || !rect) return FALSE;
    *rect = ClientRect(*w);
    return TRUE;
}

// In screen coordinates.
BOOL WINAPI GetWindowRect(HWND window, LPRECT rect)
{
    if (ShouldFail("GetWindowRect")) return FALSE;
    Window *w = WindowForCall(window, "GetWindowRect");
    if (!w || !rect) return FALSE;
    LONG x = 0, y = 0;
    for (Window *up = w; up; up = up->parent ? LiveWindow(up->parent) : nullptr) {
        x += up->left;
        y += up->top;
    }
    *rect = RECT{x, y, x + w->width, y + w->height};
    return TRUE;
}

namespace sim {

std::vector<HWND> ChildrenTopFirst(HWND parent)
{
    if (!parent) return internal::TopLevelWindows();
    internal::Window *w = internal::LiveWindow(parent);
    return w ? w->children : std::vector<HWND>();
}

}  // namespace sim
