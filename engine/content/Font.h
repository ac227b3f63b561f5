#pragma once

#include <memory>
#include <string>

#include "engine/base/Ref.h"

namespace engine {

class FontAtlas;
class Texture2D;

// What every font kind offers the labels: an atlas of its glyphs, kerning and line height.
class Font : public Ref {
public:
    // Null on failure.
    virtual FontAtlas* createFontAtlas() = 0;
    // One amount per letter: entry i is added between letter i - 1 and letter i, entry 0 is 0.
    // Null (with outNumLetters set to the length) for an empty text or a font without kerning.
    virtual std::unique_ptr<int[]> getKerningsForText(const std::u32string& text, int& outNumLetters) const = 0;
    // In pixels.
    virtual int getFontLineHeight() const = 0;

    // The Director's content scale factor, or 1 while the Director does not keep one.
    static float contentScaleFactor();
    // The image through the Director's texture cache; null when it does not load or while
    // there is no texture cache.
    static Texture2D* loadTexture(const std::string& path);

protected:
    Font() = default;
    ~Font() override = default;
};

} // namespace engine
