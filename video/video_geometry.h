// video_geometry.h - placing the video windows (the geometry exports are in rivudazu.h).
#ifndef RIVUDAZU_VIDEO_GEOMETRY_H
#define RIVUDAZU_VIDEO_GEOMETRY_H

#include "core/platform.h"

// Puts the window at the bottom of the z-order among its siblings and shows
// it, without moving or sizing it.
void ShowAtBottomOfZOrder(HWND window);

#endif  // RIVUDAZU_VIDEO_GEOMETRY_H
