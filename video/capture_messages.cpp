// capture_messages.cpp - the guarded send of every WM_CAP_ message.
#include "video/capture_messages.h"

#include "core/video_state.h"

// The capture window can die behind our back (the host destroying its own
// window takes ours with it); a message to a dead handle counts as a refusal
// so that every caller takes its failure path.
LRESULT SendCaptureMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!IsWindow(g_video.captureWindow)) return 0;
    return SendMessageA(g_video.captureWindow, message, wParam, lParam);
}
