/*
 * Turns a font's glyphs into cairo paths and measures them. A glyph is loaded in unscaled font
 * units, and FreeType's outline walk calls small callbacks that scale each point, flip its y and
 * append it to the current path; painting is left to the caller. The face must have been opened
 * before anything is drawn or measured, while the table of glyph names is separate. Every load
 * overwrites the face's one glyph slot, even from const methods.
 */
#include "GlyphOutlines.h"

#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <fstream>
#include <cstdlib>
#include <vector>

namespace art {

namespace {

// The state FreeType hands to each callback. lastX and lastY hold the current point in canvas
// coordinates, since a curve callback is not told where its curve starts.
struct PathSink {
    cairo_t* cr;
    double x;
    double y;
    double scale;
    double lastX = 0;
    double lastY = 0;

    double px(const FT_Vector* v) const { return x + v->x * scale; }
    // Font y grows upwards and cairo's downwards, hence the minus. At size 32 with 2048 units per
    // em, a point at 1024 lands 16 above the baseline.
    double py(const FT_Vector* v) const { return y - v->y * scale; }
};

// FreeType announces no contour end, so each new contour closes the one before it and appendGlyph
// closes the last. Returning 0 lets the walk go on.
int moveTo(const FT_Vector* to, void* user)
{
    auto* sink = static_cast<PathSink*>(user);
    cairo_close_path(sink->cr);
    sink->lastX = sink->px(to);
    sink->lastY = sink->py(to);
    cairo_move_to(sink->cr, sink->lastX, sink->lastY);
    return 0;
}

int lineTo(const FT_Vector* to, void* user)
{
    auto* sink = static_cast<PathSink*>(user);
    sink->lastX = sink->px(to);
    sink->lastY = sink->py(to);
    cairo_line_to(sink->cr, sink->lastX, sink->lastY);
    return 0;
}

// TrueType curves are quadratic; cairo draws cubics, so the control point is raised.
int conicTo(const FT_Vector* control, const FT_Vector* to, void* user)
{
    // Each cubic control point lies two thirds of the way from an end point to the quadratic one:
    // start 0, control 6, end 9 gives 4 and 7.
    auto* sink = static_cast<PathSink*>(user);
    const double cx = sink->px(control);
    const double cy = sink->py(control);
    const double ex = sink->px(to);
    const double ey = sink->py(to);
    cairo_curve_to(sink->cr, sink->lastX + 2.0 / 3.0 * (cx - sink->lastX),
                   sink->lastY + 2.0 / 3.0 * (cy - sink->lastY), ex + 2.0 / 3.0 * (cx - ex),
                   ey + 2.0 / 3.0 * (cy - ey), ex, ey);
    sink->lastX = ex;
    sink->lastY = ey;
    return 0;
}

int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    auto* sink = static_cast<PathSink*>(user);
    sink->lastX = sink->px(to);
    sink->lastY = sink->py(to);
    cairo_curve_to(sink->cr, sink->px(c1), sink->py(c1), sink->px(c2), sink->py(c2), sink->lastX,
                   sink->lastY);
    return 0;
}

// Decodes one UTF-8 sequence; malformed bytes come out as U+FFFD so a bad label cannot stall.
unsigned nextCodepoint(const std::string& text, size_t* i)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned c = byte(*i);
    // The lead byte's high bits give the number of bytes that follow; a stray continuation byte
    // gives -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || *i + extra >= text.size()) {
        ++*i;
        return 0xFFFD;
    }
    // The mask drops the length bits. For C3 A9, 0xC3 & 0x1F is 3, and 3 << 6 | 0x29 is 0xE9.
    unsigned cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k)
        cp = (cp << 6) | (byte(*i + k) & 0x3F);
    *i += extra + 1;
    return cp;
}

} // namespace

GlyphOutlines::~GlyphOutlines()
{
    // The face goes first: closing the library also frees its faces, so the reverse order would
    // release it twice.
    if (_face != nullptr)
        FT_Done_Face(_face);
    if (_library != nullptr)
        FT_Done_FreeType(_library);
}

