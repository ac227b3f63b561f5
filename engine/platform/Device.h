#pragma once

#include <cstdint>
#include <vector>

#include "engine/platform/DeviceProfile.h"

namespace engine {

class Data;
class TextShaper;
struct FontDefinition;
struct Size;

// Services that ask the device itself: system-font text bitmaps and the screen's density.
class Device {
public:
    // High nibble vertical (1 top, 2 bottom, 3 centre), low nibble horizontal (1 left,
    // 2 right, 3 centre).
    enum class TextAlign : uint8_t {
        CENTER = 0x33,
        TOP = 0x13,
        TOP_RIGHT = 0x12,
        RIGHT = 0x32,
        BOTTOM_RIGHT = 0x22,
        BOTTOM = 0x23,
        BOTTOM_LEFT = 0x21,
        LEFT = 0x31,
        TOP_LEFT = 0x11,
    };

    // Draws the UTF-8 text into a bitmap exactly the size of the laid-out text: premultiplied
    // RGBA, 4 bytes a pixel, top row first. Empty, with the out-parameters untouched, for no
    // text, text that is not UTF-8, no usable font, text that measures nothing or a bitmap too
    // large to make. The font size, dimensions and stroke size are in pixels. When asked for,
    // firstBaseline gets the first line's baseline in pixels down from the bitmap's top, and
    // lineStarts the index of each drawn line's first code point in the text.
    static Data getTextureDataForText(const char* text, const FontDefinition& definition, TextAlign align,
                                      int& width, int& height, bool& hasPremultipliedAlpha,
                                      float* firstBaseline = nullptr, std::vector<int>* lineStarts = nullptr);

    // Dots per inch of the screen of the current device profile, worked out on first use and
    // kept for the life of the process.
    static int getDPI();
    static int dpiFor(float scale, DeviceProfile::Idiom idiom);

    // Steps the font size down from fontSize one at a time until the text fits the box (a box
    // side of 0 fits anything) and returns the fitted size rounded up, leaving the text laid
    // out at the size written back. (0, 0) when nothing fits even at size 0.
    static Size calculateShrinkedSize(TextShaper& shaper, bool wrap, int& fontSize, float boxWidth, float boxHeight);

    // The largest font size and bitmap side drawn; larger requests could never be uploaded.
    static constexpr int kMaxBitmapSide = 16384;
};

} // namespace engine
