#pragma once

#include <string>

#include "engine/base/Vec2.h"
#include "engine/content/Font.h"

namespace engine {

class BMFontConfiguration;

// A bitmap font: a .fnt description over one page image. Descriptions are parsed once per
// path and kept until purgeCachedData.
class FontFNT : public Font {
public:
    // imageOffset (pixels) is where the font's image sits inside its texture. Null when the
    // description or its page image does not load.
    static FontFNT* create(const std::string& fntFile, const Vec2& imageOffset = Vec2::ZERO);
    // The cached description of the path, parsed on first use; null when there is none.
    static BMFontConfiguration* configurationFor(const std::string& fntFile);
    static void purgeCachedData();

    FontAtlas* createFontAtlas() override;
    std::unique_ptr<int[]> getKerningsForText(const std::u32string& text, int& outNumLetters) const override;
    int getFontLineHeight() const override { return 0; }
    int getOriginalFontSize() const;
    void setFontSize(float size) { _fontSize = size; }

private:
    FontFNT(BMFontConfiguration* configuration, const Vec2& imageOffset);
    ~FontFNT() override;

    BMFontConfiguration* _configuration = nullptr;
    Vec2 _imageOffset;
    float _fontSize = 0.0f;
};

} // namespace engine