bool GlyphOutlines::open(const std::string& fontPath, std::string* error)
{
    if (FT_Init_FreeType(&_library) != 0) {
        *error = "FreeType could not start";
        return false;
    }
    if (FT_New_Face(_library, fontPath.c_str(), 0, &_face) != 0) {
        *error = "cannot open the font " + fontPath;
        return false;
    }
    return true;
}

bool GlyphOutlines::readCodepoints(const std::string& tablePath, std::string* error)
{
    std::ifstream in(tablePath);
    if (!in) {
        *error = "cannot read the codepoint table " + tablePath;
        return false;
    }
    // Lines of the form   "name": e8b8,
    std::string line;
    while (std::getline(in, line)) {
        // A failed search passes npos down the chain, so one test of colon covers all three.
        const size_t open = line.find('"');
        const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        const size_t colon = close == std::string::npos ? close : line.find(':', close);
        if (colon == std::string::npos)
            continue;
        char* end = nullptr;
        // strtoul skips the blank and stops at the comma; end still at the start means there were
        // no digits. A repeated name keeps its last value.
        const unsigned long codepoint = std::strtoul(line.c_str() + colon + 1, &end, 16);
        if (end != line.c_str() + colon + 1 && codepoint > 0 && codepoint <= 0x10FFFF)
            _codepoints[line.substr(open + 1, close - open - 1)] = static_cast<unsigned>(codepoint);
    }
    if (_codepoints.empty()) {
        *error = "no codepoints in " + tablePath;
        return false;
    }
    return true;
}

bool GlyphOutlines::codepointOf(const std::string& glyphName, unsigned* codepoint) const
{
    const auto it = _codepoints.find(glyphName);
    if (it == _codepoints.end())
        return false;
    *codepoint = it->second;
    return true;
}

// Places the glyph's origin at x on baseline y and returns its advance in canvas units, or -1 if
// the font lacks the glyph or it cannot be loaded.
double GlyphOutlines::appendGlyph(cairo_t* cr, unsigned codepoint, double x, double y,
                                  double size) const
{
    const FT_UInt index = FT_Get_Char_Index(_face, codepoint);
    if (index == 0 || FT_Load_Glyph(_face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0)
        return -1.0;
    const double scale = size / _face->units_per_EM;
    PathSink sink{cr, x, y, scale};
    FT_Outline_Funcs funcs{};
    funcs.move_to = moveTo;
    funcs.line_to = lineTo;
    funcs.conic_to = conicTo;
    funcs.cubic_to = cubicTo;
    FT_Outline_Decompose(&_face->glyph->outline, &funcs, &sink);
    cairo_close_path(cr);
    return _face->glyph->advance.x * scale;
}

// The box is relative to a pen at the origin, so top is negative for ink above the baseline. It
// encloses the curves' control points too, and may be larger than the ink.
bool GlyphOutlines::glyphBox(unsigned codepoint, double size, double* left, double* top,
                             double* right, double* bottom) const
{
    const FT_UInt index = FT_Get_Char_Index(_face, codepoint);
    if (index == 0 || FT_Load_Glyph(_face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0)
        return false;
    FT_BBox box;
    FT_Outline_Get_CBox(&_face->glyph->outline, &box);
    const double scale = size / _face->units_per_EM;
    *left = box.xMin * scale;
    *right = box.xMax * scale;
    *top = -box.yMax * scale;
    *bottom = -box.yMin * scale;
    return true;
}

double GlyphOutlines::appendText(cairo_t* cr, const std::string& utf8, double x, double y,
                                 double size) const
{
    double pen = x;
    for (size_t i = 0; i < utf8.size();) {
        // A missing glyph returns -1 and takes up no room. Kerning is not applied.
        const double advance = appendGlyph(cr, nextCodepoint(utf8, &i), pen, y, size);
        if (advance > 0)
            pen += advance;
    }
    return pen - x;
}

double GlyphOutlines::textWidth(const std::string& utf8, double size) const
{
    // Only a path is built and nothing is painted, so one pixel is enough. The result is the sum
    // of advances, not the ink's extent.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    const double width = appendText(cr, utf8, 0, 0, size);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    return width;
}

} // namespace art
