// test_sim_windows.cpp - the simulated Windows' windowing: classes, windows and
// their tree, z-order, focus, messages and the pump, painting and surfaces,
// GDI objects, device contexts, palettes, the clipboard, faults and misuses.
#include "sim/tests/text_lines.h"
#include <sim_control.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

const HINSTANCE kInstance = reinterpret_cast<HINSTANCE>(0x400000);
const HINSTANCE kOtherInstance = reinterpret_cast<HINSTANCE>(0x500000);
const char *const kClass = "SimTestClass";
const COLORREF kClassColour = RGB(200, 10, 30);

// ------------------------------------------------- a recording window procedure
struct Received {
    HWND window;
    UINT message;
    WPARAM wParam;
};
std::vector<Received> g_received;
// Answers a message in place of the default procedure when it returns true.
std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT *)> g_handler;

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_received.push_back(Received{window, message, wParam});
    LRESULT result = 0;
    if (g_handler && g_handler(window, message, wParam, lParam, &result)) return result;
    return DefWindowProcA(window, message, wParam, lParam);
}

// The windows that got the message, in order.
std::vector<HWND> Receivers(UINT message)
{
    std::vector<HWND> out;
    for (const Received &r : g_received)
        if (r.message == message) out.push_back(r.window);
    return out;
}

// The messages among `of` that the window got, in order.
std::vector<UINT> MessagesTo(HWND window, const std::vector<UINT> &of)
{
    std::vector<UINT> out;
    for (const Received &r : g_received)
        if (r.window == window)
            for (UINT m : of)
                if (r.message == m) out.push_back(m);
    return out;
}

class SimWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim::Reset();
        g_received.clear();
        g_handler = nullptr;
        classBrush = CreateSolidBrush(kClassColour);
        ASSERT_NE(classBrush, nullptr);
        ASSERT_NE(Register(kClass, kInstance, classBrush), 0);
    }
    void TearDown() override
    {
        if (!misusesExpected) {
            EXPECT_TRUE(sim::Misuses().empty()) << Joined(sim::Misuses());
        }
        g_handler = nullptr;
        sim::Reset();
    }

    static ATOM Register(const char *name, HINSTANCE instance, HBRUSH brush, UINT style = 0)
    {
        WNDCLASSA wc{};
        wc.style = style;
        wc.lpfnWndProc = RecordingProc;
        wc.hInstance = instance;
        wc.hbrBackground = brush;
        wc.lpszClassName = name;
        return RegisterClassA(&wc);
    }
    static HWND Top(DWORD style = WS_VISIBLE, int width = 100, int height = 80)
    {
        return CreateWindowExA(0, kClass, "top", WS_OVERLAPPED | style, 0, 0, width, height, nullptr, nullptr,
                               kInstance, nullptr);
    }
    static HWND Child(HWND parent, DWORD style = WS_VISIBLE, int x = 0, int y = 0, int width = 40, int height = 30)
    {
        return CreateWindowExA(0, kClass, "child", WS_CHILD | style, x, y, width, height, parent, nullptr, kInstance,
                               nullptr);
    }
    // Paints whatever is pending, as a host's message loop does.
    static int Pump()
    {
        MSG msg;
        int n = 0;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message != WM_QUIT && n < 100) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            ++n;
        }
        return n;
    }
    void ExpectMisuse(const std::string &part)
    {
        misusesExpected = true;
        EXPECT_TRUE(AnyContains(sim::Misuses(), part)) << "wanted \"" << part << "\" in " << Joined(sim::Misuses());
    }

    HBRUSH classBrush = nullptr;
    bool misusesExpected = false;
};

// ------------------------------------------------------------------ classes

TEST_F(SimWindows, ClassesArePerInstanceAndNamedWithoutCase)
{
    EXPECT_EQ(Register("simtestCLASS", kInstance, nullptr), 0) << "same name, same instance";
    ATOM other = Register("SIMTESTCLASS", kOtherInstance, nullptr);
    EXPECT_NE(other, 0) << "same name, another instance";
    EXPECT_EQ(sim::Live().classes, 2);

    struct Case {
        const char *name;
        HINSTANCE instance;
        bool created;
    } cases[] = {
        {"SimTestClass", kInstance, true},
        {"simtestclass", kInstance, true},
        {"SimTestClass", reinterpret_cast<HINSTANCE>(0x600000), false},  // no class of that instance
        {"NoSuchClass", kInstance, false},
    };
    for (const Case &c : cases) {
        HWND w = CreateWindowExA(0, c.name, "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, c.instance, nullptr);
        EXPECT_EQ(w != nullptr, c.created) << c.name;
        if (w) {
            EXPECT_TRUE(DestroyWindow(w));
        }
    }

    // A global class is found from any instance.
    ASSERT_NE(Register("GlobalOne", kOtherInstance, nullptr, CS_GLOBALCLASS), 0);
    EXPECT_EQ(Register("globalone", kInstance, nullptr, CS_GLOBALCLASS), 0);
    HWND g = CreateWindowExA(0, "GLOBALONE", "", 0, 0, 0, 5, 5, nullptr, nullptr, kInstance, nullptr);
    EXPECT_NE(g, nullptr);
    char name[8];
    EXPECT_EQ(GetClassNameA(g, name, sizeof name), 7);
    EXPECT_STREQ(name, "GlobalO") << "cut to the buffer, terminated";
    DestroyWindow(g);
}

TEST_F(SimWindows, UnregisterNeedsNoWindowsLeftAndDeletesTheClassBrush)
{
    HWND w = Top();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(UnregisterClassA(kClass, kInstance));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
    ExpectMisuse("still has 1 live window");
    EXPECT_EQ(sim::Live().classes, 1);
    EXPECT_TRUE(DestroyWindow(w));
    EXPECT_FALSE(UnregisterClassA(kClass, kOtherInstance)) << "another instance's class";
    EXPECT_EQ(sim::Live().gdiObjects, 1);
    EXPECT_TRUE(UnregisterClassA("SIMTESTCLASS", kInstance));
    sim::Accounts live = sim::Live();
    EXPECT_EQ(live.classes, 0);
    EXPECT_EQ(live.gdiObjects, 0) << "the system deletes a class's background brush";
    EXPECT_EQ(sim::BrushColor(classBrush), CLR_INVALID);
}

TEST_F(SimWindows, ClassLongsCarryBrushAndCursorAndAnswerThePreviousValue)
{
    HWND w = Top();
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow) << "one stock cursor";
    EXPECT_EQ(LoadCursorA(kInstance, "MYCURSOR"), nullptr) << "the sim has no resources";

    EXPECT_EQ(GetClassLongA(w, GCL_HBRBACKGROUND), static_cast<DWORD>(reinterpret_cast<uintptr_t>(classBrush)));
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    DWORD previous = SetClassLongA(w, GCL_HBRBACKGROUND, static_cast<LONG>(reinterpret_cast<uintptr_t>(green)));
    EXPECT_EQ(previous, static_cast<DWORD>(reinterpret_cast<uintptr_t>(classBrush)));
    EXPECT_EQ(GetClassLongA(w, GCL_HBRBACKGROUND), static_cast<DWORD>(reinterpret_cast<uintptr_t>(green)));
    EXPECT_EQ(SetClassLongA(w, GCL_HCURSOR, static_cast<LONG>(reinterpret_cast<uintptr_t>(arrow))), 0u);
    EXPECT_EQ(GetClassLongA(w, GCL_HCURSOR), static_cast<DWORD>(reinterpret_cast<uintptr_t>(arrow)));

    // The default erase paints with the brush the class has now.
    InvalidateRect(w, nullptr, TRUE);
    UpdateWindow(w);
    EXPECT_EQ(sim::SurfacePixel(w, 5, 5), RGB(0, 255, 0));
    EXPECT_TRUE(DeleteObject(classBrush)) << "no longer the class's";
    EXPECT_EQ(sim::Live().gdiObjects, 1) << "cursors are not counted";
    DestroyWindow(w);
}

