// The skin cards and the carousel of them: what an open and a locked card show, which page the
// carousel opens on and slides to, which cards lock with which text, and what a press reports.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/content/SpriteFrameCache.h"
#include "engine/ui/RichElementText.h"
#include "engine/ui/RichText.h"
#include "game/board/ArtifactTile.h"
#include "game/board/GameMode.h"
#include "game/data/Rank.h"
#include "game/data/SaveKeys.h"
#include "game/popups/SkinPopUp.h"
#include "game/popups/SkinSelectPopUp.h"
#include "game/visual/SkinCatalogue.h"
#include "game/visual/TileSkin.h"
#include "tests/game/modes/tempo/TempoCardFixture.h"

namespace tilvan::test {
namespace {

// The skin of each page, in page order.
const std::vector<SkinType> kPageSkins{SkinType::tilvan1, SkinType::tilvan5, SkinType::tilvan3,
                                       SkinType::tilvan2, SkinType::figura3, SkinType::tilvan4,
                                       SkinType::figura2, SkinType::figura4, SkinType::figura1};

// Cards and carousels built here get callbacks that append "applied N" or "picked N" to the
// inherited log, where N is the skin's enum value. Tests read the log back with takeLines, so they
// check both which skin was reported and how often.
class SkinCardsTest : public TempoCardFixture {
protected:
    void SetUp() override
    {
        // The base set-up may skip the test, and a skip doesn't leave this function by itself.
        // Hence the check before the sprite cache is touched.
        TempoCardFixture::SetUp();
        if (IsSkipped())
            return;
        // The sample tiles draw with the skins' sheets, which the game loads at start-up; the
        // seasonal skins' tiles load their own.
        for (const char* sheet : {"tilvan-sheet.plist", "skin12-sheet.plist"})
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    }

    // A failed init is recorded but the card is still returned. The card is autoreleased, so a
    // test must not delete it, and the callback captures the fixture, so the card is only usable
    // while the fixture lives.
    SkinPopUp* card(SkinType skin, bool unlocked, const std::string& lockText = "")
    {
        auto* made = new SkinPopUp();
        EXPECT_TRUE(made->init(
            skin, [this](SkinType applied) { log.push_back("applied " + std::to_string(static_cast<int>(applied))); },
            unlocked, lockText));
        made->autorelease();
        return made;
    }

    // A save in which the carousel has been opened `seen` times, with these skins unlocked and
    // "showSkin" set to `show` (none when empty).
    void prepare(int seen, const std::set<SkinType>& unlocked = {}, const std::string& show = "")
    {
        // Destroying the singleton leaves the old data pointer dangling, so it is fetched again at
        // once. Call this before carousel(), because the carousel reads and changes the save while
        // it is being initialised.
        GameDataManager::destroyInstance();
        data = GameDataManager::getInstance();
        (*data->getPlayerStats())[SaveKeys::seenSkinSelect] = seen;
        if (!show.empty())
            (*data->getPlayerStats())[SaveKeys::showSkin] = show;
        // Unlocks live in a record per skin, keyed by the catalogue id, while the two values above
        // sit in the player's stats.
        for (SkinType skin : unlocked)
            (*data->getSkinRecord(getSkinInfo(skin).id))[SaveKeys::unlocked] = true;
    }

    SkinSelectPopUp* carousel(SkinType current)
    {
        auto* made = new SkinSelectPopUp();
        const LayoutMetrics* layout = LayoutMetrics::getInstance();
        EXPECT_TRUE(made->init(
            current, [this](SkinType picked) { log.push_back("picked " + std::to_string(static_cast<int>(picked))); },
            GameMode::casual, layout->gridUnit, layout->getTileSize(4)));
        made->autorelease();
        // The carousel reads time from the fixture's now, so gesture timing depends on how far a
        // test moves that value, not on how fast the test runs.
        made->setClock([this] { return now; });
        return made;
    }

    // Steps the carousel until its slide timer is done and returns the number of steps. A result
    // of 0 means it was already at rest. The cap turns a slide that doesn't end into a result of
    // 600, which fails the caller's comparison instead of hanging the run.
    static int slideFrames(SkinSelectPopUp* pager)
    {
        int count = 0;
        while (!pager->getSlideTimer().isDone() && count < 600) {
            pager->update(kFrame);
            ++count;
        }
        return count;
    }

    // Gives null for a page that isn't a skin card, so callers that can't be sure of the page
    // should test the result.
    static SkinPopUp* pageCard(engine::Node* page) { return dynamic_cast<SkinPopUp*>(page); }

