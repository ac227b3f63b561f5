#include "AudioTestBank.h"

#include "game/app/audio/EventInstance.h"
#include "game/app/audio/SampleCache.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace audiotest;

namespace {

// A bank of one tone of `seconds`, rebuilt under one name, so a changed file keeps its path.
std::string cachedToneBank(double seconds)
{
    writeTone("cache/tone.wav", seconds, 8000);
    return buildBank(R"({"name": "CachedTone", "events": [{"path": "event:/cached", "sample": "cache/tone.wav"}]})");
}

// What a fresh start of the tone mixes in its first tenth of a second.
std::vector<float> mixedTone(audio::System& system)
{
    audio::EventInstance tone = system.getEvent("event:/cached").createInstance();
    EXPECT_TRUE(tone.start());
    std::vector<float> out(static_cast<std::size_t>(frames(0.1)) * 2);
    EXPECT_TRUE(system.advance(frames(0.1), out.data()));
    return out;
}

}  // namespace

TEST(AudioSampleCache, SystemsSharingACacheDecodeEachSampleOnceAndPlayWhatTheDecoderGives)
{
    const std::string stem = cachedToneBank(0.5);
    auto plain = makeSystem(Banks::None);
    ASSERT_TRUE(loadPair(*plain, stem));
    const std::vector<float> expected = mixedTone(*plain);

    auto cache = std::make_shared<audio::SampleCache>();
    for (int round = 0; round < 3; ++round) {
        auto system = makeSystem(Banks::None);
        system->setSampleCache(cache);
        std::string error;
        ASSERT_TRUE(loadPair(*system, stem, &error)) << error;
        EXPECT_EQ(cache->decodeCount(), 1u) << "round " << round;
        EXPECT_EQ(mixedTone(*system), expected) << "round " << round;
    }

    // New bytes under the same path are decoded afresh: the longer tone is heard as such.
    cachedToneBank(1.0);
    auto system = makeSystem(Banks::None);
    system->setSampleCache(cache);
    ASSERT_TRUE(loadPair(*system, stem));
    EXPECT_EQ(cache->decodeCount(), 2u);
    EXPECT_EQ(system->getEvent("event:/cached").getLengthMs(), 1000);
}

TEST(AudioSampleCache, AKeptSampleIsStillRefusedWhereTheLimitsLeaveNoRoomForIt)
{
    // Four seconds of mono at 8 kHz decode to 375 KiB of 16-bit frames at 48 kHz: over a
    // 256 KiB bank limit.
    const std::string stem = cachedToneBank(4.0);
    auto cache = std::make_shared<audio::SampleCache>();
    auto roomy = makeSystem(Banks::None);
    roomy->setSampleCache(cache);
    ASSERT_TRUE(loadPair(*roomy, stem));

    std::string plainError;
    auto plain = makeSystem(Banks::None);
    plain->setSampleMemoryLimits(256 << 10, 2 << 20);
    EXPECT_FALSE(plain->loadBankFile(stem + ".bank", &plainError).isValid());

    std::string cachedError;
    auto tight = makeSystem(Banks::None);
    tight->setSampleMemoryLimits(256 << 10, 2 << 20);
    tight->setSampleCache(cache);
    EXPECT_FALSE(tight->loadBankFile(stem + ".bank", &cachedError).isValid());
    EXPECT_EQ(cachedError, plainError);
    EXPECT_EQ(tight->getBankCount(), 0);
}
