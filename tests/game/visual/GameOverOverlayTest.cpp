/*
 * Runs the game over overlay through its three timed stages and checks the sounds, scales, gaps
 * and final pixels. The fixture supplies a red score and an anchor node, and the overlay places
 * and scales the score itself. Rules cross the whole view, and a stencil node holds the rectangles
 * where they are broken, so the gap tests read that node's geometry instead of a picture. Sounds
 * are collected as text lines, and take returns those recorded since the last call, so each test
 * must call it at the right moments. The last test renders the finished overlay and samples single
 * pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/content/FontAtlasCache.h"
#include "engine/content/FontFreeType.h"
#include "engine/content/Label.h"
#include "engine/platform/Log.h"
#include "game/app/LayoutMetrics.h"
#include "game/visual/Easing.h"
#include "game/visual/GameOverOverlay.h"
#include "game/visual/RectangleSprite.h"
#include "tests/engine/content/gl/DirectorFrameFixture.h"
#include "tests/game/ui/ButtonFixture.h"
#include "tests/game/visual/DrawnShapes.h"
#include "tests/support/BuiltArtFrame.h"
#include "tests/support/DamagedInstall.h"
#include "tests/support/FrameStep.h"

namespace tilvan::test {
namespace {

using Lines = std::vector<std::string>;
using engine::test::Pixel;
// Frames of kFrameStep: a stage is exactly 16 steps.
const Pixel kSky{0, 0, 255, 255};
using engine::test::kBlack;
using engine::test::kWhite;
// The tint SetUp gives the score, so a pixel of this colour shows that the score was drawn there.
const Pixel kScoreRed{255, 0, 0, 255};

class GameOverOverlayTest : public ButtonFixtureOn<engine::test::BuiltArtFrameTest<360, 640>> {
protected:
    void SetUp() override
    {
        ButtonFixtureOn::SetUp();
        // The metrics are a shared instance. Dropping them here and again in TearDown keeps values
        // from leaking between this fixture and other tests.
        LayoutMetrics::destroyInstance();
        scene = engine::Node::create();
        parent->addChild(scene);
        // With the parent at the origin, node positions can be used directly as pixel positions in
        // the rendered frame.
        parent->setPosition(0, 0);
        score = RectangleSprite::create({60, 24});
        ASSERT_NE(score, nullptr);
        score->setColor({255, 0, 0});
        scene->addChild(score);
        anchor = engine::Node::create();
        anchor->setPosition(0, 100);
        scene->addChild(anchor);
    }
    void TearDown() override
    {
        ButtonFixtureOn::TearDown();
        LayoutMetrics::destroyInstance();
        // The atlases hold fonts built on FreeType, so they are purged before the library shuts
        // down.
        engine::FontAtlasCache::purgeCachedData();
        engine::FontFreeType::shutdownFreeType();
    }

    // Builds an overlay with a final score scale of 1 and no extra gap width. The scene keeps it
    // alive after the autorelease, and a failed init is reported but the overlay is still
    // returned.
    GameOverOverlay* make(GameMode mode, TempoMode tempo, const std::string& text, engine::Node* badge = nullptr)
    {
        auto* overlay = new GameOverOverlay();
        EXPECT_TRUE(overlay->init(mode, tempo, score, 1.0f, 400.0f, 0.0f, text, "Gold", nullptr, false, anchor, badge,
                                  nullptr));
        overlay->autorelease();
        scene->addChild(overlay, 109);
        return overlay;
    }

    float unit() const { return LayoutMetrics::getInstance()->gridUnit; }
    float tile() const { return LayoutMetrics::getInstance()->getTileSize(4); }

    engine::Node* scene = nullptr;
    RectangleSprite* score = nullptr;
    engine::Node* anchor = nullptr;
};

TEST_F(GameOverOverlayTest, ThreeStagesWithTheirSoundsThenNothingMoves)
{
    GameOverOverlay* overlay = make(GameMode::classic, TempoMode::infinite, "Level 4");
    EXPECT_EQ(take(), (Lines{"sound 22"}));
    // The rank label and the score start at scale 0 and come in during their stages.
    EXPECT_EQ(overlay->getRankLabel()->getScale(), 0.0f);
    EXPECT_EQ(score->getScale(), 0.0f);

    std::vector<Lines> stageEnds;
    for (int stage = 0; stage < 3; ++stage) {
        // 15 of a stage's 16 steps must leave the stage unchanged and silent; the sixteenth, at
        // 0.25 s, ends it and plays its sounds.
        for (int step = 0; step < 15; ++step)
            overlay->update(kFrameStep);
        EXPECT_EQ(overlay->getStage(), stage) << "the stage lasts its whole 0.25 s";
        EXPECT_FALSE(overlay->isFinished());
        EXPECT_TRUE(take().empty());
        overlay->update(kFrameStep);
        stageEnds.push_back(take());
    }
    // The first two stages end with one sound each, and the last adds sound 23 before its 24.
    EXPECT_EQ(stageEnds, (std::vector<Lines>{{"sound 24"}, {"sound 24"}, {"sound 23", "sound 24"}}));
    EXPECT_TRUE(overlay->isFinished());
    EXPECT_EQ(overlay->getStage(), 3);
    EXPECT_FLOAT_EQ(overlay->getRankRule()->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(overlay->getScoreRule()->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(overlay->getTextRule()->getScaleX(), 1.0f);
    EXPECT_NEAR(score->getScale(), 1.0f, 0.001f);
    EXPECT_NEAR(overlay->getTextLabel()->getScale(), 1.0f, 0.001f);

    // Time passed after the end neither replays a sound nor moves the stage past 3.
    overlay->update(1.0f);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(overlay->getStage(), 3);
}

TEST_F(GameOverOverlayTest, ALongFrameCompletesOneStageAtATime)
{
    GameOverOverlay* overlay = make(GameMode::classic, TempoMode::infinite, "Level 4");
    take();
    // Two seconds would cover eight stages of 0.25 s, yet each update ends just one. The surplus
    // time is not carried over, so the sounds come in the same order as in a run of short frames.
    for (int stage = 1; stage <= 3; ++stage) {
        overlay->update(2.0f);
        EXPECT_EQ(overlay->getStage(), stage);
    }
    EXPECT_TRUE(overlay->isFinished());
    EXPECT_EQ(take(), (Lines{"sound 24", "sound 24", "sound 23", "sound 24"}));
}

TEST_F(GameOverOverlayTest, TheTextRowsGapsFollowTheModeAndTheText)
{
    struct Case {
        const char* name;
        GameMode mode;
        TempoMode tempo;
        const char* text;
        bool textGap;
        bool tempoGap;
        Lines sounds;
    };
    // A text gap needs classic mode and a text that is not empty. The wider tempo gap needs tempo
    // mode with a tempo other than zen, and tempo mode adds sound 129 at the start whichever tempo
    // is chosen.
    const Case cases[] = {
        {"classic with a text", GameMode::classic, TempoMode::infinite, "Level 4", true, false, {"sound 22"}},
        {"classic without text", GameMode::classic, TempoMode::infinite, "", false, false, {"sound 22"}},
        {"tempo infinite", GameMode::tempo, TempoMode::infinite, "", false, true, {"sound 22", "sound 129"}},
        {"tempo finite", GameMode::tempo, TempoMode::finite, "", false, true, {"sound 22", "sound 129"}},
        {"tempo zen", GameMode::tempo, TempoMode::zen, "", false, false, {"sound 22", "sound 129"}},
        {"tempo never shows a text", GameMode::tempo, TempoMode::zen, "Level 4", false, false,
         {"sound 22", "sound 129"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameOverOverlay* overlay = make(c.mode, c.tempo, c.text);
        EXPECT_EQ(take(), c.sounds);
        EXPECT_EQ(overlay->getTextLabel()->isVisible(), c.textGap);
        const float textY = overlay->getTextRule()->getPositionY();
        bool textGap = false;
        bool tempoGap = false;
        for (const engine::Rect& gap : drawnRects(overlay->getStencil())) {
            // The stencil also holds the gaps of the other rules, so only rectangles centred on
            // the text rule are looked at.
            if (std::abs(centreOf(gap).y - textY) > 0.01f)
                continue;
            // The two kinds are told apart by height: a gap 8 grid units high is the tempo one,
            // centred at 180, the middle of the 360 wide view.
            if (std::abs(gap.size.height - 8.0f * unit()) < 0.01f) {
                tempoGap = true;
                EXPECT_NEAR(gap.size.width, 2.5f * tile(), 0.01f);
                EXPECT_NEAR(centreOf(gap).x, 180.0f, 0.01f);
            } else {
                textGap = true;
                // The text gap follows the label's width, with 0.15 of a tile to spare on each
                // side.
                EXPECT_NEAR(gap.size.width, overlay->getTextLabel()->getContentSize().width + 0.3f * tile(), 0.01f);
            }
        }
        EXPECT_EQ(textGap, c.textGap);
        EXPECT_EQ(tempoGap, c.tempoGap);
        // Removing the overlay keeps the cases from piling up in the scene.
        scene->removeChild(overlay);
    }
}

// The log sink below captures nothing, so its lines go to a static that it can reach. That list
// outlives a test, which is why it is cleared before use.
std::vector<std::string>& overlayLog()
{
    static std::vector<std::string> lines;
    return lines;
}

// An install that lost its one-pixel picture has rules with nothing to draw: the run still
// ends, the texts and the score come in with their sounds, and the loss is reported once.
TEST_F(GameOverOverlayTest, WithoutTheOnePixelPictureTheRunStillEndsWithBlankRules)
{
    // The damage has to be in place before the overlay is made, because the rules ask for the
    // picture while being created.
    const DamagedInstall install({"textures/1x1.png"});
    overlayLog().clear();
    const engine::LogSink previous = engine::setLogSink([](const char* line) { overlayLog().emplace_back(line); });
    GameOverOverlay* overlay = make(GameMode::classic, TempoMode::infinite, "Level 4");
    // 48 steps are the three stages of 16 steps each.
    for (int step = 0; step < 48; ++step)
        overlay->update(kFrameStep);
    // The previous sink is put back before the checks, so a failed assertion that leaves the test
    // early cannot leave this one installed.
    engine::setLogSink(previous);

    EXPECT_TRUE(overlay->isFinished());
    for (RectangleSprite* rule : {overlay->getTextRule(), overlay->getRankRule()}) {
        ASSERT_NE(rule, nullptr);
        // The rule still has a texture object, but with no backend texture behind it.
        EXPECT_EQ(rule->getTexture()->getBackendTexture(), nullptr);
    }
    EXPECT_NEAR(score->getScale(), 1.0f, 0.001f);
    EXPECT_NEAR(overlay->getTextLabel()->getScale(), 1.0f, 0.001f);
    EXPECT_EQ(take(), (Lines{"sound 22", "sound 24", "sound 24", "sound 23", "sound 24"}));
    const auto reports = std::count_if(overlayLog().begin(), overlayLog().end(), [](const std::string& line) {
        return line.find("textures/1x1.png") != std::string::npos;
    });
    EXPECT_EQ(reports, 1) << "three rules asked for it";
}

TEST_F(GameOverOverlayTest, TheScoreGapWidensToTheRightAndTheBadgeGetsItsOwnGap)
{
    RectangleSprite* badge = RectangleSprite::create({20, 20});
    scene->addChild(badge);
    auto* overlay = new GameOverOverlay();
    // The score's final scale is 1.5, the gap gets 30 extra, and a badge is given, unlike in the
    // other tests.
    ASSERT_TRUE(overlay->init(GameMode::classic, TempoMode::infinite, score, 1.5f, 400.0f, 30.0f, "x", "Gold", nullptr,
                              false, anchor, badge, nullptr));
    overlay->autorelease();
    scene->addChild(overlay);
    const float scoreY = overlay->getScoreRule()->getPositionY();
    const float rankY = overlay->getRankRule()->getPositionY();
    // The score stays centred at 180; the extra 30 widens the gap without shifting the score.
    EXPECT_EQ(score->getPosition(), engine::Vec2(180, scoreY));
    // The score is 60 wide before scaling, so the gap is 90 plus 0.3 of a tile. The 30 is added to
    // the right edge alone.
    const float gapWidth = 60 * 1.5f + 0.3f * tile();
    const float fontSize = 0.3f * tile();
    bool scoreGap = false;
    bool badgeGap = false;
    for (const engine::Rect& gap : drawnRects(overlay->getStencil())) {
        if (std::abs(centreOf(gap).y - scoreY) < 0.01f) {
            scoreGap = true;
            EXPECT_NEAR(gap.getMinX(), 180 - gapWidth / 2, 0.01f);
            EXPECT_NEAR(gap.getMaxX(), 180 + gapWidth / 2 + 30, 0.01f);
        }
        // The rank rule carries the rank's own gap in the middle as well, so the limit of 100
        // picks out the badge's gap near the left edge.
        if (std::abs(centreOf(gap).y - rankY) < 0.01f && centreOf(gap).x < 100) {
            badgeGap = true;
            // The centre is half of the width checked next, so the badge's gap starts at the left
            // edge of the view.
            EXPECT_NEAR(centreOf(gap).x, 1.5f * 1.105f * fontSize, 0.01f);
            EXPECT_NEAR(gap.size.width, 3 * 1.105f * fontSize, 0.01f);
        }
    }
    EXPECT_TRUE(scoreGap);
    EXPECT_TRUE(badgeGap);
    EXPECT_EQ(badge->getPosition(), engine::Vec2(1.5f * 1.105f * fontSize, rankY));
    // 0.125 s is half of the first stage, so the badge's scale is the elastic curve at 0.5.
    overlay->update(0.125f);
    EXPECT_NEAR(badge->getScale(), elasticOut(0.5), 1e-5);
}

TEST_F(GameOverOverlayTest, AfterItsStagesThreeRulesAreBrokenAroundTheRankTheScoreAndTheText)
{
    GameOverOverlay* overlay = make(GameMode::classic, TempoMode::infinite, "Level 4");
    for (int step = 0; step < 48; ++step)
        overlay->update(kFrameStep);
    ASSERT_TRUE(overlay->isFinished());
    const engine::test::Frame frame = draw({scene});
    ASSERT_EQ(frame.width, 360);

    const int rankY = static_cast<int>(overlay->getRankRule()->getPositionY());
    const int scoreY = static_cast<int>(overlay->getScoreRule()->getPositionY());
    const int textY = static_cast<int>(overlay->getTextRule()->getPositionY());
    // Each rule runs from edge to edge but for its gap in the middle.
    EXPECT_EQ(frame.fromBottom(2, rankY), kBlack);
    EXPECT_EQ(frame.fromBottom(357, rankY), kBlack);
    EXPECT_EQ(frame.fromBottom(2, scoreY), kWhite);
    EXPECT_EQ(frame.fromBottom(357, scoreY), kWhite);
    const Pixel textRule = frame.fromBottom(2, textY);
    EXPECT_EQ(textRule, frame.fromBottom(357, textY));
    // Index 2 is the blue channel: a quarter of 255 is about 64, which is below 80 but not fully
    // black.
    EXPECT_LT(textRule[2], 80) << "black at three quarters over the blue";

    // The score fills 30 pixels either side of 180 and the gap reaches 0.15 of a tile further.
    // Samples two pixels inside the gap's edges therefore see the backdrop, neither score nor
    // rule.
    const float scoreHalfGap = (60 + 0.3f * tile()) / 2;
    EXPECT_EQ(frame.fromBottom(180, scoreY), kScoreRed) << "the score sits in its gap";
    EXPECT_EQ(frame.fromBottom(static_cast<int>(180 - scoreHalfGap) + 2, scoreY), kSky);
    EXPECT_EQ(frame.fromBottom(static_cast<int>(180 + scoreHalfGap) - 2, scoreY), kSky);
    const float textHalfGap = (overlay->getTextLabel()->getContentSize().width + 0.3f * tile()) / 2;
    // The spare strip beside the text is sampled one pixel inside the gap, before the label
    // begins.
    EXPECT_EQ(frame.fromBottom(static_cast<int>(180 - textHalfGap) + 1, textY), kSky);
    EXPECT_EQ(frame.fromBottom(static_cast<int>(180 + textHalfGap) - 1, textY), kSky);
    const float rankHalfGap = (overlay->getRankLabel()->getContentSize().width + 0.3f * tile()) / 2;
    EXPECT_EQ(frame.fromBottom(static_cast<int>(180 - rankHalfGap) + 1, rankY), kSky);
    EXPECT_EQ(frame.fromBottom(static_cast<int>(180 + rankHalfGap) - 1, rankY), kSky);
    // The labels themselves drew dark ink inside their gaps.
    EXPECT_GT(frame.countInside(kBlack, static_cast<int>(180 - rankHalfGap), 640 - rankY - 12,
                                static_cast<int>(2 * rankHalfGap), 24),
              10);
}

}  // namespace
}  // namespace tilvan::test
