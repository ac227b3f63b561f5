#pragma once

#include <string>

#include "engine/content/Font.h"

namespace engine {

struct Size;

// A font cut from one image as a grid of equal cells holding consecutive characters, row by
// row from the top left.
class FontCharMap : public Font {
public:
    // From a property list with "textureFilename", "itemWidth", "itemHeight" and "firstChar".
    static FontCharMap* create(const std::string& plistFile);
    static FontCharMap* create(const std::string& imageFile, int itemWidth, int itemHeight, int startChar);
    // Over a texture the caller keeps alive until the atlas is made; no checks.
    static FontCharMap* create(Texture2D* texture, int itemWidth, int itemHeight, int startChar);

    FontAtlas* createFontAtlas() override;
    std::unique_ptr<int[]> getKerningsForText(const std::u32string& text, int& outNumLetters) const override;
    int getFontLineHeight() const override { return 0; }

    // Gives the atlas a letter for every whole cell of an image of imagePixels.
    void addLetterGrid(FontAtlas* atlas, const Size& imagePixels) const;

private:
    FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startChar);

    Texture2D* _texture = nullptr;
    int _mapStartChar = 0;
    int _itemWidth = 0;
    int _itemHeight = 0;
};

} // namespace engine
