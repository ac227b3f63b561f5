// Textures of system-font text: the device's bitmap of the text, its lines placed by the
// definition's alignment, drawn at the content scale factor.
#include <gtest/gtest.h>

#include "engine/content/FontDefinition.h"
#include "engine/content/Texture2D.h"
#include "engine/core/Director.h"
#include "tests/engine/content/ContentTestSupport.h"

namespace engine::test {
namespace {

class Texture2DStringTest : public ContentTest {
protected:
    void TearDown() override
    {
        // The scale factor lives in the shared Director, and TearDown runs even when an ASSERT
        // ends a test early, so a factor of 2 cannot leak into the next test.
        Director::getInstance()->setContentScaleFactor(1.0f);
        ContentTest::TearDown();
    }

    static FontDefinition definition(TextHAlignment h, TextVAlignment v, const Size& box)
    {
        FontDefinition d;
        d.fontName = "DejaVu Sans";
        d.fontSize = 12;
        d.hAlignment = h;
        d.vAlignment = v;
        d.dimensions = box;
        return d;
    }

    // The box around the pixels with any coverage: left, top, right, bottom (exclusive).
    static std::vector<int> inkBox(const Upload& upload)
    {
        // Left and top start at the far edge and right and bottom at 0, so the first covered pixel
        // sets all four. A bitmap with no coverage gives back width, height, 0, 0.
        std::vector<int> box{static_cast<int>(upload.width), static_cast<int>(upload.height), 0, 0};
        for (std::size_t y = 0; y < upload.height; ++y) {
            for (std::size_t x = 0; x < upload.width; ++x) {
                // Four bytes a pixel with alpha last: in a bitmap 10 wide, pixel (2, 1) is read at
                // (1 * 10 + 2) * 4 + 3 = 51.
                if (upload.bytes[(y * upload.width + x) * 4 + 3] == 0)
                    continue;
                box[0] = std::min(box[0], static_cast<int>(x));
                box[1] = std::min(box[1], static_cast<int>(y));
                box[2] = std::max(box[2], static_cast<int>(x) + 1);
                box[3] = std::max(box[3], static_cast<int>(y) + 1);
            }
        }
        return box;
    }
};

TEST_F(Texture2DStringTest, TheBitmapHoldsTheTextAlignedLineByLine)
{
    // The bitmap is the text's own size; the horizontal alignment places the short first line.
    const Size box(200, 0);
    Texture2D left;
    ASSERT_TRUE(left.initWithString("a\nbbbbbb", definition(TextHAlignment::LEFT, TextVAlignment::TOP, box)));
    EXPECT_TRUE(left.hasPremultipliedAlpha());
    // A copy, so cutting its height below leaves the recorded upload alone. inkBox reads just the
    // rows that height allows, though the bytes of both lines are still there.
    Upload leftBitmap = recorded(&left)->uploads.back();
    const int width = static_cast<int>(leftBitmap.width);
    EXPECT_LT(width, 200);
    leftBitmap.height /= 2;  // the first line only
    // One letter against six: placed at the left, its ink ends before the middle of the bitmap.
    EXPECT_LT(inkBox(leftBitmap)[2], width / 2);

    Texture2D right;
    ASSERT_TRUE(right.initWithString("a\nbbbbbb", definition(TextHAlignment::RIGHT, TextVAlignment::BOTTOM, box)));
    Upload rightBitmap = recorded(&right)->uploads.back();
    EXPECT_EQ(static_cast<int>(rightBitmap.width), width);
    rightBitmap.height /= 2;
    EXPECT_GT(inkBox(rightBitmap)[0], width / 2);

    Texture2D nothing;
    EXPECT_FALSE(nothing.initWithString("", definition(TextHAlignment::LEFT, TextVAlignment::TOP, box)));
    EXPECT_FALSE(nothing.initWithString(nullptr, definition(TextHAlignment::LEFT, TextVAlignment::TOP, box)));
}

TEST_F(Texture2DStringTest, TheDefinitionIsInPointsAndTheBitmapInPixels)
{
    const FontDefinition d = definition(TextHAlignment::LEFT, TextVAlignment::TOP, Size(40, 30));
    Director::getInstance()->setContentScaleFactor(2.0f);
    Texture2D sharp;
    ASSERT_TRUE(sharp.initWithString("Hi", d));
    // Points are pixels divided by the scale factor, here 2.
    EXPECT_EQ(sharp.getContentSize(),
              Size(static_cast<float>(sharp.getPixelsWide()) / 2, static_cast<float>(sharp.getPixelsHigh()) / 2));

    Director::getInstance()->setContentScaleFactor(1.0f);
    // Size 12 in a 40 x 30 box at factor 2 asks for the same pixels as size 24 in an 80 x 60 box
    // at factor 1, so the two bitmaps must match byte for byte.
    FontDefinition doubled = d;
    doubled.fontSize = 24;
    doubled.dimensions = Size(80, 60);
    Texture2D plain;
    ASSERT_TRUE(plain.initWithString("Hi", doubled));
    EXPECT_EQ(plain.getPixelsWide(), sharp.getPixelsWide());
    EXPECT_EQ(plain.getPixelsHigh(), sharp.getPixelsHigh());
    EXPECT_EQ(recorded(&plain)->uploads.back().bytes, recorded(&sharp)->uploads.back().bytes);
}

}  // namespace
}  // namespace engine::test
