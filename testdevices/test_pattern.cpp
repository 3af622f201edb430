// test_pattern.cpp - the test devices' picture: colour bars that answer the
// picture controls, captions, the no-signal picture and the mute mark.
#include "testdevices/test_pattern.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace {

// 5x7 glyphs, one byte per row, bit 4 the leftmost pixel.
struct Glyph {
    char character;
    unsigned char rows[7];
};

const Glyph kGlyphs[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
    {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}},
    {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {' ', {0, 0, 0, 0, 0, 0, 0}},
    {'-', {0, 0, 0, 0x1F, 0, 0, 0}},
    {'.', {0, 0, 0, 0, 0, 0x0C, 0x0C}},
    {':', {0, 0x0C, 0x0C, 0, 0x0C, 0x0C, 0}},
    {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}},
    {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}},
    {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}},
    {'x', {0, 0, 0x11, 0x0A, 0x04, 0x0A, 0x11}},
};
const unsigned char kBox[7] = {0x1F, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1F};

const unsigned char *GlyphRows(char c)
{
    char wanted = c == 'x' ? c : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const Glyph &glyph : kGlyphs)
        if (glyph.character == wanted) return glyph.rows;
    return kBox;
}

// Luma weights of the red, green and blue parts.
const double kRedWeight = 0.299, kGreenWeight = 0.587, kBlueWeight = 0.114;
const double kPi = 3.14159265358979323846;
const uint32_t kCaptionBox = 0x000000, kCaptionInk = 0xFFFFFF;
const uint32_t kMuteBox = 0xFF0000;  // the mute mark: white letters on red

// The two tuner inputs (VS_TUNER_ANTENNA, VS_TUNER_CABLE) have a channel.
bool IsTunerInput(int input) { return input == 1 || input == 4; }

int Channel(uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

uint32_t ToByte(double value)
{
    long rounded = std::lround(value);
    return static_cast<uint32_t>(std::min(255L, std::max(0L, rounded)));
}

int TextScale(int width) { return width >= 480 ? 3 : width >= 160 ? 2 : 1; }
int TextWidth(const std::string &text, int scale) { return static_cast<int>(text.size()) * 6 * scale; }

// A caption centred on row `top`, on a box of its own.
void DrawCaption(RgbImage &image, int top, const std::string &text, uint32_t box, int scale)
{
    int left = (image.width - TextWidth(text, scale)) / 2;
    for (int y = top - 2 * scale; y < top + 9 * scale; ++y)
        for (int x = left - 2 * scale; x < left + TextWidth(text, scale) + scale; ++x) image.Set(x, y, box);
    DrawText(image, left, top, text, kCaptionInk, scale);
}

// Snow that stays the same from one paint to the next.
uint32_t Snow(int x, int y)
{
    uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return (0x30 + (h & 0x7F)) * 0x010101u;
}

int RampTop(int height) { return height * 3 / 4; }

// Bars above, the input's grey ramp in the bottom quarter, the controls applied to both.
void PaintBars(RgbImage &image, const PatternState &state)
{
    const int bars = sizeof(kPatternBars) / sizeof(kPatternBars[0]);
    const int rampTop = RampTop(image.height);
    const long rises = PatternRampRises(state.input);
    // Each column holds one colour in each band: work it out once.
    std::vector<uint32_t> barRow(image.width), rampRow(image.width);
    for (int x = 0; x < image.width; ++x) {
        barRow[x] = ApplyPictureControls(kPatternBars[static_cast<long>(x) * bars / image.width], state);
        const long step = static_cast<long>(x) * rises % image.width;
        rampRow[x] = ApplyPictureControls(static_cast<uint32_t>(step * 255 / image.width) * 0x010101u, state);
    }
    for (int y = 0; y < image.height; ++y) {
        const std::vector<uint32_t> &row = y < rampTop ? barRow : rampRow;
        std::copy(row.begin(), row.end(), image.pixels.begin() + static_cast<size_t>(y) * image.width);
    }
}

}  // namespace

