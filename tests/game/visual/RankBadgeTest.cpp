#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/Color3B.h"
#include "game/data/Rank.h"
#include "game/visual/RankBadge.h"
#include "tests/engine/content/gl/DirectorFrameFixture.h"
#include "tests/support/BuiltArtFrame.h"
#include "tests/support/DamagedInstall.h"

namespace engine::test {
namespace {

// Badges of the built art, 64 pixels tall, centred in the frame over the blue backdrop.
class RankBadgeTest : public BuiltArtFrameTest<64, 64> {
protected:
    Frame drawBadge(Rank rank, const RankBadgeLook& look)
    {
        Node* badge = createRankBadge(rank, look, 64.0f);
        badge->setPosition(Vec2(32, 32));
        return draw({badge});
    }
};

const Color3B kRedInk(255, 0, 0);
const Color3B kGreenInk(0, 255, 0);
const Color3B kYellowInk(255, 255, 0);
const Pixel kYellow{255, 255, 0, 255};

// A colour laid at `opacity` over the blue backdrop, as it reads back give or take rounding.
Pixel overBlue(const Color3B& colour, int opacity)
{
    auto mix = [opacity](int over, int under) { return (over * opacity + under * (255 - opacity)) / 255; };
    return {static_cast<uint8_t>(mix(colour.r, 0)), static_cast<uint8_t>(mix(colour.g, 0)),
            static_cast<uint8_t>(mix(colour.b, 255)), 255};
}

bool near(const Pixel& a, const Pixel& b)
{
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i] - b[i]) > 2)
            return false;
    return true;
}

const Rank kRanks[] = {Rank::BronzeI, Rank::BronzeII, Rank::BronzeIII, Rank::SilverI, Rank::SilverII,
                       Rank::SilverIII, Rank::GoldI, Rank::GoldII, Rank::GoldIII, Rank::Diamond};

// Every way the game dresses a badge must leave the emblem visible inside the plate: the
// casual cards tint the emblem in the plate's own colour over the two fills, the pop-ups and
// save cards tint it apart from the plate with nothing under it, the board's corner lays both
// in one colour at two opacities.
TEST_F(RankBadgeTest, TheEmblemReadsInsideThePlateForEveryLook)
{
    RankBadgeLook casual{kRedInk, 255, kRedInk, 255, true, kGreenInk, kYellowInk};
    RankBadgeLook popUp{kRedInk, 255, kGreenInk, 255, false, {}, {}};
    RankBadgeLook corner{Color3B::BLACK, 63, Color3B::BLACK, 127, false, {}, {}};
    struct Case {
        const char* name;
        RankBadgeLook look;
        Pixel emblem;
        Pixel left;  // between the emblem and the plate
        Pixel right;
        Pixel plate;
    };
    const Case cases[] = {
        {"plate-coloured emblem over fills", casual, kRed, kGreen, kYellow, kRed},
        {"emblem apart from the plate", popUp, kGreen, kBlue, kBlue, kRed},
        {"board corner", corner, overBlue(Color3B::BLACK, 127), kBlue, kBlue, overBlue(Color3B::BLACK, 63)},
    };
    for (const Case& c : cases) {
        for (Rank rank : kRanks) {
            SCOPED_TRACE(std::string(c.name) + " " + getRankImageName(rank));
            const Frame frame = drawBadge(rank, c.look);
            ASSERT_EQ(frame.width, 64);
            EXPECT_TRUE(near(frame.at(32, 26), c.emblem));  // above the marks
            EXPECT_TRUE(near(frame.at(12, 32), c.left));
            EXPECT_TRUE(near(frame.at(51, 32), c.right));
            EXPECT_TRUE(near(frame.at(6, 32), c.plate));
            EXPECT_TRUE(near(frame.at(57, 32), c.plate));
            EXPECT_EQ(frame.at(1, 1), kBlue);  // nothing beyond the plate
        }
    }
}

// The casual cards show three badges in one look: each rank must still be told apart.
TEST_F(RankBadgeTest, EveryRankLooksItsOwnOnTheCasualCard)
{
    const RankBadgeLook casual{kRedInk, 255, kRedInk, 255, true, kGreenInk, kYellowInk};
    std::vector<Frame> frames;
    for (Rank rank : kRanks)
        frames.push_back(drawBadge(rank, casual));
    for (std::size_t i = 0; i < frames.size(); ++i) {
        ASSERT_FALSE(frames[i].bytes.empty());
        for (std::size_t j = i + 1; j < frames.size(); ++j)
            EXPECT_NE(frames[i].bytes, frames[j].bytes) << getRankImageName(kRanks[i]) << " and "
                                                        << getRankImageName(kRanks[j]);
    }
}

// The layers share one canvas: a lost plate leaves the emblem the size it has on the plate.
TEST_F(RankBadgeTest, ALostPlateLeavesTheEmblemItsSize)
{
    const RankBadgeLook popUp{kRedInk, 255, kGreenInk, 255, false, {}, {}};
    const int emblem = drawBadge(Rank::SilverII, popUp).count(kGreen);
    ASSERT_GT(emblem, 0);
    const tilvan::test::DamagedInstall install({"rankBackground.png"});
    const Frame lost = drawBadge(Rank::SilverII, popUp);
    EXPECT_EQ(lost.count(kGreen), emblem);
    EXPECT_EQ(lost.count(kRed), 0);
}

}  // namespace
}  // namespace engine::test
