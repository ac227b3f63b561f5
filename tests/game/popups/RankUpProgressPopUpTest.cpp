/*
 * Checks the rank progress card in three ways: by the nodes it builds, by the timeline of its
 * sounds and callbacks, and by the pixels it draws. make writes the level count into RankData,
 * builds the card from it and lets its callbacks write to the log that the fixture also keeps
 * sounds in. run then steps the card alone and stamps what it finds in the log with the frame,
 * while pushSettled goes through the manager for tests that measure the screen. Tests that compare
 * events empty the log with take just before the stage they watch, as leftovers would be counted
 * with it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/AffineTransform.h"
#include "engine/content/Label.h"
#include "engine/ui/RichText.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/board/GameMode.h"
#include "game/data/Rank.h"
#include "game/data/RankData.h"
#include "game/popups/RankUpProgressPopUp.h"
#include "game/ui/FillToggle.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/SkinPalette.h"
#include "tests/support/PopUpFixture.h"
#include "tests/support/FrameCapture.h"

namespace tilvan::test {
namespace {

using Lines = std::vector<std::string>;
using engine::test::showsColour;

class RankUpProgressPopUpTest : public PopUpFixture {
protected:
    void SetUp() override
    {
        PopUpFixture::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to leave by
        // itself.
        if (::testing::Test::IsSkipped())
            return;
        // The level count lives in this shared instance; dropping it here and again in TearDown
        // keeps one test's count from reaching the next.
        RankData::destroyInstance();
    }
    void TearDown() override
    {
        RankData::destroyInstance();
        PopUpFixture::TearDown();
    }

    static float unit() { return LayoutMetrics::getInstance()->gridUnit; }
    static float tile() { return LayoutMetrics::getInstance()->getTileSize(4); }

    // Builds a card without pushing it. The level count must be in RankData before init, which
    // lays out the circles and the bar from it. The four callbacks only write their names to the
    // log. The card is autoreleased, so the caller holds it no longer than the test unless the
    // manager takes it.
    RankUpProgressPopUp* make(int levelsToClear, int cleared, float progress, Rank rank = Rank::BronzeII,
                              GameMode mode = GameMode::classic)
    {
        RankData::getInstance()->levelsToClear = levelsToClear;
        auto* popUp = new RankUpProgressPopUp();
        EXPECT_TRUE(popUp->init(SkinType::tilvan1, mode, rank, unit(), tile(), [this] { log.push_back("home"); },
                                [this] { log.push_back("after rank complete"); },
                                [this] { log.push_back("rank complete"); }, [this] { log.push_back("finished"); },
                                cleared, cleared + 1, cleared + 1, progress, false, false));
        popUp->autorelease();
        return popUp;
    }

    // A piece of ink: pixels at least a quarter of the way from the paper to the ink, joined
    // side by side or corner to corner. Its lean is how far its middle moves right per row up:
    // about 0 for an upright stroke, a fifth for an italic one.
    struct InkPiece {
        // Columns count from the left edge of the searched rectangle, and both ends belong to the
        // piece, so its width is right - left + 1.
        int left = 0;
        int right = 0;
        int height = 0;
        // Stays 0 when it cannot be measured: a piece under four rows high has no top and bottom
        // quarter to compare.
        float lean = 0.0f;
    };

    // The pieces of ink within the rectangle (rows from the top), left to right.
    static std::vector<InkPiece> inkPieces(const engine::test::Image& frame, int x0, int y0, int w, int h,
                                           const engine::Color3B& ink, const engine::Color3B& paper)
    {
        // Gives the pixel's share of the way from paper to ink, by projecting its change of colour
        // on the line between the two: 0 is paper, 1 is ink. With paper 255 and ink 55 in all
        // channels, a pixel of 205 gives 50 / 200 = 0.25 and just counts. Ink and paper must
        // differ, or the length is zero.
        const auto inkAt = [&](int x, int y) {
            const engine::test::Pixel p = frame.at(x, y);
            const float span[3] = {float(ink.r) - paper.r, float(ink.g) - paper.g, float(ink.b) - paper.b};
            const float moved[3] = {float(p[0]) - paper.r, float(p[1]) - paper.g, float(p[2]) - paper.b};
            const float length = span[0] * span[0] + span[1] * span[1] + span[2] * span[2];
            return (moved[0] * span[0] + moved[1] * span[1] + moved[2] * span[2]) / length;
        };
        std::vector<bool> seen(static_cast<std::size_t>(w) * h, false);
        std::vector<InkPiece> pieces;
        // Going column by column makes the search meet each piece at its leftmost column, which is
        // what puts the list in order from left to right.
        for (int sx = 0; sx < w; ++sx) {
            for (int sy = 0; sy < h; ++sy) {
                if (seen[sy * w + sx] || inkAt(x0 + sx, y0 + sy) < 0.25f)
                    continue;
                struct Dot {
                    int x, y;
                    float ink;
                };
                std::vector<Dot> dots;
                // Pixels still to be visited. The piece is spread with this list instead of by
                // recursion, so a large one cannot exhaust the stack.
                std::vector<std::pair<int, int>> open{{sx, sy}};
                // Marked when it is put on the list, not when it is taken off; otherwise several
                // neighbours could add the same pixel and its ink would be counted more than once.
                seen[sy * w + sx] = true;
                while (!open.empty()) {
                    const auto [x, y] = open.back();
                    open.pop_back();
                    dots.push_back({x, y, inkAt(x0 + x, y0 + y)});
                    for (int dx = -1; dx <= 1; ++dx)
                        for (int dy = -1; dy <= 1; ++dy) {
                            const int nx = x + dx;
                            const int ny = y + dy;
                            // The bounds come first, because both the seen flag and the frame are
                            // read at this place. A piece that runs over the edge of the rectangle
                            // is cut off there.
                            if (nx < 0 || ny < 0 || nx >= w || ny >= h || seen[ny * w + nx] ||
                                inkAt(x0 + nx, y0 + ny) < 0.25f)
                                continue;
                            seen[ny * w + nx] = true;
                            open.push_back({nx, ny});
                        }
                }
                // Left starts at the width and top at the height, past any real pixel, so the
                // first dot replaces them.
                InkPiece piece{w, 0, 0, 0.0f};
                int top = h;
                int bottom = 0;
                for (const Dot& dot : dots) {
                    piece.left = std::min(piece.left, dot.x);
                    piece.right = std::max(piece.right, dot.x);
                    top = std::min(top, dot.y);
                    bottom = std::max(bottom, dot.y);
                }
                piece.height = bottom - top + 1;
                // Ink-weighted middles of the top and bottom quarters.
                float sums[2][3] = {};
                for (const Dot& dot : dots) {
                    // For a piece 20 rows high with its top at row 0, a quarter is 5 rows: rows 0
                    // to 4 are the top band, rows 15 to 19 the bottom band, and the middle is left
                    // out.
                    const int band = dot.y < top + piece.height / 4 ? 0 : dot.y > bottom - piece.height / 4 ? 1 : -1;
                    if (band < 0)
                        continue;
                    sums[band][0] += dot.ink * dot.x;
                    sums[band][1] += dot.ink * dot.y;
                    sums[band][2] += dot.ink;
                }
                if (sums[0][2] > 0.0f && sums[1][2] > 0.0f) {
                    // Rows count downwards, so the bottom's middle minus the top's is positive.
                    // With middles at rows 17 and 2 the rise is 15, and a top standing 3 columns
                    // to the right of the bottom gives a lean of 3 / 15 = 0.2.
                    const float rise = sums[1][1] / sums[1][2] - sums[0][1] / sums[0][2];
                    piece.lean = rise > 0.0f ? (sums[0][0] / sums[0][2] - sums[1][0] / sums[1][2]) / rise : 0.0f;
                }
                pieces.push_back(piece);
            }
        }
        return pieces;
    }

    // Pushed, with two seconds of frames for its entrance and its fills.
    void pushSettled(RankUpProgressPopUp* popUp)
    {
        manager->pushPopUp(popUp, 0);
        for (int i = 0; i < 120; ++i) {
            frames(1);
            // The card's own update is stepped by hand beside the manager's frame, so that its
            // fills run on as well as its entrance.
            popUp->update(kFrame);
        }
    }

    // The card's own frames, each event written down with the frame it came in.
    Lines run(RankUpProgressPopUp* popUp, int count)
    {
        Lines timeline;
        // Counting starts at 1, which leaves 0 for the events of onShown itself. take empties the
        // log after each step, so a line gets the number of the frame it came in. Sound 19 is left
        // out of the timeline and never needs listing in an expectation.
        for (int frame = 1; frame <= count; ++frame) {
            popUp->update(kFrame);
            for (const std::string& line : take())
                if (line != "sound 19")
                    timeline.push_back(std::to_string(frame) + " " + line);
        }
        return timeline;
    }
};

TEST_F(RankUpProgressPopUpTest, LevelCirclesLineUpInRowsOfThree)
{
    const engine::Color3B ring{1, 2, 3};
    const engine::Color3B icon{4, 5, 6};
    struct Case {
        int count;
        int alignment;
        // With alignment 1 the rows end at x: two circles stand at 240 and 300, and the seventh of
        // seven stands alone at 300, two steps of 60 below the first row. With alignment 0 the row
        // is centred on x, so two stand at 270 and 330.
        std::vector<engine::Vec2> places;
    };
    // size 40, so the step is 60 and q is 60; x = 300, y = 500.
    const std::vector<Case> cases{
        {2, 1, {{240, 500}, {300, 500}}},
        {2, 0, {{270, 500}, {330, 500}}},
        {7, 1, {{180, 500}, {240, 500}, {300, 500}, {180, 440}, {240, 440}, {300, 440}, {300, 380}}},
        {3, 0, {{240, 500}, {300, 500}, {360, 500}}},
        {0, 1, {}},
    };
    for (const Case& c : cases) {
        const std::vector<FillToggle*> circles = createLevelCircles(c.count, 0, c.alignment, ring, icon, 40, 300, 500, 0);
        ASSERT_EQ(circles.size(), c.places.size()) << c.count;
        for (std::size_t i = 0; i < circles.size(); ++i) {
            EXPECT_EQ(circles[i]->getPosition(), c.places[i]) << c.count << " circles, align " << c.alignment << ", #" << i;
            // The circles come back without a parent; whoever asks for them has to add them to a
            // node.
            EXPECT_EQ(circles[i]->getParent(), nullptr);
        }
    }

    // Cleared circles are full with their icon; the first one after them takes the partial fill.
    const std::vector<FillToggle*> circles = createLevelCircles(4, 2, 1, ring, icon, 40, 300, 500, 0.3f);
    ASSERT_EQ(circles.size(), 4u);
    // Two cleared circles are full, the third takes the partial 0.3 and the fourth stays empty.
    // All have an icon, but it shows only on the cleared ones.
    const std::vector<float> fills{1.0f, 1.0f, 0.3f, 0.0f};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(circles[i]->fillAmount, fills[i]) << i;
        ASSERT_NE(circles[i]->icon, nullptr);
        EXPECT_EQ(circles[i]->icon->isVisible(), i < 2) << i;
    }
}

TEST_F(RankUpProgressPopUpTest, CirclesThenBarFillWithTheirSoundsAndCallbacks)
{
    struct Case {
        const char* name;
        int levels;
        int cleared;
        float progress;
        // Cleared levels count in full, so two of three give 2/3. Half of a single level comes to
        // 0.45 and not 0.5, and a level count of 0 is treated as 1.
        float fraction;
        // Each circle step takes three quarters of the one before: 30, 22.5, then 16.875 frames,
        // so three circles end near frames 30, 53 and 70. A full bar then runs 90 frames to 160,
        // and "finished" follows 60 frames later at 220. For 0.45 the bar takes 0.675 s, about 41
        // frames.
        Lines timeline;  // frame and event, from onShown
    };
    // A circle step is 30 frames, the next 22.5; the bar takes max(1.5 f, 0.5) s.
    const std::vector<Case> cases{
        {"nothing done", 3, 0, 0.0f, 0.0f, {}},
        {"half a level of one", 1, 0, 0.5f, 0.45f,
         {"0 sound 116", "30 kept sound 112", "70 stop 112", "70 sound 113", "130 finished"}},
        {"two of three", 3, 2, 0.0f, 2.0f / 3.0f,
         {"0 sound 115", "30 sound 117", "30 sound 115", "53 kept sound 112", "113 stop 112", "113 sound 113",
          "173 finished"}},
        {"the rank's last level", 3, 3, 0.0f, 1.0f,
         {"0 sound 115", "30 sound 117", "30 sound 115", "53 sound 117", "53 sound 115", "70 kept sound 112",
          "160 stop 112", "160 sound 113", "160 rank complete", "160 after rank complete", "220 finished"}},
        // A run loaded without a level count asks none: it counts as one, and the bar runs at once.
        {"no level count", 0, 0, 0.5f, 0.45f,
         {"0 sound 116", "0 kept sound 112", "41 stop 112", "41 sound 113", "101 finished"}},
    };
    for (const Case& c : cases) {
        RankUpProgressPopUp* popUp = make(c.levels, c.cleared, c.progress);
        EXPECT_NEAR(popUp->getProgressFraction(), c.fraction, 1e-5) << c.name;
        // Kept to tell later whether the card threw its content away and built it anew.
        engine::Node* content = popUp->getContentNode();
        // Drops what building the card may have logged, so that frame 0 holds only what onShown
        // causes.
        take();
        popUp->onShown();
        Lines timeline;
        for (const std::string& line : take())
            timeline.push_back("0 " + line);
        // The latest expected event is at frame 220, so 240 frames also catch one that comes too
        // late or twice.
        const Lines later = run(popUp, 240);
        timeline.insert(timeline.end(), later.begin(), later.end());
        // Frame counts may land one frame either way of the ideal, as float sums do.
        ASSERT_EQ(timeline.size(), c.timeline.size()) << c.name << ": " << ::testing::PrintToString(timeline);
        for (std::size_t i = 0; i < timeline.size(); ++i) {
            // std::stoi stops at the first space: "53 sound 117" gives 53, which may be one off,
            // while the rest from that space on must match exactly.
            const int frame = std::stoi(timeline[i]);
            const int expected = std::stoi(c.timeline[i]);
            EXPECT_LE(std::abs(frame - expected), 1) << c.name << ": " << timeline[i] << " vs " << c.timeline[i];
            EXPECT_EQ(timeline[i].substr(timeline[i].find(' ')), c.timeline[i].substr(c.timeline[i].find(' ')))
                << c.name;
        }
        if (c.fraction > 0.0f && c.fraction < 1.0f) {
            // The fill ends at scale 1 and not at the fraction, so the fraction has to be in the
            // width it was built with.
            EXPECT_FLOAT_EQ(popUp->getFillBar()->getScaleX(), 1.0f) << c.name;
            EXPECT_EQ(popUp->getContentNode(), content) << c.name;
        }
        if (c.fraction >= 1.0f) {
            EXPECT_NE(popUp->getContentNode(), content) << c.name << ": rebuilt after the rank completed";
        }
        // One build plays its animation once. Completing the rank rebuilds the content, and only
        // then does a second showing start the circles again.
        popUp->onShown();
        if (c.fraction >= 1.0f) {
            EXPECT_EQ(take(), Lines{"sound 115"}) << c.name << ": the rebuilt card may be shown again";
        } else {
            EXPECT_TRUE(take().empty()) << c.name << ": a second showing of one build is silent";
        }
    }
}

TEST_F(RankUpProgressPopUpTest, ACompletedCirclePopsAndSettles)
{
    RankUpProgressPopUp* popUp = make(3, 1, 0.0f);
    ASSERT_EQ(popUp->getLevelCircles().size(), 3u);
    FillToggle* first = popUp->getLevelCircles()[0];
    // Only cleared and partly filled circles are queued for the animation; the two empty ones are
    // not.
    EXPECT_EQ(popUp->getQueuedCircleCount(), 1u) << "one cleared circle, nothing partial";
    // createLevelCircles hands out cleared circles full, but the card empties them so that they
    // can fill up when it is shown.
    EXPECT_FLOAT_EQ(first->fillAmount, 0.0f) << "emptied until shown";
    EXPECT_FALSE(first->icon->isVisible());
    popUp->onShown();
    run(popUp, 15);
    // Half of the 30-frame fill has passed; a quadratic ease-out is then at 1 - 0.5 * 0.5 = 0.75.
    EXPECT_GT(first->fillAmount, 0.5f) << "quadratic out: past half at half time";
    EXPECT_LT(first->fillAmount, 1.0f);
    run(popUp, 15);
    EXPECT_TRUE(first->icon->isVisible());
    float peak = 0.0f;
    // The scale goes up and comes back, so it is read after each frame and the highest value kept.
    // The tolerance on 1.5 allows for the top falling between two frames.
    for (int i = 0; i < 21; ++i) {
        run(popUp, 1);
        peak = std::max(peak, first->getScaleX());
    }
    EXPECT_NEAR(peak, 1.5f, 0.1f);
    run(popUp, 30);
    EXPECT_FLOAT_EQ(first->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(first->getScaleY(), 1.0f);
}

TEST_F(RankUpProgressPopUpTest, PanelsGrowWithTheLevelCountAndStillCardsShowTheLevels)
{
    const float h3 = make(3, 0, 0)->getContentSize().height;
    const float rowHeight = make(3, 0, 0)->getButtonSize().height;
    // Each further row of three circles adds half a button row: four levels need a second row,
    // seven need a third and so add a whole one.
    EXPECT_NEAR(make(4, 0, 0)->getContentSize().height - h3, 0.5f * rowHeight, 1e-3);
    EXPECT_NEAR(make(7, 0, 0)->getContentSize().height - h3, rowHeight, 1e-3);

    LocManager* loc = LocManager::getInstance();
    struct Case {
        Rank rank;
        GameMode mode;
        bool information;
        std::string subtitle;
    };
    std::string classic = loc->getText("mode_classic", "classic");
    std::string casual = loc->getText("mode_casual", "casual");
    const std::vector<Case> cases{
        {Rank::GoldI, GameMode::classic, true, classic},
        {Rank::Diamond, GameMode::classic, true, loc->getText("rank_tilvanGrandmaster")},
        {Rank::Diamond, GameMode::casual, true, casual},
        {Rank::BronzeII, GameMode::casual, true, casual},
        {Rank::SilverI, GameMode::classic, false, ""},
    };
    for (const Case& c : cases) {
        RankUpProgressPopUp* popUp = make(3, 1, 0.5f, c.rank, c.mode);
        EXPECT_EQ(popUp->isInformationCard(), c.information) << valueOf(c.rank);
        ASSERT_NE(popUp->getRankTitleLabel(), nullptr);
        EXPECT_EQ(popUp->getRankTitleLabel()->getString(), getRankTitle(c.rank));
        // The cards with progress are only checked for their title here.
        if (!c.information)
            continue;
        EXPECT_NEAR(popUp->getContentSize().height, h3 - 0.5f * rowHeight, 1e-3) << "2.25 rows against 2.75";
        ASSERT_NE(popUp->getSubtitleLabel(), nullptr);
        EXPECT_EQ(popUp->getSubtitleLabel()->getString(), c.subtitle);
        // make asked for one cleared level and a half-done one, yet a still card builds no circles
        // from them.
        EXPECT_TRUE(popUp->getLevelCircles().empty());
        std::string title = loc->getText("menu_rankInfo");
        // An empty text in the language file falls back to the built-in English title.
        EXPECT_EQ(popUp->getTitleLabel()->getString(), title.empty() ? "rank info" : title);
        take();
        popUp->onShown();
        run(popUp, 120);
        EXPECT_TRUE(take().empty()) << "a still card never animates";
    }
}

// The levels line counts in the language's own forms: one level, two levels; Russian has three.
TEST_F(RankUpProgressPopUpTest, TheLevelsLineTakesThePluralFormOfItsCount)
{
    struct Case {
        const char* language;
        int levels;
        const char* line;
    };
    const Case cases[] = {
        {"en", 1, "clear 1 level in one run to rank up"},
        {"en", 3, "clear 3 levels in one run to rank up"},
        {"ru", 1, "1 уровень за партию для повышения"},
        {"ru", 3, "3 уровня за партию для повышения"},
        {"ru", 5, "5 уровней за партию для повышения"},
        {"ja", 2, "1プレイで2レベルクリアでランクアップ"},
    };
    for (const Case& c : cases) {
        // The language is set before the card is built, because the texts are fetched and laid out
        // while building.
        LocManager::getInstance()->setLanguage(c.language);
        std::vector<std::string> shown;
        // Gathers the whole string of each rich text in the tree, its pieces joined. The expected
        // line must equal one of them exactly, wherever on the card it stands.
        std::function<void(engine::Node*)> collect = [&](engine::Node* node) {
            if (auto* rich = dynamic_cast<engine::ui::RichText*>(node))
                shown.push_back(richTextString(rich));
            for (engine::Node* child : node->getChildren())
                collect(child);
        };
        collect(make(c.levels, 0, 0.0f));
        EXPECT_NE(std::find(shown.begin(), shown.end(), c.line), shown.end()) << c.language << " " << c.levels;
    }
    // LocManager is shared by all tests, so the language is put back to English for the next one.
    LocManager::getInstance()->setLanguage("en");
}

// Japanese and Arabic have no italics: on the card as a phone shows it, the next rank's "III"
// stands straight beside the script's letters (an italic face drew it as "///").
TEST_F(RankUpProgressPopUpTest, TheNextRanksNumeralStandsUprightInJapaneseAndArabic)
{
    // Japanese runs from left to right and ends with the numeral; in Arabic the line is set from
    // the right, which puts the numeral at its left end.
    const auto check = [this](const char* language, bool numeralAtRight) {
        SCOPED_TRACE(language);
        LocManager::getInstance()->setLanguage(language);
        RankUpProgressPopUp* popUp = make(3, 1, 0.0f);
        pushSettled(popUp);
        engine::Label* subtitle = popUp->getSubtitleLabel();
        ASSERT_NE(subtitle, nullptr);
        // The card is for Bronze II, so the next rank is Bronze III. Without the numeral in the
        // text the pieces measured below would be ordinary letters.
        ASSERT_NE(subtitle->getString().find(" III"), std::string::npos) << subtitle->getString();
        const auto frame = draw({manager});
        const engine::Rect box = subtitle->getBoundingBox();
        // The box is in the parent's coordinates, so its corner is turned into world ones and read
        // as pixels of the frame.
        const engine::Vec2 corner = subtitle->getParent()->localToWorld(box.origin);
        const int left = static_cast<int>(std::floor(corner.x));
        // World heights count from the bottom and image rows from the top. In a frame 844 high, a
        // box from 500.4 with height 20 ends at 520.4, rounded up to 521, so its first row is 323.
        // Rounding outwards keeps the edge of the strokes in.
        const int top = frame.height - static_cast<int>(std::ceil(corner.y + box.size.height));
        ASSERT_GE(left, 0);
        ASSERT_GE(top, 0);
        std::vector<InkPiece> pieces =
            inkPieces(frame, left, top, static_cast<int>(std::ceil(box.size.width)),
                      static_cast<int>(std::ceil(box.size.height)), subtitle->getColor(),
                      getSkinBackgroundColor(SkinType::tilvan1));
        // Letters and strokes, not the dots of the colon and the marks.
        int tallest = 0;
        for (const InkPiece& piece : pieces)
            tallest = std::max(tallest, piece.height);
        // Keeps pieces at least half as high as the tallest: with 20 rows as the tallest, one of
        // 10 stays and one of 9 goes.
        std::erase_if(pieces, [tallest](const InkPiece& piece) { return 2 * piece.height < tallest; });
        ASSERT_GE(pieces.size(), 6u);
        for (int i = 0; i < 3; ++i) {
            // The pieces are in order from left to right, so the three bars are the last three or
            // the first three.
            const InkPiece& bar = numeralAtRight ? pieces[pieces.size() - 1 - i] : pieces[i];
            // The limit lies between an upright stroke's 0 and an italic one's 0.2, with room for
            // the uneven edges of drawn letters.
            EXPECT_LT(std::abs(bar.lean), 0.08f) << "bar " << i << " leans";
            // A bar 5 columns wide must be at least 15 rows high. This makes sure that the upright
            // pieces are the numeral's strokes and not wide letters.
            EXPECT_LE(3 * (bar.right - bar.left + 1), bar.height) << "bar " << i << " is no bar";
        }
        // The card is taken off and a second of frames passes, so that it is gone before the other
        // language's card is drawn.
        manager->popPopUp();
        frames(60);
    };
    check("ja", true);
    check("ar", false);
    LocManager::getInstance()->setLanguage("en");
}

// The levels line ends clear of the level circles beside it, also where it is set from the
// right and its digits stand upright (an Arabic line filled its box up to the first circle).
TEST_F(RankUpProgressPopUpTest, TheLevelsLineEndsClearOfTheCircles)
{
    for (const char* language : {"ar", "ja", "de", "en", "ru"}) {
        SCOPED_TRACE(language);
        LocManager::getInstance()->setLanguage(language);
        RankUpProgressPopUp* popUp = make(3, 0, 0.0f);
        pushSettled(popUp);
        engine::ui::RichText* line = nullptr;
        std::function<void(engine::Node*)> find = [&](engine::Node* node) {
            // The first rich text with a 3 in it is the levels line, as the card is built for
            // three levels; once found, later matches leave it alone.
            if (auto* rich = dynamic_cast<engine::ui::RichText*>(node); rich != nullptr && line == nullptr &&
                                                                         richTextString(rich).find('3') != std::string::npos)
                line = rich;
            for (engine::Node* child : node->getChildren())
                find(child);
        };
        find(popUp);
        ASSERT_NE(line, nullptr);
        // The drawn box holds the words themselves, not the room they were fitted into, and is
        // moved to world coordinates to compare with the circles.
        const engine::Rect words = engine::transformRect(line->getDrawnBox(), line->getAffineTransformToWorld());
        ASSERT_EQ(popUp->getLevelCircles().size(), 3u);
        float circlesLeft = std::numeric_limits<float>::max();
        float circleWidth = 0.0f;
        // A circle is drawn around its place.
        for (FillToggle* circle : popUp->getLevelCircles()) {
            circleWidth = circle->getContentSize().width * circle->getScaleX();
            // A circle's position is its middle, so its left edge lies half its scaled width
            // further left. The smallest of the three edges is the one the words could run into.
            circlesLeft = std::min(circlesLeft, circle->getParent()->localToWorld(circle->getPosition()).x -
                                                    circleWidth / 2.0f);
        }
        // The gap must be at least a quarter of a circle's width: with circles 40 wide, the words
        // end 10 or more before the first.
        EXPECT_GE(circlesLeft - words.getMaxX(), 0.25f * circleWidth) << richTextString(line);
        manager->popPopUp();
        frames(60);
    }
    LocManager::getInstance()->setLanguage("en");
}

TEST_F(RankUpProgressPopUpTest, PushedCardFillsItsBarToTheFractionOnScreen)
{
    // This card does not go through make, so the count has to be set here, before the push builds
    // it.
    RankData::getInstance()->levelsToClear = 3;
    Lines calls;
    manager->pushRankUpProgress(GameMode::classic, Rank::BronzeII, 2, 3, 3, nullptr,
                                [&calls] { calls.push_back("rank complete"); }, 0.0f,
                                [&calls] { calls.push_back("finished"); }, false);
    auto* popUp = dynamic_cast<RankUpProgressPopUp*>(manager->getTopPopUp());
    ASSERT_NE(popUp, nullptr);
    EXPECT_TRUE(popUp->isActive());
    // Two of three levels are done after about 173 frames, so 300 leave ample time for a second or
    // unwanted callback to show up.
    for (int i = 0; i < 60 * 5; ++i) {
        frames(1);
        popUp->update(kFrame);
    }
    EXPECT_EQ(calls, Lines{"finished"}) << "two of three levels: no rank complete";

    RectangleSprite* fill = popUp->getFillBar();
    RectangleSprite* inside = popUp->getBarInside();
    ASSERT_NE(fill, nullptr);
    ASSERT_NE(inside, nullptr);
    const auto frame = draw({manager});
    // The position of the bar's inside is taken as its left end, and the pixels are read along the
    // row at its height.
    const engine::Vec2 left = inside->getParent()->localToWorld(inside->getPosition());
    const float innerWidth = inside->getContentSize().width;
    const engine::Color3B fillColour = fill->getColor();
    int lit = 0;
    // One pixel is left out at each end, where the edge may be blended with what lies beside it.
    for (int x = static_cast<int>(left.x) + 1; x < static_cast<int>(left.x + innerWidth) - 1; ++x)
        lit += showsColour(frame.fromBottom(x, static_cast<int>(left.y)), fillColour, 8) ? 1 : 0;
    // For an inside 300 pixels wide, 200 should have the fill's colour; the 3 to spare cover the
    // pixel left out and a blended edge.
    EXPECT_NEAR(static_cast<float>(lit), innerWidth * 2.0f / 3.0f, 3.0f);
    // Three pixels before the right end the bar must still be unfilled, which a bar filled all the
    // way would fail.
    EXPECT_TRUE(showsColour(frame.fromBottom(static_cast<int>(left.x + innerWidth) - 3, static_cast<int>(left.y)),
                            inside->getColor(), 8))
        << "the rest of the bar stays in the paper colour";
}

}  // namespace
}  // namespace tilvan::test
