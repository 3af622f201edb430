// test_video_window.cpp - the video parent window: class, creation, palette, colour key and window procedure.
#include "tests/fixture.h"

#include <ostream>
#include <string>
#include <vector>

namespace {

using Pieces_t = std::vector<std::string>;

const char kNoParentWindow[] = "Could not create the video Parent window\n";
const char kNoPaletteMemory[] = "Insufficient memory when allocation our single entry palette\n";
const DWORD kParentStyle = 0x4C000000u;  // WS_CHILD | WS_DISABLED | WS_CLIPSIBLINGS
const DWORD kClassStyle = 0x2000u;       // CS_BYTEALIGNWINDOW alone
const WORD kArrowCursorId = 32512;       // IDC_ARROW
const BYTE kExplicitFlag = 0x02;         // PC_EXPLICIT
const COLORREF kInitialClassColor = 0x00FF00FFu;
const BYTE kInitialPaletteIndex = 253;
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kGreen = RGB(0, 255, 0);

COLORREF BrushColor(HBRUSH brush)
{
    LOGBRUSH logBrush;
    if (!brush || GetObjectA(brush, sizeof(logBrush), &logBrush) != static_cast<int>(sizeof(logBrush)))
        return CLR_INVALID;
    return logBrush.lbColor;
}

HBRUSH ClassBrush(HWND window)
{
    return reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(GetClassLongA(window, GCL_HBRBACKGROUND)));
}

std::string ClassName(HWND window)
{
    char name[64] = {0};
    GetClassNameA(window, name, sizeof(name));
    return name;
}

std::string Title(HWND window)
{
    char title[64] = {0};
    GetWindowTextA(window, title, sizeof(title));
    return title;
}

RECT WindowRect(HWND window)
{
    RECT rect = {0, 0, 0, 0};
    GetWindowRect(window, &rect);
    return rect;
}

// What an erase of the parent window does to a device context of ours: the
// answer, and the palette it selected (null when it selected none).
struct EraseProbe {
    LRESULT answer = -1;
    HPALETTE selected = nullptr;
    UINT entries = 0;  // of the selected palette
    PALETTEENTRY entry = {0, 0, 0, 0};
};