    static engine::Vec2 buttonCentre(const RoundedButton* button)
    {
        return button->localToWorld(
            engine::Vec2(button->getContentSize().width / 2.0f, button->getContentSize().height / 2.0f));
    }

    // The release is given the button's own centre in world coordinates, so the finger lifts over
    // the button it pressed.
    static void pressAndRelease(RoundedButton* button)
    {
        button->press(false);
        button->release(false, buttonCentre(button));
    }

    struct Run {
        std::string text;
        engine::Color3B colour;
        // In the bold style's face.
        bool bold;
    };
    // Flattens a rich text into its text pieces in order, skipping other kinds of element. A null
    // node or one that isn't rich text gives an empty list, so callers must also check that
    // something was found.
    static std::vector<Run> runsOf(const engine::Node* node)
    {
        std::vector<Run> runs;
        if (const auto* rich = dynamic_cast<const engine::ui::RichText*>(node))
            for (const engine::ui::RichElement* element : rich->getElements())
                if (const auto* piece = dynamic_cast<const engine::ui::RichElementText*>(element))
                    runs.push_back({piece->getText(), piece->getColor(),
                                    piece->getFontName() == LocManager::fontFileForStyle(1)});
        // Boldness is judged by comparing font files, with style 1 as the bold one.
        return runs;
    }
};

TEST_F(SkinCardsTest, AnOpenCardShowsFourRestingTilesOfItsSkinItsNameAndApply)
{
    for (SkinType skin : {SkinType::tilvan1, SkinType::tilvan4, SkinType::figura2}) {
        SCOPED_TRACE(static_cast<int>(skin));
        SkinPopUp* open = card(skin, true);
        EXPECT_EQ(open->getSkinType(), skin);
        EXPECT_EQ(open->getPanel()->getColor(), getSkinBackgroundColor(skin));
        EXPECT_EQ(open->getTitleLabel()->getString(), LocManager::getInstance()->getText("menu_selectSkin"));
        ASSERT_EQ(open->getButtons().size(), 1u);
        EXPECT_EQ(open->getButtons().front()->getLabel()->getString(),
                  LocManager::getInstance()->getText("button_apply"));

        const float u = open->getButtonSize().height;
        // With a button height of 80 and a margin of 20 this is 120 + 30 - 30 = 120. The name's
        // height further down builds on it: with a font size of 30 it is 120 + 100 + 15 = 235.
        const float m = open->getMargin();
        // The layout cursor after one row: half a button and a margin, then a row and half a margin.
        const float rowY = 1.5f * u + 1.5f * m - 0.375f * u;
        float x = m;
        const TileType shapes[] = {TileType::circle, TileType::square, TileType::triangle, TileType::hexagon};
        for (int i = 0; i < 4; ++i) {
            auto* sample = child<ArtifactTile>(open, "sample" + std::to_string(i));
            ASSERT_NE(sample, nullptr) << i;
            EXPECT_EQ(sample->getState().type, shapes[i]) << i;
            EXPECT_EQ(sample->getSkin(0)->getColor(), getSkinTileColor(skin, shapes[i])) << i;
            EXPECT_NEAR(sample->getPositionX(), x, 1e-3) << i;
            EXPECT_NEAR(sample->getPositionY(), rowY, 1e-3) << i;
            EXPECT_NEAR(sample->getContentSize().width, u, 1e-3) << i;
            // Tiles stand edge to edge, so each starts where the previous one ends. With a margin
            // of 20 and tiles 80 wide they start at 20, 100, 180 and 260.
            x += sample->getContentSize().width;
        }
        auto* name = child<engine::Label>(open, "name");
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->getString(), getSkinInfo(skin).displayName);
        EXPECT_EQ(name->getColor(), getSkinForegroundColor(skin));
        EXPECT_NEAR(name->getPositionX(), m, 1e-3) << "left-aligned with the first tile";
        EXPECT_NEAR(name->getPositionY(), rowY + 1.25f * u + 0.5f * open->getFontSize(), 1e-3);

        // The button reports the card's own skin, whatever is in use, each time.
        pressAndRelease(open->getButtons().front());
        // The second press shows that the card still reports after the first. Exactly two lines
        // are expected for each skin, which works across the loop because takeLines removes what
        // it returns.
        pressAndRelease(open->getButtons().front());
        EXPECT_EQ(takeLines("applied"), (Lines(2, "applied " + std::to_string(static_cast<int>(skin)))));
    }

