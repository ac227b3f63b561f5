#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Lays out and rasterises text for system-font bitmaps. The face is found by name among the
// resource fonts, then among the installed fonts, else the default sans face is used; letters
// the face lacks come from an installed face that has them, of the face's weight and slant as
// near as installed. Where such a face draws CJK or Arabic letters, the text's Latin letters
// and digits come from it too when it has them. Text is split into paragraphs at
// line feeds, ordered by the bidirectional algorithm, shaped run by run and broken into lines
// where LineBreaks lets a line break (Japanese between its phrases). A line is as tall as the faces on it
// reach above and below the baseline, never shorter than the face asked for; a face standing in
// for Arabic letters reaches only as far as its letters and this text's marks do.
//
// Sizes are in pixels; one point of the font size is one pixel. Use a shaper within one call,
// on the one thread that shapes text: its faces are opened once and shared by every shaper
// (SharedFaces). setFont comes first and once.
class TextShaper {
public:
    enum class Align { LEFT, CENTER, RIGHT };

    struct Glyph {
        uint32_t glyphId = 0;
        // Index of the first code point of the glyph's cluster in the whole text.
        uint32_t cluster = 0;
        int face = 0;
        // Pen position of the glyph from the line's left end and its baseline, y up.
        float x = 0.0f;
        float y = 0.0f;
        float advance = 0.0f;
    };

    // Glyphs in visual order, left to right.
    struct Line {
        // The code points of the text it holds, [start, end); the spaces a wrapped line ends
        // with are left out.
        std::size_t start = 0;
        std::size_t end = 0;
        std::vector<Glyph> glyphs;
        float width = 0.0f;
        float ascent = 0.0f;
        float height = 0.0f;
    };

    TextShaper();
    ~TextShaper();
    TextShaper(const TextShaper&) = delete;
    TextShaper& operator=(const TextShaper&) = delete;

    // Opens the named face, or the default face when nothing has that name. False when no
    // face at all can be opened.
    bool setFont(const std::string& fontName);
    // False when the text is not well-formed UTF-8. language: the one the text is written in
    // ("ja", "zh-Hans", ...), which tells where its lines may break (LineBreaks).
    bool setText(const std::string& utf8, const std::string& language = {});

    // Lays the text out at the size within maxWidth, keeping the lines that fit in maxHeight
    // (the first line always). The laid-out size is (0, 0) for no text or a size below 1.
    void layout(float pixelSize, float maxWidth, float maxHeight);
    float getWidth() const { return _width; }
    float getHeight() const { return _height; }
    const std::vector<Line>& getLines() const { return _lines; }

    // Draws the current layout as coverage (one byte a pixel, top row first) into a
    // width x height map, each line aligned within the width. A stroke width above zero draws
    // the outlines' borders at that width instead of filling them.
    void render(uint8_t* coverage, int width, int height, Align align, float strokeWidth) const;

    // Whether a face that glyphs refer to, by default the one asked for, is an italic or
    // oblique one.
    bool isItalic(int face = 0) const;
    // The file and family name of a face that glyphs refer to.
    std::string getFaceFile(int face) const;
    std::string getFaceFamily(int face) const;
    // The face's OpenType weight class (400 regular, 700 bold); 0 for no such face. Faces
    // that stand in for letters the first face lacks take its weight as near as installed.
    int getFaceWeight(int face) const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    std::vector<Line> _lines;
    float _width = 0.0f;
    float _height = 0.0f;
};

} // namespace engine
