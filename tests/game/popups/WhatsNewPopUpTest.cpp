/*
 * Checks the page that presents a new feature: its demonstration pieces, the animated ring around
 * them, the description and the two modes it runs in, rank-up with a Next button and information
 * without one. Pages are mostly built alone and stepped by calling update, with sounds read back
 * as lines from the fixture's log. Expected positions and sizes are worked out from the page's
 * button height and the grid unit. Two tests draw frames to see that the ring and the band really
 * appear, and the last one looks at the same pages inside the rank pager.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/AffineTransform.h"
#include "engine/content/Label.h"
#include "engine/ui/RichText.h"
#include "game/app/LocManager.h"
#include "game/app/LayoutMetrics.h"
#include "game/board/ArtifactTile.h"
#include "game/board/TileType.h"
#include "game/data/Rank.h"
#include "game/board/GameMode.h"
#include "game/data/RankRewards.h"
#include "game/popups/RankInfoPopUp.h"
#include "game/popups/WhatsNewPopUp.h"
#include "game/ui/GCTouchManager.h"
#include "game/ui/RoundedButton.h"
#include "game/visual/AttentionLineEffect.h"
#include "game/visual/SkinPalette.h"
#include "tests/game/modes/tempo/TempoCardFixture.h"

namespace tilvan::test {
namespace {

using W = WhatsNew;

// Building a page does not make it active, so a test that wants sounds has to call setActive
// itself. Reading the log with take also empties it, so each check sees what was logged since the
// one before.
class WhatsNewPopUpTest : public TempoCardFixture {
protected:
    // The rank is fixed, since the tests vary only the feature, the skin and the mode. The page is
    // autoreleased, so it has to be used or pushed before the pool drains.
    WhatsNewPopUp* make(W feature, SkinType skin = SkinType::tilvan1, bool info = false,
                        std::function<void()> onNext = nullptr)
    {
        auto* popUp = new WhatsNewPopUp();
        EXPECT_TRUE(popUp->init(feature, Rank::BronzeIII, skin, info, std::move(onNext)));
        popUp->autorelease();
        return popUp;
    }

    // Looks at direct children and passes over those that are not tiles. The order is that of the
    // child list, which the callers then check to be left to right.
    static std::vector<ArtifactTile*> tilesOf(const WhatsNewPopUp* popUp)
    {
        std::vector<ArtifactTile*> tiles;
        for (engine::Node* child : popUp->getChildren())
            if (auto* tile = dynamic_cast<ArtifactTile*>(child))
                tiles.push_back(tile);
        return tiles;
    }

    // Frames of the pop-up alone; how many ring loops sounded.
    int loopSounds(WhatsNewPopUp* popUp, float duration)
    {
        // Drops what was logged earlier, such as the arrival sound, so that the count covers just
        // the frames below.
        take();
        int loops = 0;
        // Sixty steps to a second, so 3.2 seconds are 192 updates. Only the page itself is
        // stepped, not its children.
        for (int i = 0; i < static_cast<int>(duration * 60.0f); ++i) {
            popUp->update(kFrame);
            for (const std::string& line : take())
                loops += line == "sound 19" ? 1 : 0;
        }
        return loops;
    }

    float u() const { return LayoutMetrics::getInstance()->gridUnit; }
};

TEST_F(WhatsNewPopUpTest, EachFeatureShowsItsPiecesInsideItsRing)
{
    // The kinds of ring a demonstration can have. They differ in being round or a box, in size, in
    // centre and in colour; the switch below holds the measures for each.
    enum class Ring { wide, moveNumber, pair, powerRow, powerOne, row };
    struct Case {
        int feature;
        int tiles;
        int icons;
        Ring ring;
        std::vector<TileType> types;
    };
    // Features go in by number so that 99, which names none, can be tested too; it has to fall
    // back to a single square in the wide ring. The tile types are listed left to right, and the
    // pages with power-ups have icons in place of tiles.
    const std::vector<Case> cases{
        {1, 1, 0, Ring::wide, {TileType::hexagon}},
        {2, 1, 0, Ring::moveNumber, {TileType::circle}},
        {3, 1, 0, Ring::moveNumber, {TileType::cross}},
        {4, 1, 0, Ring::wide, {TileType::square}},
        {5, 1, 0, Ring::wide, {TileType::circle}},
        {6, 1, 0, Ring::wide, {TileType::circle}},
        {7, 2, 0, Ring::pair, {TileType::circle, TileType::circle}},
        {8, 1, 0, Ring::wide, {TileType::mystery}},
        {9, 0, 4, Ring::powerRow, {}},
        {10, 0, 3, Ring::powerRow, {}},
        {11, 0, 1, Ring::powerOne, {}},
        {12, 0, 1, Ring::powerOne, {}},
        {13, 0, 1, Ring::powerOne, {}},
        {14, 0, 1, Ring::powerOne, {}},
        {15, 4, 0, Ring::row, {TileType::triangle, TileType::triangle, TileType::triangle, TileType::triangle}},
        {16, 3, 0, Ring::row, {TileType::triangle, TileType::square, TileType::circle}},
        {17, 4, 0, Ring::row, {TileType::triangle, TileType::square, TileType::circle, TileType::hexagon}},
        {18, 1, 0, Ring::moveNumber, {TileType::circle}},
        {99, 1, 0, Ring::wide, {TileType::square}},
    };
    for (const Case& c : cases) {
        const std::string name = "feature " + std::to_string(c.feature);
        WhatsNewPopUp* popUp = make(static_cast<W>(c.feature));
        const float h = popUp->getButtonSize().height;
        const float width = popUp->getContentSize().width;
        // The size that the expected ring gives each piece in a row of several, smaller than the
        // full button height h used for a pair.
        const float s = 0.8f * h;
        const engine::Vec2 centre = popUp->getDemoCentre();
        const WhatsNewPopUp::Ring& ring = popUp->getRing();
        ASSERT_NE(popUp->getAttentionEffect(), nullptr) << name;
        EXPECT_EQ(popUp->getPowerUpIcons().size(), static_cast<std::size_t>(c.icons)) << name;

        const std::vector<ArtifactTile*> tiles = tilesOf(popUp);
        // The sizes have to agree before the loop, which uses one index for both the tiles and the
        // expected types.
        ASSERT_EQ(tiles.size(), static_cast<std::size_t>(c.tiles)) << name;
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            EXPECT_EQ(tiles[i]->getType(), c.types[i]) << name << " tile " << i;
            EXPECT_FALSE(tiles[i]->getTouchListener()->isEnabled()) << name << ": a shown piece takes no touch";
            if (i > 0) {
                EXPECT_GT(tiles[i]->getPositionX(), tiles[i - 1]->getPositionX()) << name << ": left to right";
            }
        }

        const engine::Color3B fg = popUp->getForegroundColor();
        switch (c.ring) {
        // A round ring uses only the width of its sizes, as a diameter. With a unit of 2 and h =
        // 40 the inner one is 8 + 60 = 68, and the outer one is half the page's width.
        case Ring::wide:
            EXPECT_FALSE(ring.box) << name;
            EXPECT_EQ(ring.centre, centre) << name;
            EXPECT_FLOAT_EQ(ring.inner.width, 4.0f * u() + 1.5f * h) << name;
            EXPECT_FLOAT_EQ(ring.outer.width, width / 2.0f) << name;
            EXPECT_EQ(ring.colour, fg) << name;
            break;
        // This ring goes around the number on the tile and not around the tile, so its colour has
        // to stand out from the tile's colour and not from the panel's. Its centre depends on the
        // skin and has a test of its own.
        case Ring::moveNumber:
            EXPECT_FALSE(ring.box) << name;
            EXPECT_FLOAT_EQ(ring.inner.width, 0.5f * h) << name;
            EXPECT_FLOAT_EQ(ring.outer.width, h) << name;
            EXPECT_EQ(ring.colour, mostContrastingTileColor(SkinType::tilvan1,
                                                            getSkinTileColor(SkinType::tilvan1, c.types[0])))
                << name;
            break;
        // With a unit of 2 and h = 40 the inner box is 92 by 52 and the outer 120 by 80. The tiles
        // stand exactly one h apart, so they touch, and each names the other as its partner; a
        // link set on one side only would fail here.
        case Ring::pair:
            EXPECT_TRUE(ring.box) << name;
            EXPECT_EQ(ring.inner, engine::Size(2.0f * h + 6.0f * u(), h + 6.0f * u())) << name;
            EXPECT_EQ(ring.outer, engine::Size(3.0f * h, 2.0f * h)) << name;
            EXPECT_NEAR(tiles[1]->getPositionX() - tiles[0]->getPositionX(), h, 1e-3) << name;
            EXPECT_EQ(tiles[0]->getPartner(), tiles[1]) << name;
            EXPECT_EQ(tiles[1]->getPartner(), tiles[0]) << name;
            break;
        // The box has one size for three icons and for four, so the count does not enter: 142 by
        // 52 inside and 150 by 60 outside with a unit of 2 and h = 40.
        case Ring::powerRow:
            EXPECT_TRUE(ring.box) << name;
            EXPECT_EQ(ring.inner, engine::Size(3.25f * h + 6.0f * u(), h + 6.0f * u())) << name;
            EXPECT_EQ(ring.outer, engine::Size(3.75f * h, 1.5f * h)) << name;
            break;
        // Measured from the page's width and not from the icon: a page 320 wide has circles of 80
        // and 120.
        case Ring::powerOne:
            EXPECT_FALSE(ring.box) << name;
            EXPECT_FLOAT_EQ(ring.inner.width, width / 4.0f) << name;
            EXPECT_FLOAT_EQ(ring.outer.width, 3.0f * width / 8.0f) << name;
            EXPECT_EQ(popUp->getPowerUpIcons()[0]->getPosition(), centre) << name;
            break;
        // The box grows with the number of tiles. With a unit of 2 and h = 40, s is 32, so four
        // tiles give 148 by 52 inside and 160 by 64 outside, and three give 116 and 128 for the
        // widths.
        case Ring::row: {
            const auto n = static_cast<float>(c.tiles);
            EXPECT_TRUE(ring.box) << name;
            EXPECT_EQ(ring.inner, engine::Size(n * s + 10.0f * u(), s + 10.0f * u())) << name;
            EXPECT_EQ(ring.outer, engine::Size((n + 1.0f) * s, 2.0f * s)) << name;
            EXPECT_EQ(ring.colour, popUp->getTileColor(1)) << name;
            // The first and last positions lie equally far from the centre when their sum is twice
            // its x, which holds for odd and even counts alike.
            EXPECT_NEAR(tiles.front()->getPositionX() + tiles.back()->getPositionX(), 2.0f * centre.x, 1e-3)
                << name << ": the row is centred";
            break;
        }
        }
    }
}

TEST_F(WhatsNewPopUpTest, TheMoveNumberRingFollowsTheSkinsPreviewPlace)
{
    // True where the skin shows the number of moves in the tile's lower right corner, false where
    // it stands in the middle.
    struct Case {
        int skin;
        bool corner;
    };
    const std::vector<Case> cases{{0, true}, {2, true}, {4, true}, {9, true},
                                  {5, false}, {7, false}, {8, false}, {11, false}, {12, false}};
    for (const Case& c : cases) {
        WhatsNewPopUp* popUp = make(W::xMoves, static_cast<SkinType>(c.skin));
        const float h = popUp->getButtonSize().height;
        // With h = 40 a corner ring lies 14.5 to the right of the centre and 14.5 below it, with
        // an inner width of 20. A central one does not move and is wider, 26.
        const engine::Vec2 expected = popUp->getDemoCentre() + (c.corner ? engine::Vec2(0.3625f * h, -0.3625f * h)
                                                                         : engine::Vec2(0.0f, 0.0f));
        EXPECT_NEAR(popUp->getRing().centre.x, expected.x, 1e-3) << "skin " << c.skin;
        EXPECT_NEAR(popUp->getRing().centre.y, expected.y, 1e-3) << "skin " << c.skin;
        EXPECT_FLOAT_EQ(popUp->getRing().inner.width, (c.corner ? 0.5f : 0.65f) * h) << "skin " << c.skin;
    }
}

TEST_F(WhatsNewPopUpTest, RankUpAndInformationModesDifferInButtonTitleRowAndPace)
{
    int next = 0;
    // Both pages get a callback on the same counter. The information page has no button to run it,
    // so a count other than 0 before the tap would mean that something else did.
    WhatsNewPopUp* rankUp = make(W::fourthTile, SkinType::tilvan1, false, [&next] { ++next; });
    WhatsNewPopUp* info = make(W::fourthTile, SkinType::tilvan1, true, [&next] { ++next; });
    ASSERT_EQ(rankUp->getButtons().size(), 1u);
    EXPECT_EQ(rankUp->getButtons()[0]->getAccentLightColor(), RoundedButton::lighten(rankUp->getTileColor(0)));
    EXPECT_TRUE(info->getButtons().empty());
    EXPECT_EQ(rankUp->getTitleLabel()->getString(), LocManager::getInstance()->getText("menu_rankedUp"));
    EXPECT_EQ(info->getTitleLabel()->getString(), LocManager::getInstance()->getText("menu_rankInfo", "rank info"));
    EXPECT_TRUE(rankUp->isModalPopUp());
    EXPECT_FALSE(rankUp->getTouchManager()->leftEnabled);
    EXPECT_FALSE(rankUp->getTouchManager()->rightEnabled);
    // The information page is lower by exactly the button's row: with h = 40 and a margin of 12
    // that is 46.
    const float row = rankUp->getButtonSize().height + rankUp->getMargin() / 2.0f;
    EXPECT_NEAR(rankUp->getContentSize().height - info->getContentSize().height, row, 1e-3);

    manager->pushPopUp(rankUp, 15);
    seconds(1.0f);
    EXPECT_EQ(next, 0) << "nothing runs Next but its button";
    // The swipe and the back key are both sent before the check, so either one closing the page
    // would show up in it.
    drag(0.0f, 0.4f, 0.5f);
    padKey(static_cast<int>(engine::Controller::Key::BUTTON_B));
    seconds(1.0f);
    EXPECT_FALSE(rankUp->isClosing()) << "modal: neither a swipe nor the back key dismisses it";
    RoundedButton* button = rankUp->getButtons()[0];
    const engine::Vec2 centre = button->getParent()->localToWorld(button->getPosition());
    finger(Code::BEGAN, centre.x, centre.y);
    EXPECT_EQ(next, 0) << "not on the press";
    // The callback runs inside the handling of the release, so the count is checked at once with
    // no frames between.
    finger(Code::ENDED, centre.x, centre.y);
    EXPECT_EQ(next, 1) << "on the release";
}

TEST_F(WhatsNewPopUpTest, ArrivalSoundOnceOutsideInformationModeAndLoopSoundsOnlyWhileActive)
{
    struct Case {
        bool info;
        Lines firstActivation;
        int loopsIn3Point2s;
    };
    // In the same 3.2 seconds a rank-up page sounds three loops and an information page two, so
    // the ring runs slower in information mode. The arrival sound is expected in rank-up mode
    // alone.
    for (const Case& c : {Case{false, {"sound 124"}, 3}, Case{true, {}, 2}}) {
        WhatsNewPopUp* popUp = make(W::powers, SkinType::tilvan1, c.info);
        take();
        // The ring goes on looping on an inactive page, but without sound; otherwise the
        // neighbouring pages of a pager would be heard together.
        EXPECT_EQ(loopSounds(popUp, 3.2f), 0) << c.info << ": an inactive page's ring loops silently";
        // The page is switched on, off and on again. The loop sounds follow the switch each time,
        // while the arrival sound belongs to the first activation and is not repeated.
        popUp->setActive(true);
        EXPECT_EQ(take(), c.firstActivation) << c.info;
        EXPECT_EQ(loopSounds(popUp, 3.2f), c.loopsIn3Point2s) << c.info;
        popUp->setActive(false);
        EXPECT_EQ(loopSounds(popUp, 3.2f), 0) << c.info;
        popUp->setActive(true);
        EXPECT_TRUE(take().empty()) << c.info << ": never a second arrival sound";
    }
}

TEST_F(WhatsNewPopUpTest, DescriptionsFillEveryPlaceholderAndBoldFourInARowInTheTriangleColour)
{
    // Texts with two placeholders, so a replacement that stopped after the first would show. The
    // features for two and three moves share one key and differ in the count put in, and so do
    // those for three and four types.
    useTable({{"whatsNew_xMoves", "tiles start with [x] moves, [x] at most"},
              {"whatsNew_xTypes", "[x] shapes; [x] colours"},
              {"whatsNew_fourInARow", "a run of <b>four</b> scores more"},
              {"whatsNew_connectedTiles", "tiles <b>joined</b> move together"}});
    EXPECT_EQ(WhatsNewPopUp::describe(W::xMoves), "tiles start with 2 moves, 2 at most");
    EXPECT_EQ(WhatsNewPopUp::describe(W::threeMoves), "tiles start with 3 moves, 3 at most");
    EXPECT_EQ(WhatsNewPopUp::describe(W::threeTypes), "3 shapes; 3 colours");
    EXPECT_EQ(WhatsNewPopUp::describe(W::fourTypes), "4 shapes; 4 colours");
    // An unknown feature gives an empty text, not a raw key or a leftover placeholder.
    EXPECT_EQ(WhatsNewPopUp::describe(static_cast<W>(99)), "");

    struct Case {
        W feature;
        const char* bold;
        bool triangleColour;
    };
    // Bold words normally take the foreground colour; the four-in-a-row page is the exception and
    // uses tile colour 1.
    for (const Case& c : {Case{W::fourInARow, "four", true}, Case{W::connectedTiles, "joined", false}}) {
        WhatsNewPopUp* popUp = make(c.feature, SkinType::tilvan3);
        engine::ui::RichText* text = popUp->getDescriptionText();
        ASSERT_NE(text, nullptr);
        // The lines are laid out on demand, so they have to be built here before their labels can
        // be read.
        text->formatText();
        const engine::Color3B expected = c.triangleColour ? popUp->getTileColor(1) : popUp->getForegroundColor();
        // If no label held the bold word, the loops below would check nothing and still pass; this
        // flag turns that into a failure.
        bool found = false;
        for (const auto& line : text->getLineLabels())
            for (engine::Label* label : line)
                if (label->getString().find(c.bold) != std::string::npos) {
                    found = true;
                    EXPECT_EQ(engine::Color3B(label->getTextColor()), expected) << c.bold;
                }
        EXPECT_TRUE(found) << c.bold;
        EXPECT_NE(popUp->getTileColor(1), popUp->getForegroundColor()) << "the skin tells the two apart";
    }
    // The counted noun takes the language's form for the count: Russian's few for 2 to 4,
    // Arabic's dual for 2.
    LocManager::getInstance()->setLanguage("ru");
    // Choosing a language brings in its own texts in place of the four set above, so these are the
    // real sentences, bold marks included.
    EXPECT_EQ(WhatsNewPopUp::describe(W::xMoves), "у новых плиток теперь всего <b>2 хода</b>.");
    EXPECT_EQ(WhatsNewPopUp::describe(W::fourTypes), "<b>4 фигуры</b> для комбинаций.");
    LocManager::getInstance()->setLanguage("ar");
    EXPECT_EQ(WhatsNewPopUp::describe(W::xMoves), "البلاطات الجديدة تبدأ الآن بـ<b>2 حركتين</b> فقط.");
    // The text manager is shared by the whole program, so English is put back for the tests that
    // follow.
    LocManager::getInstance()->setLanguage("en");
}

// Each split page's words name the halves its tile shows: a tile split top from bottom shows no
// shape on its left and right sides, and the other way round.
TEST_F(WhatsNewPopUpTest, EachSplitPageNamesTheHalvesItsTileShows)
{
    for (const W feature : {W::splitVertical, W::splitHorizontal}) {
        WhatsNewPopUp* popUp = make(feature);
        const std::vector<ArtifactTile*> tiles = tilesOf(popUp);
        ASSERT_EQ(tiles.size(), 1u);
        // Side 3 speaks for left and right and side 1 for top and bottom. The assert below wants
        // exactly one of them to be empty, or the choice of words would mean nothing.
        const bool leftAndRight = tiles[0]->getTypeOnSide(3) == TileType::none;
        const bool topAndBottom = tiles[0]->getTypeOnSide(1) == TileType::none;
        ASSERT_NE(leftAndRight, topAndBottom) << static_cast<int>(feature);
        const std::string words = WhatsNewPopUp::describe(feature);
        EXPECT_NE(words.find(leftAndRight ? "<b>left and right</b>" : "<b>top and bottom</b>"), std::string::npos)
            << words;
    }
}

TEST_F(WhatsNewPopUpTest, AHeadlessFrameShowsTheRingAroundTheDemonstration)
{
    WhatsNewPopUp* popUp = make(W::fourthTile, SkinType::tilvan1, true);
    // The ring is drawn over time, so half a second's worth of steps is run to have strokes on
    // screen.
    for (int i = 0; i < 30; ++i)
        popUp->update(kFrame);
    const WhatsNewPopUp::Ring ring = popUp->getRing();
    const engine::Color3B ink = ring.colour;
    // Ring-coloured pixels between the ring's two circles, away from the demonstration's square.
    auto ringPixels = [&](const engine::test::Frame& frame, engine::Vec2 offset) {
        // The ring's centre is in the page's own coordinates; the offset moves it to where the
        // page was drawn in the frame.
        const engine::Vec2 centre = ring.centre + offset;
        int count = 0;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) {
                const float r = std::hypot(static_cast<float>(x) - centre.x, static_cast<float>(y) - centre.y);
                // The ring's widths are diameters, so they are halved to compare with a distance.
                // Inner and outer widths of 68 and 160 count pixels more than 36 and less than 80
                // from the centre; the extra 2 keeps out the blurred inner edge.
                if (r > ring.inner.width / 2.0f + 2.0f && r < ring.outer.width / 2.0f &&
                    showsColour(frame.fromBottom(x, y), ink, 6))
                    ++count;
            }
        return count;
    };
    engine::Vec2 offset;
    const engine::test::Frame drawn = drawCentred(popUp, &offset);
    // The same page is drawn again with just the strokes removed. Other things in the ring's
    // colour, such as letters, count in both frames and cancel out, so the difference is the
    // ring's own.
    popUp->getAttentionEffect()->clear();
    const engine::test::Frame cleared = drawCentred(popUp, &offset);
    EXPECT_GT(ringPixels(drawn, offset), ringPixels(cleared, offset) + 100) << "the strokes are drawn";
}

// A description on more lines than the panel leaves it, as some languages need: the panel grows
// under the header and the demonstration, which keep their places under its top and are still
// drawn on it, and the text's letters stay clear of the Next button, or of the panel's edge.
TEST_F(WhatsNewPopUpTest, ALongDescriptionGrowsThePanelUnderTheDemonstration)
{
    // Four lines where the usual text takes three.
    useTable({{"whatsNew_superPowers", "<b>super power-ups</b> act on every tile of one shape at once, or swap any "
                                       "two tiles you pick, wherever they are on the board!"}});
    for (const bool info : {false, true}) {
        SCOPED_TRACE(info ? "information" : "rank-up");
        WhatsNewPopUp* grown = make(W::superPowers, SkinType::tilvan1, info);
        const float h = grown->getButtonSize().height;
        // The bare panel, its button row outside information mode, and five rows for the pieces.
        const float usual = 10.0f * u() + (info ? 0.0f : h + 3.0f * u()) + 5.0f * h;
        const float height = grown->getContentSize().height;
        EXPECT_GT(height, usual + 1.0f) << "the panel grew";
        const float titleY = height - grown->getFontSize() / 2.0f - 1.5f * grown->getMargin();
        // The lower edge of the row above the button, or of the first row where there is none.
        const float rowEdge = 6.0f * u() + (info ? 0.0f : h + 3.0f * u());
        // The growth, height - usual, is already in titleY and is added once more to the lower
        // edge. If the panel grows by 30, both ends rise by 30, and so does their midpoint, which
        // keeps its distance from the top.
        EXPECT_NEAR(grown->getDemoCentre().y, (titleY + rowEdge + (height - usual)) / 2.0f, 1e-3)
            << "the demonstration keeps its place under the top";
        EXPECT_EQ(grown->getRing().centre, grown->getDemoCentre());

        engine::ui::RichText* text = grown->getDescriptionText();
        ASSERT_NE(text, nullptr);
        // The box of the drawn letters is taken, not the text node's size, which can hold empty
        // room. It is moved into the panel's space so that it can be compared with the button and
        // the demonstration.
        const engine::Rect letters =
            engine::transformRect(text->getDrawnBox(), text->getAffineTransformToAncestor(grown));
        // The gap between two rows above the button, or above the panel's edge.
        const float floor = 3.0f * u() + (info ? 0.0f : 6.0f * u() + h);
        EXPECT_NEAR(letters.getMinY(), floor, 0.5f) << "the letters rest the gap between rows above what is below";
        const float below = info ? 0.0f : grown->getButtons()[0]->getBoundingBox().getMaxY();
        EXPECT_NEAR(floor - below, grown->getMargin() / 2.0f, 0.5f);
        EXPECT_LT(letters.getMaxY(), grown->getDemoCentre().y) << "letters under the demonstration";

        // The band behind the icons shows between them, on the grown panel.
        engine::Vec2 offset;
        const engine::test::Frame frame = drawCentred(grown, &offset);
        const float w = 0.65f * h;
        // Sampled off the centre, where an icon would hide the band: with h = 40, w is 26 and the
        // point lies 22.75 to the right, in a gap between icons.
        const engine::Vec2 between = offset + grown->getDemoCentre() + engine::Vec2(0.875f * w, 0.0f);
        EXPECT_TRUE(showsColour(frame.fromBottom(static_cast<int>(between.x), static_cast<int>(between.y)),
                                grown->getTileColor(0), 6))
            << "the band is drawn on the panel";
    }
}

TEST_F(WhatsNewPopUpTest, TheRankPagerShowsEachFeatureAsAnInformationPage)
{
    auto* pager = new RankInfoPopUp();
    ASSERT_TRUE(pager->init(GameMode::classic, Rank::SilverII, true, 0, 0, 0, 0.0f, nullptr));
    pager->autorelease();
    // The same list the pager is expected to build its pages from. At least three entries are
    // asked for, so that the loop below looks at several pages and cannot pass on an empty pager.
    const std::vector<WhatsNew> items = getRankInfoItems(Rank::SilverII);
    ASSERT_GE(items.size(), 3u);
    ASSERT_EQ(pager->getPages().size(), items.size());
    for (engine::Node* page : pager->getPages()) {
        // Each page has to be the feature page itself in information mode, with no Next button, as
        // the reader moves between pages with the pager.
        auto* feature = dynamic_cast<WhatsNewPopUp*>(page);
        ASSERT_NE(feature, nullptr);
        EXPECT_TRUE(feature->isInfoMode());
        EXPECT_TRUE(feature->getButtons().empty());
    }
}

}  // namespace
}  // namespace tilvan::test