// ------------------------------------------------------------------ windows

TEST_F(SimWindows, CreationSendsNcCreateThenCreateAndEitherMayRefuse)
{
    int createParam = 7;
    void *seenParam = nullptr;
    g_handler = [&](HWND, UINT m, WPARAM, LPARAM l, LRESULT *) {
        if (m == WM_CREATE) seenParam = reinterpret_cast<CREATESTRUCTA *>(l)->lpCreateParams;
        return false;
    };
    HWND w = CreateWindowExA(0, kClass, "t", 0, 1, 2, 3, 4, nullptr, nullptr, kInstance, &createParam);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(MessagesTo(w, {WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}),
              (std::vector<UINT>{WM_NCCREATE, WM_CREATE}));
    EXPECT_EQ(seenParam, &createParam);
    EXPECT_FALSE(IsWindowVisible(w)) << "hidden without WS_VISIBLE";
    EXPECT_FALSE(sim::PaintPending(w));
    DestroyWindow(w);

    struct Case {
        UINT refused;
        LRESULT answer;
        std::vector<UINT> expected;
    } cases[] = {
        {WM_CREATE, -1, {WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}},
        {WM_NCCREATE, FALSE, {WM_NCCREATE, WM_NCDESTROY}},
    };
    for (const Case &c : cases) {
        g_received.clear();
        g_handler = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT *result) {
            if (m != c.refused) return false;
            *result = c.answer;
            return true;
        };
        EXPECT_EQ(CreateWindowExA(0, kClass, "", 0, 0, 0, 5, 5, nullptr, nullptr, kInstance, nullptr), nullptr);
        ASSERT_FALSE(g_received.empty());
        EXPECT_EQ(MessagesTo(g_received[0].window, {WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}), c.expected);
        EXPECT_EQ(sim::Live().windows, 0);
    }
}

TEST_F(SimWindows, ChildWindowNeedsLiveParent)
{
    EXPECT_EQ(Child(nullptr), nullptr);
    HWND top = Top();
    HWND child = Child(top);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetParent(child), top);
    EXPECT_EQ(GetParent(top), nullptr);
    DestroyWindow(top);
    EXPECT_FALSE(IsWindow(child)) << "gone with its parent";
    EXPECT_EQ(Child(top), nullptr);
    ExpectMisuse("CreateWindowExA: window ");
    EXPECT_EQ(sim::Live().windows, 0);
}

TEST_F(SimWindows, DestroyReachesEveryChildInPublishedOrder)
{
    HWND top = Top();
    HWND a = Child(top);
    HWND a1 = Child(a);
    HWND b = Child(top);  // on top of a
    bool childrenAliveInParentsDestroy = false;
    g_handler = [&](HWND w, UINT m, WPARAM, LPARAM, LRESULT *) {
        if (m == WM_DESTROY && w == top) childrenAliveInParentsDestroy = IsWindow(a) && IsWindow(a1) && IsWindow(b);
        return false;
    };
    g_received.clear();
    EXPECT_EQ(sim::Live().windows, 4);
    EXPECT_TRUE(DestroyWindow(top));
    EXPECT_EQ(Receivers(WM_DESTROY), (std::vector<HWND>{top, b, a, a1})) << "the window first, then its children";
    EXPECT_EQ(Receivers(WM_NCDESTROY), (std::vector<HWND>{b, a1, a, top})) << "children first";
    EXPECT_TRUE(childrenAliveInParentsDestroy);
    for (HWND w : {top, a, a1, b}) EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(sim::Live().windows, 0);
    EXPECT_EQ(sim::Live().classes, 1);

    EXPECT_FALSE(DestroyWindow(top));
    ExpectMisuse("DestroyWindow: window ");
}

// A child tells its parent and every ancestor when it is made and when it is
// about to go (only the window destroyed, not its children); a window made
// with WS_EX_NOPARENTNOTIFY neither tells nor passes on.
TEST_F(SimWindows, ParentNotifyReachesEveryAncestorUnlessTheChildOptsOut)
{
    struct Notice {
        HWND to;
        WORD event;
        WORD id;
        HWND child;
        bool childAlive;
        bool operator==(const Notice &o) const
        {
            return to == o.to && event == o.event && id == o.id && child == o.child && childAlive == o.childAlive;
        }
    };
    std::vector<Notice> notices;
    g_handler = [&](HWND w, UINT m, WPARAM wp, LPARAM lp, LRESULT *) {
        HWND child = reinterpret_cast<HWND>(lp);
        if (m == WM_PARENTNOTIFY) notices.push_back(Notice{w, LOWORD(wp), HIWORD(wp), child, IsWindow(child) != 0});
        return false;
    };
    HWND top = Top();
    HWND middle = Child(top);
    HWND leaf = CreateWindowExA(0, kClass, "leaf", WS_CHILD, 0, 0, 5, 5, middle, reinterpret_cast<HMENU>(7), kInstance,
                                nullptr);
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(notices, (std::vector<Notice>{{top, WM_CREATE, 0, middle, true},
                                            {middle, WM_CREATE, 7, leaf, true},
                                            {top, WM_CREATE, 7, leaf, true}}));
    EXPECT_TRUE(IsChild(top, leaf));
    EXPECT_TRUE(IsChild(middle, leaf));
    EXPECT_FALSE(IsChild(leaf, middle));
    EXPECT_FALSE(IsChild(top, top));

    notices.clear();
    DestroyWindow(leaf);
    EXPECT_EQ(notices, (std::vector<Notice>{{middle, WM_DESTROY, 7, leaf, true}, {top, WM_DESTROY, 7, leaf, true}}));
    notices.clear();
    DestroyWindow(middle);
    EXPECT_EQ(notices, (std::vector<Notice>{{top, WM_DESTROY, 0, middle, true}}));

    HWND quiet =
        CreateWindowExA(WS_EX_NOPARENTNOTIFY, kClass, "quiet", WS_CHILD, 0, 0, 5, 5, top, nullptr, kInstance, nullptr);
    ASSERT_NE(quiet, nullptr);
    HWND below = Child(quiet);
    EXPECT_EQ(notices.back(), (Notice{quiet, WM_CREATE, 0, below, true})) << "told to the quiet window, not past it";
    notices.clear();
    DestroyWindow(quiet);
    EXPECT_TRUE(notices.empty());
    EXPECT_FALSE(IsWindow(below));
    notices.clear();
    DestroyWindow(top);
    EXPECT_TRUE(notices.empty()) << "a top-level window has no parent to tell";
}

