// capture_messages.cpp - the guarded send of every WM_CAP_ message.
#include "core/capture_messages.h"

#include "core/video_state.h"

// The capture window can die behind our back (the host destroying its own
// window takes ours with it); a message to a dead handle counts as a refusal
// so that every caller takes its failure path.
//
// The window test is kept although the parent window's procedure forgets the
// capture window when it ends: that news comes with WM_PARENTNOTIFY, which a
// child made with WS_EX_NOPARENTNOTIFY never sends, and the capture window's
// styles are the capture library's choice, not ours.  Hosts are promised that
// a message to a capture window that is no longer a window is not sent, and
// the test keeps that promise without relying on how SendMessageA treats such
// a handle.  It costs one IsWindow per message: under Wine, against the test
// capture device, which answers at once, about a quarter of a bare message
// (bench/, the "capture message guard" row); a real driver's work dwarfs it.
LRESULT SendCaptureMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!IsWindow(g_video.captureWindow)) return 0;
    return SendMessageA(g_video.captureWindow, message, wParam, lParam);
}