    // A card may be made without a callback. Nothing is expected after the press: the test passes
    // if the press gets through without calling the empty function.
    auto* silent = new SkinPopUp();
    ASSERT_TRUE(silent->init(SkinType::tilvan3, nullptr, true, ""));
    silent->autorelease();
    pressAndRelease(silent->getButtons().front());
}

TEST_F(SkinCardsTest, TheSampleTilesAreDrawnInTheirSkinsColours)
{
    for (SkinType skin : {SkinType::tilvan1, SkinType::figura3}) {
        SCOPED_TRACE(static_cast<int>(skin));
        SkinPopUp* open = card(skin, true);
        engine::Vec2 offset;
        // The offset receives where the card's origin lands in the drawn frame. Adding a tile's
        // position to it gives the tile's lower left corner in pixels, and fromBottom counts rows
        // upwards as node coordinates do.
        const engine::test::Frame frame = drawCentred(open, &offset);
        ASSERT_GT(frame.width, 0);
        for (int i = 0; i < 4; ++i) {
            // A good share of each tile's cell shows its shape's colour in the card's skin.
            auto* sample = child<ArtifactTile>(open, "sample" + std::to_string(i));
            const engine::Vec2 corner = offset + sample->getPosition();
            const int side = static_cast<int>(sample->getContentSize().width);
            const engine::Color3B colour = getSkinTileColor(skin, sample->getState().type);
            int matching = 0;
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    matching +=
                        showsColour(frame.fromBottom(static_cast<int>(corner.x) + x, static_cast<int>(corner.y) + y),
                                    colour, 12)
                            ? 1
                            : 0;
            // The shape fills only part of its cell, so a share is enough: for a side of 80, more
            // than 800 of the 6400 pixels must match.
            EXPECT_GT(matching, side * side / 8) << i;
        }
    }
}

TEST_F(SkinCardsTest, ALockedCardShowsTheConditionUnderTheLockAndOffersNothing)
{
    const std::string condition = SkinSelectPopUp::getLockText(Rank::SilverII);
    const std::string title = getRankTitle(Rank::SilverII);
    // The placeholder must be gone and the rank's title must stand in its place, inside the tags
    // that make it bold and coloured.
    EXPECT_EQ(condition.find("[x]"), std::string::npos);
    EXPECT_NE(condition.find("<b><c>" + title + "</c></b>"), std::string::npos);

    SkinPopUp* locked = card(SkinType::figura3, false, condition);
    // A plain pop-up in the same skin gives the base height, so the comparison below isolates what
    // the lock part adds: three button heights, or 240 for a button height of 80.
    auto* bare = new BasicPopUp();
    ASSERT_TRUE(bare->init(SkinType::figura3));
    bare->autorelease();
    EXPECT_TRUE(locked->getButtons().empty());
    EXPECT_EQ(locked->getChildByName("sample0"), nullptr);
    const float u = locked->getButtonSize().height;
    EXPECT_NEAR(locked->getContentSize().height, bare->getContentSize().height + 3.0f * u, 1e-3);

    engine::Node* label = locked->getChildByName("lockedLabel");
    engine::Node* reason = locked->getChildByName("lockReason");
    auto* lock = child<engine::Sprite>(locked, "lock");
    // All three nodes are dereferenced below, so the test has to stop here if one is missing.
    ASSERT_TRUE(label && reason && lock);
    EXPECT_EQ(lock->getColor(), locked->getTileColor(2));
    // Content size ignores scale, so the drawn width is the product of the two.
    EXPECT_NEAR(lock->getContentSize().width * lock->getScaleX(), u, 1e-3);
    // The lock sits exactly halfway between the label and the reason.
    EXPECT_EQ(lock->getPosition(), (label->getPosition() + reason->getPosition()) * 0.5f);
    EXPECT_EQ(reason->getOpacity(), 191);
    EXPECT_NEAR(reason->getContentSize().width, locked->getContentSize().width - 2.0f * locked->getMargin(), 1e-3)
        << "wraps inside the margins";

    // The rank title is bold in tile colour 2; the rest is in the foreground colour.
    bool titleSeen = false;
    // The title must arrive as one whole run to match. If it were split or absent, the other
    // branch could still pass for some runs, which is why titleSeen is checked after the loop.
    for (const Run& run : runsOf(reason)) {
        if (run.text == title) {
            titleSeen = true;
            EXPECT_TRUE(run.bold);
            EXPECT_EQ(run.colour, locked->getTileColor(2));
        } else {
            EXPECT_FALSE(run.bold) << run.text;
            EXPECT_EQ(run.colour, locked->getForegroundColor()) << run.text;
        }
    }
    EXPECT_TRUE(titleSeen);

    // The literal is split because the last two question marks followed by "<" form a trigraph,
    // which compilers that honour trigraphs turn into "{". Adjacent literals are joined only after
    // that step, so the card receives three question marks.
    std::vector<Run> unnamed = runsOf(card(SkinType::figura1, false, "<b><c>??" "?</c></b>")->getChildByName("lockReason"));
    ASSERT_EQ(unnamed.size(), 1u);
    EXPECT_EQ(unnamed[0].text, "???");
    EXPECT_TRUE(unnamed[0].bold);
}

TEST_F(SkinCardsTest, TheCarouselOpensOnTheSkinInUseOrTheNewOneAndTheFirstTimeSlidesBack)
{
    struct Case {
        int seen;
        SkinType current;
        std::string show;
        int opensOn;
        int settlesOn;
    };
    // On a first view the carousel opens one page past its target and slides back: tilvan1 is page
    // 0, so it opens on 1 and settles on 0, and figura1 on page 8 wraps round to open on 0. A skin
    // without a page opens on 0, and on a first view slides back to 8. A "showSkin" name outranks
    // the skin in use, and an unknown name gives page 0 rather than the current skin's page.
    const std::vector<Case> cases{
        {0, SkinType::tilvan1, "", 1, 0},   {0, SkinType::figura1, "", 0, 8},  {0, SkinType::tilvan7, "", 0, 8},
        {1, SkinType::tilvan7, "", 0, 0},   {1, SkinType::tilvan2, "", 3, 3},  {1, SkinType::tilvan2, "figura3", 4, 4},
        {1, SkinType::tilvan2, "nobody", 0, 0}, {0, SkinType::tilvan1, "figura4", 8, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.seen) + " " + std::to_string(static_cast<int>(c.current)) + " " + c.show);
        prepare(c.seen, {}, c.show);
        SkinSelectPopUp* pager = carousel(c.current);
        EXPECT_EQ(pager->getPages().size(), 9u);
        EXPECT_EQ(pager->getPipCount(), 9);
        EXPECT_EQ(pager->getGameMode(), GameMode::casual);
        EXPECT_EQ(pager->getCurrentIndex(), c.opensOn);
        EXPECT_EQ(pager->getCurrentSkin(), kPageSkins[static_cast<std::size_t>(c.opensOn)]);
        // Both save changes are checked before onShown, so they belong to initialisation: building
        // a carousel is enough to count as a view and to use up "showSkin".
        EXPECT_EQ(data->getPlayerStat(SaveKeys::seenSkinSelect), c.seen + 1);
        EXPECT_FALSE(data->getPlayerStats()->contains(SaveKeys::showSkin)) << "shown once only";

        // The slide starts here and not in init, which is why the opening page could still be read
        // above. The expected length is 60 * 0.25 / 0.45, about 33.3, so 33 or 34 frames pass.
        pager->onShown();
        const int frames = slideFrames(pager);
        EXPECT_EQ(pager->getCurrentIndex(), c.settlesOn);
        EXPECT_EQ(pager->getCurrentSkin(), kPageSkins[static_cast<std::size_t>(c.settlesOn)]);
        if (c.seen == 0)
            EXPECT_NEAR(frames, 60.0f * 0.25f / 0.45f, 1.0f) << "the first view's slow slide";
        else
            EXPECT_EQ(frames, 0);
        pager->onShown();
        EXPECT_EQ(slideFrames(pager), 0) << "once only";
    }
}

