#include "game/app/audio/SoundFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

std::vector<std::uint8_t> soundFileFixture(const char* name)
{
    std::ifstream in(std::string(TILVAN_TEST_DATA_DIR "/audio/") + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// A streamed sound is read a block at a time and sought where a loop starts again: a read that
// asks past a cut ADPCM block, or starts inside what it lacks, gets nothing the file does not hold.
TEST(AudioSoundFile, CutAdpcmBlockEndsTheReadsAndSeeksWhereItsBytesEnd)
{
    for (const auto& [name, held] : {std::pair{"ima-adpcm-cut-in-last-block.wav", 1171},
                                     std::pair{"ms-adpcm-cut-in-last-block.wav", 1103}}) {
        SCOPED_TRACE(name);
        const std::vector<std::uint8_t> bytes = soundFileFixture(name);
        audio::SoundFile file;
        std::string error;
        ASSERT_TRUE(file.open(bytes, error)) << error;
        EXPECT_EQ(file.format().frames, held);
        std::vector<float> frames(2 * 2000);
        EXPECT_EQ(file.read(frames.data(), 2000), held);
        EXPECT_EQ(file.read(frames.data(), 2000), 0);
        ASSERT_TRUE(file.seek(1000));
        EXPECT_EQ(file.read(frames.data(), 2000), held - 1000);
        EXPECT_TRUE(file.seek(held));
        EXPECT_EQ(file.read(frames.data(), 2000), 0);
        EXPECT_FALSE(file.seek(held + 1));
    }
}
