/*
 * Turns one manifest picture into pixels, PNG bytes or an SVG document, and puts finished bytes on
 * disk. drawFrame fills a Picture and drawVector an SVG string; both go through drawSource, which
 * chooses between an SVG file, an icon glyph and a named painter. A Picture holds one counted
 * reference to a cairo image surface, and drawFrame reads that count to decide whether it may draw
 * over the old pixels. Code that reads pixels directly flushes the surface first and takes them as
 * premultiplied ARGB32. Drawing and writing report failure as false with a text in *error, while
 * encodePng gives only false.
 */
#include "Picture.h"

#include "GlyphOutlines.h"
#include "Manifest.h"
#include "Painters.h"
#include "engine/content/PngWriter.h"
#include "engine/platform/AtomicFileWriter.h"

#include <cairo.h>
#include <cairo-svg.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

namespace art {

// Cairo answers a failed allocation with a surface in an error state, not with null, so drawFrame
// checks the surface's status before it draws.
Picture::Picture(int width, int height)
    : _surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height))
{
}

Picture::~Picture()
{
    if (_surface != nullptr)
        cairo_surface_destroy(_surface);
}

// The source is left with a null surface, so its destructor releases nothing and its width and
// height read 0.
Picture::Picture(Picture&& other) noexcept : _surface(std::exchange(other._surface, nullptr)) {}

// Swapping passes the old surface to `other`, whose destructor drops that reference; assigning
// from a temporary therefore frees it at the end of the statement unless a shared Picture still
// holds it.
Picture& Picture::operator=(Picture&& other) noexcept
{
    std::swap(_surface, other._surface);
    return *this;
}

// Both Pictures then show the same pixels, with no copy made. The raised reference count makes
// drawFrame allocate a new surface instead of clearing the one they share.
Picture Picture::share() const
{
    Picture other;
    if (_surface != nullptr)
        other._surface = cairo_surface_reference(_surface);
    return other;
}

int Picture::width() const
{
    return _surface != nullptr ? cairo_image_surface_get_width(_surface) : 0;
}

int Picture::height() const
{
    return _surface != nullptr ? cairo_image_surface_get_height(_surface) : 0;
}

