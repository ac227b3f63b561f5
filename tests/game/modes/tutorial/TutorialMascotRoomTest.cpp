#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/AffineTransform.h"
#include "engine/content/DrawNode.h"
#include "engine/content/Label.h"
#include "engine/content/RenderTexture.h"
#include "engine/content/Sprite.h"
#include "engine/content/SpriteBatchNode.h"
#include "engine/content/TextureAtlas.h"
#include "engine/core/Scheduler.h"
#include "engine/ui/RichText.h"
#include "game/scenes/Snake.h"
#include "game/ui/FillUpBarNode.h"
#include "game/visual/LevelClearedEffect.h"
#include "tests/game/modes/tutorial/TutorialFixture.h"
#include "tests/support/FrameCapture.h"

namespace engine::test {
namespace {

// The upright box of a quad's corners, carried into the scene.
Rect quadInScene(const V3F_C4B_T2F_Quad& quad, const AffineTransform& toScene)
{
    const float left = std::min({quad.bl.vertices.x, quad.tl.vertices.x, quad.br.vertices.x, quad.tr.vertices.x});
    const float right = std::max({quad.bl.vertices.x, quad.tl.vertices.x, quad.br.vertices.x, quad.tr.vertices.x});
    const float bottom = std::min({quad.bl.vertices.y, quad.tl.vertices.y, quad.br.vertices.y, quad.tr.vertices.y});
    const float top = std::max({quad.bl.vertices.y, quad.tl.vertices.y, quad.br.vertices.y, quad.tr.vertices.y});
    return transformRect(Rect(left, bottom, right - left, top - bottom), toScene);
}

bool shownOnScreen(const Node* node)
{
    for (const Node* n = node; n != nullptr; n = n->getParent())
        if (!n->isVisible() || n->getOpacity() == 0)
            return false;
    return true;
}

// The letters a label draws now: one quad for each letter its reveal has reached.
void addDrawnLetters(Label* label, const Node* scene, std::vector<Rect>& boxes)
{
    if (!shownOnScreen(label))
        return;
    const AffineTransform toScene = label->getAffineTransformToAncestor(scene);
    // The system font draws the whole text as one picture.
    if (Sprite* text = label->getTextSprite(); text != nullptr && text->isVisible() && text->getOpacity() != 0)
        if (const Rect drawn = label->getDrawnBox(); drawn.size.width > 0 && drawn.size.height > 0)
            boxes.push_back(transformRect(drawn, toScene));
    for (SpriteBatchNode* batch : label->getBatchNodes()) {
        TextureAtlas* atlas = batch->getTextureAtlas();
        for (int64_t i = 0; i < atlas->getTotalQuads(); ++i)
            boxes.push_back(quadInScene(atlas->getQuads()[i], toScene));
    }
}

// The mascot hangs in the band over the board beside its words and the goal bar. At a phone's
// and a tablet's size the lessons run from the first guided step to the hand-over, each prompt
// brought on by the hooks the board calls after its clears and refills: in every frame no letter
// shown lies under the mascot or its shadow (read back once at each place the mascot comes to),
// nor does the mascot come down over the bar or the tiles.
class TutorialMascotRoomTest : public TutorialTest {
protected:
    // A device drawing 30 frames a second: half the frames of the fixture's step.
    static constexpr float kFrame = 1.0f / 30.0f;

    void useWindow(int width, int height)
    {
        useFrameSize(width, height);
        LayoutMetrics::destroyInstance();
    }

    // The letters of the prompt and the praise the player can see now.
    static std::vector<Rect> spokenLetters(TutorialProbe* tutorial)
    {
        std::vector<Rect> boxes;
        for (ui::RichText* words : {tutorial->_prompt, tutorial->getPraiseNode()})
            if (words != nullptr)
                for (const auto& line : words->getLineLabels())
                    for (Label* label : line)
                        addDrawnLetters(label, tutorial, boxes);
        return boxes;
    }

