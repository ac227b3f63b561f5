/*
 * Turns a string and a FontDefinition into a premultiplied RGBA bitmap, and works out a screen
 * density from the device profile. getTextureDataForText loads font and text into one TextShaper,
 * lays them out directly or through calculateShrinkedSize, then has the same shaper render
 * coverage masks that composeRGBA colours and blends. The shaper carries the layout between these
 * steps, so layout must come before render. The density side stands apart: getDPI caches what
 * dpiFor computes.
 */
#include "engine/platform/Device.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/base/Data.h"
#include "engine/base/Size.h"
#include "engine/content/FontDefinition.h"
#include "engine/platform/TextShaper.h"

namespace engine {

namespace {

// Measuring without a limit in a direction still needs a bound.
constexpr float kUnbounded = 10000.0f;

// Only the low four bits choose the side, so 0x12 and 0x32 both give RIGHT, and a low value other
// than 2 or 3 falls back to LEFT.
TextShaper::Align textAlignmentOf(Device::TextAlign align)
{
    switch (static_cast<uint8_t>(align) & 0x0F) {
    case 2:
        return TextShaper::Align::RIGHT;
    case 3:
        return TextShaper::Align::CENTER;
    default:
        return TextShaper::Align::LEFT;
    }
}

// Dimensions come from label code and may be negative or not a number; both mean no limit.
unsigned int wholeDimension(float value)
{
    if (!(value > 0.0f)) {
        return 0;
    }
    // Clamped while still a float, since converting a value beyond the integer's range is
    // undefined. The fraction is dropped, so 0.5 becomes 0 and counts as no limit.
    return static_cast<unsigned int>(std::min(value, static_cast<float>(Device::kMaxBitmapSide)));
}

struct Paint {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 0.0f;
};

// Lays the fill over the stroke and premultiplies.
void composeRGBA(unsigned char* out, const std::vector<uint8_t>& fill, const std::vector<uint8_t>& stroke,
                 const Paint& fillPaint, const Paint& strokePaint)
{
    for (size_t i = 0; i < fill.size(); ++i) {
        const float fa = fill[i] / 255.0f * fillPaint.alpha;
        // The stroke shows only through what the fill leaves open. With both paints opaque, a fill
        // of 51 gives fa 0.2 and a full stroke then gives sa 0.8; the two cannot pass 1 together,
        // so each channel fits a byte.
        const float sa = stroke.empty() ? 0.0f : stroke[i] / 255.0f * strokePaint.alpha * (1.0f - fa);
        unsigned char* pixel = out + i * 4;
        pixel[0] = static_cast<unsigned char>(std::lround(fillPaint.red * fa + strokePaint.red * sa));
        pixel[1] = static_cast<unsigned char>(std::lround(fillPaint.green * fa + strokePaint.green * sa));
        pixel[2] = static_cast<unsigned char>(std::lround(fillPaint.blue * fa + strokePaint.blue * sa));
        pixel[3] = static_cast<unsigned char>(std::lround(255.0f * (fa + sa)));
    }
}

Paint fillPaintOf(const FontDefinition& definition)
{
    return {static_cast<float>(definition.fillColor.r), static_cast<float>(definition.fillColor.g),
            static_cast<float>(definition.fillColor.b), definition.fillAlpha / 255.0f};
}

Paint strokePaintOf(const FontDefinition& definition)
{
    const FontDefinition::Stroke& stroke = definition.stroke;
    return {static_cast<float>(stroke.color.r), static_cast<float>(stroke.color.g), static_cast<float>(stroke.color.b),
            stroke.alpha / 255.0f};
}

} // namespace

// Returns empty Data for empty text, a font or text the shaper rejects, a blank layout, an
// oversized bitmap or a failed allocation; the output arguments are written only on success. The
// last two may be null.
Data Device::getTextureDataForText(const char* text, const FontDefinition& definition, TextAlign align, int& width,
                                   int& height, bool& hasPremultipliedAlpha, float* firstBaseline,
                                   std::vector<int>* lineStarts)
{
    if (text == nullptr || *text == '\0') {
        return {};
    }
    TextShaper shaper;
    if (!shaper.setFont(definition.fontName) || !shaper.setText(text, definition.language)) {
        return {};
    }
    const unsigned int boxWidth = wholeDimension(definition.dimensions.width);
    const unsigned int boxHeight = wholeDimension(definition.dimensions.height);
    const int requestedSize = std::min(definition.fontSize, kMaxBitmapSide);
    int fontSize = requestedSize;
    Size measured;
    if (definition.overflow == 2) {
        measured = calculateShrinkedSize(shaper, definition.wrapEnabled, fontSize, static_cast<float>(boxWidth),
                                         static_cast<float>(boxHeight));
    } else {
        float maxWidth = boxWidth != 0 ? static_cast<float>(boxWidth) : kUnbounded;
        // With overflow 1 the text may outgrow its box: height is unbounded, and so is width
        // unless wrapping needs it to break lines.
        if (definition.overflow == 1 && !definition.wrapEnabled) {
            maxWidth = kUnbounded;
        }
        const float maxHeight = boxHeight == 0 || definition.overflow == 1 ? kUnbounded : static_cast<float>(boxHeight);
        shaper.layout(static_cast<float>(fontSize), maxWidth, maxHeight);
        measured = Size(std::ceil(shaper.getWidth()), std::ceil(shaper.getHeight()));
    }
    if (!(measured.width > 0.0f) || !(measured.height > 0.0f)) {
        return {};
    }
    if (shaper.isItalic()) {
        // Slanted letters lean past their advance; the extra room keeps the last one whole.
        measured.width += 0.2f * static_cast<float>(definition.fontSize);
    }
    // One past the limit is enough for the check below to notice an oversized side, and it keeps
    // huge floats out of the int conversion.
    const int bitmapWidth = static_cast<int>(std::min(measured.width, static_cast<float>(kMaxBitmapSide) + 1.0f));
    const int bitmapHeight = static_cast<int>(std::min(measured.height, static_cast<float>(kMaxBitmapSide) + 1.0f));
    if (bitmapWidth > kMaxBitmapSide || bitmapHeight > kMaxBitmapSide) {
        return {};
    }
    const size_t pixels = static_cast<size_t>(bitmapWidth) * static_cast<size_t>(bitmapHeight);
    auto* bytes = static_cast<unsigned char*>(std::calloc(pixels, 4));
    if (bytes == nullptr) {
        return {};
    }
    const TextShaper::Align alignment = textAlignmentOf(align);
    std::vector<uint8_t> fill(pixels, 0);
    std::vector<uint8_t> stroke;
    if (definition.stroke.enabled && definition.stroke.size > 0.0f) {
        // The stroke is sized against the font asked for, so it thins with a shrunk font.
        stroke.assign(pixels, 0);
        const float strokeWidth = definition.stroke.size * static_cast<float>(fontSize) / static_cast<float>(requestedSize);
        shaper.render(stroke.data(), bitmapWidth, bitmapHeight, alignment, strokeWidth);
    }
    shaper.render(fill.data(), bitmapWidth, bitmapHeight, alignment, 0.0f);
    composeRGBA(bytes, fill, stroke, fillPaintOf(definition), strokePaintOf(definition));

    Data data;
    data.adoptBytes(bytes, static_cast<int64_t>(pixels * 4));
    width = bitmapWidth;
    height = bitmapHeight;
    hasPremultipliedAlpha = true;
    if (firstBaseline != nullptr) {
        *firstBaseline = shaper.getLines().empty() ? 0.0f : shaper.getLines().front().ascent;
    }
    if (lineStarts != nullptr) {
        lineStarts->clear();
        for (const TextShaper::Line& line : shaper.getLines()) {
            lineStarts->push_back(static_cast<int>(line.start));
        }
    }
    return data;
}

Size Device::calculateShrinkedSize(TextShaper& shaper, bool wrap, int& fontSize, float boxWidth, float boxHeight)
{
    // Starting one pixel over the box and one size above the request forces a first pass, which
    // tries the requested size itself.
    Size fitted(boxWidth + 1.0f, boxHeight + 1.0f);
    int size = std::min(fontSize, kMaxBitmapSide) + 1;
    while (fitted.width > boxWidth || fitted.height > boxHeight) {
        --size;
        if (size < 0) {
            fitted = Size(0.0f, 0.0f);
            break;
        }
        shaper.layout(static_cast<float>(size), wrap ? boxWidth : kUnbounded, kUnbounded);
        const Size measured(shaper.getWidth(), shaper.getHeight());
        if (measured.width == 0.0f || measured.height == 0.0f) {
            // Nothing was measured, so fitted stays oversized and the search goes on; if no size
            // yields anything, the result is a zero Size, which getTextureDataForText answers with
            // empty Data.
            continue;
        }
        fitted = measured;
        // A box side of zero means no limit: it takes the first measured extent, so that side no
        // longer forces shrinking.
        if (boxWidth <= 0.0f) {
            boxWidth = measured.width;
        }
        if (boxHeight <= 0.0f) {
            boxHeight = measured.height;
        }
        if (size == 0) {
            break;
        }
    }
    fontSize = size;
    // The caller's box sides are whole, so rounding up cannot push a fitting size past them: 99.3
    // in a box of 100 becomes 100.
    return Size(std::ceil(fitted.width), std::ceil(fitted.height));
}

int Device::getDPI()
{
    static int density = -1;
    // Computed once; a later change of profile is not picked up.
    if (density == -1) {
        const DeviceProfile& profile = DeviceProfile::getCurrent();
        density = dpiFor(profile.scale, profile.idiom);
    }
    return density;
}

int Device::dpiFor(float scale, DeviceProfile::Idiom idiom)
{
    if (!(scale > 0.0f) || !std::isfinite(scale)) {
        scale = 1.0f;
    }
    int base = 160;
    if (idiom == DeviceProfile::Idiom::PAD) {
        base = 132;
    } else if (idiom == DeviceProfile::Idiom::PHONE) {
        base = 163;
    }
    // A PHONE at scale 2 gives 326 and a PAD 264; the cap keeps the product within int.
    return static_cast<int>(std::min(static_cast<double>(scale) * base, 1e9));
}

} // namespace engine