// The extended style can be changed after creation, and WS_EX_NOPARENTNOTIFY
// counts as it stands when the window goes.
TEST_F(SimWindows, ExtendedStyleSetLaterDecidesTheParentNotice)
{
    std::vector<HWND> told;
    g_handler = [&](HWND w, UINT m, WPARAM wp, LPARAM, LRESULT *) {
        if (m == WM_PARENTNOTIFY && LOWORD(wp) == WM_DESTROY) told.push_back(w);
        return false;
    };
    HWND top = Top();
    HWND quiet =
        CreateWindowExA(WS_EX_NOPARENTNOTIFY, kClass, "quiet", WS_CHILD, 0, 0, 5, 5, top, nullptr, kInstance, nullptr);
    HWND loud = Child(top);
    ASSERT_TRUE(quiet && loud);
    SetLastError(ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SetWindowLongA(quiet, GWL_EXSTYLE, 0), static_cast<LONG>(WS_EX_NOPARENTNOTIFY)) << "the value replaced";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << "a replaced 0 is told from a failure so";
    EXPECT_EQ(GetWindowLongA(quiet, GWL_EXSTYLE), 0);
    EXPECT_EQ(SetWindowLongA(loud, GWL_EXSTYLE, WS_EX_NOPARENTNOTIFY), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(SetWindowLongA(loud, GWL_STYLE, 0), 0) << "the style itself is beyond the sim";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
    EXPECT_TRUE(DestroyWindow(quiet));
    EXPECT_TRUE(DestroyWindow(loud));
    EXPECT_EQ(told, std::vector<HWND>{top}) << "only the window whose bit was cleared told its parent";

    sim::FailCall("SetWindowLongA");
    HWND child = Child(top);
    EXPECT_EQ(SetWindowLongA(child, GWL_EXSTYLE, WS_EX_NOPARENTNOTIFY), 0);
    EXPECT_EQ(GetWindowLongA(child, GWL_EXSTYLE), 0) << "a failed call changes nothing";
}

// A window belongs to the thread that made it: only that thread runs its
// procedure and can destroy it.
TEST_F(SimWindows, WindowsBelongToTheThreadThatMadeThem)
{
    HWND mine = Top();
    ASSERT_NE(mine, nullptr);
    const DWORD me = GetCurrentThreadId();
    DWORD process = 0;
    EXPECT_EQ(GetWindowThreadProcessId(mine, &process), me);
    EXPECT_EQ(process, GetCurrentProcessId());
    EXPECT_EQ(GetWindowThreadProcessId(reinterpret_cast<HWND>(0x7777), nullptr), 0u) << "no window, no thread";

    DWORD other = 0;
    HWND theirs = nullptr;
    LRESULT sent = 1;
    BOOL destroyed = TRUE;
    DWORD destroyError = 0;
    std::thread([&] {
        other = GetCurrentThreadId();
        theirs = Top();
        g_received.clear();
        sent = SendMessageA(mine, WM_USER, 0, 0);
        destroyed = DestroyWindow(mine);
        destroyError = GetLastError();
    }).join();
    EXPECT_NE(other, me);
    EXPECT_NE(other, 0u);
    EXPECT_EQ(GetWindowThreadProcessId(theirs, nullptr), other);
    EXPECT_EQ(sent, 0);
    EXPECT_TRUE(Receivers(WM_USER).empty()) << "the procedure runs on its own thread only";
    ExpectMisuse("the sender would wait until that thread takes its messages");
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(destroyError, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(IsWindow(mine));
    EXPECT_FALSE(DestroyWindow(theirs)) << "nor may this thread destroy the other's";
    EXPECT_EQ(GetCurrentThreadId(), me) << "a thread keeps its id";
}

TEST_F(SimWindows, OwnedWindowsGoWithTheirOwner)
{
    HWND owner = Top();
    HWND popup = CreateWindowExA(0, kClass, "", WS_POPUP, 0, 0, 5, 5, owner, nullptr, kInstance, nullptr);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(GetParent(popup), owner) << "a popup's parent is its owner";
    EXPECT_EQ(sim::ChildrenTopFirst(nullptr), (std::vector<HWND>{popup, owner}));
    DestroyWindow(owner);
    EXPECT_FALSE(IsWindow(popup));
}

TEST_F(SimWindows, SiblingsKeepZOrderNewOnTop)
{
    HWND top = Top();
    HWND a = Child(top), b = Child(top), c = Child(top);
    EXPECT_EQ(sim::ChildrenTopFirst(top), (std::vector<HWND>{c, b, a}));
    EXPECT_EQ(GetWindow(top, GW_CHILD), c);
    EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetWindow(a, GW_HWNDPREV), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDLAST), a);

    const UINT keep = SWP_NOMOVE | SWP_NOSIZE;
    struct Step {
        HWND window;
        HWND insertAfter;
        UINT flags;
        std::vector<HWND> order;
    } steps[] = {
        {c, HWND_BOTTOM, keep, {b, a, c}},
        {a, HWND_TOP, keep, {a, b, c}},
        {c, a, keep, {a, c, b}},  // just below a
        {b, HWND_TOP, keep | SWP_NOZORDER, {a, c, b}},
        {a, HWND_BOTTOM, keep | SWP_NOACTIVATE | SWP_SHOWWINDOW, {c, b, a}},
    };
    for (const Step &s : steps) {
        EXPECT_TRUE(SetWindowPos(s.window, s.insertAfter, 0, 0, 0, 0, s.flags));
        EXPECT_EQ(sim::ChildrenTopFirst(top), s.order);
    }
    HWND other = Top();
    EXPECT_FALSE(SetWindowPos(a, other, 0, 0, 0, 0, keep)) << "insert after a window that is no sibling";
    EXPECT_EQ(sim::ChildrenTopFirst(top), (std::vector<HWND>{c, b, a}));
    DestroyWindow(other);
    DestroyWindow(top);
}