EraseProbe ProbeErase(HWND parent)
{
    EraseProbe probe;
    LOGPALETTE mine;
    mine.palVersion = 0x300;
    mine.palNumEntries = 1;
    mine.palPalEntry[0] = PALETTEENTRY{1, 2, 3, 0};
    HPALETTE marker = CreatePalette(&mine);
    HDC dc = GetDC(parent);
    if (!marker || !dc) {
        ADD_FAILURE() << "no probe palette or device context";
        if (dc) ReleaseDC(parent, dc);
        if (marker) DeleteObject(marker);
        return probe;
    }
    HPALETTE original = SelectPalette(dc, marker, TRUE);
    probe.answer = SendMessageA(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    HPALETTE after = SelectPalette(dc, original, TRUE);
    if (after != marker) {
        probe.selected = after;
        probe.entries = GetPaletteEntries(after, 0, 0, nullptr);
        GetPaletteEntries(after, 0, 1, &probe.entry);
    }
    ReleaseDC(parent, dc);
    DeleteObject(marker);
    return probe;
}

std::string Describe(const PALETTEENTRY &e)
{
    return "{" + std::to_string(e.peRed) + ", " + std::to_string(e.peGreen) + ", " + std::to_string(e.peBlue) +
           ", flags " + std::to_string(e.peFlags) + "}";
}

void ExpectExplicitEntry(const EraseProbe &probe, BYTE index, const char *what)
{
    ASSERT_NE(probe.selected, nullptr) << what << ": the erase selected no palette";
    EXPECT_EQ(probe.entries, 1u) << what << ": entries of the selected palette";
    EXPECT_EQ(probe.entry.peRed, index) << what << ": " << Describe(probe.entry);
    EXPECT_EQ(probe.entry.peGreen, 0) << what << ": " << Describe(probe.entry);
    EXPECT_EQ(probe.entry.peBlue, 0) << what << ": " << Describe(probe.entry);
    EXPECT_EQ(probe.entry.peFlags, kExplicitFlag) << what << ": " << Describe(probe.entry);
}

// Whether window waits for a repaint of its whole client area with erasing.
// Looking does not paint (no erase is asked for here).
bool WholeClientInvalid(HWND window)
{
    RECT update = {0, 0, 0, 0}, client = {0, 0, 0, 0};
    if (!GetUpdateRect(window, &update, FALSE)) return false;
    GetClientRect(window, &client);
    return update.left == client.left && update.top == client.top && update.right == client.right &&
           update.bottom == client.bottom;
}

class VideoWindow : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        ConfigureCaptureDriver();
        // These tests read what the parent window itself paints: the
        // capture window on it shows the parent's pixels, not the picture.
        TheCapture().paintsPicture = false;
    }
    // A bring-up that stops right after the parent window was prepared: the
    // capture window cannot be created.
    RIVUDAZU_RESULT BringUpWithoutCaptureWindow(LONG x = 0, LONG y = 0, LONG width = 320, LONG height = 240)
    {
        TheCapture().failCreateWindow = true;
        RIVUDAZU_RESULT result = lib.InitKeloVideo(hostWindow, x, y, width, height, VS_TUNER_CABLE, 0, 0, 0);
        TheCapture().failCreateWindow = false;
        return result;
    }
    HWND Parent() { return lib.GetKeloVideoParentWindow(); }
    // Video up with a green key in force and no paint pending; returns the parent window.
    HWND BringUpWithGreenKey()
    {
        LoadLibrary();
        EXPECT_RESULT(BringUp(), 0u);
        EXPECT_EQ(lib.SetKeloVideoColorKey(kGreen), TRUE);
        host::PumpMessages();
        return Parent();
    }
};

// ------------------------------------------------------- class and window

TEST_F(VideoWindow, ParentIsAHiddenDisabledChildOfTheHost)
{
    LoadLibrary();
    ASSERT_RESULT(BringUpWithoutCaptureWindow(24, 16, 200, 120), VERR_CAPTURE_WINDOW);
    HWND parent = Parent();
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(ClassName(parent), "TAMBRILClass");
    EXPECT_EQ(Title(parent), "RIVUDAZU Main Video Window");
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(parent, GWL_STYLE)), kParentStyle);
    EXPECT_EQ(GetWindowLongA(parent, GWL_EXSTYLE), 0);
    EXPECT_EQ(GetWindowLongA(parent, GWL_ID), 0) << "child id";
    EXPECT_EQ(GetParent(parent), hostWindow);
    EXPECT_FALSE(IsWindowVisible(parent));
    EXPECT_FALSE(IsWindowEnabled(parent));

    // The host window is a frameless popup: its window rectangle is its client area.
    RECT host = WindowRect(hostWindow), rect = WindowRect(parent);
    EXPECT_EQ(rect.left - host.left, 24);
    EXPECT_EQ(rect.top - host.top, 16);
    EXPECT_EQ(rect.right - rect.left, 200);
    EXPECT_EQ(rect.bottom - rect.top, 120);

    EXPECT_EQ(GetClassLongA(parent, GCL_STYLE), kClassStyle);
    EXPECT_EQ(GetClassLongA(parent, GCL_HCURSOR),
              static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(LoadCursorA(nullptr, MAKEINTRESOURCEA(kArrowCursorId)))));
    EXPECT_EQ(BrushColor(ClassBrush(parent)), kInitialClassColor);
}

