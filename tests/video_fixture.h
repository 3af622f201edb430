// video_fixture.h - the video tests' fixture and their view of the capture
// model's records, the trace, the windows and the accounts, in a form that
// compares and prints as the host sees it.
#ifndef TESTS_VIDEO_FIXTURE_H
#define TESTS_VIDEO_FIXTURE_H

#include "tests/fixture.h"
#include "harness/host.h"
#include "testdevices/board_model.h"
#include "testdevices/capture_model.h"
#include "testdevices/plugin_model.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

// One capture window message: its id and wParam (lParam is a buffer address
// or 0; the buffer-carrying messages are told apart by wParam).
struct CapMsg {
    UINT id;
    WPARAM wParam;
    bool operator==(const CapMsg &other) const { return id == other.id && wParam == other.wParam; }
};

inline const char *CapMessageName(UINT id)
{
    switch (id) {
    case WM_CAP_DRIVER_CONNECT:
        return "DRIVER_CONNECT";
    case WM_CAP_DRIVER_DISCONNECT:
        return "DRIVER_DISCONNECT";
    case WM_CAP_DRIVER_GET_CAPS:
        return "DRIVER_GET_CAPS";
    case WM_CAP_EDIT_COPY:
        return "EDIT_COPY";
    case WM_CAP_GET_VIDEOFORMAT:
        return "GET_VIDEOFORMAT";
    case WM_CAP_SET_VIDEOFORMAT:
        return "SET_VIDEOFORMAT";
    case WM_CAP_SET_PREVIEW:
        return "SET_PREVIEW";
    case WM_CAP_SET_OVERLAY:
        return "SET_OVERLAY";
    case WM_CAP_SET_PREVIEWRATE:
        return "SET_PREVIEWRATE";
    case WM_CAP_GRAB_FRAME:
        return "GRAB_FRAME";
    default:
        return "WM_CAP_?";
    }
}

inline void PrintTo(const CapMsg &msg, std::ostream *out)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s(%lu)", CapMessageName(msg.id), static_cast<unsigned long>(msg.wParam));
    *out << text;
}

// Every capture message recorded from index `from` on, in order.
inline std::vector<CapMsg> CapMessages(size_t from = 0)
{
    std::vector<CapMsg> got;
    const std::vector<CaptureMessageRecord> &all = TheCapture().messages;
    for (size_t i = from; i < all.size(); ++i) got.push_back(CapMsg{all[i].message, all[i].wParam});
    return got;
}

// The messages a connect sends for a 48-byte driver format (header and the
// model's driver bytes) when overlay comes on at the first try.
inline std::vector<CapMsg> ConnectMessages(WPARAM index, WPARAM formatSize = 48)
{
    return {
        {WM_CAP_DRIVER_CONNECT, index},       {WM_CAP_GET_VIDEOFORMAT, 0},   {WM_CAP_GET_VIDEOFORMAT, formatSize},
        {WM_CAP_SET_VIDEOFORMAT, formatSize}, {WM_CAP_SET_PREVIEWRATE, 100}, {WM_CAP_SET_PREVIEW, 1},
        {WM_CAP_DRIVER_GET_CAPS, 44},         {WM_CAP_SET_OVERLAY, 1},
    };
}

// True when `expected` appears in `pieces` as consecutive pieces.
inline bool HasRun(const std::vector<std::string> &pieces, const std::vector<std::string> &expected)
{
    if (expected.empty()) return true;
    for (size_t start = 0; start + expected.size() <= pieces.size(); ++start) {
        size_t i = 0;
        while (i < expected.size() && pieces[start + i] == expected[i]) ++i;
        if (i == expected.size()) return true;
    }
    return false;
}

inline bool HasPiece(const std::vector<std::string> &pieces, const std::string &piece)
{
    return HasRun(pieces, {piece});
}

inline std::string ShowPieces(const std::vector<std::string> &pieces)
{
    std::string shown;
    for (const std::string &piece : pieces) {
        shown += "  [";
        for (char c : piece) shown += c == '\n' ? std::string("\\n") : std::string(1, c);
        shown += "]\n";
    }
    return shown;
}

