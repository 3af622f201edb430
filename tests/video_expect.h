// video_expect.h - the video tests' view of the capture model's records, the
// trace and the accounts, in a form that compares and prints as the host sees it.
#ifndef TESTS_VIDEO_EXPECT_H
#define TESTS_VIDEO_EXPECT_H

#include "tests/support/host.h"
#include "testdevices/capture_model.h"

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

inline const char *CapMessageName(UINT id) {
    switch (id) {
    case WM_CAP_DRIVER_CONNECT: return "DRIVER_CONNECT";
    case WM_CAP_DRIVER_DISCONNECT: return "DRIVER_DISCONNECT";
    case WM_CAP_DRIVER_GET_CAPS: return "DRIVER_GET_CAPS";
    case WM_CAP_EDIT_COPY: return "EDIT_COPY";
    case WM_CAP_GET_VIDEOFORMAT: return "GET_VIDEOFORMAT";
    case WM_CAP_SET_VIDEOFORMAT: return "SET_VIDEOFORMAT";
    case WM_CAP_SET_PREVIEW: return "SET_PREVIEW";
    case WM_CAP_SET_OVERLAY: return "SET_OVERLAY";
    case WM_CAP_SET_PREVIEWRATE: return "SET_PREVIEWRATE";
    case WM_CAP_GRAB_FRAME: return "GRAB_FRAME";
    default: return "WM_CAP_?";
    }
}

inline void PrintTo(const CapMsg &msg, std::ostream *out) {
    char text[64];
    std::snprintf(text, sizeof text, "%s(%lu)", CapMessageName(msg.id), static_cast<unsigned long>(msg.wParam));
    *out << text;
}

// Every capture message recorded from index `from` on, in order.
inline std::vector<CapMsg> CapMessages(size_t from = 0) {
    std::vector<CapMsg> got;
    const std::vector<CaptureMessageRecord> &all = TheCapture().messages;
    for (size_t i = from; i < all.size(); ++i) got.push_back(CapMsg{all[i].message, all[i].wParam});
    return got;
}

// The messages a connect sends for a 48-byte driver format (header and the
// model's driver bytes) when overlay comes on at the first try.
inline std::vector<CapMsg> ConnectMessages(WPARAM index, WPARAM formatSize = 48) {
    return {
        {WM_CAP_DRIVER_CONNECT, index},  {WM_CAP_GET_VIDEOFORMAT, 0},     {WM_CAP_GET_VIDEOFORMAT, formatSize},
        {WM_CAP_SET_VIDEOFORMAT, formatSize}, {WM_CAP_SET_PREVIEWRATE, 100}, {WM_CAP_SET_PREVIEW, 1},
        {WM_CAP_DRIVER_GET_CAPS, 44},    {WM_CAP_SET_OVERLAY, 1},
    };
}

// True when `expected` appears in `pieces` as consecutive pieces.
inline bool HasRun(const std::vector<std::string> &pieces, const std::vector<std::string> &expected) {
    if (expected.empty()) return true;
    for (size_t start = 0; start + expected.size() <= pieces.size(); ++start) {
        size_t i = 0;
        while (i < expected.size() && pieces[start + i] == expected[i]) ++i;
        if (i == expected.size()) return true;
    }
    return false;
}

inline bool HasPiece(const std::vector<std::string> &pieces, const std::string &piece) {
    return HasRun(pieces, {piece});
}

inline std::string ShowPieces(const std::vector<std::string> &pieces) {
    std::string shown;
    for (const std::string &piece : pieces) {
        shown += "  [";
        for (char c : piece) shown += c == '\n' ? std::string("\\n") : std::string(1, c);
        shown += "]\n";
    }
    return shown;
}

// The live objects now against an earlier count: every field the same.
inline void ExpectSameAccounts(const host::LiveObjects &before, const char *when) {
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
    std::vector<std::string> misuses = host::Misuses();
    EXPECT_TRUE(misuses.empty()) << when << ": misuses seen, first: " << (misuses.empty() ? "" : misuses[0]);
}

#endif  // TESTS_VIDEO_EXPECT_H
