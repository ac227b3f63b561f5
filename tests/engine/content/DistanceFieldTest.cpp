#include "engine/content/DistanceField.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using engine::DistanceField;

std::unique_ptr<uint8_t[]> fieldOf(const uint8_t* bitmap, int w, int h)
{
    return std::unique_ptr<uint8_t[]>(DistanceField::make(bitmap, w, h));
}

TEST(DistanceFieldTest, FullPixelFallsOffSixteenLevelsPerPixel)
{
    const uint8_t full = 255;
    auto field = fieldOf(&full, 1, 1);
    ASSERT_TRUE(field);
    constexpr int w = 7;
    EXPECT_EQ(field[3 * w + 3], 136);
    // Straight left, right, above and below, going outward.
    for (int step = 1; step <= 3; ++step) {
        const int expected = 136 - 16 * step;
        EXPECT_EQ(field[3 * w + 3 - step], expected) << step;
        EXPECT_EQ(field[3 * w + 3 + step], expected) << step;
        EXPECT_EQ(field[(3 - step) * w + 3], expected) << step;
        EXPECT_EQ(field[(3 + step) * w + 3], expected) << step;
    }
}

TEST(DistanceFieldTest, EmptyBitmapGivesZeros)
{
    const uint8_t empty[4] = {};
    auto field = fieldOf(empty, 2, 2);
    ASSERT_TRUE(field);
    for (int i = 0; i < 8 * 8; ++i) {
        EXPECT_EQ(field[i], 0) << i;
    }
}

TEST(DistanceFieldTest, HalfCoveredColumnBetweenFullAndEmptyLiesOnTheEdge)
{
    // Columns: full, half, empty, over five rows.
    constexpr int w = 3, h = 5;
    uint8_t bitmap[w * h];
    for (int r = 0; r < h; ++r) {
        bitmap[r * w] = 255;
        bitmap[r * w + 1] = 128;
        bitmap[r * w + 2] = 0;
    }
    auto field = fieldOf(bitmap, w, h);
    ASSERT_TRUE(field);
    const int fw = w + 6;
    // The edge pixels of the inner rows, away from the top and bottom ends of the stripe, lie
    // on the edge; full pixels lie inside it and empty ones outside.
    for (int r = 1; r < h - 1; ++r) {
        const int edge = field[(3 + r) * fw + 3 + 1];
        EXPECT_EQ(edge, 128) << r;
        EXPECT_GT(field[(3 + r) * fw + 3], edge) << r;
        EXPECT_LT(field[(3 + r) * fw + 3 + 2], edge) << r;
    }

    // The gradient there points along x only.
    double img[fw * (h + 6)] = {};
    double gx[fw * (h + 6)] = {}, gy[fw * (h + 6)] = {};
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            img[(r + 3) * fw + c + 3] = bitmap[r * w + c] / 255.0;
        }
    }
    DistanceField::computeEdgeGradient(img, fw, h + 6, gx, gy);
    const int k = 5 * fw + 4;
    EXPECT_NEAR(std::abs(gx[k]), 1.0, 1e-9);
    EXPECT_NEAR(gy[k], 0.0, 1e-9);
}

TEST(DistanceFieldTest, RejectsSizesItCannotHold)
{
    const uint8_t pixel = 255;
    EXPECT_EQ(DistanceField::make(&pixel, 0, 1), nullptr);
    EXPECT_EQ(DistanceField::make(&pixel, 1, -1), nullptr);
    EXPECT_EQ(DistanceField::make(nullptr, 1, 1), nullptr);
}

} // namespace