TEST_F(VideoWindow, GettersFollowBringUpAndTeardown)
{
    LoadLibrary();
    EXPECT_EQ(lib.GetKeloVideoParentWindow(), nullptr);
    EXPECT_EQ(lib.GetKeloCaptureWindow(), nullptr);
    ASSERT_RESULT(BringUp(), 0u);
    HWND parent = lib.GetKeloVideoParentWindow();
    HWND capture = lib.GetKeloCaptureWindow();
    ASSERT_NE(parent, nullptr);
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture, TheCapture().window);
    EXPECT_EQ(GetParent(capture), parent);
    EXPECT_EQ(GetParent(parent), hostWindow);
    EXPECT_TRUE(IsWindowVisible(parent)) << "shown by the bring-up";

    lib.DeInitKeloVideo();
    EXPECT_EQ(lib.GetKeloVideoParentWindow(), nullptr);
    EXPECT_EQ(lib.GetKeloCaptureWindow(), nullptr);
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(capture));
}

// ------------------------------------------------ PrepareParentWindow failures

// Sizes a host may pass by mistake: the windows are made as asked and the
// bring-up goes through; nothing is left behind by the teardown.
TEST_F(VideoWindow, ZeroAndNegativeSizesBringVideoUp)
{
    struct Case {
        LONG width, height;
    };
    const Case cases[] = {{0, 0}, {0, 240}, {-320, -240}, {320, -1}};
    LoadLibrary();
    ConfigureCaptureDriver();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        EXPECT_RESULT(lib.InitKeloVideo(hostWindow, 0, 0, c.width, c.height, VS_TUNER_CABLE, 0, 0, 0), 0u);
        ASSERT_NE(Parent(), nullptr);
        ASSERT_FALSE(TheCapture().formatsReceived.empty());
        EXPECT_EQ(TheCapture().formatsReceived.back().biWidth, c.width);
        EXPECT_EQ(TheCapture().formatsReceived.back().biHeight, c.height);
        EXPECT_RESULT(lib.DeInitKeloVideo(), 0u);
        EXPECT_TRUE(host::ChildrenTopFirst(hostWindow).empty());
    }
}

TEST_F(VideoWindow, NullHostWindow)
{
    LoadLibrary();
    host::ClearTrace();
    EXPECT_RESULT(lib.InitKeloVideo(nullptr, 0, 0, 320, 240, VS_TUNER_CABLE, 0, 0, 0), VERR_PARENT_WINDOW);
    EXPECT_EQ(Pieces(), (Pieces_t{kNoParentWindow}));
    EXPECT_EQ(Parent(), nullptr);
}

TEST_F(VideoWindow, WindowNotCreatedThenCreatedOnRetry)
{
    LoadLibrary();
    host::ClearTrace();
    host::FailCall("CreateWindowExA");
    EXPECT_RESULT(BringUp(), VERR_PARENT_WINDOW);
    EXPECT_EQ(Pieces(), (Pieces_t{kNoParentWindow}));
    EXPECT_EQ(Parent(), nullptr);
    EXPECT_EQ(host::CountLiveObjects().localBlocks, 0);

    // Same host again: there is no window to reuse, so one is made.
    EXPECT_RESULT(BringUp(), 0u);
    ASSERT_NE(Parent(), nullptr);
    EXPECT_EQ(GetParent(Parent()), hostWindow);
}

TEST_F(VideoWindow, NoMemoryForThePaletteLeavesTheHiddenWindow)
{
    LoadLibrary();
    const int gdiBefore = host::CountLiveObjects().gdiObjects;
    const int palettesBefore = host::CallCount("CreatePalette");
    host::ClearTrace();
    host::FailCall("LocalAlloc");
    EXPECT_RESULT(BringUp(), VERR_PARENT_WINDOW);
    EXPECT_EQ(Pieces(), (Pieces_t{kNoPaletteMemory}));
    HWND parent = Parent();
    ASSERT_NE(parent, nullptr);
    EXPECT_TRUE(IsWindow(parent));
    EXPECT_FALSE(IsWindowVisible(parent));
    EXPECT_EQ(GetParent(parent), hostWindow);
    EXPECT_EQ(host::CallCount("CreatePalette"), palettesBefore) << "a palette was made";
    EXPECT_EQ(host::CountLiveObjects().gdiObjects, gdiBefore) << "no palette was made";
    EXPECT_EQ(lib.GetKeloCaptureWindow(), nullptr);

    // The same host brings up into the window that was left.
    EXPECT_RESULT(BringUp(), 0u);
    EXPECT_EQ(Parent(), parent);
}

