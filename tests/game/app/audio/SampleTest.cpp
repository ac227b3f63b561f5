#include "game/app/audio/Sample.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {
std::vector<std::uint8_t> fixture(const char* name)
{
    std::ifstream in(std::string(TILVAN_TEST_DATA_DIR "/audio/") + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace

// A damaged Ogg stream whose length the reader cannot tell reports the largest frame count
// there is; sizing the buffer from it overflowed before the size cap could refuse it.
TEST(AudioSample, StreamOfUnknownLengthIsRefusedWithAReason)
{
    const std::vector<std::uint8_t> bytes = fixture("unknown-length.ogg");
    ASSERT_FALSE(bytes.empty());
    std::string error;
    EXPECT_EQ(audio::Sample::decode(bytes, 48000, error), nullptr);
    EXPECT_EQ(error, "unsupported or oversized sample");
}
