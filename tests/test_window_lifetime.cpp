// test_window_lifetime.cpp - the library's two windows when the host ends
// them, closes them or hands them back as its own host window: the library
// forgets an ended window at once, never addresses its handle again, and
// every later call takes the path it takes when that window does not exist.
#include "tests/video_fixture.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

const char kNoParentWindow[] = "Could not create the video Parent window\n";
const COLORREF kGreen = RGB(0, 255, 0);

// A window of the host's own class (that of `like`) made inside `parent`.
HWND MakeHostChild(HWND like, HWND parent)
{
    char className[64] = "";
    GetClassNameA(like, className, sizeof className);
    return CreateWindowExA(0, className, "host child", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

class WindowLifetimeTest : public VideoTest {
protected:
    RIVUDAZU_RESULT BringUpIn(HWND host) { return lib.InitKeloVideo(host, 0, 0, 320, 240, VS_TUNER_CABLE, 0, 0, 0); }

    // What every call gives once the parent window (and with it the capture
    // window) is gone: no handle of the ended windows is used again (on the
    // simulated platform any use is a misuse, seen at the end of the test).
    void ExpectNoVideoWindows(const char *when)
    {
        SCOPED_TRACE(when);
        EXPECT_EQ(lib.GetKeloVideoParentWindow(), nullptr);
        EXPECT_EQ(lib.GetKeloCaptureWindow(), nullptr);
        EXPECT_RESULT(lib.SetKeloToResizeNow(), 0u);
        EXPECT_RESULT(lib.SetKeloWindowPos(0, 0, 100, 100), VERR_NOT_INITIALIZED);
        EXPECT_RESULT(lib.SetKeloOverlayModeOn(1), VERR_NOT_INITIALIZED);
        EXPECT_EQ(lib.SetKeloVideoColorKey(kGreen), TRUE);
        host::PumpMessages();
        host::ClearTrace();
        EXPECT_RESULT(lib.SetKeloVideoDriver(0), VERR_CAPTURE_WINDOW) << "a capture window needs a parent window";
        EXPECT_EQ(Pieces(), std::vector<std::string>{"Could not create the video capture window\n"});
    }
};

// ------------------------------------------------- the host ends our windows

TEST_F(WindowLifetimeTest, ParentWindowDestroyedByTheHost)
{
    Prepare(false);
    ASSERT_RESULT(BringUp(), 0u);
    ASSERT_TRUE(DestroyWindow(lib.GetKeloVideoParentWindow()));
    ExpectNoVideoWindows("after the host destroyed the parent window");

    // The same host brings video up again in full, in a new parent window;
    // the board and plug-in of the first bring-up are not lost.
    ASSERT_RESULT(BringUp(), 0u);
    HWND parent = lib.GetKeloVideoParentWindow();
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(GetParent(parent), hostWindow);
    EXPECT_EQ(GetParent(lib.GetKeloCaptureWindow()), parent);
    EXPECT_RESULT(lib.SetKeloOverlayModeOn(1), 0u);
    TakeDownAndCheck("after a bring-up in a new parent window");
}

TEST_F(WindowLifetimeTest, HostWindowDestroyedWithTheVideoInIt)
{
    Prepare(true);
    HWND otherHost = host::CreateHostWindow();
    ASSERT_NE(otherHost, nullptr);
    ASSERT_RESULT(BringUpIn(otherHost), 0u);
    ASSERT_TRUE(DestroyWindow(otherHost));
    ExpectNoVideoWindows("after the host destroyed its own window");

    ASSERT_RESULT(BringUp(), 0u);
    EXPECT_EQ(GetParent(lib.GetKeloVideoParentWindow()), hostWindow);
    TakeDownAndCheck("after a bring-up in the fixture's host window");
}

// The host does not own our parent window: closing it is ignored and video
// goes on.  The capture window belongs to the capture library, whose default
// handling destroys it; the library then runs without one.
TEST_F(WindowLifetimeTest, CloseIsIgnoredByTheParentWindowAndEndsTheCaptureWindow)
{
    Prepare(false);
    ASSERT_RESULT(BringUp(), 0u);
    HWND parent = lib.GetKeloVideoParentWindow();
    HWND capture = lib.GetKeloCaptureWindow();
    EXPECT_EQ(SendMessageA(parent, WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(IsWindow(parent));
    EXPECT_EQ(lib.GetKeloVideoParentWindow(), parent);
    EXPECT_EQ(lib.GetKeloCaptureWindow(), capture);
    EXPECT_RESULT(lib.SetKeloOverlayModeOn(1), 0u);

    SendMessageA(capture, WM_CLOSE, 0, 0);
    EXPECT_EQ(lib.GetKeloCaptureWindow(), nullptr);
    EXPECT_RESULT(lib.SetKeloOverlayModeOn(1), VERR_NOT_INITIALIZED);
    EXPECT_RESULT(lib.SetKeloToResizeNow(), 0u);
    host::PumpMessages();

    // With no capture window a bring-up in the same host is a full one, in
    // the parent window that is still there.
    const size_t connects = TheCapture().MessagesOf(WM_CAP_DRIVER_CONNECT).size();
    ASSERT_RESULT(BringUp(), 0u);
    EXPECT_EQ(lib.GetKeloVideoParentWindow(), parent);
    EXPECT_NE(lib.GetKeloCaptureWindow(), nullptr);
    EXPECT_EQ(TheCapture().MessagesOf(WM_CAP_DRIVER_CONNECT).size(), connects + 1);
    TakeDownAndCheck("after a bring-up in the kept parent window");
}

// ------------------------------------------- our windows given as the host

TEST_F(WindowLifetimeTest, OwnWindowAsTheHostIsRefusedAndVideoStaysUp)
{
    Prepare(false);
    ASSERT_RESULT(BringUp(), 0u);
    HWND parent = lib.GetKeloVideoParentWindow();
    HWND capture = lib.GetKeloCaptureWindow();
    HWND inside = MakeHostChild(hostWindow, parent);
    ASSERT_NE(inside, nullptr);
    struct Case {
        const char *name;
        HWND host;
    };
    const Case cases[] = {{"the video parent window", parent},
                          {"the capture window", capture},
                          {"a window inside the video parent window", inside}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        host::ClearTrace();
        EXPECT_RESULT(BringUpIn(c.host), VERR_PARENT_WINDOW);
        EXPECT_EQ(Pieces(), std::vector<std::string>{kNoParentWindow});
        EXPECT_TRUE(IsWindow(parent) && IsWindow(capture) && IsWindow(c.host));
        EXPECT_EQ(lib.GetKeloVideoParentWindow(), parent);
        EXPECT_EQ(lib.GetKeloCaptureWindow(), capture);
        EXPECT_RESULT(lib.SetKeloOverlayModeOn(1), 0u) << "the running video was taken down";
    }
    DestroyWindow(inside);
    TakeDownAndCheck("after the refusals");
}

// A host handle that is not a window (a destroyed one, or never one) is
// refused with no video up, too, before any window call is made with it.
TEST_F(WindowLifetimeTest, HostThatIsNoWindowIsRefused)
{
    Prepare(false);
    HWND gone = host::CreateHostWindow();
    ASSERT_NE(gone, nullptr);
    ASSERT_TRUE(DestroyWindow(gone));
    const HWND hosts[] = {gone, reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x7FFF1234u))};
    for (HWND host : hosts) {
        host::ClearTrace();
        const int created = host::CallCount("CreateWindowExA");
        EXPECT_RESULT(BringUpIn(host), VERR_PARENT_WINDOW);
        EXPECT_EQ(Pieces(), std::vector<std::string>{kNoParentWindow});
        EXPECT_EQ(host::CallCount("CreateWindowExA"), created) << "the handle reached CreateWindowExA";
        EXPECT_EQ(lib.GetKeloVideoParentWindow(), nullptr);
    }
}

// ------------------------------------------------------- the class brush

// When the class holds no brush and the new one cannot be installed, the new
// brush is deleted, not leaked; an installed one replaces the old, which goes.
TEST_F(WindowLifetimeTest, ColorKeyBrushIsNeverLeaked)
{
    ConfigureCaptureDriver();
    host::FailCall("CreateSolidBrush");  // the class brush at load
    LoadLibrary();
    ASSERT_RESULT(BringUp(), 0u);
    HWND parent = lib.GetKeloVideoParentWindow();
    ASSERT_EQ(GetClassLongA(parent, GCL_HBRBACKGROUND), 0u);

    const int gdiBefore = host::CountLiveObjects().gdiObjects;
    host::FailCall("SetClassLongA");
    EXPECT_EQ(lib.SetKeloVideoColorKey(kGreen), TRUE);
    EXPECT_EQ(GetClassLongA(parent, GCL_HBRBACKGROUND), 0u);
    EXPECT_EQ(host::CountLiveObjects().gdiObjects, gdiBefore) << "the brush that was not installed leaked";

    // Installed now: one brush more, the class's own.
    EXPECT_EQ(lib.SetKeloVideoColorKey(kGreen), TRUE);
    EXPECT_NE(GetClassLongA(parent, GCL_HBRBACKGROUND), 0u);
    EXPECT_EQ(host::CountLiveObjects().gdiObjects, gdiBefore + 1);
    // Replaced: the old one is deleted, the count stays.
    EXPECT_EQ(lib.SetKeloVideoColorKey(RGB(1, 2, 3)), TRUE);
    EXPECT_EQ(host::CountLiveObjects().gdiObjects, gdiBefore + 1);
    // Refused with a brush in the class: the class keeps it, the new one goes.
    const DWORD kept = GetClassLongA(parent, GCL_HBRBACKGROUND);
    host::FailCall("SetClassLongA");
    EXPECT_EQ(lib.SetKeloVideoColorKey(kGreen), TRUE);
    EXPECT_EQ(GetClassLongA(parent, GCL_HBRBACKGROUND), kept);
    EXPECT_EQ(host::CountLiveObjects().gdiObjects, gdiBefore + 1);
    // The class brush goes with the class at unload: the fixture's end
    // checks that nothing is left.
}

}  // namespace