TEST_F(VideoWindow, RefusedPaletteIsNoError)
{
    LoadLibrary();
    host::FailCall("CreatePalette");
    ASSERT_RESULT(BringUp(), 0u);
    EXPECT_EQ(lib.SetKeloVideoColorKey(0x010012ABu), TRUE) << "palette steps skipped";
    EraseProbe probe = ProbeErase(Parent());
    EXPECT_EQ(probe.answer, 1);
    EXPECT_EQ(probe.selected, nullptr) << "there is no palette to select";

    // A refused palette at a reuse still deletes the one it would replace.
    ASSERT_RESULT(BringUp(), 0u);
    ASSERT_NE(ProbeErase(Parent()).selected, nullptr) << "the reuse made no palette";
    const int gdiBefore = host::CountLiveObjects().gdiObjects;
    host::FailCall("CreatePalette");
    ASSERT_RESULT(BringUp(), 0u);
    EXPECT_EQ(host::CountLiveObjects().gdiObjects, gdiBefore - 1) << "the earlier palette was kept";
    EXPECT_EQ(ProbeErase(Parent()).selected, nullptr) << "a palette after the refused one";
}

TEST_F(VideoWindow, EraseWithoutABrushAnswersZero)
{
    LoadLibrary();
    ASSERT_RESULT(BringUp(), 0u);
    EXPECT_EQ(ProbeErase(Parent()).answer, 1);
    host::FailCall("CreateSolidBrush");
    EXPECT_EQ(ProbeErase(Parent()).answer, 0);
}

// The class keeps the brush it has when the new one cannot be installed: that
// brush stays alive (the teardown's misuse check sees a deleted class brush)
// and the new one is not leaked.
TEST_F(VideoWindow, BrushNotInstalledLeavesTheClassBrushAlive)
{
    HWND parent = BringUpWithGreenKey();
    ASSERT_NE(parent, nullptr);
    HBRUSH brushBefore = ClassBrush(parent);
    const int objects = host::CountLiveObjects().gdiObjects;

    host::FailCall("SetClassLongA");
    EXPECT_EQ(lib.SetKeloVideoColorKey(0x000000FFu), TRUE);
    EXPECT_EQ(ClassBrush(parent), brushBefore);
    EXPECT_EQ(BrushColor(ClassBrush(parent)), kGreen) << "the class brush was deleted";
    EXPECT_EQ(host::CountLiveObjects().gdiObjects, objects) << "the brush that was not installed leaked";
    if (SimOnlyPart(kNoMisuses)) {
        EXPECT_TRUE(host::Misuses().empty());
    }
}

TEST_F(VideoWindow, NoDeviceContextForAPaletteKey)
{
    HWND parent = BringUpWithGreenKey();
    ASSERT_NE(parent, nullptr);
    HBRUSH brushBefore = ClassBrush(parent);
    ASSERT_FALSE(WholeClientInvalid(parent));

    host::FailCall("GetWindowDC");
    EXPECT_EQ(lib.SetKeloVideoColorKey(0x010012ABu), FALSE);
    EXPECT_EQ(ClassBrush(parent), brushBefore) << "class brush replaced";
    EXPECT_FALSE(WholeClientInvalid(parent)) << "the window was invalidated";
    EXPECT_EQ(BrushColor(ClassBrush(parent)), kGreen);
    // The key is stored (an erase now takes the palette path) while the
    // palette still holds its first index.
    EraseProbe probe = ProbeErase(parent);
    ExpectExplicitEntry(probe, kInitialPaletteIndex, "palette after the refused key");
}