Box Picture::opaqueBox() const
{
    cairo_surface_flush(_surface);
    const unsigned char* data = cairo_image_surface_get_data(_surface);
    const int stride = cairo_image_surface_get_stride(_surface);
    // Starts inside out, so the first pixel with any alpha sets all four sides, and a `right`
    // still at -1 means that none was found.
    int left = width(), top = height(), right = -1, bottom = -1;
    for (int y = 0; y < height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < width(); ++x) {
            if ((row[x] >> 24) == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // A fully transparent picture still yields a box of one pixel, never an empty one.
    if (right < 0)
        return {0, 0, 1, 1};
    // right and bottom are inclusive, hence the + 1: ink in columns 3 to 5 gives x = 3 and width
    // 3.
    return {left, top, right - left + 1, bottom - top + 1};
}

// Keeps a border of one pixel around the ink where the picture has room. In a picture 10 wide, ink
// in columns 3 to 5 gives left 2, right 7 and width 5; ink touching an edge gets no border on that
// side.
Box Picture::trimBox() const
{
    const Box opaque = opaqueBox();
    const int left = std::max(0, opaque.x - 1);
    const int top = std::max(0, opaque.y - 1);
    const int right = std::min(width(), opaque.x + opaque.width + 1);
    const int bottom = std::min(height(), opaque.y + opaque.height + 1);
    return {left, top, right - left, bottom - top};
}

namespace {

// `closure` must be the std::string that collects the output; both the PNG and the SVG writer call
// this once per chunk, so the string has to be empty beforehand and outlive the writing.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

std::string where(const FrameSpec& spec)
{
    return "line " + std::to_string(spec.line) + " (" + spec.name + "): ";
}

bool drawSvg(const FrameSpec& spec, const Sources& sources, cairo_t* cr, std::string* error)
{
    const std::string path = sources.folder + "/" + spec.source.name;
    GError* failure = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(path.c_str(), &failure);
    if (handle == nullptr) {
        *error = where(spec) + path + ": " + (failure != nullptr ? failure->message : "unreadable");
        if (failure != nullptr)
            g_error_free(failure);
        return false;
    }
    // The document is fitted to the frame's size, whatever size the SVG file itself states.
    const RsvgRectangle viewport{0, 0, static_cast<double>(spec.width), static_cast<double>(spec.height)};
    const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &failure) != FALSE;
    if (!drawn) {
        *error = where(spec) + path + ": " + (failure != nullptr ? failure->message : "cannot draw");
        if (failure != nullptr)
            g_error_free(failure);
    }
    g_object_unref(handle);
    return drawn;
}

// An icon glyph in white, its ink centred; the em square is `scale` of the shorter side, so
// icons of one size line up with each other the way the font designed them.
bool drawIcon(const FrameSpec& spec, const Sources& sources, cairo_t* cr, std::string* error)
{
    unsigned codepoint = 0;
    if (sources.icons == nullptr || !sources.icons->codepointOf(spec.source.name, &codepoint)) {
        *error = where(spec) + "the icon font has no glyph named '" + spec.source.name + "'";
        return false;
    }
    const double em = std::min(spec.width, spec.height) * spec.source.params.number("scale", 0.875);
    double l, t, r, b;
    if (!sources.icons->glyphBox(codepoint, em, &l, &t, &r, &b)) {
        *error = where(spec) + "the icon font cannot draw '" + spec.source.name + "'";
        return false;
    }
    // Takes off the ink's own offset from the glyph origin: at width 64 with ink from l = 4 to r =
    // 44, x is 12 - 4 = 8 and the ink covers 12 to 52, centred on 32.
    const double x = (spec.width - (r - l)) / 2.0 - l;
    const double y = (spec.height - (b - t)) / 2.0 - t;
    sources.icons->appendGlyph(cr, codepoint, x, y, em);
    double rgba[4];
    spec.source.params.colour("colour", "#ffffff", rgba);
    cairo_set_source_rgba(cr, rgba[0], rgba[1], rgba[2], rgba[3]);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
    return true;
}

} // namespace

// Succeeds only when every pixel is grey and at least one is not opaque. On false the buffer may
// be partly filled and must be ignored.
bool Picture::greyAlphaPixels(std::vector<unsigned char>* greyAlpha) const
{
    cairo_surface_flush(_surface);
    const unsigned char* data = cairo_image_surface_get_data(_surface);
    if (data == nullptr)
        return false;
    const int stride = cairo_image_surface_get_stride(_surface);
    greyAlpha->resize(static_cast<size_t>(width()) * static_cast<size_t>(height()) * 2);
    unsigned char* out = greyAlpha->data();
    bool translucent = false;
    for (int y = 0; y < height(); ++y) {
        // Cairo's rows may be padded, so each starts at a multiple of the stride, while `out` runs
        // on without gaps, two bytes a pixel.
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < width(); ++x, out += 2) {
            const uint32_t pixel = row[x];
            const uint32_t alpha = pixel >> 24;
            // Straight values rounded as cairo's own PNG writer rounds them, so a grey
            // picture's file holds the bytes an RGBA file of it would.
            auto straight = [alpha](uint32_t c) { return alpha == 0 ? 0u : (c * 255 + alpha / 2) / alpha; };
            // Undoes the premultiplication: a stored 64 at alpha 128 becomes (16320 + 64) / 128 =
            // 128. Alpha 0 gives 0 instead of a division by zero.
            const uint32_t red = straight((pixel >> 16) & 0xff);
            if (red != straight((pixel >> 8) & 0xff) || red != straight(pixel & 0xff))
                return false;
            out[0] = static_cast<unsigned char>(red);
            out[1] = static_cast<unsigned char>(alpha);
            translucent = translucent || alpha != 255;
        }
    }
    return translucent;
}

bool Picture::encodePng(std::string* bytes) const
{
    bytes->clear();
    std::vector<unsigned char> greyAlpha;
    // Coloured and fully opaque pictures fall through to cairo's writer; a failed grey encoding
    // does not.
    if (greyAlphaPixels(&greyAlpha)) {
        std::vector<std::uint8_t> png;
        if (!engine::PngWriter::encodeGreyAlpha(greyAlpha.data(), width(), height(), png))
            return false;
        bytes->assign(png.begin(), png.end());
        return true;
    }
    return cairo_surface_write_to_png_stream(_surface, appendBytes, bytes) == CAIRO_STATUS_SUCCESS;
}