TEST_F(SimWindows, PositionSizeAndVisibilityFollowTheFlags)
{
    HWND top = Top(WS_VISIBLE, 200, 100);
    SetWindowPos(top, HWND_TOP, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    HWND child = Child(top, 0, 5, 6, 30, 40);
    RECT r;
    struct Step {
        const char *what;
        int x, y, w, h;
        UINT flags;
        RECT window;  // screen
        bool visible;
        bool sized;  // WM_SIZE expected
    } steps[] = {
        {"move only", 7, 8, 99, 99, SWP_NOSIZE | SWP_NOZORDER, {17, 28, 47, 68}, false, false},
        {"size only", 99, 99, 50, 60, SWP_NOMOVE | SWP_NOZORDER, {17, 28, 67, 88}, false, true},
        {"show", 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW, {17, 28, 67, 88}, true, false},
        {"negative size", 1, 2, -5, -5, SWP_NOZORDER, {11, 22, 11, 22}, true, true},
        {"hide", 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_HIDEWINDOW, {11, 22, 11, 22}, false, false},
    };
    for (const Step &s : steps) {
        g_received.clear();
        EXPECT_TRUE(SetWindowPos(child, HWND_TOP, s.x, s.y, s.w, s.h, s.flags)) << s.what;
        ASSERT_TRUE(GetWindowRect(child, &r));
        EXPECT_EQ(r.left, s.window.left) << s.what;
        EXPECT_EQ(r.top, s.window.top) << s.what;
        EXPECT_EQ(r.right, s.window.right) << s.what;
        EXPECT_EQ(r.bottom, s.window.bottom) << s.what;
        EXPECT_EQ(IsWindowVisible(child) != FALSE, s.visible) << s.what;
        EXPECT_EQ(Receivers(WM_SIZE).size(), s.sized ? 1u : 0u) << s.what;
    }
    EXPECT_TRUE(MoveWindow(child, 0, 0, 12, 13, FALSE));
    ASSERT_TRUE(GetClientRect(child, &r));
    EXPECT_EQ(r.right, 12);
    EXPECT_EQ(r.bottom, 13);

    // Visible only while every ancestor is shown.
    ShowWindow(child, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(child));
    ShowWindow(top, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(child));
    EXPECT_TRUE(GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE) << "its own flag stays";
    DestroyWindow(top);
}

TEST_F(SimWindows, ShowWindowAnswersWhetherItWasShown)
{
    HWND w = Top(0);
    struct Step {
        int command;
        BOOL answer;
        bool visibleAfter;
    } steps[] = {{SW_SHOW, FALSE, true}, {SW_SHOWNORMAL, TRUE, true}, {SW_HIDE, TRUE, false}, {SW_HIDE, FALSE, false}};
    for (const Step &s : steps) {
        EXPECT_EQ(ShowWindow(w, s.command), s.answer) << s.command;
        EXPECT_EQ(IsWindowVisible(w) != FALSE, s.visibleAfter) << s.command;
    }
    DestroyWindow(w);
}

TEST_F(SimWindows, FocusMovesWithKillAndSetFocusMessages)
{
    HWND top = Top();
    HWND a = Child(top), b = Child(top);
    HWND disabled = Child(top, WS_VISIBLE | WS_DISABLED);
    HWND inDisabled = Child(disabled);
    const std::vector<UINT> focus = {WM_SETFOCUS, WM_KILLFOCUS};

    EXPECT_EQ(SetFocus(a), nullptr);
    EXPECT_EQ(GetFocus(), a);
    g_received.clear();
    EXPECT_EQ(SetFocus(b), a);
    ASSERT_EQ(g_received.size(), 2u);
    EXPECT_EQ(g_received[0].window, a);
    EXPECT_EQ(g_received[0].message, static_cast<UINT>(WM_KILLFOCUS));
    EXPECT_EQ(g_received[0].wParam, reinterpret_cast<WPARAM>(b));
    EXPECT_EQ(g_received[1].window, b);
    EXPECT_EQ(g_received[1].message, static_cast<UINT>(WM_SETFOCUS));
    EXPECT_EQ(g_received[1].wParam, reinterpret_cast<WPARAM>(a));

    g_received.clear();
    EXPECT_EQ(SetFocus(b), b) << "already there: nothing sent";
    EXPECT_EQ(SetFocus(disabled), nullptr);
    EXPECT_EQ(SetFocus(inDisabled), nullptr);
    EXPECT_EQ(GetFocus(), b);
    EXPECT_TRUE(g_received.empty());

    ShowWindow(b, SW_HIDE);
    EXPECT_EQ(GetFocus(), top) << "a hidden window hands the focus to its parent";
    EXPECT_EQ(MessagesTo(b, focus), std::vector<UINT>{WM_KILLFOCUS});
    SetFocus(a);
    DestroyWindow(a);
    EXPECT_EQ(GetFocus(), nullptr);
    DestroyWindow(top);
}

// ----------------------------------------------------------------- painting

TEST_F(SimWindows, UpdateWindowPaintsAtOnceAndErasesOnlyWhereAsked)
{
    struct Case {
        const char *what;
        DWORD topStyle;
        DWORD childStyle;
        bool invalidate;
        BOOL erase;
        bool painted;
        COLORREF pixel;
    } cases[] = {
        {"erase", WS_VISIBLE, WS_VISIBLE, true, TRUE, true, kClassColour},
        {"no erase", WS_VISIBLE, WS_VISIBLE, true, FALSE, true, CLR_INVALID},
        {"hidden", WS_VISIBLE, 0, true, TRUE, false, CLR_INVALID},
        {"parent hidden", 0, WS_VISIBLE, true, TRUE, false, CLR_INVALID},
        {"nothing invalid", WS_VISIBLE, WS_VISIBLE, false, TRUE, false, CLR_INVALID},
    };
    for (const Case &c : cases) {
        HWND top = Top(c.topStyle);
        HWND w = Child(top, c.childStyle);
        ValidateRect(top, nullptr);
        ValidateRect(w, nullptr);  // forget the paint owed for being created visible
        g_received.clear();
        if (c.invalidate) {
            EXPECT_TRUE(InvalidateRect(w, nullptr, c.erase));
        }
        EXPECT_EQ(sim::PaintPending(w), c.invalidate) << c.what;
        EXPECT_TRUE(UpdateWindow(w));
        EXPECT_EQ(MessagesTo(w, {WM_PAINT, WM_ERASEBKGND}).size(), c.painted ? (c.erase ? 2u : 1u) : 0u) << c.what;
        EXPECT_EQ(sim::PaintPending(w), c.invalidate && !c.painted) << c.what;
        EXPECT_EQ(sim::SurfacePixel(w, 3, 3), c.pixel) << c.what;
        DestroyWindow(top);
    }
}

TEST_F(SimWindows, BeginPaintErasesTheInvalidPartWithThePaintDc)
{
    HWND w = Top(WS_VISIBLE, 100, 80);
    ValidateRect(w, nullptr);
    PAINTSTRUCT paint{};
    HDC eraseDc = nullptr;
    LRESULT eraseAnswer = 0;
    bool handleErase = false;
    int dcsDuringPaint = -1;
    g_handler = [&](HWND window, UINT m, WPARAM wp, LPARAM, LRESULT *result) {
        if (m == WM_ERASEBKGND && handleErase) {
            eraseDc = reinterpret_cast<HDC>(wp);
            *result = eraseAnswer;
            return true;
        }
        if (m == WM_ERASEBKGND) eraseDc = reinterpret_cast<HDC>(wp);
        if (m != WM_PAINT) return false;
        BeginPaint(window, &paint);
        dcsDuringPaint = sim::Live().deviceContexts;
        EndPaint(window, &paint);
        return true;
    };

    RECT part{10, 10, 30, 20};
    InvalidateRect(w, &part, TRUE);
    UpdateWindow(w);
    EXPECT_EQ(eraseDc, paint.hdc) << "WM_ERASEBKGND carries the paint DC";
    EXPECT_FALSE(paint.fErase) << "the default erase was done";
    EXPECT_EQ(paint.rcPaint.left, 10);
    EXPECT_EQ(paint.rcPaint.bottom, 20);
    EXPECT_EQ(dcsDuringPaint, 1);
    EXPECT_EQ(sim::Live().deviceContexts, 0) << "EndPaint releases the DC";
    EXPECT_EQ(sim::SurfacePixel(w, 10, 10), kClassColour);
    EXPECT_EQ(sim::SurfacePixel(w, 29, 19), kClassColour);
    EXPECT_EQ(sim::SurfacePixel(w, 30, 19), CLR_INVALID) << "the erase is clipped to the update region";
    EXPECT_EQ(sim::SurfacePixel(w, 9, 10), CLR_INVALID);

    struct Case {
        LRESULT answer;
        BOOL fErase;
    } cases[] = {{0, TRUE}, {1, FALSE}};
    for (const Case &c : cases) {
        handleErase = true;
        eraseAnswer = c.answer;
        InvalidateRect(w, nullptr, TRUE);
        UpdateWindow(w);
        EXPECT_EQ(paint.fErase, c.fErase) << "WM_ERASEBKGND answered " << c.answer;
    }
    handleErase = false;
    eraseDc = nullptr;
    InvalidateRect(w, nullptr, FALSE);
    UpdateWindow(w);
    EXPECT_EQ(eraseDc, nullptr) << "no erase asked";
    EXPECT_FALSE(paint.fErase);
    DestroyWindow(w);
}

TEST_F(SimWindows, InvalidationAccumulatesAndValidationClears)
{
    HWND w = Top(WS_VISIBLE, 100, 80);
    ValidateRect(w, nullptr);
    RECT a{5, 5, 10, 10}, b{50, 40, 60, 50}, got{};
    InvalidateRect(w, &a, FALSE);
    InvalidateRect(w, &b, FALSE);
    EXPECT_TRUE(GetUpdateRect(w, &got, FALSE));
    EXPECT_EQ(got.left, 5);
    EXPECT_EQ(got.right, 60);
    EXPECT_EQ(got.bottom, 50);
    ValidateRect(w, &a);
    EXPECT_TRUE(sim::PaintPending(w)) << "a part does not validate the rest";
    ValidateRect(w, &got);
    EXPECT_FALSE(GetUpdateRect(w, &got, FALSE));

    RECT outside{200, 200, 300, 300};
    InvalidateRect(w, &outside, TRUE);
    EXPECT_FALSE(sim::PaintPending(w)) << "nothing of the window is in it";

    // A null window stands for every window.
    HWND other = Top();
    ValidateRect(other, nullptr);
    InvalidateRect(nullptr, nullptr, FALSE);
    EXPECT_TRUE(sim::PaintPending(w));
    EXPECT_TRUE(sim::PaintPending(other));
    g_received.clear();
    EXPECT_TRUE(GetUpdateRect(w, &got, TRUE));
    EXPECT_EQ(Receivers(WM_ERASEBKGND), std::vector<HWND>{w}) << "asked to, it erases now";
    EXPECT_EQ(sim::SurfacePixel(w, 0, 0), kClassColour);
    EXPECT_EQ(sim::Live().deviceContexts, 0);
    DestroyWindow(w);
    DestroyWindow(other);
}

TEST_F(SimWindows, PumpDeliversPostedMessagesThenPaints)
{
    HWND top = Top(WS_VISIBLE);
    HWND child = Child(top);
    EXPECT_TRUE(sim::PaintPending(top)) << "created visible, it owes a paint";
    g_received.clear();
    EXPECT_TRUE(PostMessageA(child, WM_USER + 1, 11, 0));
    EXPECT_TRUE(PostMessageA(nullptr, WM_USER + 2, 22, 0));

    MSG msg{};
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_USER + 2, WM_USER + 2, PM_REMOVE)) << "by range";
    EXPECT_EQ(msg.wParam, 22u);
    EXPECT_EQ(msg.hwnd, nullptr);
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
    EXPECT_TRUE(g_received.empty()) << "fetching delivers nothing";
    DispatchMessageA(&msg);
    EXPECT_EQ(Receivers(WM_USER + 1), std::vector<HWND>{child});

    EXPECT_EQ(Pump(), 2) << "one paint each, parent first";
    EXPECT_EQ(Receivers(WM_PAINT), (std::vector<HWND>{top, child}));
    EXPECT_EQ(sim::SurfacePixel(child, 1, 1), kClassColour);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0)) << "nothing pending: the sim does not wait";
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));

    PostMessageA(child, WM_USER + 3, 0, 0);
    PostQuitMessage(5);
    DestroyWindow(child);
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT)) << "messages of a destroyed window are dropped";
    EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.wParam, 5u);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "the quit was taken";
    DestroyWindow(top);
}