// ---------------------------------------------------------- the colour key

TEST_F(VideoWindow, BeforeAnyKeyTheParentIsErasedBlack)
{
    LoadLibrary();
    ASSERT_RESULT(BringUp(), 0u);
    HWND parent = Parent();
    EXPECT_EQ(BrushColor(ClassBrush(parent)), kInitialClassColor) << "the class brush is not the erase colour";
    EraseProbe probe = ProbeErase(parent);
    EXPECT_EQ(probe.answer, 1);
    EXPECT_EQ(probe.selected, nullptr) << "an RGB key selects no palette";
    ExpectPainted(parent, kBlack, "key 0");
}

struct KeyCase {
    DWORD key;
    bool paletteForm;
};
void PrintTo(const KeyCase &c, std::ostream *out) { *out << "key 0x" << std::hex << c.key; }

class VideoWindowColorKey : public VideoWindow, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(VideoWindowColorKey, BecomesClassBrushEraseColourAndPaletteEntry)
{
    const KeyCase &c = GetParam();
    LoadLibrary();
    ASSERT_RESULT(BringUp(), 0u);
    HWND parent = Parent();
    host::PumpMessages();
    ASSERT_FALSE(WholeClientInvalid(parent)) << "a paint of the bring-up still pending";
    const int windowDcsBefore = host::CallCount("GetWindowDC");
    const host::LiveObjects before = host::CountLiveObjects();

    EXPECT_EQ(lib.SetKeloVideoColorKey(c.key), TRUE);
    EXPECT_EQ(BrushColor(ClassBrush(parent)), c.key) << "the brush is made from the whole key";
    EXPECT_TRUE(WholeClientInvalid(parent)) << "no repaint of the whole client area is pending";
    // Painted by the host's next message handling, before any probe of ours.
    if (!c.paletteForm) ExpectPainted(parent, c.key, "RGB key");
    EraseProbe probe = ProbeErase(parent);
    EXPECT_EQ(probe.answer, 1);
    if (c.paletteForm) {
        ExpectExplicitEntry(probe, static_cast<BYTE>(c.key & 0xFF), "palette-index key");
    } else {
        EXPECT_EQ(probe.selected, nullptr) << "an RGB key selects no palette";
    }
    EXPECT_EQ(host::CallCount("GetWindowDC") - windowDcsBefore, c.paletteForm ? 1 : 0);
    const host::LiveObjects after = host::CountLiveObjects();
    EXPECT_EQ(after.gdiObjects, before.gdiObjects) << "the replaced class brush is deleted";
    EXPECT_EQ(after.deviceContexts, before.deviceContexts);
}

INSTANTIATE_TEST_SUITE_P(Keys, VideoWindowColorKey,
                         ::testing::Values(KeyCase{RGB(0, 255, 0), false}, KeyCase{RGB(255, 0, 0), false},
                                           KeyCase{0x00FFFFFFu, false}, KeyCase{0x010012ABu, true},
                                           KeyCase{0xFF0012ABu, true}, KeyCase{0x80FFFFFFu, true},
                                           KeyCase{0x01000000u, true}));

TEST_F(VideoWindow, RgbKeyAfterAPaletteKeyLeavesThePaletteAlone)
{
    LoadLibrary();
    ASSERT_RESULT(BringUp(), 0u);
    ASSERT_EQ(lib.SetKeloVideoColorKey(0x01000042u), TRUE);
    ASSERT_EQ(lib.SetKeloVideoColorKey(kGreen), TRUE);
    EXPECT_EQ(ProbeErase(Parent()).selected, nullptr);
    // A palette key that gets no device context changes only the form,
    // which shows the palette as the RGB key left it.
    host::FailCall("GetWindowDC");
    ASSERT_EQ(lib.SetKeloVideoColorKey(0x01000001u), FALSE);
    ExpectExplicitEntry(ProbeErase(Parent()), 0x42, "after the RGB key");
    ASSERT_EQ(lib.SetKeloVideoColorKey(0x01000000u | 0x77u), TRUE);
    ExpectExplicitEntry(ProbeErase(Parent()), 0x77, "after the second palette key");
}