namespace {

// Draws frame `index` of the spec with the context, whatever surface it draws on.
bool drawSource(const FrameSpec& spec, int index, const Sources& sources, cairo_t* cr, std::string* error)
{
    switch (spec.source.kind) {
    case Source::Kind::Svg: return drawSvg(spec, sources, cr, error);
    case Source::Kind::Icon: return drawIcon(spec, sources, cr, error);
    case Source::Kind::Draw: break;
    }
    // Only painters see the frame's index; an SVG file or icon comes out the same for every frame
    // of a series. The canvas borrows the spec's params for the length of the call.
    Canvas canvas;
    canvas.width = spec.width;
    canvas.height = spec.height;
    canvas.params = &spec.source.params;
    canvas.index = index;
    canvas.count = spec.count;
    canvas.lettering = sources.lettering;
    if (paint(spec.source.name, cr, canvas))
        return true;
    *error = where(spec) + "no painter named '" + spec.source.name + "'";
    return false;
}

} // namespace

bool drawFrame(const FrameSpec& spec, int index, const Sources& sources, Picture* out,
               std::string* error)
{
    // A film draws hundreds of frames of one size: its canvas is cleared and drawn over, where
    // a new one each time cost more in fresh pages than the drawing itself.
    const bool reusable = out->surface() != nullptr && out->width() == spec.width && out->height() == spec.height &&
                          cairo_surface_get_reference_count(out->surface()) == 1;
    if (reusable) {
        cairo_t* clear = cairo_create(out->surface());
        cairo_set_operator(clear, CAIRO_OPERATOR_CLEAR);
        cairo_paint(clear);
        cairo_destroy(clear);
    } else {
        *out = Picture(spec.width, spec.height);
    }
    // Has to come before the context is made, as a surface in error would swallow the drawing
    // silently.
    if (cairo_surface_status(out->surface()) != CAIRO_STATUS_SUCCESS) {
        *error = where(spec) + "out of memory";
        return false;
    }
    cairo_t* cr = cairo_create(out->surface());
    const bool drawn = drawSource(spec, index, sources, cr, error);
    cairo_destroy(cr);
    cairo_surface_flush(out->surface());
    return drawn;
}

bool drawVector(const FrameSpec& spec, int index, const Sources& sources, std::string* svg, std::string* error)
{
    svg->clear();
    cairo_surface_t* surface = cairo_svg_surface_create_for_stream(appendBytes, svg, spec.width, spec.height);
    cairo_svg_surface_restrict_to_version(surface, CAIRO_SVG_VERSION_1_1);
    // Sizes in pixels, so the document's size is the canvas's without a unit conversion.
    cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
    cairo_t* cr = cairo_create(surface);
    const bool drawn = drawSource(spec, index, sources, cr, error);
    cairo_destroy(cr);
    // Finishing writes out the rest of the document, so the status is read after it and `svg` is
    // complete only from here on.
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    // When the drawing itself failed, its own message in *error is kept.
    if (drawn && status != CAIRO_STATUS_SUCCESS) {
        *error = where(spec) + "cannot write SVG (" + cairo_status_to_string(status) + ")";
        return false;
    }
    return drawn;
}

// Leaves a file that already holds these bytes untouched, so its modification time stays. A
// missing or unreadable file counts as changed.
bool writeIfChanged(const std::string& path, const std::string& bytes, std::string* error)
{
    {
        std::ifstream existing(path, std::ios::binary);
        if (existing) {
            const std::string old((std::istreambuf_iterator<char>(existing)), std::istreambuf_iterator<char>());
            if (old == bytes)
                return true;
        }
    }
    // With `ec`, a folder that cannot be made does not throw; the write below then reports the
    // failure.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (!engine::AtomicFileWriter::write(path, bytes.data(), bytes.size())) {
        *error = path + ": cannot write (" + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

} // namespace art
