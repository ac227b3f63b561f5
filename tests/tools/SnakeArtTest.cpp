/*
 * Draws frames of the snake with the art tool's own painters and examines their pixels, so that
 * the art joins the line the game draws and its poses show what they should. The helpers build a
 * frame description in code, have art::drawFrame paint it in memory, and wrap the picture in
 * SnakeFrame, whose pixel readers the tests share. Positions are worked out from the constants
 * below, which have to agree with the numbers the game uses.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/art/Manifest.h"
#include "tools/art/Picture.h"

namespace tilvan::test {
namespace {

// The numbers the game's line is drawn by: the art must meet it there.
constexpr double kSnakeHangX = 0.638;
// A fraction of the body width, for the head as well: 0.067 * 480 gives a radius of 32.16 pixels
// in both pictures.
constexpr double kSnakeLineRadius = 0.067;
constexpr int kSnakeBodyWidth = 480;
constexpr int kSnakeBodyHeight = 440;
constexpr int kSnakeHeadSide = 320;

struct SnakeFrame {
    art::Picture picture;

    std::uint32_t alpha(int x, int y) const
    {
        // Cairo may hold back drawing, so the surface is flushed before its memory is read
        // directly.
        cairo_surface_t* surface = picture.surface();
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        // The stride is in bytes, so the row offset is added before the cast to 32-bit pixels.
        // Alpha is the top byte of the pixel.
        return reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] >> 24;
    }
    // Does not flush: the mouth count calls alpha on the same pixel first, which does. Cairo
    // stores colour multiplied by alpha, so a transparent pixel reads as red 0.
    std::uint32_t red(int x, int y) const
    {
        const unsigned char* data = cairo_image_surface_get_data(picture.surface());
        const int stride = cairo_image_surface_get_stride(picture.surface());
        return (reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] >> 16) & 0xff;
    }
    // The first and last covered columns of a row; -1, -1 for an empty row.
    std::pair<int, int> span(int y) const
    {
        int first = -1;
        int last = -1;
        for (int x = 0; x < picture.width(); ++x)
            if (alpha(x, y) > 128) {
                // Set once per row while last keeps moving, so gaps inside the row are not
                // noticed. Edge pixels with alpha of 128 or less do not count as covered.
                first = first < 0 ? x : first;
                last = x;
            }
        return {first, last};
    }
    // Uses the threshold of span, so a frame with only faint pixels counts as empty.
    bool empty() const
    {
        for (int y = 0; y < picture.height(); ++y)
            if (span(y).first >= 0)
                return false;
        return true;
    }
};

SnakeFrame drawSnake(const std::string& painter, const std::string& pose, int number, int width, int height)
{
    art::FrameSpec spec;
    spec.name = "snake.png";
    spec.width = width;
    spec.height = height;
    spec.source.kind = art::Source::Kind::Draw;
    spec.source.name = painter;
    spec.source.params.set("pose", pose);
    spec.source.params.set("first", std::to_string(number));
    // Passed for the head too, whose neck is tested against a line radius taken from the body
    // width, not from the head's own side.
    spec.source.params.set("body", std::to_string(kSnakeBodyWidth));
    SnakeFrame frame;
    std::string error;
    EXPECT_TRUE(art::drawFrame(spec, 0, art::Sources{}, &frame.picture, &error)) << error;
    return frame;
}

SnakeFrame snakeBody(const std::string& pose, int number)
{
    return drawSnake("snake-body", pose, number, kSnakeBodyWidth, kSnakeBodyHeight);
}

SnakeFrame snakeHead(const std::string& pose, int number)
{
    return drawSnake("snake-head", pose, number, kSnakeHeadSide, kSnakeHeadSide);
}

TEST(SnakeArt, LineMeetsNeckAndTailWhereTheGameDrawsIt)
{
    // The numbers come to hang 306.24, radius 32.16, tailX 159.36 and tailY 261.07, so the neck
    // should cover columns from about 274 to 338.
    const double hang = kSnakeHangX * kSnakeBodyWidth;
    const double radius = kSnakeLineRadius * kSnakeBodyWidth;
    const double tailX = hang - 0.306 * kSnakeBodyWidth;
    const double tailY = 0.5933333 * kSnakeBodyHeight;

    const SnakeFrame resting = snakeBody("enter", 24);
    const auto neck = resting.span(0);
    EXPECT_NEAR(neck.first, hang - radius, 1.5);
    EXPECT_NEAR(neck.second, hang + radius, 1.5);
    // The tail ends at the exit line's foot, with nothing of the body above it there.
    EXPECT_GT(resting.alpha(static_cast<int>(tailX), static_cast<int>(tailY) + 4), 200u);
    // Column 159, row 225: three pixels above the top of a line centred on the tail.
    EXPECT_EQ(resting.alpha(static_cast<int>(tailX), static_cast<int>(tailY - radius) - 3), 0u);

    // The exit's first frame carries the tail's line up to the top edge, a line's width wide.
    const SnakeFrame leaving = snakeBody("exit", 7);
    // Rows 0, 130 and 259, from the top edge to just above the tail's centre.
    for (int y : {0, static_cast<int>(tailY / 2), static_cast<int>(tailY) - 2}) {
        SCOPED_TRACE(y);
        for (double x : {tailX - radius + 2, tailX, tailX + radius - 2})
            EXPECT_GT(leaving.alpha(static_cast<int>(x), y), 200u) << x;
        // Two pixels beyond either edge, columns 125 and 193, must be wholly clear, which bounds
        // the width that the loop above only shows to be filled.
        for (double x : {tailX - radius - 2, tailX + radius + 2})
            EXPECT_EQ(leaving.alpha(static_cast<int>(x), y), 0u) << x;
    }

    const SnakeFrame head = snakeHead("talk", 0);
    const auto headNeck = head.span(0);
    EXPECT_NEAR(headNeck.first, kSnakeHangX * kSnakeHeadSide - radius, 1.5);
    EXPECT_NEAR(headNeck.second, kSnakeHangX * kSnakeHeadSide + radius, 1.5);
}

// Tests both sides of each boundary: enter is empty at 0 but not at 1, exit at 23 but not at 22.
TEST(SnakeArt, AwayFramesAreEmptyAndTheOthersAreNot)
{
    EXPECT_TRUE(snakeBody("enter", 0).empty());
    EXPECT_TRUE(snakeBody("exit", 23).empty());
    EXPECT_FALSE(snakeBody("enter", 1).empty());
    EXPECT_FALSE(snakeBody("exit", 22).empty());
    EXPECT_FALSE(snakeHead("pop-in", 0).empty());
}

TEST(SnakeArt, MouthOpensWidestOnTheBlipFrames)
{
    // Dark pixels under the eyes: the open mouth.
    auto mouth = [](const SnakeFrame& frame) {
        int dark = 0;
        // Starts at row 213 of 320, leaving out the dark eyes. The alpha test keeps the
        // transparent background, which also reads as dark, out of the count.
        for (int y = kSnakeHeadSide * 2 / 3; y < kSnakeHeadSide; ++y)
            for (int x = 0; x < kSnakeHeadSide; ++x)
                dark += frame.alpha(x, y) > 200 && frame.red(x, y) < 60 ? 1 : 0;
        return dark;
    };
    std::vector<int> sizes;
    for (int n = 0; n <= 16; ++n)
        sizes.push_back(mouth(snakeHead("talk", n)));
    const int widest = *std::max_element(sizes.begin(), sizes.end());
    for (int n = 0; n <= 16; ++n) {
        const bool blip = n == 1 || n == 5 || n == 10 || n == 15;
        // Blip frames must tie exactly for the maximum, while the others stay below nine tenths of
        // it. With no mouth at all widest would be 0, and the strict comparison would fail.
        if (blip)
            EXPECT_EQ(sizes[static_cast<size_t>(n)], widest) << n;
        else
            EXPECT_LT(sizes[static_cast<size_t>(n)], widest * 0.9) << n;
    }
    // The outro ends, and the intro starts, on the closed mouth the head rests with.
    EXPECT_EQ(mouth(snakeHead("talk-outro", 5)), mouth(snakeHead("talk-intro", 0)));
    EXPECT_LT(mouth(snakeHead("talk-intro", 0)), widest / 3);
}

} // namespace
} // namespace tilvan::test