TEST_F(SimWindows, UnansweredPaintIsNotedAndDoesNotLoop)
{
    HWND w = Top(WS_VISIBLE);
    g_handler = [](HWND, UINT m, WPARAM, LPARAM, LRESULT *result) {
        *result = 0;
        return m == WM_PAINT;  // never validates
    };
    EXPECT_EQ(Pump(), 1);
    EXPECT_FALSE(sim::PaintPending(w));
    ExpectMisuse("left window");
    DestroyWindow(w);
}

TEST_F(SimWindows, TranslateMessagePostsCharacters)
{
    HWND w = Top(0);
    MSG key{};
    key.hwnd = w;
    key.message = WM_KEYDOWN;
    key.wParam = 'Q';
    EXPECT_TRUE(TranslateMessage(&key));
    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, w, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_CHAR));
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>('q'));
    key.message = WM_USER;
    EXPECT_FALSE(TranslateMessage(&key));
    DestroyWindow(w);
}

TEST_F(SimWindows, DefaultProcedureAnswers)
{
    ASSERT_NE(Register("Bare", kInstance, nullptr), 0);
    HWND bare = CreateWindowExA(0, "Bare", "", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, kInstance, nullptr);
    HDC dc = GetDC(bare);
    EXPECT_EQ(DefWindowProcA(bare, WM_NCCREATE, 0, 0), TRUE);
    EXPECT_EQ(DefWindowProcA(bare, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 0) << "no class brush";
    EXPECT_EQ(DefWindowProcA(bare, WM_QUERYNEWPALETTE, 0, 0), 0);
    ReleaseDC(bare, dc);
    SendMessageA(bare, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(bare)) << "WM_CLOSE destroys";
    EXPECT_EQ(SendMessageA(bare, WM_USER, 0, 0), 0) << "to a destroyed window: 0, no misuse";
}

// ---------------------------------------------------------------------- GDI

TEST_F(SimWindows, FillRectWritesTheSurfaceClippedToTheWindow)
{
    HWND w = Top(WS_VISIBLE, 50, 40);
    HDC dc = GetDC(w);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    RECT big{-10, -10, 100, 100}, corner{40, 30, 45, 35};
    EXPECT_TRUE(FillRect(dc, &big, blue));
    EXPECT_TRUE(FillRect(dc, &corner, classBrush));
    EXPECT_TRUE(FillRect(dc, &big, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)))) << "paints nothing";
    struct Probe {
        int x, y;
        COLORREF colour;
    } probes[] = {{0, 0, RGB(0, 0, 255)},   {49, 39, RGB(0, 0, 255)}, {40, 30, kClassColour}, {44, 34, kClassColour},
                  {45, 35, RGB(0, 0, 255)}, {50, 0, CLR_INVALID},     {-1, 5, CLR_INVALID}};
    for (const Probe &p : probes) {
        EXPECT_EQ(sim::SurfacePixel(w, p.x, p.y), p.colour) << p.x << "," << p.y;
        EXPECT_EQ(GetPixel(dc, p.x, p.y), p.colour) << p.x << "," << p.y;
    }
    ReleaseDC(w, dc);
    // Shrunk and grown again, the window has lost what was outside.
    MoveWindow(w, 0, 0, 20, 20, FALSE);
    MoveWindow(w, 0, 0, 50, 40, FALSE);
    EXPECT_EQ(sim::SurfacePixel(w, 10, 10), RGB(0, 0, 255));
    EXPECT_EQ(sim::SurfacePixel(w, 30, 30), CLR_INVALID);
    DeleteObject(blue);
    DestroyWindow(w);
}