// The live objects now against an earlier count: every field the same; and
// no misuse seen (on the sim only, elsewhere a skipped part with that reason).
inline void ExpectSameAccounts(const host::LiveObjects &before, const char *when, const char *gapReason = kNoMisuses)
{
    host::LiveObjects now = host::CountLiveObjects();
#define RIVUDAZU_SAME(field) \
    EXPECT_EQ(now.field, before.field) << when << ": live " #field " was " << before.field << ", is " << now.field;
    RIVUDAZU_SAME(windows)
    RIVUDAZU_SAME(classes)
    RIVUDAZU_SAME(gdiObjects)
    RIVUDAZU_SAME(deviceContexts)
    RIVUDAZU_SAME(localBlocks)
    RIVUDAZU_SAME(globalBlocks)
    RIVUDAZU_SAME(globalLocks)
    RIVUDAZU_SAME(registryKeys)
    RIVUDAZU_SAME(deviceHandles)
    RIVUDAZU_SAME(modules)
#undef RIVUDAZU_SAME
    if (!SimOnlyPart(gapReason)) return;
    std::vector<std::string> misuses = host::Misuses();
    EXPECT_TRUE(misuses.empty()) << when << ": misuses seen, first: " << (misuses.empty() ? "" : misuses[0]);
}

// Where a window stands in the host window, and its size (the host window is
// a frameless popup: its client area is the window).
struct Placement {
    LONG x, y, width, height;
    bool operator==(const Placement &other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};
inline void PrintTo(const Placement &p, std::ostream *out)
{
    *out << "(" << p.x << ", " << p.y << ") " << p.width << " x " << p.height;
}
inline Placement PlacementIn(HWND host, HWND window)
{
    RECT outer = {0, 0, 0, 0};
    RECT inner = {0, 0, 0, 0};
    GetWindowRect(host, &outer);
    GetWindowRect(window, &inner);
    return Placement{inner.left - outer.left, inner.top - outer.top, inner.right - inner.left,
                     inner.bottom - inner.top};
}

// What a host might do to the video between two calls: hide a window and
// raise it to the top of its siblings, so that only a call that shows it and
// puts it at the bottom again leaves it so.
inline void HideAndRaise(HWND window)
{
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE);
}

// The video tests' fixture: the standard capture driver configured (and a
// plug-in when asked) and the library loaded; what lives counted before any
// bring-up; and at the end of every test, video taken down with nothing of
// the library left against that count.
class VideoTest : public HostTest {
protected:
    void Prepare(bool withPlugin)
    {
        ConfigureCaptureDriver();
        if (withPlugin) pluginName = ConfigurePlugin(PluginModel::Variant::Full);
        LoadLibrary();
        prepared = lib.module != nullptr;
        baseline = host::CountLiveObjects();
    }

    // A child of the host window made now, and so on top of its children: the
    // library's parent window ends below it only if it is put at the bottom.
    void AddSibling(int x = 400, int y = 300)
    {
        char className[64] = "";
        GetClassNameA(hostWindow, className, sizeof className);
        sibling = CreateWindowExA(0, className, "sibling", WS_CHILD | WS_VISIBLE, x, y, 20, 20, hostWindow, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
        ASSERT_TRUE(sibling != nullptr);
    }

    // Takes video down and checks that nothing of the library is left: no
    // window, no board device, no plug-in, and every account as before.
    void TakeDownAndCheck(const char *when, const char *gapReason = kNoMisuses)
    {
        HWND parent = lib.GetKeloVideoParentWindow();
        HWND capture = lib.GetKeloCaptureWindow();
        EXPECT_RESULT(lib.DeInitKeloVideo(), 0u);
        EXPECT_FALSE(parent && IsWindow(parent)) << when << ": video parent window left";
        EXPECT_FALSE(capture && IsWindow(capture)) << when << ": capture window left";
        EXPECT_EQ(lib.GetKeloVideoParentWindow(), nullptr) << when;
        EXPECT_EQ(lib.GetKeloCaptureWindow(), nullptr) << when;
        EXPECT_FALSE(TheBoard().IsOpen()) << when << ": board device left open";
        if (!pluginName.empty()) {
            EXPECT_FALSE(ThePlugin().Loaded(pluginName)) << when << ": plug-in left loaded";
        }
        if (sibling) {
            DestroyWindow(sibling);
            sibling = nullptr;
        }
        // A grabbed frame belongs to the clipboard, not to the library.
        if (TheCapture().framesCopied > 0 && OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
        ExpectSameAccounts(baseline, when, gapReason);
    }

    void TearDown() override
    {
        if (prepared && checkAccounts) TakeDownAndCheck("at the end of the test", kNoMisusesAtTheEnd);
        if (sibling) DestroyWindow(sibling);
        sibling = nullptr;
        HostTest::TearDown();
    }

    host::LiveObjects baseline;
    std::string pluginName;
    HWND sibling = nullptr;
    bool prepared = false;
};

#endif  // TESTS_VIDEO_FIXTURE_H
