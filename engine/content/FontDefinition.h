#pragma once

#include <cstdint>
#include <string>

#include "engine/base/Color3B.h"
#include "engine/base/Size.h"
#include "engine/content/TextHAlignment.h"
#include "engine/content/TextVAlignment.h"

namespace engine {

// Everything system-font text rendering needs to know about how a string should look.
// A plain value: labels fill one in and the texture code scales a copy to pixels.
struct FontDefinition {
    struct Shadow {
        bool enabled = false;
        Size offset;
        float blur = 0.0f;
        float opacity = 0.0f;
    };

    struct Stroke {
        bool enabled = false;
        Color3B color = Color3B::BLACK;
        uint8_t alpha = 255;
        // The width of the drawn line, in points.
        float size = 0.0f;
    };

    std::string fontName;
    int fontSize = 0;
    TextHAlignment hAlignment = TextHAlignment::CENTER;
    TextVAlignment vAlignment = TextVAlignment::TOP;
    // Zero in a dimension leaves the text free to take its own size there.
    Size dimensions;
    Color3B fillColor = Color3B::WHITE;
    uint8_t fillAlpha = 255;
    Shadow shadow;
    Stroke stroke;
    bool wrapEnabled = true;
    // The label's overflow mode: 1 lets unwrapped text run past the box width, 2 shrinks the
    // font until the text fits the box.
    int overflow = 0;
    // The language the text is written in ("ja", "ko", ...): where its lines may break.
    std::string language;
};

} // namespace engine
