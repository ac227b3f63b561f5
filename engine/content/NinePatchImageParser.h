#pragma once

#include <string>

#include "engine/base/Rect.h"

namespace engine {

class Image;

// Reads the one-pixel border marks of a nine-patch image (a name ending in ".9.png") and
// turns them into cap insets in points. Only RGBA and grey-with-alpha images carry marks it
// can read.
class NinePatchImageParser {
public:
    NinePatchImageParser() = default;
    // The image is not owned and must outlive the parse.
    NinePatchImageParser(Image* image, const Rect& frameRect, bool rotated);
    virtual ~NinePatchImageParser() {}

    void setFrameInfo(Image* image, const Rect& frameRect, bool rotated);
    Rect parseCapInsets() const;

    static bool isNinePatchImage(const std::string& name);

private:
    struct Marker {
        int start = 0;
        int end = 0;
    };

    int alphaAt(int x, int y) const;
    Marker scan(int x, int y, int dx, int dy, int positions) const;

    Image* _image = nullptr;
    Rect _frameRect;
    bool _rotated = false;
};

}  // namespace engine