TEST_F(VideoWindow, KeyWithoutParentWindowWaitsForTheBringUp)
{
    LoadLibrary();
    const int windowDcsBefore = host::CallCount("GetWindowDC");
    const int gdiBefore = host::CountLiveObjects().gdiObjects;
    const int brushesBefore = host::CallCount("CreateSolidBrush");
    EXPECT_EQ(lib.SetKeloVideoColorKey(0x01000010u), TRUE) << "palette key before bring-up";
    EXPECT_EQ(lib.SetKeloVideoColorKey(kGreen), TRUE) << "RGB key before bring-up";
    EXPECT_EQ(host::CallCount("GetWindowDC"), windowDcsBefore) << "no window to take a DC of";
    EXPECT_EQ(host::CallCount("CreateSolidBrush"), brushesBefore) << "a brush made for no window";
    EXPECT_EQ(host::CountLiveObjects().gdiObjects, gdiBefore) << "a brush made for no window";
    ASSERT_RESULT(BringUp(), 0u);
    ExpectPainted(Parent(), kGreen, "key set before bring-up");

    lib.DeInitKeloVideo();
    EXPECT_EQ(lib.SetKeloVideoColorKey(RGB(0, 0, 255)), TRUE) << "after teardown";
    ASSERT_RESULT(BringUp(), 0u);
    ExpectPainted(Parent(), RGB(0, 0, 255), "key set after teardown");
}

// --------------------------------------------------------------- reuse

TEST_F(VideoWindow, SameHostReusesTheWindowWithANewPalette)
{
    LoadLibrary();
    ASSERT_RESULT(BringUp(), 0u);
    HWND parent = Parent();
    HWND capture = lib.GetKeloCaptureWindow();
    const RECT rect = WindowRect(parent);
    ASSERT_EQ(lib.SetKeloVideoColorKey(0x010000ABu), TRUE);
    EraseProbe first = ProbeErase(parent);
    ExpectExplicitEntry(first, 0xAB, "before the second bring-up");
    const int gdiBefore = host::CountLiveObjects().gdiObjects;
    const int palettesBefore = host::CallCount("CreatePalette");

    EXPECT_RESULT(lib.InitKeloVideo(hostWindow, 50, 60, 100, 80, VS_TUNER_CABLE, 0, 0, 0), 0u);
    EXPECT_EQ(host::CallCount("CreatePalette") - palettesBefore, 1) << "the palette was not made anew";
    EXPECT_EQ(Parent(), parent);
    EXPECT_EQ(lib.GetKeloCaptureWindow(), capture);
    const RECT now = WindowRect(parent);
    EXPECT_EQ(now.left, rect.left);
    EXPECT_EQ(now.top, rect.top);
    EXPECT_EQ(now.right, rect.right);
    EXPECT_EQ(now.bottom, rect.bottom);
    // The new palette starts at its first index whatever the key says.
    EraseProbe second = ProbeErase(parent);
    ExpectExplicitEntry(second, kInitialPaletteIndex, "after the second bring-up");
    EXPECT_NE(second.selected, first.selected) << "the palette was not made anew";
    EXPECT_EQ(host::CountLiveObjects().gdiObjects, gdiBefore) << "the old palette is deleted";
}

// -------------------------------------------------- another host window