    // Every letter the player can see now: those, a banner's and the closing logo's.
    static std::vector<Rect> drawnWords(TutorialProbe* tutorial)
    {
        std::vector<Rect> boxes = spokenLetters(tutorial);
        for (TileEffectNode* node : tutorial->_effectNodes)
            if (auto* banner = dynamic_cast<LevelClearedEffect*>(node))
                addDrawnLetters(banner->getLabel(), tutorial, boxes);
        for (Sprite* logo : {tutorial->logoSprite, tutorial->logoDotSprite})
            if (logo != nullptr && shownOnScreen(logo) && logo->getTextureRect().size.width > 0)
                boxes.push_back(quadInScene(logo->getQuad(), logo->getAffineTransformToAncestor(tutorial)));
        return boxes;
    }

    // What the mascot draws now: its head and body where their quads lie, and its line.
    static Rect drawnSnake(TutorialProbe* tutorial, Snake* snake)
    {
        Rect box;
        bool any = false;
        auto add = [&](const Rect& part) {
            box = any ? box.unionWith(part) : part;
            any = true;
        };
        for (Sprite* part : {snake->getHead(), snake->getBody()})
            if (part->isVisible() && part->getTextureRect().size.width > 0)
                add(quadInScene(part->getQuad(), part->getAffineTransformToAncestor(tutorial)));
        DrawNode* line = snake->getLineNode();
        if (line->getTriangleCount() > 0) {
            const V2F_C4B_T2F* vertices = line->getTriangleVertices();
            Rect drawn(vertices[0].vertices, Size(0, 0));
            for (int i = 1; i < line->getTriangleCount(); ++i)
                drawn = drawn.unionWith(Rect(vertices[i].vertices, Size(0, 0)));
            add(transformRect(drawn, line->getAffineTransformToAncestor(tutorial)));
        }
        return box;
    }

    // The shadow as it was last drawn, read back around the mascot: the box of its pixels
    // that are not clear.
    static Rect drawnShadow(TutorialProbe* tutorial, const Rect& snake)
    {
        Texture2D* texture = tutorial->getSnakeShadow()->getTexture();
        const int width = static_cast<int>(texture->getPixelsWide());
        const int height = static_cast<int>(texture->getPixelsHigh());
        const int reach = 100;
        const int x0 = std::clamp(static_cast<int>(snake.getMinX()) - reach, 0, width);
        const int y0 = std::clamp(static_cast<int>(snake.getMinY()) - reach, 0, height);
        const int x1 = std::clamp(static_cast<int>(snake.getMaxX()) + reach, 0, width);
        const int y1 = std::clamp(static_cast<int>(snake.getMaxY()) + reach, 0, height);
        Image region;
        texture->getBackendTexture()->getBytes(static_cast<std::size_t>(x0), static_cast<std::size_t>(y0),
            static_cast<std::size_t>(x1 - x0), static_cast<std::size_t>(y1 - y0), false,
            [&region](const unsigned char* pixels, std::size_t w, std::size_t h) { region.assign(pixels, w, h); });
        int left = region.width, right = -1, bottom = region.height, top = -1;
        const uint8_t* alpha = region.bytes.data() + 3;
        for (int y = 0; y < region.height; ++y)
            for (int x = 0; x < region.width; ++x, alpha += 4)
                if (*alpha != 0) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    bottom = std::min(bottom, y);
                    top = std::max(top, y);
                }
        if (right < 0)
            return Rect();
        return Rect(static_cast<float>(x0 + left), static_cast<float>(y0 + bottom),
            static_cast<float>(right - left + 1), static_cast<float>(top - bottom + 1));
    }

    // This frame's findings: letters under the mascot or its shadow, the mascot over the bar or
    // the tiles.
    void check(TutorialProbe* tutorial)
    {
        const Rect bar = tutorial->getProgressBar()->getTrackBox();
        for (const Rect& letter : spokenLetters(tutorial)) {
            ++lettersSeen;
            if (letter.intersectsRect(tutorial->_gridRect) ||
                (shownOnScreen(tutorial->progressBarDrawNode) && letter.intersectsRect(bar)))
                ++lettersOverBoard;
        }
        Snake* snake = tutorial->getSnake();
        if (snake == nullptr || snake->getState() == Snake::kHidden)
            return;
        ++framesOut;
        if (snake->getState() == Snake::kLoweringLine && snake->getPosition() != lastEntry) {
            lastEntry = snake->getPosition();
            entries.push_back({lastEntry.y, snake->getScaleX() < 0});
            shadow = Rect();
        }
        std::vector<Rect> covers = {drawnSnake(tutorial, snake)};
        if (shadow.size.width > 0)
            covers.push_back(shadow);
        const std::vector<Rect> letters = drawnWords(tutorial);
        for (const Rect& cover : covers) {
            for (const Rect& letter : letters)
                if (letter.intersectsRect(cover))
                    ++coveredLetters;
            if (cover.intersectsRect(bar) || cover.intersectsRect(tutorial->_gridRect))
                ++overBoard;
        }
    }

