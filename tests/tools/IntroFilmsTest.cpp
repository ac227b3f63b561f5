#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/platform/ffmpeg/FFmpegFilm.h"
#include "tools/art/Painters.h"

namespace {

struct FilmCase {
    const char* file;
    double aspect;  // height / width of the screen the intro picks it for
    int height;     // that screen's height in pixels
};

// The intro's film table: the shape and height of the screen each film is picked for.
constexpr FilmCase kFilms[] = {
    {"4.3x3_Portrait.mp4", 4.3 / 3, 2388},     {"4.6x3_Portrait.mp4", 4.6 / 3, 2266},
    {"4x3_Portrait.mp4", 4.0 / 3, 2732},       {"16x9_Portrait_1920.mp4", 16.0 / 9, 1920},
    {"16x9_Portrait_2560.mp4", 16.0 / 9, 2560}, {"16x10.5_Portrait.mp4", 16.0 / 10.5, 2266},
    {"19.5x9_Portrait.mp4", 19.5 / 9, 2688},
};

int brightest(const engine::VideoDecoder::Frame& frame, int x, int y)
{
    const uint8_t* p = frame.pixels.data() + (static_cast<size_t>(y) * frame.width + x) * 4;
    return std::max({p[0], p[1], p[2]});
}

// The seven intro films decode with the engine's own film reader: each as large as the screen
// it is picked for, so nothing on that screen magnifies it, three seconds of pictures, opening
// on the dark backdrop and ending on the whole board: every one of its sixteen cells holds a
// tile, none is left empty by the clear.
TEST(IntroFilms, EachIsAsLargeAsItsScreenAndEndsOnTheWholeBoard)
{
    for (const FilmCase& c : kFilms) {
        SCOPED_TRACE(c.file);
        engine::FFmpegFilm film;
        ASSERT_TRUE(film.open(engine::VideoDecoder::Source::FILE, std::string(TILVAN_RESOURCES_DIR) + "/" + c.file));
        engine::VideoDecoder::Frame frame;
        ASSERT_EQ(film.next(frame), engine::FFmpegFilm::Result::FRAME);
        EXPECT_EQ(frame.height, c.height);
        // The screen's width, give or take the pixels of a film's even size.
        EXPECT_GE(frame.width, c.height / c.aspect - 1);
        EXPECT_LE(frame.width, c.height / c.aspect + 2);
        EXPECT_LT(brightest(frame, 2, 2), 64) << "the backdrop";
        // The rest at a quarter of the size: the reader scales down as it converts.
        const int width = frame.width;
        const int height = frame.height;
        film.setViewSize(width / 4, height / 4);
        int pictures = 1;
        while (film.next(frame) == engine::FFmpegFilm::Result::FRAME)
            ++pictures;
        EXPECT_EQ(pictures, 90);
        ASSERT_GE(frame.width, width / 4);
        ASSERT_LE(frame.width, width / 4 + 1);
        const art::FilmBoard board = art::introFilmBoard(frame.width, frame.height);
        const double cell = board.side / 4;
        EXPECT_LT(brightest(frame, 2, 2), 64) << "the backdrop";
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col) {
                const int x = static_cast<int>(board.left + (col + 0.5) * cell);
                const int y = static_cast<int>(board.top + (row + 0.5) * cell);
                EXPECT_GT(brightest(frame, x, y), 150) << "no tile in row " << row << ", column " << col;
            }
    }
}

} // namespace
