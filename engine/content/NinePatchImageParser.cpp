/*
 * Finds the stretchable area of a nine-patch frame by looking for runs of non-transparent pixels
 * along two edges of its region. parseCapInsets checks the image, scans one row and one column
 * through alphaAt, then turns the two runs into a rectangle and divides it by the content scale
 * factor. The image pointer is only borrowed, and a frame that the atlas stores rotated has its
 * axes swapped back.
 */
#include "engine/content/NinePatchImageParser.h"

#include "engine/content/Image.h"
#include "engine/core/Director.h"

namespace engine {

namespace {
const std::string kNinePatchSuffix = ".9.png";
}

NinePatchImageParser::NinePatchImageParser(Image* image, const Rect& frameRect, bool rotated)
    : _image(image), _frameRect(frameRect), _rotated(rotated)
{
}

void NinePatchImageParser::setFrameInfo(Image* image, const Rect& frameRect, bool rotated)
{
    _image = image;
    _frameRect = frameRect;
    _rotated = rotated;
}

bool NinePatchImageParser::isNinePatchImage(const std::string& name)
{
    // The strict comparison rejects a name that is nothing but the suffix; the match is
    // case-sensitive.
    return name.size() > kNinePatchSuffix.size() &&
           name.compare(name.size() - kNinePatchSuffix.size(), kNinePatchSuffix.size(),
                        kNinePatchSuffix) == 0;
}

// Pixels outside the image read as transparent, so a frame at the image's edge is never read
// past the pixel data.
int NinePatchImageParser::alphaAt(int x, int y) const
{
    const int width = _image->getWidth();
    if (x < 0 || y < 0 || x >= width || y >= _image->getHeight()) {
        return 0;
    }
    // Alpha is the last byte of a pixel, so this steps to the next pixel and back one: at width 10
    // with 4 bytes, pixel (2, 1) gives 13 * 4 - 1 = 51.
    return _image->getData()[(int64_t(y) * width + x + 1) * _image->alphaPixelBytes() - 1];
}

NinePatchImageParser::Marker NinePatchImageParser::scan(int x, int y, int dx, int dy,
                                                        int positions) const
{
    Marker marker;
    int previous = alphaAt(x, y);
    for (int i = 0; i < positions; ++i) {
        const int alpha = alphaAt(x + i * dx, y + i * dy);
        // Only changes between zero and non-zero count in effect: alphas 0, 0, 255, 255, 0 give
        // start 2 and end 4, so end is exclusive. A run already open at position 0 keeps start 0.
        if (alpha != previous) {
            if (alpha != 0) {
                marker.start = i;
            } else {
                marker.end = i;
                return marker;
            }
        }
        previous = alpha;
    }
    marker.end = 0;
    return marker;
}

Rect NinePatchImageParser::parseCapInsets() const
{
    // The length is computed in 64 bits so that large dimensions cannot overflow, and data shorter
    // than its dimensions imply is not read.
    if (_image == nullptr || _image->getData() == nullptr ||
        _image->alphaPixelBytes() == 0 ||
        _image->getDataLen() < int64_t(_image->getWidth()) * _image->getHeight() * _image->alphaPixelBytes()) {
        return Rect::ZERO;
    }
    const int x0 = static_cast<int>(_frameRect.origin.x);
    const int y0 = static_cast<int>(_frameRect.origin.y);
    const int along = static_cast<int>(_rotated ? _frameRect.size.height : _frameRect.size.width);
    const int down = static_cast<int>(_rotated ? _frameRect.size.width : _frameRect.size.height);
    // The extra position lets a mark that reaches the frame's last pixel still find its closing
    // edge.
    const Marker horizontal = scan(x0, y0, 1, 0, along + 1);
    const Marker vertical = scan(_rotated ? x0 + along - 1 : x0, y0, 0, 1, down + 1);

    Rect insets;
    if (_rotated) {
        // The region's top row runs up the image's left edge: its vertical marker measures x.
        insets = Rect(float(vertical.start), _frameRect.size.height - float(horizontal.end),
                      float(vertical.end - vertical.start),
                      float(horizontal.end - horizontal.start));
    } else {
        insets = Rect(float(horizontal.start), float(vertical.start),
                      float(horizontal.end - horizontal.start),
                      float(vertical.end - vertical.start));
    }
    const float scale = Director::getInstance()->getContentScaleFactor();
    return Rect(insets.origin.x / scale, insets.origin.y / scale, insets.size.width / scale,
                insets.size.height / scale);
}

}  // namespace engine