TEST_F(VideoWindow, BringUpInAnotherHostMovesTheVideoThere)
{
    LoadLibrary();
    ASSERT_RESULT(BringUp(), 0u);
    HWND oldParent = Parent();
    HWND oldCapture = lib.GetKeloCaptureWindow();

    HWND otherHost = host::CreateHostWindow();
    ASSERT_NE(otherHost, nullptr);
    EXPECT_RESULT(lib.InitKeloVideo(otherHost, 10, 10, 200, 150, VS_TUNER_CABLE, 0, 0, 0), 0u);
    HWND parent = Parent();
    HWND capture = lib.GetKeloCaptureWindow();
    EXPECT_FALSE(IsWindow(oldParent)) << "the earlier parent window was left in the first host";
    EXPECT_FALSE(IsWindow(oldCapture));
    ASSERT_NE(parent, nullptr);
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(GetParent(parent), otherHost);
    EXPECT_EQ(GetParent(capture), parent);
    EXPECT_EQ(TheCapture().creations.size(), 2u) << "a full bring-up in the new window";
    EXPECT_EQ(TheCapture().ConnectedIndex(), 0);
    const RECT rect = WindowRect(parent);
    EXPECT_EQ(rect.right - rect.left, 200);
    EXPECT_EQ(rect.bottom - rect.top, 150);
    EXPECT_TRUE(host::ChildrenTopFirst(hostWindow).empty()) << "windows left in the first host";

    lib.DeInitKeloVideo();
    EXPECT_TRUE(host::ChildrenTopFirst(otherHost).empty());
    DestroyWindow(otherHost);
}

TEST_F(VideoWindow, AnotherHostAfterAFailedBringUpLeavesNoWindowBehind)
{
    LoadLibrary();
    ASSERT_RESULT(BringUpWithoutCaptureWindow(), VERR_CAPTURE_WINDOW);
    HWND oldParent = Parent();
    ASSERT_NE(oldParent, nullptr);

    HWND otherHost = host::CreateHostWindow();
    ASSERT_NE(otherHost, nullptr);
    EXPECT_RESULT(lib.InitKeloVideo(otherHost, 0, 0, 320, 240, VS_TUNER_CABLE, 0, 0, 0), 0u);
    EXPECT_FALSE(IsWindow(oldParent));
    EXPECT_EQ(GetParent(Parent()), otherHost);
    lib.DeInitKeloVideo();
    DestroyWindow(otherHost);
}

TEST_F(VideoWindow, BringUpWithANullHostLeavesRunningVideoAlone)
{
    LoadLibrary();
    ASSERT_RESULT(BringUp(), 0u);
    HWND parent = Parent();
    HWND capture = lib.GetKeloCaptureWindow();
    const size_t commands = TheBoard().commands.size();
    host::ClearTrace();

    EXPECT_RESULT(lib.InitKeloVideo(nullptr, 0, 0, 320, 240, VS_TUNER_CABLE, 0, 0, 0), VERR_PARENT_WINDOW);
    EXPECT_EQ(Pieces(), (Pieces_t{kNoParentWindow}));
    EXPECT_EQ(Parent(), parent);
    EXPECT_EQ(lib.GetKeloCaptureWindow(), capture);
    EXPECT_TRUE(IsWindow(parent));
    EXPECT_TRUE(TheBoard().IsOpen()) << "the bad call took the board down";
    EXPECT_EQ(TheBoard().commands.size(), commands);
    EXPECT_RESULT(lib.SetKeloVideoChannel(9), 0u) << "video is still up";
}

TEST_F(VideoWindow, HostWindowDestroyedUnderTheVideo)
{
    LoadLibrary();
    ASSERT_RESULT(BringUp(), 0u);
    // The host takes our windows with its own; a new bring-up starts afresh.
    host::DestroyHostWindow(hostWindow);
    hostWindow = host::CreateHostWindow();
    ASSERT_NE(hostWindow, nullptr);
    EXPECT_RESULT(BringUp(), 0u);
    ASSERT_NE(Parent(), nullptr);
    EXPECT_TRUE(IsWindow(Parent()));
    EXPECT_EQ(GetParent(Parent()), hostWindow);
    EXPECT_EQ(GetParent(lib.GetKeloCaptureWindow()), Parent());
}

