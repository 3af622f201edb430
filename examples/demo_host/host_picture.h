// host_picture.h - what a viewer would see of the host window: its client
// area, the video parent window in the colour key, and the test devices'
// picture where the board would show its video: on the capture window while
// overlay or preview is on, and wherever the colour key shows on the parent
// while overlay is on.
#ifndef DEMO_HOST_HOST_PICTURE_H
#define DEMO_HOST_HOST_PICTURE_H

#include "core/platform.h"
#include "testdevices/test_pattern.h"

struct OverlayState {
    bool overlayOn = false;   // the board overlays its picture on the colour key
    bool previewOn = false;   // the capture window shows frames itself
    bool videoShown = false;  // the video parent window is visible in the host
    COLORREF colorKey = 0;    // 0x00BBGGRR
};

// The test devices' picture at that size, as the kit renders it (empty for
// a size it does not render).
RgbImage DevicePicture(int width, int height);

RgbImage RenderHostWindow(HWND host, HWND parent, HWND capture, const OverlayState &state);

#endif  // DEMO_HOST_HOST_PICTURE_H
