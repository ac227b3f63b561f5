#pragma once

#include <map>
#include <string>

typedef struct _cairo cairo_t;
typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace art {

// One TrueType face whose glyphs are drawn as cairo paths, so a glyph stays crisp at any size
// and antialiases exactly like the rest of the drawing.
class GlyphOutlines {
public:
    GlyphOutlines() = default;
    ~GlyphOutlines();
    GlyphOutlines(const GlyphOutlines&) = delete;
    GlyphOutlines& operator=(const GlyphOutlines&) = delete;

    bool open(const std::string& fontPath, std::string* error);
    // Reads "name": hex lines (the icon font's codepoint table) so glyphs can be named.
    bool readCodepoints(const std::string& tablePath, std::string* error);
    bool codepointOf(const std::string& glyphName, unsigned* codepoint) const;

    // Adds the glyph's outline to the current path with its em square mapped onto `size`
    // units, the baseline at (x, y) and y growing downwards as cairo's does. Returns the
    // advance in those units, or -1 when the face has no such glyph.
    double appendGlyph(cairo_t* cr, unsigned codepoint, double x, double y, double size) const;
    // The ink box of the glyph in the same units, relative to its origin on the baseline.
    bool glyphBox(unsigned codepoint, double size, double* left, double* top, double* right,
                  double* bottom) const;
    double appendText(cairo_t* cr, const std::string& utf8, double x, double y, double size) const;
    double textWidth(const std::string& utf8, double size) const;

private:
    FT_Library _library = nullptr;
    FT_Face _face = nullptr;
    std::map<std::string, unsigned> _codepoints;
};

} // namespace art
