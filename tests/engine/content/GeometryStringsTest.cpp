/*
 * Checks the parsers that turn brace text into points, sizes and rectangles, and the parser that
 * reads cap insets from the marker pixels of nine-patch images. Malformed text or unsuitable
 * images give zero values rather than errors, so most cases pair an input with either its numbers
 * or zero. The content scale belongs to the shared Director and divides the insets, so a test that
 * changes it also restores it.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/content/GeometryStrings.h"
#include "engine/content/Image.h"
#include "engine/content/NinePatchImageParser.h"
#include "engine/core/Director.h"

using namespace engine;

TEST(GeometryStrings, PointsAndSizesNeedExactlyTwoPiecesInTheFirstBraces)
{
    struct Case {
        const char* text;
        Vec2 expected;
    };
    // What counts is the text between the first '{' and the first '}'. It must split into exactly
    // two non-empty pieces: "{1,2,3}" has three and "{1,}" has an empty one. In "{{1,2}}" that
    // text is "{1,2", whose second brace spoils it, and in "}{1,2}" the closing brace comes too
    // early. Zero is also a valid value, so a caller cannot tell failure from "{0,0}".
    const Case cases[] = {
        {"{3,4}", {3, 4}},       {"{ 1.5 , -2 }", {1.5f, -2}}, {"xy{5,6}tail", {5, 6}},
        {"{1,2,3}", {0, 0}},     {"{,2}", {0, 0}},             {"{1,}", {0, 0}},
        {"{}", {0, 0}},          {"1,2", {0, 0}},              {"{{1,2}}", {0, 0}},
        {"}{1,2}", {0, 0}},      {"", {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(pointFromText(c.text), c.expected);
        const Size size = sizeFromText(c.text);
        EXPECT_EQ(size.width, c.expected.x);
        EXPECT_EQ(size.height, c.expected.y);
    }
    // Digits past the seventh after the point are dropped before conversion.
    EXPECT_FLOAT_EQ(sizeFromText("{0.123456789,2}").width, 0.1234567f);
}

TEST(GeometryStrings, RectsNeedThreeClosingBraces)
{
    EXPECT_EQ(rectFromText("{{10,20},{30,40}}"), Rect(10, 20, 30, 40));
    EXPECT_EQ(rectFromText("{{10,20},{30,40}"), Rect::ZERO);
    EXPECT_EQ(rectFromText("{10,20,30,40}"), Rect::ZERO);
    // This text has its three closing braces but lacks the comma between the two halves, which is
    // refused as well.
    EXPECT_EQ(rectFromText("{{10,20}{30,40}}"), Rect::ZERO);
    EXPECT_EQ(rectFromText(""), Rect::ZERO);
}

TEST(NinePatchImageParser, RecognisesNinePatchNames)
{
    EXPECT_TRUE(NinePatchImageParser::isNinePatchImage("button.9.png"));
    // The suffix alone is not enough, a name must precede it; the comparison also respects case.
    EXPECT_FALSE(NinePatchImageParser::isNinePatchImage(".9.png"));
    EXPECT_FALSE(NinePatchImageParser::isNinePatchImage("button.9.PNG"));
    EXPECT_FALSE(NinePatchImageParser::isNinePatchImage("button.png"));
}

namespace {

// A width x height RGBA image, transparent except for the alphas set on its top row and its
// left column.
struct MarkedImage {
    MarkedImage(int width, int height, const std::string& topRow, const std::string& leftColumn)
    {
        std::string pixels(std::size_t(width) * height * 4, '\0');
        for (std::size_t x = 0; x < topRow.size(); ++x) {
            pixels[x * 4 + 3] = topRow[x] == '#' ? char(255) : 0;
        }
        for (std::size_t y = 0; y < leftColumn.size(); ++y) {
            pixels[y * width * 4 + 3] = leftColumn[y] == '#' ? char(255) : 0;
        }
        image.initWithRawData(reinterpret_cast<const unsigned char*>(pixels.data()),
                              int64_t(pixels.size()), width, height, 8, false);
    }
    Image image;
};

}  // namespace

TEST(NinePatchImageParser, ReadsTheMarkersOfAnUnrotatedFrame)
{
    MarkedImage marked(10, 10, "..###.....", "...##.....");
    NinePatchImageParser parser(&marked.image, Rect(0, 0, 10, 10), false);
    // The top row is opaque at x 2 to 4, giving start 2 and width 3; the left column at y 3 to 4,
    // giving start 3 and height 2.
    EXPECT_EQ(parser.parseCapInsets(), Rect(2, 3, 3, 2));

    Director::getInstance()->setContentScaleFactor(2.0f);
    // The scale is read on each parse, so the same parser now returns every value halved.
    EXPECT_EQ(parser.parseCapInsets(), Rect(1, 1.5f, 1.5f, 1));
    Director::getInstance()->setContentScaleFactor(1.0f);

    MarkedImage blank(4, 4, "", "");
    parser.setFrameInfo(&blank.image, Rect(0, 0, 4, 4), false);
    EXPECT_EQ(parser.parseCapInsets(), Rect::ZERO);
}

TEST(NinePatchImageParser, StaysInsideTheImage)
{
    // The marker runs to the right edge; the position after it is outside the image.
    MarkedImage edge(4, 4, "..##", "");
    NinePatchImageParser parser(&edge.image, Rect(0, 0, 4, 4), false);
    EXPECT_EQ(parser.parseCapInsets().size.width, 2.0f);
    // A frame lying partly outside the image reads nothing past the pixel data.
    parser.setFrameInfo(&edge.image, Rect(2, 3, 40, 40), true);
    // Nothing is compared here: the call only has to finish with a frame that reaches far beyond
    // the 4 x 4 image.
    parser.parseCapInsets();
}

TEST(NinePatchImageParser, ImagesOtherThanRgbaGiveZeroInsets)
{
    const unsigned char rgb[] = {0xFF, 0xD8};
    Image jpegLike;
    // Two bytes cannot hold a picture, so the load result is ignored; the parser simply gets an
    // image without RGBA pixels.
    jpegLike.initWithImageData(rgb, 2);
    NinePatchImageParser parser(&jpegLike, Rect(0, 0, 4, 4), false);
    EXPECT_EQ(parser.parseCapInsets(), Rect::ZERO);
    NinePatchImageParser empty;
    EXPECT_EQ(empty.parseCapInsets(), Rect::ZERO);
}
