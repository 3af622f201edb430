// host_picture.h - what a viewer would see of the host window: its client
// area, the video parent window in the colour key, and, where the key shows
// through, the picture that the simulated board overlays.
#ifndef DEMO_HOST_HOST_PICTURE_H
#define DEMO_HOST_HOST_PICTURE_H

#include "core/platform.h"
#include "testdevices/overlay_pattern.h"

struct OverlayState {
    bool overlayOn = false;   // the board overlays its picture on the colour key
    bool previewOn = false;   // the capture window shows frames itself
    bool videoShown = false;  // the video parent window is visible in the host
    COLORREF colorKey = 0;    // 0x00BBGGRR
    unsigned long input = 0;
    long channel = 0;
};

RgbImage RenderHostWindow(HWND host, HWND parent, HWND capture, const OverlayState &state);

#endif  // DEMO_HOST_HOST_PICTURE_H