    // Frames, each checked, until the condition holds; false when it never did.
    template <typename Condition>
    bool play(TutorialProbe* tutorial, Condition condition, int limit = 1500)
    {
        for (int frame = 0; frame < limit; ++frame) {
            if (condition())
                return true;
            if (!tutorial->isRunning())
                return false;
            Director::getInstance()->getScheduler()->update(kFrame);
            check(tutorial);
        }
        return condition();
    }

    // Until the mascot has said its words and closed its mouth, or has gone with nothing left to
    // begin. The first time it is heard out where it entered, its shadow is read back: from then
    // on until it leaves, each frame's letters are held against that too.
    void hearOut(TutorialProbe* tutorial, const char* words)
    {
        EXPECT_TRUE(play(tutorial, [&] {
            const Snake* snake = tutorial->getSnake();
            const bool quiet = snake != nullptr && (snake->getState() == Snake::kIdle ||
                                                    (snake->getState() == Snake::kHidden && !tutorial->stepRequest));
            return quiet && tutorial->_refillQueue.empty() && tutorial->_tileRewrites.empty();
        })) << words;
        Snake* snake = tutorial->getSnake();
        if (shadow.size.width <= 0 && snake->getState() != Snake::kHidden)
            shadow = drawnShadow(tutorial, drawnSnake(tutorial, snake));
        check(tutorial);
    }

    // Locked tiles cleared as a match would: fresh tiles in their cells.
    static void clearLockedTiles(TutorialProbe* tutorial)
    {
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                if (tutorial->getTile(row, column)->getNumber() < 1)
                    tutorial->placeTile(ArtifactTile::create(SkinType::tilvan1, TileType::circle, TileType::none, -1, 1,
                                            Size(tutorial->_tileSize, tutorial->_tileSize), 3, MoveDirection::none,
                                            5, 5),
                        row, column, false);
    }

    static std::vector<std::vector<ClearTile>> oneRun(TutorialProbe* tutorial)
    {
        return {{ClearTile{tutorial->getTile(0, 0), 0, 0, 0}}};
    }

    // A locked-tile step's urging prompt once the last is 3 s old, then its goal: that many
    // locked tiles cleared, and the next step begun.
    void urgeThenReachGoal(TutorialProbe* t, int lockedCleared, int nextStep)
    {
        clearLockedTiles(t);
        t->_promptAge = 3.5f;
        t->onFillNewTilesComplete();
        hearOut(t, "tut_2_keepClearingLockedTiles");
        clearLockedTiles(t);
        t->_matchCounters.anyLockedTiles = lockedCleared;
        t->onFillNewTilesComplete();
        ASSERT_TRUE(play(t, [&] { return t->lastBegunStep == nextStep; }));
    }

