/*
 * Checks which PNG colour type encodePng picks for a picture, and which one the built sheets
 * carry. Small pictures are painted with cairo and encoded in memory, the sheets are read from the
 * resources folder, and both are judged by the same header byte.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tools/art/Picture.h"

namespace tilvan::test {
namespace {

// The colour type byte of a PNG's header chunk: 2 RGB, 4 grey with alpha, 6 RGBA.
int pngColourType(const std::string& png)
{
    // The signature, chunk length and chunk type take 16 bytes, then width and height 8 and bit
    // depth 1, which puts the colour type at 25. Shorter data gives -1, which matches no expected
    // type.
    return png.size() > 25 ? static_cast<unsigned char>(png[25]) : -1;
}

// The clear columns make the picture need an alpha channel even when alpha is 1, unlike opaque(),
// which covers all 12 pixels.
art::Picture filled(double red, double green, double blue, double alpha)
{
    art::Picture picture(4, 3);
    cairo_t* cr = cairo_create(picture.surface());
    cairo_set_source_rgba(cr, red, green, blue, alpha);
    cairo_rectangle(cr, 1, 0, 2, 3);  // a clear column on each side
    cairo_fill(cr);
    cairo_destroy(cr);
    return picture;
}

art::Picture opaque(double grey)
{
    art::Picture picture(4, 3);
    cairo_t* cr = cairo_create(picture.surface());
    cairo_set_source_rgb(cr, grey, grey, grey);
    cairo_paint(cr);
    cairo_destroy(cr);
    return picture;
}

TEST(Picture, GreyPicturesAreWrittenAsGreyWithAlphaAndColourAsRgba)
{
    // In the last case blue differs by 0.01, about 2.5 steps of 255, and that is already enough to
    // be written as colour.
    const struct {
        const char* what;
        art::Picture picture;
        int colourType;
    } cases[] = {
        {"white with alpha", filled(1, 1, 1, 0.4), 4},
        {"grey with opaque and clear pixels", filled(0.3, 0.3, 0.3, 1), 4},
        {"opaque grey keeps rgb", opaque(0.3), 2},
        {"fully clear", art::Picture(4, 3), 4},
        {"coloured with alpha", filled(1, 0.5, 0, 0.4), 6},
        {"nearly grey", filled(0.5, 0.5, 0.51, 1), 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string png;
        ASSERT_TRUE(c.picture.encodePng(&png));
        EXPECT_EQ(pngColourType(png), c.colourType);
    }
}

// The sheets of the four-in-a-row sweep are white strokes: built grey, held at half the bytes.
TEST(Picture, TheFourInARowSheetsAreBuiltGrey)
{
    for (const char* sheet : {"curve-1", "curve-2", "curve-3", "s-curve-1", "s-curve-2", "s-curve-3"}) {
        SCOPED_TRACE(sheet);
        std::ifstream in(std::string(TILVAN_RESOURCES_DIR) + "/" + sheet + ".png", std::ios::binary);
        ASSERT_TRUE(in) << "the resources are not built in " << TILVAN_RESOURCES_DIR;
        // The parentheses round the first iterator are needed: without them the line would declare
        // a function named png.
        const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(pngColourType(png), 4);
    }
}

} // namespace
} // namespace tilvan::test
