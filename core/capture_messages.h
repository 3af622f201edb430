// capture_messages.h - the one way a WM_CAP_ message reaches the capture window.
#ifndef RIVUDAZU_CAPTURE_MESSAGES_H
#define RIVUDAZU_CAPTURE_MESSAGES_H

#include "core/platform.h"

// Sends the message to VideoState.captureWindow while it is still a window and
// returns its answer; 0 (failure to every caller) when it is not.
LRESULT SendCaptureMessage(UINT message, WPARAM wParam, LPARAM lParam);

#endif  // RIVUDAZU_CAPTURE_MESSAGES_H
