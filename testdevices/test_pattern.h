// test_pattern.h - the picture the test devices show where the board would
// show its video: colour bars and a grey ramp of the input's own with the
// picture controls applied as the board applies them, the input's name and
// the channel, the frame number, a "no signal" picture while the input is
// out of sync, and a mute mark.
#ifndef TESTDEVICES_TEST_PATTERN_H
#define TESTDEVICES_TEST_PATTERN_H

#include <cstdint>
#include <string>
#include <vector>

// 0x00RRGGBB pixels, row by row, top row first.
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

// What the pattern shows.  The controls are on the host's scale: 128 leaves
// the bars as they are.
struct PatternState {
    int input = -1;    // the host's input code (VS_...); -1: none yet
    long channel = 0;  // 0: none yet; drawn on the tuner inputs only
    int brightness = 128;
    int contrast = 128;
    int hue = 128;
    int saturation = 128;
    bool inSync = true;
    bool muted = false;
    unsigned long frame = 0;  // frames grabbed so far
};

// The value at which a control leaves the picture as it is.
const int kNeutralControl = 128;
// Host's control steps per half turn of the hue.
const int kHueHalfTurn = 128;

// The name the pattern shows for a host input code (0 to 4); "NO INPUT" for others.
const char *PatternInputName(int input);
// How many times the ramp under the bars rises across the picture on that
// input: once on composite and for no input, one more for each input code.
int PatternRampRises(int input);

// The bars (75% white, yellow, cyan, green, magenta, red, blue) before any control.
extern const uint32_t kPatternBars[7];

// The pattern at width x height; an empty image for a size that is not positive.
RgbImage RenderTestPattern(const PatternState &state, int width, int height);

// One colour with the controls applied: brightness adds to the luma,
// contrast scales the luma about its middle, saturation scales the chroma and
// hue turns it.
uint32_t ApplyPictureControls(uint32_t rgb, const PatternState &state);

// Draws text in the built-in 5x7 font, scale pixels per font pixel; letters,
// digits, space and a few signs (others show as a box).
void DrawText(RgbImage &image, int x, int y, const std::string &text, uint32_t rgb, int scale);

#endif  // TESTDEVICES_TEST_PATTERN_H
