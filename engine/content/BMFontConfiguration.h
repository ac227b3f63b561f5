#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/base/Rect.h"
#include "engine/base/Ref.h"

namespace engine {

// One character of a bitmap font: its rectangle in the page image (pixels, y down) and how it
// sits on the line.
struct BMFontCharacter {
    uint32_t charId = 0;
    Rect rect;
    int16_t xOffset = 0;
    int16_t yOffset = 0;
    int16_t xAdvance = 0;
};

struct BMFontPadding {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// A parsed .fnt description, text or binary ("BMF" header). Every read is bounded by the
// input: malformed lines and blocks are skipped, never read past.
class BMFontConfiguration : public Ref {
public:
    // Null when the file is missing or empty or holds no description.
    static BMFontConfiguration* create(const std::string& fntFile);
    // Parses contents as if read from fntFile (which only anchors the page image's path);
    // false when they hold no description.
    bool initWithContents(const std::string& contents, const std::string& fntFile);

    // Entry i holds the kerning between letter i - 1 and letter i; entry 0 is 0. Null for an
    // empty text.
    std::unique_ptr<int[]> getKerningsForText(const std::u32string& text, int& outNumLetters) const;
    static uint64_t kerningKey(uint32_t first, uint32_t second) { return (uint64_t(first) << 32) | second; }

    const std::unordered_map<uint32_t, BMFontCharacter>& getFontDefinitions() const { return _fontDefinitions; }
    const std::unordered_map<uint64_t, int32_t>& getKerningAmounts() const { return _kerningAmounts; }
    const std::set<uint32_t>& getCharacterSet() const { return _characterSet; }
    int32_t getCommonHeight() const { return _commonHeight; }
    const BMFontPadding& getPadding() const { return _padding; }
    const std::string& getAtlasName() const { return _atlasName; }
    int32_t getFontSize() const { return _fontSize; }

private:
    bool parseText(const std::string& contents, const std::string& fntFile);
    void parseBinary(const uint8_t* bytes, size_t size, const std::string& fntFile);
    void parseLine(const std::string& line, const std::string& fntFile);
    void parsePageLine(const std::string& line, const std::string& fntFile);
    void parseCharLine(const std::string& line);
    void parseKerningLine(const std::string& line);
    void parseBinaryBlock(uint8_t type, const uint8_t* data, size_t size, const std::string& fntFile);
    void setAtlasName(const std::string& name, const std::string& fntFile);

    std::unordered_map<uint32_t, BMFontCharacter> _fontDefinitions;
    int32_t _commonHeight = 0;
    BMFontPadding _padding;
    std::string _atlasName;
    std::unordered_map<uint64_t, int32_t> _kerningAmounts;
    std::set<uint32_t> _characterSet;
    int32_t _fontSize = 0;
};

} // namespace engine
