#include <gtest/gtest.h>

#include "engine/platform/ffmpeg/FFmpegFilm.h"

namespace {

// The seven intro films decode with the engine's own film reader: the size each was made at,
// three seconds of pictures, opening on the dark backdrop and fading to black at the end.
TEST(IntroFilms, DecodeWithTheEnginesReader)
{
    struct Case {
        const char* file;
        int width;
        int height;
    };
    const Case cases[] = {
        {"4.3x3_Portrait.mp4", 360, 516},       {"4.6x3_Portrait.mp4", 360, 552},
        {"4x3_Portrait.mp4", 360, 480},         {"16x9_Portrait_1920.mp4", 360, 640},
        {"16x9_Portrait_2560.mp4", 480, 854},   {"16x10.5_Portrait.mp4", 360, 548},
        {"19.5x9_Portrait.mp4", 360, 780},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        engine::FFmpegFilm film;
        ASSERT_TRUE(film.open(engine::VideoDecoder::Source::FILE, std::string(TILVAN_RESOURCES_DIR) + "/" + c.file));
        engine::VideoDecoder::Frame frame;
        std::vector<uint8_t> first;
        int pictures = 0;
        while (film.next(frame) == engine::FFmpegFilm::Result::FRAME) {
            ASSERT_EQ(frame.width, c.width);
            ASSERT_EQ(frame.height, c.height);
            if (pictures++ == 0)
                first = frame.pixels;
        }
        EXPECT_EQ(pictures, 90);
        ASSERT_FALSE(first.empty());
        // Top-left pixel: the backdrop's dark blue at the start, black at the end.
        EXPECT_LT(first[0], 40);
        EXPECT_GT(first[2], first[0]);
        EXPECT_LT(frame.pixels[0] + frame.pixels[1] + frame.pixels[2], 30);
    }
}

} // namespace
