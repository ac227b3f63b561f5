/*
 * Checks the panel that announces an unlocked track: its colours, texts and cover for each track,
 * its layout in a tall and a wide window, its one button, and the cover as it appears in a drawn
 * frame. Most tests build the panel directly with make(), whose callback writes "done" to the
 * fixture's log; the last one goes through the pop-up manager to see the modal flag and the track
 * passed on. A subclass whose base init() fails covers the case where the panel cannot be built.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/content/Image.h"
#include "engine/content/TextureCache.h"
#include "engine/platform/GLViewImpl.h"
#include "game/modes/tempo/TrackUnlockedPopUp.h"
#include "tests/game/modes/tempo/TempoCardFixture.h"

namespace tilvan::test {
namespace {

class TrackUnlockedPopUpTest : public TempoCardFixture {
protected:
    // The autorelease pool owns the panel, so a test that wants it to outlive the pool has to give
    // it a parent.
    TrackUnlockedPopUp* make(TempoTrackType track)
    {
        auto* popUp = new TrackUnlockedPopUp();
        EXPECT_TRUE(popUp->init(track, [this] { log.push_back("done"); }));
        popUp->autorelease();
        return popUp;
    }
};

// A panel whose base cannot be built.
class FailingPanel : public TrackUnlockedPopUp {
public:
    // The track's init() reaches this override through the virtual call and has to stop there.
    // Declaring init() here hides the overloads of the base class, so the using line below is
    // needed to call the one that takes a track.
    bool init(SkinType) override { return false; }
    using TrackUnlockedPopUp::init;
};

TEST_F(TrackUnlockedPopUpTest, EachTrackInItsOwnSkinsColours)
{
    for (TempoTrackType track : kAllTracks) {
        SCOPED_TRACE(static_cast<int>(track));
        const TrackInfo info = getTrackInfo(track);
        TrackUnlockedPopUp* popUp = make(track);
        EXPECT_EQ(popUp->getSkinType(), info.skin);
        EXPECT_EQ(popUp->getPanel()->getColor(), getSkinBackgroundColor(info.skin));
        EXPECT_EQ(child<engine::Label>(popUp, "name")->getString(), info.displayName);
        EXPECT_EQ(child<engine::Label>(popUp, "credit0")->getString(), info.credit);
        for (const char* name : {"name", "credit0", "note0"})
            EXPECT_EQ(popUp->getChildByName(name)->getColor(), getSkinForegroundColor(info.skin)) << name;
        auto* cover = child<engine::Sprite>(popUp, "cover");
        ASSERT_NE(cover, nullptr);
        // Compares the textures themselves and not their contents: the cache has to hand back the
        // very texture that the cover uses.
        EXPECT_EQ(cover->getTexture(),
                  engine::Director::getInstance()->getTextureCache()->addImage("tempo-covers/" + info.coverArt));
        ASSERT_EQ(popUp->getButtons().size(), 1u);
        EXPECT_EQ(popUp->getButtons().front()->getInnerPanel()->getHorizontalBody()->getColor(),
                  getSkinTileColor(info.skin, TileType::square));
        EXPECT_EQ(popUp->getTitleLabel()->getString(), LocManager::getInstance()->getText("tempo_trackUnlocked"));
    }
}

TEST_F(TrackUnlockedPopUpTest, TheButtonRunsOnDone)
{
    TrackUnlockedPopUp* popUp = make(TempoTrackType::vesk2);
    // The panel has to hang in the fixture's tree before a touch can reach its button.
    parent->addChild(popUp);
    const engine::Vec2 at = popUp->getButtons().front()->getPosition();
    tap(at.x, at.y);
    // Exactly one line, so a tap that ran the callback twice would fail too.
    EXPECT_EQ(std::count(log.begin(), log.end(), "done"), 1);
}

TEST_F(TrackUnlockedPopUpTest, CoverCentresBetweenButtonTopAndCreditBottomAtAnySize)
{
    for (const engine::Size window : {engine::Size(750, 1334), engine::Size(1024, 768)}) {
        SCOPED_TRACE(window.width);
        useFrameSize(static_cast<int>(window.width), static_cast<int>(window.height));
        // The layout metrics are a single shared instance. Dropping it after the window changes
        // makes the panel measure itself against the new size.
        LayoutMetrics::destroyInstance();
        TrackUnlockedPopUp* popUp = make(TempoTrackType::quillon1);
        const float b = popUp->getButtonSize().height;
        // The cover is as high as the panel is wide without its two margins.
        const float side = popUp->getContentSize().width - 2.0f * popUp->getMargin();
        // Positions are those of the centres, so half a height leads to the top of the button and,
        // further down, to the bottom of the credit. With these at 200 and 800 the cover would be
        // centred at 500.
        const engine::Vec2 buttonTop = popUp->getButtons().front()->getPosition() + engine::Vec2(0.0f, b / 2.0f);
        engine::Node* credit = popUp->getChildByName("credit0");
        const engine::Vec2 creditBottom(popUp->getContentSize().width / 2.0f,
                                        credit->getPositionY() - credit->getContentSize().height / 2.0f);
        const engine::Vec2 cover = popUp->getChildByName("cover")->getPosition();
        EXPECT_NEAR(cover.x, (buttonTop.x + creditBottom.x) / 2.0f, 0.01f);
        EXPECT_NEAR(cover.y, (buttonTop.y + creditBottom.y) / 2.0f, 0.01f);
        EXPECT_NEAR(popUp->getChildByName("cover")->getContentSize().height * popUp->getChildByName("cover")->getScaleY(),
                    side, 0.01f);
        // The name's row: margin and a half below the top, the note and credit one name height lower.
        engine::Node* name = popUp->getChildByName("name");
        EXPECT_NEAR(name->getPositionX(), popUp->getMargin(), 0.01f);
        EXPECT_NEAR(credit->getPositionY(), name->getPositionY() - name->getContentSize().height, 0.01f);
    }
}

TEST_F(TrackUnlockedPopUpTest, NameAndCreditKeepTheirSizesHoweverLong)
{
    const std::string longName(120, 'w');
    // The displayed name comes from the text table, so it has to be replaced before the panel is
    // built.
    useTable({{"track_vesk1", longName}});
    TrackUnlockedPopUp* popUp = make(TempoTrackType::vesk1);
    auto* name = child<engine::Label>(popUp, "name");
    auto* credit = child<engine::Label>(popUp, "credit0");
    EXPECT_EQ(name->getString(), longName);
    EXPECT_FLOAT_EQ(fontSizeOf(name), popUp->getFontSize());
    EXPECT_FLOAT_EQ(fontSizeOf(credit), 0.75f * popUp->getFontSize());
    EXPECT_EQ(name->getStringNumLines(), 1);
    // The name runs past the panel's edge: it is neither shrunk nor wrapped, as the font size and
    // the single line above show.
    EXPECT_GT(name->getContentSize().width, popUp->getContentSize().width);
}

TEST_F(TrackUnlockedPopUpTest, AFailingPanelAddsNothing)
{
    // Not made through make(), which expects init() to succeed. The panel is not autoreleased
    // either, so the test owns it and has to release it at the end.
    auto* popUp = new FailingPanel();
    EXPECT_FALSE(popUp->init(TempoTrackType::vesk1, [] {}));
    EXPECT_EQ(popUp->getChildCount(), 0u);
    EXPECT_TRUE(popUp->getButtons().empty());
    popUp->release();
}

TEST_F(TrackUnlockedPopUpTest, ReadBackFindsTheCoverAtItsCentre)
{
    TrackUnlockedPopUp* popUp = make(TempoTrackType::tandril2);
    engine::Vec2 offset;
    // Drawing moves the panel to the middle of the frame. `offset` returns that shift, and adding
    // it turns a position in the panel into one in the frame.
    const engine::test::Frame frame = drawCentred(popUp, &offset);
    const engine::Vec2 centre = popUp->getChildByName("cover")->getPosition() + offset;
    engine::Image art;
    ASSERT_TRUE(art.initWithImageFile("tempo-covers/" + getTrackInfo(TempoTrackType::tandril2).coverArt));
    // Taken from the data's length, so that art with or without an alpha channel works: 40000
    // bytes for 100 x 100 pixels make 4 bytes each.
    const auto bytesPerPixel = art.getDataLen() / (static_cast<int64_t>(art.getWidth()) * art.getHeight());
    // The middle row times the width, plus the middle column: for the same 100 x 100 image (50 *
    // 100 + 50) * 4 = byte 20200.
    const unsigned char* pixel =
        art.getData() + ((art.getHeight() / 2) * art.getWidth() + art.getWidth() / 2) * bytesPerPixel;
    const auto got = frame.fromBottom(static_cast<int>(centre.x), static_cast<int>(centre.y));
    // The cover is drawn scaled, so its centre pixel only has to come close to that of the art,
    // within 12.
    EXPECT_TRUE(showsColour(got, engine::Color3B(pixel[0], pixel[1], pixel[2]), 12));
}

TEST_F(TrackUnlockedPopUpTest, PushedModalOrNotWithTheTrack)
{
    // Nothing is popped between the rounds, so the modal panel is pushed over the plain one and
    // has to be the one found on top.
    for (bool modal : {false, true}) {
        SCOPED_TRACE(modal);
        manager->pushTrackUnlocked(TempoTrackType::vesk2, [this] { log.push_back("done"); }, modal);
        auto* top = dynamic_cast<TrackUnlockedPopUp*>(manager->getTopPopUp());
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->isModalPopUp(), modal);
        EXPECT_EQ(top->getSkinType(), getTrackInfo(TempoTrackType::vesk2).skin);
    }
}

}  // namespace
}  // namespace tilvan::test