    // The lessons from the first guided step to the hand-over.
    void playLessons(const char* language)
    {
        LocManager::getInstance()->loadLanguageTable(IOSUtilities::getLocalizationPath(language), language);
        TutorialProbe* t = make(1);
        hearOut(t, "tut_1_match3");
        // Step 1: three prompts as the board grows, then the goal and its banner.
        for (const char* words : {"tut_1_keepMakingMatches", "tut_1_eachMatchFillsUpBar", "tut_1_tryToFillUpTheWholeBar"}) {
            ++t->promptCounter;
            t->onFillNewTilesComplete();
            hearOut(t, words);
        }
        t->clearCounter = 10;
        t->onFillNewTilesComplete();
        ASSERT_TRUE(play(t, [&] { return t->lastBegunStep == 2; }));
        hearOut(t, "tut_2_clearLockedTile");
        // Step 2: the first locked tile cleared, then the next prompt once the last is 3 s old.
        clearLockedTiles(t);
        t->onFillNewTilesComplete();
        hearOut(t, "tut_2_lockedTileCantBeMoved");
        ASSERT_NO_FATAL_FAILURE(urgeThenReachGoal(t, 7, 3));
        hearOut(t, "tut_3_tilesLockInOneDirection");
        // Step 3.
        for (const char* words : {"tut_3_tilesLockHorizontally", "tut_3_directionalLastMove"}) {
            clearLockedTiles(t);
            t->onFillNewTilesComplete();
            hearOut(t, words);
        }
        ASSERT_NO_FATAL_FAILURE(urgeThenReachGoal(t, 11, 4));
        hearOut(t, "tut_4_tilesOneMove");
        // Step 4: no counting tiles left, then the chain of five prompts, each after 2 s.
        clearLockedTiles(t);
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                t->getTile(row, column)->setSpecialType(1);
        for (int prompt = 0; prompt < 6; ++prompt) {
            t->_promptAge = 2.5f;
            t->onClearRuns(oneRun(t), 0, 0, true, 0, 0);
            hearOut(t, "tut_4_keepClearingTiles and the chain");
        }
        EXPECT_EQ(t->getShownPrompts().size(), 5u);
        // The goal, the closing banner and the finale.
        t->clearCounter = 20;
        t->onClearRuns(oneRun(t), 0, 0, true, 0, 0);
        ASSERT_TRUE(play(t, [&] { return t->finaleStarted; }));
        // The closing words come after the logo; the mascot stays to say them.
        bool closingWordsShown = false;
        EXPECT_TRUE(play(t, [&] {
            closingWordsShown |= t->enjoyShown && t->_prompt != nullptr && shownOnScreen(t->_prompt) &&
                                 t->_prompt->isRevealComplete();
            return t->isFinished();
        }));
        EXPECT_TRUE(closingWordsShown);
    }

    struct Entry {
        float y;
        bool fromLeft;
    };
    std::vector<Entry> entries;
    Vec2 lastEntry;
    // The shadow as read back at the mascot's present place.
    Rect shadow;
    int framesOut = 0;
    int lettersSeen = 0;
    int lettersOverBoard = 0;
    int coveredLetters = 0;
    int overBoard = 0;
};

// German's long words make the tallest prompts of the phone's band; the smallest phone leaves
// the mascot, the closing logo and the words least room, and Arabic's are drawn by the system
// font; a phone turned on its side has the shortest band.
TEST_F(TutorialMascotRoomTest, NoLetterLiesUnderTheMascotOrOverTheBarAndItStaysOffTheTiles)
{
    struct Case {
        int width;
        int height;
        const char* language;
    };
    for (const Case& c : {Case{390, 844, "en"}, Case{768, 1024, "en"}, Case{390, 844, "de"}, Case{375, 667, "de"},
             Case{375, 667, "ar"}, Case{844, 390, "de"}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " + c.language);
        useWindow(c.width, c.height);
        entries.clear();
        framesOut = coveredLetters = overBoard = lettersSeen = lettersOverBoard = 0;
        playLessons(c.language);
        EXPECT_EQ(coveredLetters, 0);
        EXPECT_EQ(overBoard, 0);
        EXPECT_EQ(lettersOverBoard, 0);
        EXPECT_GT(lettersSeen, 0);
        EXPECT_GT(framesOut, 600) << "the mascot was out through the lessons";
        // Its entrances took in both sides, and with the English words the seed's draws give a
        // low one too.
        const float top = static_cast<float>(c.height) - 4 * LayoutMetrics::getInstance()->gridUnit;
        auto seen = [&](bool fromLeft, bool atTop) {
            return std::any_of(entries.begin(), entries.end(), [&](const Entry& entry) {
                return entry.fromLeft == fromLeft && (std::abs(entry.y - top) < 0.5f) == atTop;
            });
        };
        EXPECT_TRUE(seen(true, true) && seen(false, true));
        if (std::string(c.language) == "en")
            EXPECT_TRUE(seen(true, false) || seen(false, false));
    }
}

} // namespace
} // namespace engine::test
