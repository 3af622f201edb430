// overlay_pattern.h - the picture the simulated board overlays where the
// colour key shows: colour bars with the input's name and the channel number.
#ifndef EXAMPLES_COMMON_OVERLAY_PATTERN_H
#define EXAMPLES_COMMON_OVERLAY_PATTERN_H

#include <cstdint>
#include <string>
#include <vector>

// 0x00RRGGBB pixels, row by row.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    void Set(int x, int y, uint32_t rgb)
    {
        if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<size_t>(y) * width + x] = rgb;
    }
};

// The name a viewer shows for a video input (0 to 4).
const char *OverlayInputName(unsigned long input);

// Bars across the picture and a caption "CABLE  CH 7" in the middle.
RgbImage RenderOverlayPattern(int width, int height, unsigned long input, long channel);

// Draws text in the built-in 5x7 font, scale pixels per font pixel; letters,
// digits, space and a few signs (others show as a box).
void DrawText(RgbImage &image, int x, int y, const std::string &text, uint32_t rgb, int scale);

#endif  // EXAMPLES_COMMON_OVERLAY_PATTERN_H