TEST_F(SkinCardsTest, RankRewardsLockUntilUnlockedAndTheRunEndSkinsNameNoRank)
{
    prepare(1, {SkinType::tilvan5, SkinType::figura2});
    SkinSelectPopUp* pager = carousel(SkinType::tilvan1);
    // Pages 1 and 6 are the two skins unlocked in the save. Page 0, tilvan1, is open without any
    // unlock record.
    const std::set<int> open{0, 1, 6};
    // Indexed by page, in step with kPageSkins: page 2 asks for BronzeIII and page 7 for GoldI.
    // Reordering the pages means reordering this list and the set above too.
    const Rank ranks[] = {Rank::BronzeI, Rank::BronzeII, Rank::BronzeIII, Rank::SilverI, Rank::SilverII,
                          Rank::SilverIII, Rank::BronzeI, Rank::GoldI, Rank::BronzeI};
    for (int page = 0; page < 9; ++page) {
        SCOPED_TRACE(page);
        SkinPopUp* each = pageCard(pager->getPages()[static_cast<std::size_t>(page)]);
        ASSERT_NE(each, nullptr);
        EXPECT_EQ(each->getSkinType(), kPageSkins[static_cast<std::size_t>(page)]);
        EXPECT_EQ(pager->getPageColor(each), each->getBackdropColor());
        EXPECT_EQ(each->getButtons().empty(), open.count(page) == 0);
        if (open.count(page) != 0)
            continue;
        // The markup breaks the text into several runs, so they are joined before searching for
        // the title.
        std::string shown;
        for (const Run& run : runsOf(each->getChildByName("lockReason")))
            shown += run.text;
        if (page == 6 || page == 8)
            EXPECT_EQ(shown, "???");
        else
            EXPECT_NE(shown.find(getRankTitle(ranks[page])), std::string::npos) << shown;
    }
    // A node that isn't a skin card, and no node at all, both fall back to black.
    EXPECT_EQ(pager->getPageColor(engine::Node::create()), engine::Color3B::BLACK);
    EXPECT_EQ(pager->getPageColor(nullptr), engine::Color3B::BLACK);
}