TEST_F(SimWindows, BrushesAndDcsAreAccountedAndStockObjectsAreNot)
{
    HWND w = Top();
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    EXPECT_EQ(sim::BrushColor(brush), RGB(1, 2, 3));
    LOGBRUSH logBrush{};
    EXPECT_EQ(GetObjectA(brush, sizeof logBrush, &logBrush), static_cast<int>(sizeof logBrush));
    EXPECT_EQ(logBrush.lbColor, RGB(1, 2, 3));
    EXPECT_EQ(GetObjectType(brush), static_cast<DWORD>(OBJ_BRUSH));
    HGDIOBJ black = GetStockObject(BLACK_BRUSH);
    EXPECT_EQ(sim::BrushColor(static_cast<HBRUSH>(black)), RGB(0, 0, 0));
    HDC dc = GetWindowDC(w);
    HDC dc2 = GetDC(w);
    HDC screen = GetDC(nullptr);
    sim::Accounts live = sim::Live();
    EXPECT_EQ(live.gdiObjects, 2) << "class brush and one more";
    EXPECT_EQ(live.deviceContexts, 3);
    EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_DC));
    EXPECT_EQ(ReleaseDC(w, dc), 1);
    EXPECT_EQ(ReleaseDC(w, dc2), 1);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(DeleteObject(black)) << "stock objects may be deleted: nothing happens";
    EXPECT_EQ(GetStockObject(BLACK_BRUSH), black);
    live = sim::Live();
    EXPECT_EQ(live.gdiObjects, 1);
    EXPECT_EQ(live.deviceContexts, 0);
    EXPECT_EQ(GetObjectType(brush), 0u);
    DestroyWindow(w);
}

