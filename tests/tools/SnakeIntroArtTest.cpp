/*
 * Draws frames of the "snake-intro" painter through art::drawFrame and checks them by reading
 * cairo's pixel memory directly. drawIntro turns a pose, a number and the optional shadow and step
 * into a one-frame spec; the pixel helpers reduce the result to values a test can compare. The
 * tests cover the coil's centre, the colour and opacity of shadows, the empty canvas late in the
 * roll-out, and the pictures repeated under a step.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tools/art/Manifest.h"
#include "tools/art/Picture.h"
#include "tools/art/SheetWriter.h"

namespace tilvan::test {
namespace {

// The intro's canvas (40:9) and its two reference points as shares, from the bottom-left.
constexpr int kIntroWidth = 640;
constexpr int kIntroHeight = 144;
constexpr double kTurnX = 0.510625;
constexpr double kTurnY = 0.48055556;

// The "first" parameter selects the picture, because drawFrame is asked for index 0 each time. A
// failed draw is reported but does not stop the test, so the picture is returned either way.
art::Picture drawIntro(const std::string& pose, int number, bool shadow = false, int step = 1)
{
    art::FrameSpec spec;
    spec.name = "intro.png";
    spec.width = kIntroWidth;
    spec.height = kIntroHeight;
    spec.source.kind = art::Source::Kind::Draw;
    spec.source.name = "snake-intro";
    spec.source.params.set("pose", pose);
    spec.source.params.set("first", std::to_string(number));
    spec.source.params.set("step", std::to_string(step));
    if (shadow)
        spec.source.params.set("shadow", "1");
    art::Picture picture;
    std::string error;
    EXPECT_TRUE(art::drawFrame(spec, 0, art::Sources{}, &picture, &error)) << error;
    return picture;
}

// The flush makes cairo finish pending drawing before its memory is read. Rows are stride bytes
// apart, so y * stride is added to the byte pointer before the cast to 32-bit pixels.
std::uint32_t introPixel(const art::Picture& picture, int x, int y)
{
    cairo_surface_flush(picture.surface());
    const unsigned char* data = cairo_image_surface_get_data(picture.surface());
    const int stride = cairo_image_surface_get_stride(picture.surface());
    return reinterpret_cast<const std::uint32_t*>(data + y * stride)[x];
}

// The loops follow a's size, so b must be at least as large.
bool samePixels(const art::Picture& a, const art::Picture& b)
{
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (introPixel(a, x, y) != introPixel(b, x, y))
                return false;
    return true;
}

// Any alpha above zero counts, including faint antialiased edges.
int coveredPixels(const art::Picture& picture)
{
    int covered = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            covered += (introPixel(picture, x, y) >> 24) > 0 ? 1 : 0;
    return covered;
}

TEST(SnakeIntroArt, TheCurledSnakeTurnsAboutTheCoilsMiddle)
{
    // Along the row through the turning centre, the coil's outer ring reaches as far to the
    // left of the centre as to the right.
    const art::Picture wheel = drawIntro("roll-up-talk", 0);
    // kTurnY counts from the bottom but rows count from the top: (1 - 0.48055556) * 144 is 74.8,
    // cut to row 74.
    const int y = static_cast<int>((1.0 - kTurnY) * kIntroHeight);
    int first = -1, last = -1;
    for (int x = 0; x < kIntroWidth; ++x)
        if ((introPixel(wheel, x, y) >> 24) > 128) {
            first = first < 0 ? x : first;
            last = x;
        }
    ASSERT_GE(first, 0);
    // The centre should lie near 0.510625 * 640 = 326.8.
    EXPECT_NEAR((first + last) / 2.0, kTurnX * kIntroWidth, 3.0);
    EXPECT_GT(last - first, kIntroHeight / 3) << "a coil, not a line";
}

TEST(SnakeIntroArt, ShadowsAreBlackSilhouettesAndTheRollOutLeavesTheCanvas)
{
    const art::Picture shadow = drawIntro("wake-up", 100, true);
    ASSERT_GT(coveredPixels(shadow), 500);
    for (int y = 0; y < kIntroHeight; y += 2)
        for (int x = 0; x < kIntroWidth; x += 2) {
            const std::uint32_t pixel = introPixel(shadow, x, y);
            ASSERT_EQ(pixel & 0xffffffu, 0u) << x << "," << y;
            // An alpha of 80 out of 255 keeps the shadow below a third of full opacity.
            ASSERT_LE(pixel >> 24, 80u) << x << "," << y;
        }
    EXPECT_GT(coveredPixels(drawIntro("roll-out", 0)), 500);
    EXPECT_EQ(coveredPixels(drawIntro("roll-out", 115)), 0);
    EXPECT_EQ(coveredPixels(drawIntro("roll-out", 115, true)), 0);
}

TEST(SnakeIntroArt, StepTwoRepeatsEachPictureOnceAndTheSheetStoresItOnce)
{
    // With a step of 2, numbers 60 and 61 both show picture 60, and 62 is the next new one.
    const art::Picture first = drawIntro("wake-up", 60, false, 2);
    const art::Picture second = drawIntro("wake-up", 61, false, 2);
    const art::Picture third = drawIntro("wake-up", 62, false, 2);
    EXPECT_TRUE(samePixels(first, second));
    EXPECT_FALSE(samePixels(first, third));
    EXPECT_FALSE(samePixels(drawIntro("wake-up", 60), drawIntro("wake-up", 61))) << "without a step each frame moves";

    std::vector<art::PlacedFrame> frames(4);
    frames[0].picture = drawIntro("wake-up", 60, false, 2);
    frames[1].picture = drawIntro("wake-up", 62, false, 2);
    frames[2].picture = drawIntro("wake-up", 61, false, 2);
    frames[3].picture = art::Picture(32, 32);
    // The third frame repeats the first, so it maps to index 0; the others map to themselves.
    EXPECT_EQ(art::findRepeatedFrames(frames), (std::vector<size_t>{0, 1, 0, 3}));
}

} // namespace
} // namespace tilvan::test
