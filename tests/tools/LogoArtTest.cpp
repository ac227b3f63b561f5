/*
 * Checks the drawn logo and icons by rendering them into memory and reading the pixels back
 * through cairo. The logo tests draw one part at a time with drawLogo, then sum its alpha with
 * logoInk or compare two pictures byte by byte. The icon tests build a square spec with
 * appIconSpec and turn the SVG text from drawVector into pixels with renderSvgDocument, so that
 * pixelAt reads it like any other picture. A surface has to be flushed before its bytes are read.
 */
#include <gtest/gtest.h>

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <set>
#include <string>

#include "tools/art/Manifest.h"
#include "tools/art/Picture.h"

namespace tilvan::test {
namespace {

constexpr int kLogoCanvasWidth = 480;
constexpr int kLogoCanvasHeight = 160;

// Frame `frame` of the launch series, or with frame < 0 the resting picture drawn on its own.
art::Picture drawLogo(const std::string& part, int frame)
{
    // A negative frame asks for a single picture at index 0; 0 to 99 pick one of a series of 100.
    // The canvas is the same either way, which sameLogoPixels relies on when it compares the two.
    art::FrameSpec spec;
    spec.name = frame < 0 ? "logo.png" : "logo-%03d.png";
    spec.width = kLogoCanvasWidth;
    spec.height = kLogoCanvasHeight;
    spec.count = frame < 0 ? 1 : 100;
    spec.source.kind = art::Source::Kind::Draw;
    spec.source.name = "tilvan-logo";
    spec.source.params.set("part", part);
    art::Picture picture;
    std::string error;
    // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function returning
    // void. On failure the caller still gets a picture.
    EXPECT_TRUE(art::drawFrame(spec, frame < 0 ? 0 : frame, art::Sources{}, &picture, &error)) << error;
    return picture;
}

// How much of the canvas is covered, summed over the alpha channel.
std::uint64_t logoInk(const art::Picture& picture)
{
    cairo_surface_t* surface = picture.surface();
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::uint64_t sum = 0;
    // Rows are stepped by the stride in bytes, which cairo may make longer than width * 4. The
    // shift keeps the top byte of each 32-bit pixel, its alpha; a fully opaque canvas would sum to
    // 480 * 160 * 255 = 19584000.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            sum += reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] >> 24;
    return sum;
}

// Both pictures must have the same size and pixel format: the bounds and the stride are taken from
// a alone and index b as well. Padding at the end of a row is not compared.
bool sameLogoPixels(const art::Picture& a, const art::Picture& b)
{
    cairo_surface_flush(a.surface());
    cairo_surface_flush(b.surface());
    const int stride = cairo_image_surface_get_stride(a.surface());
    const unsigned char* pa = cairo_image_surface_get_data(a.surface());
    const unsigned char* pb = cairo_image_surface_get_data(b.surface());
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width() * 4; ++x)
            if (pa[y * stride + x] != pb[y * stride + x])
                return false;
    return true;
}

TEST(LogoArt, TheLastLaunchFramesAreTheRestingLogo)
{
    for (const char* part : {"word", "dot"}) {
        const art::Picture resting = drawLogo(part, -1);
        // Without this check two blank pictures would compare equal and the test would pass with
        // nothing drawn.
        EXPECT_GT(logoInk(resting), 0u) << part;
        for (int frame : {90, 95, 99})
            EXPECT_TRUE(sameLogoPixels(drawLogo(part, frame), resting)) << part << " frame " << frame;
    }
}

TEST(LogoArt, StrokesArriveOneByOneAndTheFullStopComesLast)
{
    // Each stroke has landed by its frame and the word only ever gains ink until it rests.
    std::uint64_t previous = logoInk(drawLogo("word", 1));
    EXPECT_GT(previous, 0u) << "the first stroke lands on frame 1";
    // Each landing is sampled six frames later: 6 at frame 12, 65 at frame 71. Every sample must
    // have more ink than the one before it, so the list has to stay in ascending order.
    for (int landing : {6, 10, 14, 19, 23, 30, 34, 38, 41, 46, 50, 54, 60, 65}) {
        const std::uint64_t ink = logoInk(drawLogo("word", landing + 6));
        EXPECT_GT(ink, previous) << "by frame " << landing + 6;
        previous = ink;
    }
    EXPECT_EQ(logoInk(drawLogo("dot", 0)), 0u);
    EXPECT_EQ(logoInk(drawLogo("dot", 60)), 0u) << "the full stop waits for the letters";
    EXPECT_GT(logoInk(drawLogo("dot", 70)), 0u);
}

art::FrameSpec appIconSpec(int side, const char* name, const char* painter = "tilvan-icon")
{
    art::FrameSpec spec;
    spec.name = name;
    spec.width = side;
    spec.height = side;
    spec.source.kind = art::Source::Kind::Draw;
    spec.source.name = painter;
    return spec;
}

// An SVG document drawn by librsvg, as the desktop draws the scalable icon.
art::Picture renderSvgDocument(const std::string& svg, int side)
{
    art::Picture picture(side, side);
    RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), nullptr);
    EXPECT_NE(handle, nullptr);
    if (handle != nullptr) {
        cairo_t* cr = cairo_create(picture.surface());
        // The document is scaled to fit this viewport, so an icon specified at 16 fills a picture
        // of 64. If the handle is null, the failure is recorded and the picture is returned
        // without the drawing.
        const RsvgRectangle viewport{0, 0, static_cast<double>(side), static_cast<double>(side)};
        EXPECT_TRUE(rsvg_handle_render_document(handle, cr, &viewport, nullptr));
        cairo_destroy(cr);
        g_object_unref(handle);
    }
    cairo_surface_flush(picture.surface());
    return picture;
}