TEST_F(SimWindows, MisusesAreNotedAndRefused)
{
    struct Case {
        const char *what;
        std::function<BOOL()> act;  // answers what the call answered
        BOOL answer;
        const char *misuse;
    } cases[] = {
        {"brush deleted twice",
         [] {
             HBRUSH b = CreateSolidBrush(0);
             DeleteObject(b);
             return DeleteObject(b);
         },
         FALSE, "was deleted"},
        {"made-up object", [] { return DeleteObject(reinterpret_cast<HGDIOBJ>(0x7FFF0)); }, FALSE,
         "is not a GDI object"},
        {"DC released twice",
         [] {
             HDC dc = GetDC(nullptr);
             ReleaseDC(nullptr, dc);
             return static_cast<BOOL>(ReleaseDC(nullptr, dc));
         },
         FALSE, "already released"},
        {"brush selected into a live DC",
         [] {
             HBRUSH b = CreateSolidBrush(0);
             HDC dc = GetDC(nullptr);
             SelectObject(dc, b);
             BOOL answer = DeleteObject(b);
             ReleaseDC(nullptr, dc);
             if (!DeleteObject(b)) return TRUE;  // must go once the DC is released
             return answer;
         },
         FALSE, "still selected into DC"},
        {"palette selected into a live DC",
         [] {
             LOGPALETTE lp{0x300, 1, {{1, 2, 3, 0}}};
             HPALETTE p = CreatePalette(&lp);
             HDC dc = GetDC(nullptr);
             SelectPalette(dc, p, TRUE);
             BOOL answer = DeleteObject(p);
             ReleaseDC(nullptr, dc);
             DeleteObject(p);
             return answer;
         },
         FALSE, "palette"},
        {"class brush deleted", [this] { return DeleteObject(classBrush); }, TRUE, "background brush of class"},
        {"window used after destroy",
         [] {
             HWND w = Top();
             DestroyWindow(w);
             return ShowWindow(w, SW_SHOW);
         },
         FALSE, "ShowWindow: window"},
        {"DeleteDC of a got DC",
         [] {
             HDC dc = GetDC(nullptr);
             BOOL answer = DeleteDC(dc);
             ReleaseDC(nullptr, dc);
             return answer;
         },
         FALSE, "DeleteDC"},
        {"ReleaseDC with another window",
         [] {
             HWND a = Top(), b = Top();
             HDC dc = GetDC(a);
             BOOL answer = ReleaseDC(b, dc);
             DestroyWindow(a);
             DestroyWindow(b);
             return answer;
         },
         TRUE, "belongs to window"},
        {"EndPaint of a DC not from BeginPaint",
         [] {
             HDC dc = GetDC(nullptr);
             PAINTSTRUCT ps{};
             ps.hdc = dc;
             EndPaint(nullptr, &ps);
             return static_cast<BOOL>(ReleaseDC(nullptr, dc));
         },
         TRUE, "not a DC from BeginPaint"},
    };
    for (const Case &c : cases) {
        sim::Reset();
        classBrush = CreateSolidBrush(kClassColour);
        Register(kClass, kInstance, classBrush);
        EXPECT_EQ(c.act(), c.answer) << c.what;
        std::vector<std::string> misuses = sim::Misuses();
        EXPECT_EQ(misuses.size(), 1u) << c.what << ": " << Joined(misuses);
        EXPECT_TRUE(AnyContains(misuses, c.misuse)) << c.what << ": " << Joined(misuses);
        EXPECT_EQ(sim::Live().deviceContexts, 0) << c.what;
        EXPECT_EQ(sim::Live().windows, 0) << c.what;
    }
    misusesExpected = true;
}

TEST_F(SimWindows, PalettesSelectRealizeAndKeepTheirEntries)
{
    LOGPALETTE lp{0x300, 1, {{253, 0, 0, PC_EXPLICIT}}};
    HPALETTE palette = CreatePalette(&lp);
    ASSERT_NE(palette, nullptr);
    PALETTEENTRY entry{};
    EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 1u);
    EXPECT_EQ(GetPaletteEntries(palette, 0, 1, &entry), 1u);
    EXPECT_EQ(entry.peRed, 253);
    EXPECT_EQ(entry.peFlags, PC_EXPLICIT);
    PALETTEENTRY key{0xAB, 0, 0, PC_EXPLICIT};
    EXPECT_EQ(SetPaletteEntries(palette, 0, 1, &key), 1u);
    EXPECT_EQ(SetPaletteEntries(palette, 1, 1, &key), 0u) << "past the end";
    GetPaletteEntries(palette, 0, 1, &entry);
    EXPECT_EQ(entry.peRed, 0xAB);
    WORD count = 0;
    EXPECT_EQ(GetObjectA(palette, sizeof count, &count), 2);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(GetObjectType(palette), static_cast<DWORD>(OBJ_PAL));

    HWND w = Top();
    HDC dc = GetWindowDC(w);
    HGDIOBJ defaultPalette = GetStockObject(DEFAULT_PALETTE);
    EXPECT_EQ(SelectPalette(dc, palette, TRUE), defaultPalette);
    sim::DcPaletteState state = sim::PaletteOf(dc);
    EXPECT_EQ(state.palette, palette);
    EXPECT_TRUE(state.background);
    EXPECT_FALSE(state.realized);
    EXPECT_EQ(RealizePalette(dc), 1u);
    EXPECT_TRUE(sim::PaletteOf(dc).realized);
    EXPECT_EQ(SelectPalette(dc, static_cast<HPALETTE>(defaultPalette), FALSE), palette);
    EXPECT_EQ(sim::PaletteOf(dc).palette, nullptr) << "the default palette reads as none";
    EXPECT_EQ(RealizePalette(dc), 0u);
    EXPECT_EQ(SelectPalette(dc, palette, TRUE), defaultPalette);
    EXPECT_FALSE(sim::PaletteOf(dc).realized) << "a new selection is not realised yet";
    ReleaseDC(w, dc);
    EXPECT_EQ(sim::PaletteOf(dc).palette, nullptr);
    EXPECT_EQ(sim::Live().gdiObjects, 2);
    EXPECT_TRUE(DeleteObject(palette));

    LOGPALETTE empty{0x300, 0, {{0, 0, 0, 0}}};
    EXPECT_EQ(CreatePalette(&empty), nullptr);
    LOGPALETTE wrongVersion{0x200, 1, {{0, 0, 0, 0}}};
    HPALETTE odd = CreatePalette(&wrongVersion);
    EXPECT_NE(odd, nullptr);
    DeleteObject(odd);
    ExpectMisuse("palVersion");
    DestroyWindow(w);
}

