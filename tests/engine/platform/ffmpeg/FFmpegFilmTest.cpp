#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/platform/ffmpeg/FFmpegFilm.h"
#include "tests/support/FilmWriter.h"
#include "tests/support/LoadedLibraries.h"
#include "tests/support/ScratchRoot.h"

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
        const std::string path = tilvan::test::scratchRoot() + "/narrow-" + std::to_string(width) + ".mp4";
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

// The decoding libraries and the codecs they pull in are some 20 MB of pages: they are in the
// process while a film is open and leave with the last one, also when a film cannot be opened.
TEST(FFmpegFilm, DecodingLibrariesAreLoadedOnlyWhileAFilmIsOpen)
{
    const std::string path = tilvan::test::scratchRoot() + "/held.mp4";
    ASSERT_TRUE(engine::test::writeFilm(path, 16, 8, 10, 3, [](int, int, int) { return engine::test::Rgb{}; }));
    ASSERT_FALSE(engine::test::libraryLoaded("libavcodec.so")) << "nothing else in the program loads the decoder";
    {
        FFmpegFilm missing;
        EXPECT_FALSE(missing.open(VideoDecoder::Source::FILE, path + ".none"));
    }
    EXPECT_FALSE(engine::test::libraryLoaded("libavcodec.so"));
    {
        FFmpegFilm first;
        ASSERT_TRUE(first.open(VideoDecoder::Source::FILE, path));
        EXPECT_TRUE(engine::test::libraryLoaded("libavcodec.so"));
        VideoDecoder::Frame frame;
        {
            FFmpegFilm second;
            ASSERT_TRUE(second.open(VideoDecoder::Source::FILE, path));
            EXPECT_EQ(second.next(frame), FFmpegFilm::Result::FRAME);
        }
        EXPECT_TRUE(engine::test::libraryLoaded("libavcodec.so"));
        EXPECT_EQ(first.next(frame), FFmpegFilm::Result::FRAME);
    }
    EXPECT_FALSE(engine::test::libraryLoaded("libavcodec.so"));
    std::remove(path.c_str());
}
