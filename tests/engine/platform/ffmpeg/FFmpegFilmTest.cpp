#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/platform/ffmpeg/FFmpegFilm.h"
#include "tests/support/FilmWriter.h"

using engine::FFmpegFilm;
using engine::VideoDecoder;

// The scaler's fast path handles widths that are not a multiple of its block badly: some
// pictures lost their right edge (left transparent black), narrower ones were written past
// their end, out of the sanitizer's sight since the writes come from an uninstrumented library.
TEST(FFmpegFilm, PicturesOfAnyWidthComeOutWholeAndExactlySized)
{
    constexpr engine::test::Rgb kGreen{20, 200, 20};
    for (const int width : {6, 14, 34}) {
        SCOPED_TRACE(width);
        const std::string path = std::string(TILVAN_TEST_BINARY_DIR) + "/narrow-" + std::to_string(width) +
                                 "-" + std::to_string(getpid()) + ".mp4";
        ASSERT_TRUE(engine::test::writeFilm(path, width, 8, 10, 4, [&](int, int, int) { return kGreen; }));
        FFmpegFilm film;
        ASSERT_TRUE(film.open(VideoDecoder::Source::FILE, path));
        VideoDecoder::Frame frame;
        int pictures = 0;
        while (film.next(frame) == FFmpegFilm::Result::FRAME) {
            ++pictures;
            ASSERT_EQ(frame.width, width);
            ASSERT_EQ(frame.height, 8);
            ASSERT_EQ(frame.pixels.size(), static_cast<std::size_t>(width) * 8 * 4);
            const std::size_t last = frame.pixels.size() - 4;
            EXPECT_NEAR(frame.pixels[last + 1], kGreen[1], 32);
            EXPECT_EQ(frame.pixels[last + 3], 255);
        }
        EXPECT_EQ(pictures, 4);
        std::remove(path.c_str());
    }
}
