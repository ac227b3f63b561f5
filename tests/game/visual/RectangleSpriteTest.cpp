/*
 * Draws rectangles and a gradient into small frames and checks the pixels that come back, counted
 * over the frame or probed at chosen points. In the rectangle tests whatever is not covered reads
 * as blue, or as black where the test calls drawFrame with its own clear colour. Patterns come
 * from TGA pictures that writeTga puts in a temporary folder just before the rectangle loads them.
 * The hole tests compare two drawings, with and without the hole or kept and freshly built, so
 * they do not depend on exact blended values.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "game/visual/GradientRect.h"
#include "game/visual/RectangleSprite.h"
#include "tests/engine/content/gl/DirectorFrameFixture.h"
#include "tests/support/BuiltArtFrame.h"
#include "tests/support/TempDir.h"

namespace engine::test {
namespace {

// An uncompressed 32-bit TGA, top row first.
void writeTga(const std::string& path, int width, int height, const std::function<Pixel(int, int)>& at)
{
    // Width and height are stored low byte first, so a 64-pixel side becomes the bytes 64, 0.
    std::vector<uint8_t> bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                  static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8),
                                  static_cast<uint8_t>(height), static_cast<uint8_t>(height >> 8), 32, 0x28};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Pixel p = at(x, y);
            // Pixels are red, green, blue, alpha in memory but blue, green, red, alpha in the
            // file: a red pixel 255, 0, 0, 255 is written as 0, 0, 255, 255.
            bytes.insert(bytes.end(), {p[2], p[1], p[0], p[3]});
        }
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // picture can be loaded as soon as the function returns.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
}

class RectangleSpriteTest : public BuiltArtFrameTest<400, 160> {};

TEST_F(RectangleSpriteTest, AWhiteBlockCentredOnItsPositionTintedByTheNode)
{
    RectangleSprite* block = RectangleSprite::create(Size(100, 40));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->getContentSize(), Size(100, 40));
    block->setPosition(200, 80);
    Frame frame = draw({block});
    EXPECT_EQ(frame.countInside(kWhite, 0, 0, 400, 160), 100 * 40);
    // Half of 100 x 40 on either side of (200, 80) gives columns 150 to 249 and rows 60 to 99.
    // Column 149 and row 100 are therefore the first ones outside.
    EXPECT_EQ(frame.fromBottom(150, 60), kWhite);
    EXPECT_EQ(frame.fromBottom(249, 99), kWhite);
    EXPECT_EQ(frame.fromBottom(149, 80), kBlue);
    EXPECT_EQ(frame.fromBottom(200, 100), kBlue);

    // The block's white is multiplied by the node's colour, so the same 4000 pixels turn black.
    // The blue background adds none to the count.
    block->setColor(Color3B(0, 0, 0));
    frame = draw({block});
    EXPECT_EQ(frame.count(kBlack), 100 * 40);
}

TEST_F(RectangleSpriteTest, OffsetsMoveTheQuadFromWhereItStarted)
{
    RectangleSprite* block = RectangleSprite::create(Size(100, 40));
    ASSERT_NE(block, nullptr);
    block->setPosition(200, 80);
    block->offsetQuad(10, 0);
    // The second call replaces the first instead of adding to it: the left edge goes from 150 to
    // 160, where a running sum would put it at 170. The node's own position does not change.
    block->offsetQuad(10, 0);
    const Frame frame = draw({block});
    EXPECT_EQ(frame.fromBottom(159, 80), kBlue);
    EXPECT_EQ(frame.fromBottom(160, 80), kWhite);
    EXPECT_EQ(frame.fromBottom(259, 80), kWhite);
    EXPECT_EQ(frame.fromBottom(260, 80), kBlue);
    EXPECT_EQ(block->getPosition(), Vec2(200, 80));
}

TEST_F(RectangleSpriteTest, APatternRepeatsAtItsScale)
{
    tilvan::test::TempDir folder;
    const std::string file = folder / "stripes.tga";
    // A 64-pixel tile: a red band over its first 16 columns, green after.
    writeTga(file, 64, 64, [](int x, int) { return x < 16 ? Pixel{255, 0, 0, 255} : Pixel{0, 255, 0, 255}; });
    // The size asked for is the size on screen. The texture rectangle is that size divided by the
    // scale, 320 / 0.5 = 640 by 128 / 0.5 = 256, and the node's scale of 0.5 brings it back.
    RectangleSprite* pattern = RectangleSprite::createWithFile(file.c_str(), Size(320, 128), 0.5f);
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(pattern->getTextureRect().size, Size(640, 256));
    EXPECT_EQ(pattern->getScale(), 0.5f);
    pattern->setPosition(200, 80);
    const Frame frame = draw({pattern});
    // A band is counted at its first red pixel only, as it stays about 8 pixels wide on screen. A
    // tile takes 64 x 0.5 = 32 pixels, so 320 pixels hold 10 bands. The colour limits leave room
    // for texture filtering at the band edges.
    int bands = 0;
    bool inBand = false;
    for (int x = 0; x < 400; ++x) {
        const Pixel p = frame.fromBottom(x, 80);
        const bool red = p[0] > 200 && p[1] < 60;
        bands += red && !inBand ? 1 : 0;
        inBand = red;
    }
    EXPECT_EQ(bands, 10);
}

// Without its picture a rectangle keeps its size and place for whatever is laid out by it, and
// draws nothing.
TEST_F(RectangleSpriteTest, AMissingTextureLeavesTheRectangleItsSizeAndDrawsNothing)
{
    // The cast gives both list elements the type const char*; a bare nullptr has a type of its own
    // and the list would not compile.
    for (const char* file : {"no-such-pattern.png", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(file != nullptr ? file : "no name");
        RectangleSprite* rectangle = RectangleSprite::createWithFile(file, Size(100, 40), 1.0f);
        ASSERT_NE(rectangle, nullptr);
        EXPECT_EQ(rectangle->getContentSize(), Size(100, 40));
        // Red would stand out from the blue background if anything were drawn in place of the
        // picture.
        rectangle->setColor(Color3B::RED);
        rectangle->setPosition(200, 50);
        const Frame frame = draw({rectangle});
        EXPECT_EQ(frame.count(kBlue), 400 * 160);
    }
}

// The bands around a hole meet a rectangle drawn into the hole at the same coordinates without
// a seam or an overlap, wherever the edges fall within a pixel: drawn at half strength, a pixel
// drawn twice or left out reads back other than one drawn once.
TEST_F(RectangleSpriteTest, AHoleIsLeftForWhatFillsItExactly)
{
    // Edges on whole pixels, on half pixels and on uneven fractions, then holes that stick out
    // past the lower left and the upper right of the 400 x 160 rectangle.
    const Rect holes[] = {Rect(100, 40, 120, 60), Rect(100.5f, 40.5f, 120, 60), Rect(100.25f, 39.75f, 120.3f, 60.6f),
        Rect(-20, -20, 140, 100), Rect(300, 100, 200, 200)};
    for (const Rect& hole : holes) {
        SCOPED_TRACE(testing::Message() << hole.origin.x << "," << hole.origin.y << " " << hole.size.width << "x"
                                        << hole.size.height);
        RectangleSprite* around = RectangleSprite::create(Size(400, 160));
        RectangleSprite* inside = RectangleSprite::create(hole.size);
        ASSERT_NE(around, nullptr);
        ASSERT_NE(inside, nullptr);
        for (RectangleSprite* half : {around, inside}) {
            half->setAnchorPoint(Vec2(0, 0));
            half->setColor(Color3B::RED);
            // Over black, one layer at 128 of 255 reads about 128 in red, two layers about 192 and
            // none 0, so a seam or an overlap cannot pass for a single layer.
            half->setOpacity(128);
        }
        around->setHole(hole);
        inside->setPosition(hole.origin);
        const Frame both = drawFrame(
            [&](Renderer* renderer) {
                for (Node* node : {static_cast<Node*>(around), static_cast<Node*>(inside)})
                    node->visit(renderer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
            },
            Color4F(0, 0, 0, 1));
        // An empty rectangle takes the hole away again, so the same node now gives the reference:
        // one unbroken layer over the whole frame.
        around->setHole(Rect());
        const Frame whole = drawFrame(
            [&](Renderer* renderer) { around->visit(renderer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY); },
            Color4F(0, 0, 0, 1));
        // The reference value is read back rather than computed, which keeps the comparison exact
        // whatever rounding the blending does. The range check makes sure that it really is a
        // single half-strength layer.
        const Pixel half = whole.fromBottom(0, 0);
        EXPECT_GT(half[0], 100);
        EXPECT_LT(half[0], 155);
        EXPECT_EQ(whole.count(half), 400 * 160);
        EXPECT_EQ(both.count(half), 400 * 160);
    }
}

// A patterned rectangle with a hole shows, around the hole, the pixels it shows without one.
TEST_F(RectangleSpriteTest, APatternAroundAHoleLiesWhereItWould)
{
    tilvan::test::TempDir folder;
    const std::string file = folder / "checks.tga";
    writeTga(file, 64, 64, [](int x, int y) {
        return (x / 8 + y / 8) % 2 == 0 ? Pixel{255, 0, 0, 255} : Pixel{0, 255, 0, 255};
    });
    RectangleSprite* pattern = RectangleSprite::createWithFile(file.c_str(), Size(320, 128), 0.5f);
    ASSERT_NE(pattern, nullptr);
    pattern->setPosition(200, 80);
    const Frame whole = draw({pattern});
    // In the quad's own coordinates, which the node's scale of 0.5 halves on screen.
    pattern->setHole(Rect(100.5f, 60, 300, 101));
    const Frame holed = draw({pattern});
    // The quad starts on screen at 200 - 160 = 40 and 80 - 64 = 16. Halved, the hole starts 50.25
    // and 30 further in and measures 150 x 50.5, so it spans x 90.25 to 240.25 and y 46 to 96.5.
    const int hx0 = 40 + 50, hy0 = 16 + 30;
    int differing = 0;
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 400; ++x) {
            // Only pixels wholly inside the hole must be blue. Column 90, column 240 and row 96
            // are cut by an edge and are left out of the comparison below.
            const bool inHole = x >= hx0 + 1 && x < hx0 + 150 && y >= hy0 && y < hy0 + 50;
            const Pixel p = holed.fromBottom(x, y);
            if (inHole)
                differing += p == kBlue ? 0 : 1;
            else if (x != hx0 && x != hx0 + 150 && y != hy0 + 50)
                differing += p == whole.fromBottom(x, y) ? 0 : 1;
        }
    EXPECT_EQ(differing, 0);
    // The 149 x 50 pixels checked above are not quite enough: some of the pixels along the cut
    // edges must have turned blue as well.
    EXPECT_GT(holed.count(kBlue), whole.count(kBlue) + 149 * 50);
}

// The bands are kept from frame to frame while nothing they are cut from changes: a hole moved,
// a colour or a size changed between two frames are drawn as a fresh rectangle draws them.
TEST_F(RectangleSpriteTest, TheBandsFollowTheHoleTheColourAndTheSizeFromFrameToFrame)
{
    // Builds the fresh rectangle to compare with, which has never been drawn and so has no bands
    // from an earlier frame.
    const auto made = [](const Size& size, const Color3B& colour, const Rect& hole) {
        RectangleSprite* rectangle = RectangleSprite::create(Size(400, 160));
        if (rectangle != nullptr) {
            rectangle->setAnchorPoint(Vec2(0, 0));
            rectangle->setContentSize(size);
            rectangle->setColor(colour);
            rectangle->setHole(hole);
        }
        return rectangle;
    };
    RectangleSprite* kept = made(Size(400, 160), Color3B::WHITE, Rect(100, 40, 120, 60));
    ASSERT_NE(kept, nullptr);
    // This first frame matters: without it the changes below would be made to a rectangle that has
    // no bands to keep yet.
    draw({kept});

    kept->setHole(Rect(150.5f, 20, 80, 90));
    const Frame moved = draw({kept});
    EXPECT_EQ(moved.bytes, draw({made(Size(400, 160), Color3B::WHITE, Rect(150.5f, 20, 80, 90))}).bytes);

    // The hole is not set again here, so it must survive the change of size and colour at its last
    // place.
    kept->setContentSize(Size(300, 150));
    kept->setColor(Color3B::RED);
    const Frame changed = draw({kept});
    const Frame expected = draw({made(Size(300, 150), Color3B::RED, Rect(150.5f, 20, 80, 90))});
    EXPECT_EQ(changed.bytes, expected.bytes);
    // Equal frames could both be wrong, so the blue area is worked out too: 64000 - 45000 outside
    // the rectangle plus 7200 in the hole, 26200 pixels.
    EXPECT_EQ(expected.count(kBlue), 400 * 160 - 300 * 150 + 80 * 90);
}

class GradientRectTest : public BuiltArtFrameTest<256, 64> {};

TEST_F(GradientRectTest, FadesFromTransparentAtTheBottomToOpaqueAtTheTop)
{
    auto* gradient = new GradientRect();
    ASSERT_TRUE(gradient->init(Size(200, 50), Color4B(255, 0, 0, 0), Color4B(255, 0, 0, 255)));
    gradient->autorelease();
    EXPECT_EQ(gradient->bottomColor, Color4F(1, 0, 0, 0));
    EXPECT_EQ(gradient->topColor, Color4F(1, 0, 0, 1));
    EXPECT_EQ(gradient->getTriangleCount(), 6);
    // Over black the red that reads back is the gradient's opacity. The middle of row 0 is 1 % of
    // the way up and that of row 49 is 99 %, hence limits near 0 and 255 rather than the exact
    // ends.
    const Frame frame = drawFrame(
        [gradient](Renderer* renderer) { gradient->visit(renderer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY); },
        Color4F(0, 0, 0, 1));
    const Pixel bottom = frame.fromBottom(100, 0);
    const Pixel top = frame.fromBottom(100, 49);
    EXPECT_LE(bottom[0], 8);
    EXPECT_GE(top[0], 247);
    EXPECT_EQ(top[1], 0);
    EXPECT_LT(frame.fromBottom(100, 12)[0], frame.fromBottom(100, 37)[0]);
    EXPECT_EQ(frame.fromBottom(100, 51), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(frame.fromBottom(201, 40), (Pixel{0, 0, 0, 255}));
}

}  // namespace
}  // namespace engine::test
