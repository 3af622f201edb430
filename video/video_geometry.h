// video_geometry.h - placing the video windows (the geometry exports are in rivudazu.h).
#ifndef RIVUDAZU_VIDEO_GEOMETRY_H
#define RIVUDAZU_VIDEO_GEOMETRY_H

#include "core/platform.h"
#include "core/result_code.h"

// Puts the window at the bottom of the z-order among its siblings and shows
// it, without moving or sizing it.
void ShowAtBottomOfZOrder(HWND window);

// What SetKeloWindowSize does once the caller's thread is checked, for the
// steps inside another export (the capture connection, SetKeloWindowPos),
// whose caller was checked: its results but VERR_WRONG_THREAD.
ResultCode ApplyWindowSize(LONG width, LONG height);

#endif  // RIVUDAZU_VIDEO_GEOMETRY_H