const uint32_t kPatternBars[7] = {0xC0C0C0, 0xC0C000, 0x00C0C0, 0x00C000, 0xC000C0, 0xC00000, 0x0000C0};

const char *PatternInputName(int input)
{
    static const char *const names[] = {"COMPOSITE", "ANTENNA", "CAMERA", "S-VIDEO", "CABLE"};
    return input >= 0 && input < 5 ? names[input] : "NO INPUT";
}

int PatternRampRises(int input) { return input >= 0 && input < 5 ? input + 1 : 1; }

void DrawText(RgbImage &image, int x, int y, const std::string &text, uint32_t rgb, int scale)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char *rows = GlyphRows(text[i]);
        int left = x + static_cast<int>(i) * 6 * scale;
        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < 5; ++column)
                if (rows[row] & (0x10 >> column))
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx)
                            image.Set(left + column * scale + dx, y + row * scale + dy, rgb);
    }
}

uint32_t ApplyPictureControls(uint32_t rgb, const PatternState &state)
{
    const double red = Channel(rgb, 16), green = Channel(rgb, 8), blue = Channel(rgb, 0);
    double luma = kRedWeight * red + kGreenWeight * green + kBlueWeight * blue;
    double u = blue - luma, v = red - luma;
    // Contrast is a gain of the whole signal about the middle grey; a gain
    // below nothing is no gain.
    const double gain = std::max(0, state.contrast) / static_cast<double>(kNeutralControl);
    const double chromaGain = gain * std::max(0, state.saturation) / static_cast<double>(kNeutralControl);
    const double turn = (static_cast<double>(state.hue) - kNeutralControl) * kPi / kHueHalfTurn;
    luma =
        (luma - kNeutralControl) * gain + kNeutralControl + (static_cast<double>(state.brightness) - kNeutralControl);
    const double turnedU = (u * std::cos(turn) - v * std::sin(turn)) * chromaGain;
    const double turnedV = (u * std::sin(turn) + v * std::cos(turn)) * chromaGain;
    const double outRed = luma + turnedV, outBlue = luma + turnedU;
    const double outGreen = (luma - kRedWeight * outRed - kBlueWeight * outBlue) / kGreenWeight;
    return ToByte(outRed) << 16 | ToByte(outGreen) << 8 | ToByte(outBlue);
}

RgbImage RenderTestPattern(const PatternState &state, int width, int height)
{
    RgbImage image;
    if (width <= 0 || height <= 0) return image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * height, 0);
    const int scale = TextScale(width);

    std::string caption = PatternInputName(state.input);
    if (IsTunerInput(state.input) && state.channel != 0) {
        char channel[24];
        std::snprintf(channel, sizeof channel, "  CH %ld", state.channel);
        caption += channel;
    }
    const int middle = height / 2 - 5 * scale;
    if (state.inSync) {
        PaintBars(image, state);
        DrawCaption(image, middle, caption, kCaptionBox, scale);
    } else {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) image.Set(x, y, Snow(x, y));
        DrawCaption(image, middle - 12 * scale, "NO SIGNAL", kCaptionBox, scale);
        DrawCaption(image, middle + 4 * scale, caption, kCaptionBox, scale);
    }
    // The frame number in the middle of the ramp band, on the snow too.
    char frame[32];
    std::snprintf(frame, sizeof frame, "FRAME %lu", state.frame);
    const int rampTop = RampTop(height);
    DrawCaption(image, rampTop + (height - rampTop) / 2 - 7 * scale / 2, frame, kCaptionBox, scale);
    if (state.muted) {
        const std::string mute = "MUTE";
        const int right = width - 4 * scale, left = right - TextWidth(mute, scale) - 2 * scale;
        for (int y = 2 * scale; y < 13 * scale; ++y)
            for (int x = left; x < right; ++x) image.Set(x, y, kMuteBox);
        DrawText(image, left + 2 * scale, 4 * scale, mute, kCaptionInk, scale);
    }
    return image;
}