TEST_F(SkinCardsTest, ApplyReportsTheSkinInFrontAndTheCarouselStaysUnlessTheSwipeTookThePress)
{
    // Both skins this test visits must be unlocked. A locked card has no buttons, and taking the
    // front of an empty list is undefined. The seen count of 1 avoids the first view's slide.
    prepare(1, {SkinType::tilvan3, SkinType::tilvan5});
    // pushSkinSelect isn't given a skin, so the one in use has to be set beforehand for the
    // carousel to open on tilvan3.
    LayoutMetrics::getInstance()->setCurrentSkin(SkinType::tilvan3, false);
    bool reported = false;
    // The handler refers to a local variable, so it must not be called once the test body has
    // ended. It is cleared near the end.
    manager->skinSelectedCallback = [this, &reported](SkinType skin) {
        reported = true;
        log.push_back("picked " + std::to_string(static_cast<int>(skin)));
    };
    manager->pushSkinSelect(GameMode::classic);
    auto* pager = dynamic_cast<SkinSelectPopUp*>(manager->getTopPopUp());
    ASSERT_NE(pager, nullptr);
    EXPECT_FALSE(pager->isModalPopUp());
    EXPECT_EQ(pager->getGameMode(), GameMode::classic);
    pager->setClock([this] { return now; });
    // Lets the pop-up settle before the button's world position is read, since the finger events
    // below aim at that fixed point.
    for (int i = 0; i < 40; ++i) {
        frames(1);
        pager->update(kFrame);
    }
    ASSERT_EQ(pager->getCurrentSkin(), SkinType::tilvan3);

    // The card in front, twice by finger: the carousel reports each time and stays.
    const engine::Vec2 at = buttonCentre(pageCard(pager->getCurrentPage())->getButtons().front());
    for (int press = 0; press < 2; ++press) {
        finger(Code::BEGAN, at.x, at.y);
        finger(Code::ENDED, at.x, at.y);
    }
    EXPECT_EQ(takeLines("picked"), (Lines{"picked 2", "picked 2"}));
    EXPECT_EQ(manager->getTopPopUp(), pager);

    // A held press that turns into a swipe is let go: the page turns and nothing is reported.
    const float playable = LayoutMetrics::getInstance()->getPlayableSize().width;
    finger(Code::BEGAN, at.x, at.y);
    // Ten steps of 3% of the playable width, 30 ms apart, make a drag of 30% in 300 ms. The clock
    // moves with the finger so that the carousel sees a drag that takes time.
    for (int i = 1; i <= 10; ++i) {
        now += std::chrono::milliseconds(30);
        finger(Code::MOVED, at.x + 0.03f * playable * static_cast<float>(i), at.y);
    }
    finger(Code::ENDED, at.x + 0.3f * playable, at.y);
    for (int i = 0; i < 40; ++i)
        pager->update(kFrame);
    EXPECT_TRUE(takeLines("picked").empty());
    // Dragging to the right goes back one page, from page 2 to page 1. The backdrop must have
    // taken on the new card's colour as well.
    EXPECT_EQ(pager->getCurrentSkin(), SkinType::tilvan5);
    EXPECT_EQ(manager->getBackdrop()->getColor(), pageCard(pager->getCurrentPage())->getBackdropColor());

    // Without a scene handler a choice goes nowhere.
    manager->skinSelectedCallback = nullptr;
    // The earlier picks set the flag, so it is reset to make this last press count on its own.
    reported = false;
    pressAndRelease(pageCard(pager->getCurrentPage())->getButtons().front());
    EXPECT_FALSE(reported);
}

}  // namespace
}  // namespace tilvan::test