// ------------------------------------------------------------ messages

TEST_F(VideoWindow, FocusGoesBackToTheHost)
{
    LoadLibrary();
    ASSERT_RESULT(BringUp(), 0u);
    // Being disabled it cannot be given the focus by a call; the message is
    // what arrives when the platform hands it over anyway.
    SetFocus(nullptr);
    ASSERT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(SendMessageA(Parent(), WM_SETFOCUS, 0, 0), 0);
    EXPECT_EQ(GetFocus(), hostWindow);
}

class VideoWindowPaletteMessage : public VideoWindow, public ::testing::WithParamInterface<UINT> {};

TEST_P(VideoWindowPaletteMessage, IsPassedToTheCaptureWindow)
{
    LoadLibrary();
    ASSERT_RESULT(BringUp(), 0u);
    const UINT message = GetParam();
    const WPARAM wParam = reinterpret_cast<WPARAM>(hostWindow);
    TheCapture().otherMessages.clear();
    TheCapture().paletteAnswer = TRUE;
    EXPECT_EQ(SendMessageA(Parent(), message, wParam, 0x1234), 0) << "the default procedure's answer";
    int forwarded = 0;
    for (const CaptureMessageRecord &record : TheCapture().otherMessages) {
        if (record.message != message) continue;
        ++forwarded;
        EXPECT_EQ(record.window, lib.GetKeloCaptureWindow());
        EXPECT_EQ(record.wParam, wParam);
        EXPECT_EQ(record.lParam, 0x1234);
    }
    EXPECT_EQ(forwarded, 1);
}

INSTANTIATE_TEST_SUITE_P(Messages, VideoWindowPaletteMessage,
                         ::testing::Values(static_cast<UINT>(WM_QUERYNEWPALETTE),
                                           static_cast<UINT>(WM_PALETTECHANGED)));

TEST_F(VideoWindow, PaintPutsTheCaptureWindowBackInPlace)
{
    LoadLibrary();
    ASSERT_RESULT(BringUp(), 0u);
    ASSERT_EQ(lib.SetKeloVideoColorKey(kGreen), TRUE);
    host::PumpMessages();
    HWND parent = Parent();
    HWND capture = lib.GetKeloCaptureWindow();
    SetWindowPos(capture, HWND_TOP, 40, 30, 16, 16, SWP_HIDEWINDOW);
    ASSERT_FALSE(IsWindowVisible(capture));

    InvalidateRect(parent, nullptr, TRUE);
    UpdateWindow(parent);
    EXPECT_TRUE(IsWindowVisible(capture));
    const RECT outer = WindowRect(parent), inner = WindowRect(capture);
    EXPECT_EQ(inner.left, outer.left);
    EXPECT_EQ(inner.top, outer.top);
    EXPECT_EQ(inner.right - inner.left, 320);
    EXPECT_EQ(inner.bottom - inner.top, 240);
    ExpectPainted(parent, kGreen, "erased in the key");
}

TEST_F(VideoWindow, PaintWithoutCaptureWindow)
{
    LoadLibrary();
    ASSERT_EQ(lib.SetKeloVideoColorKey(kGreen), TRUE);
    ASSERT_RESULT(BringUpWithoutCaptureWindow(), VERR_CAPTURE_WINDOW);
    HWND parent = Parent();
    ShowWindow(parent, SW_SHOW);
    const int placed = host::CallCount("SetWindowPos");
    InvalidateRect(parent, nullptr, TRUE);
    UpdateWindow(parent);
    EXPECT_EQ(host::CallCount("SetWindowPos"), placed) << "nothing to place";
    ExpectPainted(parent, kGreen, "the erase still runs");
}

}  // namespace