TEST_F(SimWindows, MemoryDcsHoldOneBitmapAtATime)
{
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HDC mem2 = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, 3);
    HBITMAP mono = CreateCompatibleBitmap(mem2, 2, 2);
    ASSERT_NE(bitmap, nullptr);
    BITMAP info{};
    EXPECT_EQ(GetObjectA(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 4);
    EXPECT_EQ(info.bmHeight, 3);
    EXPECT_EQ(info.bmBitsPixel, 32);
    GetObjectA(mono, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 1) << "a fresh memory DC is monochrome";
    EXPECT_EQ(GetObjectType(mem), static_cast<DWORD>(OBJ_MEMDC));
    EXPECT_EQ(sim::Live().gdiObjects, 5) << "class brush, two memory DCs, two bitmaps";

    HGDIOBJ original = SelectObject(mem, bitmap);
    EXPECT_EQ(GetObjectType(original), static_cast<DWORD>(OBJ_BITMAP));
    EXPECT_EQ(SelectObject(mem2, bitmap), nullptr) << "already in another DC";
    EXPECT_EQ(SelectObject(screen, bitmap), nullptr) << "bitmaps go into memory DCs";
    RECT r{1, 1, 3, 2};
    FillRect(mem, &r, classBrush);
    EXPECT_EQ(GetPixel(mem, 1, 1), kClassColour);
    EXPECT_EQ(GetPixel(mem, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(mem, 4, 0), CLR_INVALID);
    EXPECT_FALSE(DeleteObject(bitmap)) << "selected";
    EXPECT_EQ(SelectObject(mem, original), bitmap);
    EXPECT_EQ(SelectObject(mem2, bitmap), original) << "free again";
    EXPECT_TRUE(DeleteDC(mem2));
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteObject(mono));
    EXPECT_TRUE(DeleteDC(mem));
    ReleaseDC(nullptr, screen);
    sim::Accounts live = sim::Live();
    EXPECT_EQ(live.gdiObjects, 1);
    EXPECT_EQ(live.deviceContexts, 0);
    ExpectMisuse("is still selected into DC");
    EXPECT_EQ(sim::Misuses().size(), 1u) << Joined(sim::Misuses());
}

// ---------------------------------------------------------------- clipboard

TEST_F(SimWindows, ClipboardHasOneOpenerAndOwnsItsData)
{
    HWND a = Top(), b = Top();
    HDC screen = GetDC(nullptr);
    HBITMAP frame = CreateCompatibleBitmap(screen, 2, 2);
    ReleaseDC(nullptr, screen);
    ASSERT_TRUE(OpenClipboard(a));
    EXPECT_FALSE(OpenClipboard(b)) << "a has it open";
    EXPECT_TRUE(OpenClipboard(a));
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(SetClipboardData(CF_BITMAP, frame), frame);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_EQ(GetClipboardData(CF_BITMAP), frame);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(sim::Clipboard(), (std::map<UINT, HANDLE>{{CF_BITMAP, frame}}));

    HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE, 40);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(SetClipboardData(CF_DIB, dib), dib);
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_TRUE(CloseClipboard());
    EXPECT_TRUE(sim::Clipboard().empty());
    sim::Accounts live = sim::Live();
    EXPECT_EQ(live.gdiObjects, 1) << "the clipboard deleted the bitmap";
    EXPECT_EQ(live.globalBlocks, 0) << "and freed the block";

    EXPECT_EQ(GetClipboardData(CF_BITMAP), nullptr);
    EXPECT_EQ(SetClipboardData(CF_BITMAP, nullptr), nullptr);
    EXPECT_FALSE(CloseClipboard());
    EXPECT_EQ(sim::Misuses().size(), 3u) << Joined(sim::Misuses());
    ExpectMisuse("the clipboard is not open");
    DestroyWindow(a);
    DestroyWindow(b);
}

// ------------------------------------------------------------------- faults

TEST_F(SimWindows, InjectedFailuresAnswerAsThePlatformDoes)
{
    HWND w = Top(WS_VISIBLE);
    ValidateRect(w, nullptr);
    HDC dc = GetDC(w);
    LOGPALETTE lp{0x300, 1, {{0, 0, 0, 0}}};
    HPALETTE palette = CreatePalette(&lp);
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "Fresh";
    struct Case {
        const char *call;
        std::function<bool()> failed;  // did the call answer its failure and change nothing?
    } cases[] = {
        {"RegisterClassA", [&] { return RegisterClassA(&wc) == 0 && sim::Live().classes == 1; }},
        {"CreateWindowExA", [] { return Top() == nullptr && sim::Live().windows == 1; }},
        {"CreatePalette", [&] { return CreatePalette(&lp) == nullptr && sim::Live().gdiObjects == 2; }},
        {"CreateSolidBrush", [] { return CreateSolidBrush(0) == nullptr && sim::Live().gdiObjects == 2; }},
        {"GetWindowDC", [&] { return GetWindowDC(w) == nullptr && sim::Live().deviceContexts == 1; }},
        {"GetDC", [&] { return GetDC(w) == nullptr && sim::Live().deviceContexts == 1; }},
        {"SelectPalette", [&] { return SelectPalette(dc, palette, TRUE) == nullptr && !sim::PaletteOf(dc).palette; }},
        {"RealizePalette", [&] { return RealizePalette(dc) == GDI_ERROR && !sim::PaletteOf(dc).realized; }},
        {"SetWindowPos",
         [&] {
             RECT r;
             GetWindowRect(w, &r);
             return !SetWindowPos(w, HWND_TOP, 9, 9, 1, 1, SWP_NOZORDER) && GetWindowRect(w, &r) && r.left == 0;
         }},
        {"ShowWindow", [&] { return !ShowWindow(w, SW_HIDE) && IsWindowVisible(w); }},
        {"SetClassLongA",
         [&] {
             return SetClassLongA(w, GCL_HBRBACKGROUND, 0) == 0 &&
                    GetClassLongA(w, GCL_HBRBACKGROUND) == static_cast<DWORD>(reinterpret_cast<uintptr_t>(classBrush));
         }},
        {"OpenClipboard", [&] { return !OpenClipboard(w) && !EmptyClipboard(); }},
        {"BeginPaint",  // the default WM_PAINT cannot paint: the window stays invalid
         [&] {
             InvalidateRect(w, nullptr, TRUE);
             UpdateWindow(w);
             return sim::PaintPending(w) && sim::SurfacePixel(w, 0, 0) == CLR_INVALID;
         }},
    };
    for (const Case &c : cases) {
        int before = sim::CallCount(c.call);
        sim::FailCall(c.call);
        EXPECT_TRUE(c.failed()) << c.call;
        EXPECT_GT(sim::CallCount(c.call), before) << c.call << " was not called";
        sim::ClearFaults();
    }
    // Once the fault is gone the window paints.
    UpdateWindow(w);
    EXPECT_FALSE(sim::PaintPending(w));
    EXPECT_EQ(sim::SurfacePixel(w, 0, 0), kClassColour);
    misusesExpected = true;  // EmptyClipboard while closed, on purpose
    EXPECT_EQ(sim::Misuses().size(), 1u) << Joined(sim::Misuses());
    ReleaseDC(w, dc);
    DeleteObject(palette);
    DestroyWindow(w);
}

}  // namespace