// The pixel is a 0xAARRGGBB word with premultiplied colour, so an opaque pixel can be compared
// directly with a plain colour such as 0xff006992. The caller flushes the surface first and keeps
// x and y inside the picture; neither is checked here.
std::uint32_t pixelAt(const art::Picture& picture, int x, int y)
{
    const unsigned char* data = cairo_image_surface_get_data(picture.surface());
    return reinterpret_cast<const std::uint32_t*>(data + y * cairo_image_surface_get_stride(picture.surface()))[x];
}

// The application icon: the menu's backdrop colour round the wordmark's white t and yellow full
// stop, the corners clear; its scalable SVG draws the same picture.
TEST(LogoArt, AppIconAndItsScalableFormDrawTheSamePicture)
{
    constexpr int kSide = 64;
    art::Picture icon;
    std::string error;
    ASSERT_TRUE(art::drawFrame(appIconSpec(kSide, "icon.png"), 0, art::Sources{}, &icon, &error)) << error;
    cairo_surface_flush(icon.surface());
    EXPECT_EQ(pixelAt(icon, 0, 0) >> 24, 0u) << "rounded corner";
    EXPECT_EQ(pixelAt(icon, kSide / 2, 8), 0xff006992u) << "backdrop";
    int white = 0;
    int yellow = 0;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // An exact match counts solid pixels and leaves out the blended ones along edges. The
            // floors below work out as 4096 / 20 = 204 white and 4096 / 100 = 40 yellow pixels.
            white += pixelAt(icon, x, y) == 0xffffffffu;
            yellow += pixelAt(icon, x, y) == 0xffffcb3cu;
        }
    }
    EXPECT_GT(white, kSide * kSide / 20) << "the t";
    EXPECT_GT(yellow, kSide * kSide / 100) << "the full stop";

    std::string svg;
    ASSERT_TRUE(art::drawVector(appIconSpec(kSide, "icon.svg"), 0, art::Sources{}, &svg, &error)) << error;
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test.
    ASSERT_EQ(svg.rfind("<?xml", 0), 0u);
    const art::Picture scalable = renderSvgDocument(svg, kSide);
    long difference = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            for (int shift : {0, 8, 16, 24})
                difference += std::abs(static_cast<int>(pixelAt(icon, x, y) >> shift & 0xff) -
                                       static_cast<int>(pixelAt(scalable, x, y) >> shift & 0xff));
    // There are 64 * 64 * 4 = 16384 channel values and the division drops the remainder, so a
    // total of up to 32767 still passes as 1. That leaves room for edges the two renderers blend
    // slightly differently.
    EXPECT_LT(difference / (kSide * kSide * 4), 2) << "mean difference per channel";
}

// The symbolic icon as a desktop draws it: filled shapes only, since desktops recolour the fills
// and would leave a stroke in the file's own colour; all of one colour, and a shape in each
// quarter of the board.
TEST(LogoArt, SymbolicIconIsFourFilledShapesOfOneColour)
{
    constexpr int kSide = 64;
    std::string svg;
    std::string error;
    ASSERT_TRUE(art::drawVector(appIconSpec(16, "icon-symbolic.svg", "tilvan-symbolic"), 0, art::Sources{}, &svg,
                                &error))
        << error;
    EXPECT_FALSE(std::regex_search(svg, std::regex("stroke:(?!none)"))) << svg;
    EXPECT_EQ(svg.find("<image"), std::string::npos) << "a picture in place of vectors";
    const art::Picture drawn = renderSvgDocument(svg, kSide);
    std::set<std::uint32_t> solidColours;
    std::array<int, 4> inkByQuarter{};
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const std::uint32_t pixel = pixelAt(drawn, x, y);
            // Partly covered edge pixels are premultiplied, so their words differ even when the
            // fill is the same; only fully opaque pixels can show that there is one colour.
            if (pixel >> 24 == 0xff)
                solidColours.insert(pixel);
            // Quarters are numbered 0 and 1 along the top, 2 and 3 along the bottom: x = 40, y =
            // 10 gives 0 + 1, the top right.
            if (pixel >> 24 != 0)
                ++inkByQuarter[(y < kSide / 2 ? 0 : 2) + (x < kSide / 2 ? 0 : 1)];
        }
    }
    EXPECT_EQ(solidColours, std::set<std::uint32_t>{0xff2e3436u});
    // A quarter holds 1024 pixels, and more than 204 of them, about a fifth, must have some ink.
    for (int quarter = 0; quarter < 4; ++quarter)
        EXPECT_GT(inkByQuarter[quarter], kSide * kSide / 4 / 5) << "quarter " << quarter;
    EXPECT_EQ(pixelAt(drawn, kSide / 2, kSide / 2) >> 24, 0u) << "the gap between the tiles";
}

} // namespace
} // namespace tilvan::test
