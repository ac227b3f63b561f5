#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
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
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            sum += reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] >> 24;
    return sum;
}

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
    for (int landing : {6, 10, 14, 19, 23, 30, 34, 38, 41, 46, 50, 54, 60, 65}) {
        const std::uint64_t ink = logoInk(drawLogo("word", landing + 6));
        EXPECT_GT(ink, previous) << "by frame " << landing + 6;
        previous = ink;
    }
    EXPECT_EQ(logoInk(drawLogo("dot", 0)), 0u);
    EXPECT_EQ(logoInk(drawLogo("dot", 60)), 0u) << "the full stop waits for the letters";
    EXPECT_GT(logoInk(drawLogo("dot", 70)), 0u);
}

} // namespace
} // namespace tilvan::test
