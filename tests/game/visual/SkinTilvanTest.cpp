#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "game/visual/ColorMath.h"
#include "game/visual/SkinTilvan.h"
#include "game/visual/SkinTilvan2.h"
#include "game/visual/SkinTilvan3.h"
#include "game/visual/SkinTilvan4.h"
#include "game/visual/SkinTilvan5.h"
#include "game/visual/SkinTilvan6.h"
#include "game/visual/SkinTilvan7.h"
#include "game/visual/SkinTilvan8.h"
#include "tests/game/visual/SkinArtFixture.h"

namespace engine::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class SkinTilvanTest : public SkinArtTest<64, 64> {
protected:
    // The name of the one digit showing, or "" when none does.
    static std::string shownDigit(const SkinTilvan* skin)
    {
        static const char* const names[] = {"num0.png", "num1.png", "num2.png", "num3.png", "numE.png"};
        std::string shown;
        for (std::size_t i = 0; i < skin->numberDigits.size(); ++i)
            if (skin->numberDigits[i] != nullptr && skin->numberDigits[i]->isVisible()) {
                EXPECT_TRUE(shown.empty()) << "two digits show";
                EXPECT_TRUE(shows(skin->numberDigits[i], names[i]));
                shown = names[i];
            }
        return shown;
    }

    static void step(TileSkin* skin, float seconds)
    {
        for (float t = 0; t < seconds - 1e-4f; t += kFrame)
            skin->update(kFrame);
    }
};

TEST_F(SkinTilvanTest, DigitsAndMarksFollowTheMovesLeft)
{
    struct Case {
        int number, blocked;
        std::string digit;
        bool dots, row, column, outline, dashed;
    };
    const Case cases[] = {
        {4, -1, "numE.png", false, false, false, true, false}, {7, -1, "", false, false, false, true, false},
        {0, -1, "num0.png", true, false, false, false, false}, {1, -1, "num1.png", false, false, false, false, true},
        {0, 0, "numE.png", false, true, false, false, false},  {0, 1, "numE.png", false, false, true, false, false},
        {-1, 0, "num0.png", true, false, false, false, false}, {3, -1, "num3.png", false, false, false, true, false},
    };
    for (const Case& c : cases) {
        auto* skin = makeSkin<SkinTilvan>(0, c.number, c.blocked);
        SCOPED_TRACE(c.number * 10 + c.blocked);
        ASSERT_EQ(skin->numberDigits.size(), 5u);
        EXPECT_EQ(shownDigit(skin), c.digit);
        EXPECT_EQ(skin->blockedDotsSprite->isVisible(), c.dots);
        EXPECT_EQ(skin->blockedRowSprite->isVisible(), c.row);
        EXPECT_EQ(skin->blockedColumnSprite->isVisible(), c.column);
        EXPECT_EQ(skin->outlineSprite->isVisible(), c.outline);
        EXPECT_EQ(skin->dashedOutlineSprite->isVisible(), c.dashed);
        if (c.dashed) {
            EXPECT_EQ(skin->dashedOutlineSprite->getOpacity(), 191);
        }
    }
}

// The tile of a 390 x 844 window at scale 2: (780 - 14u) / 4 - 2u, with u = 780 / 160.
constexpr int kPhoneTile = 168;
constexpr int kPhoneFrame = kPhoneTile + 8;

class BlockedMarkTest : public SkinArtTest<kPhoneFrame, kPhoneFrame> {
protected:
    // The tile's digit as rows of booleans from the top, over the lower right quarter of the
    // face: the pixels where the tile differs from the same tile with its number hidden.
    std::vector<std::vector<bool>> digitInk(int number, int blocked)
    {
        const auto drawTile = [this, number, blocked](bool hidden) {
            auto* skin = makeSkin<SkinTilvan>(0, number, blocked, 0, kPhoneTile, kPhoneTile / 40.0f);
            skin->hideNumber = hidden;
            skin->refreshState();
            skin->setPosition(Vec2(kPhoneFrame / 2.0f, kPhoneFrame / 2.0f));
            return draw({skin});
        };
        const Frame shown = drawTile(false);
        const Frame hidden = drawTile(true);
        std::vector<std::vector<bool>> rows;
        for (int y = kPhoneFrame / 2; y < kPhoneFrame; ++y) {
            std::vector<bool> row;
            for (int x = kPhoneFrame / 2; x < kPhoneFrame; ++x) {
                const Pixel a = shown.at(x, y);
                const Pixel b = hidden.at(x, y);
                row.push_back(std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 60);
            }
            rows.push_back(row);
        }
        return rows;
    }

    // Runs of ink down the column, top first, as their lengths.
    static std::vector<int> runsDown(const std::vector<std::vector<bool>>& ink, std::size_t column)
    {
        std::vector<int> runs;
        bool inRun = false;
        for (const auto& row : ink) {
            if (row[column] && !inRun)
                runs.push_back(0);
            if (row[column])
                ++runs.back();
            inRun = row[column];
        }
        return runs;
    }
};

// A tile blocked one way says so with an exclamation mark in the digits' place: a bar over a
// dot, tall enough to read on a phone, as tall as the digits beside it.
TEST_F(BlockedMarkTest, ABlockedTileShowsAnExclamationMarkAsTallAsItsDigits)
{
    const auto extent = [](const std::vector<std::vector<bool>>& ink, int* top, int* bottom, int* left, int* right) {
        *top = *left = 1 << 20;
        *bottom = *right = -1;
        for (int y = 0; y < static_cast<int>(ink.size()); ++y)
            for (int x = 0; x < static_cast<int>(ink[y].size()); ++x)
                if (ink[y][x]) {
                    *top = std::min(*top, y);
                    *bottom = std::max(*bottom, y);
                    *left = std::min(*left, x);
                    *right = std::max(*right, x);
                }
    };
    for (const int blocked : {0, 1}) {
        SCOPED_TRACE(blocked == 0 ? "blocked for rows" : "blocked for columns");
        const auto mark = digitInk(0, blocked);
        int top, bottom, left, right;
        extent(mark, &top, &bottom, &left, &right);
        ASSERT_GE(right, left) << "no mark";
        const int height = bottom - top + 1;
        EXPECT_GE(height, 16);
        EXPECT_LT((right - left + 1) * 3, height) << "a narrow mark";
        const std::vector<int> runs = runsDown(mark, static_cast<std::size_t>((left + right) / 2));
        ASSERT_EQ(runs.size(), 2u) << "a bar over a dot";
        EXPECT_GT(runs[0], 2 * runs[1]);

        const auto digit = digitInk(1, -1);
        int dTop, dBottom, dLeft, dRight;
        extent(digit, &dTop, &dBottom, &dLeft, &dRight);
        EXPECT_NEAR(height, dBottom - dTop + 1, 2) << "as tall as a digit";
        EXPECT_NEAR(bottom, dBottom, 1) << "on the digits' baseline";
    }
}

// Every kind that shows its count, with two and with three moves left, in cells of a phone's
// tile at scale 2 (a tile at scale 1 takes the same cells).
constexpr int kCountColumns = 8;
constexpr int kCountRows = 4;

class CountDigitTest : public SkinArtTest<kCountColumns * kPhoneFrame, kCountRows * kPhoneFrame> {
protected:
    struct Count {
        int kind, number;
    };

    // A mystery tile's cracked face lies over its count.
    template <typename Skin>
    static std::vector<Count> counts()
    {
        std::vector<Count> all;
        for (int kind = 0; kind < 16; ++kind)
            if (kind != 5 && kind != 12 && kind != 13 && makeSkin<Skin>(kind)->breakingSprite == nullptr)
                for (int number : {2, 3})
                    all.push_back({kind, number});
        return all;
    }

    static Vec2 cellCentre(std::size_t index)
    {
        const int column = static_cast<int>(index) % kCountColumns;
        const int row = static_cast<int>(index) / kCountColumns;
        return Vec2((column + 0.5f) * kPhoneFrame, (row + 0.5f) * kPhoneFrame);
    }

    // Every count's tile in the skin, side pixels wide, with its digit or with its number hidden.
    template <typename Skin>
    Frame drawCounts(float side, bool hidden)
    {
        std::vector<Node*> tiles;
        const std::vector<Count> all = counts<Skin>();
        for (std::size_t i = 0; i < all.size(); ++i) {
            auto* skin = makeSkin<Skin>(all[i].kind, all[i].number, -1, 0, side, side / 40.0f);
            skin->hideNumber = hidden;
            skin->refreshState();
            skin->setPosition(cellCentre(i));
            tiles.push_back(skin);
        }
        return draw(tiles);
    }

    static Color3B rgb(const Pixel& p) { return Color3B(p[0], p[1], p[2]); }

    // The digit of one tile: over the lower right quarter of its face, the pixels that differ
    // from the tile with its number hidden, and those among them at least `needed` : 1 against
    // what lies under them.
    struct Digit {
        int ink = 0;
        int readable = 0;
        int inkTop = 1 << 20, inkBottom = -1;
        int readableTop = 1 << 20, readableBottom = -1;
        Color3B darkest;
        Color3B under;
    };

    static Digit measure(const Frame& shown, const Frame& hidden, Vec2 centre, float side, float needed)
    {
        Digit digit;
        float darkest = 2.0f;
        for (int y = static_cast<int>(centre.y - side / 2); y < static_cast<int>(centre.y); ++y)
            for (int x = static_cast<int>(centre.x); x < static_cast<int>(centre.x + side / 2); ++x) {
                const Pixel a = shown.fromBottom(x, y);
                const Pixel b = hidden.fromBottom(x, y);
                if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) <= 24)
                    continue;
                ++digit.ink;
                digit.inkTop = std::min(digit.inkTop, -y);
                digit.inkBottom = std::max(digit.inkBottom, -y);
                if (contrastRatio(rgb(a), rgb(b)) >= needed) {
                    ++digit.readable;
                    digit.readableTop = std::min(digit.readableTop, -y);
                    digit.readableBottom = std::max(digit.readableBottom, -y);
                }
                const float level = 0.2126f * a[0] + 0.7152f * a[1] + 0.0722f * a[2];
                if (level < darkest * 255.0f) {
                    darkest = level / 255.0f;
                    digit.darkest = rgb(a);
                    digit.under = rgb(b);
                }
            }
        return digit;
    }

    template <typename Skin>
    void checkSkin(const char* name)
    {
        for (const float side : {static_cast<float>(kPhoneTile) / 2, static_cast<float>(kPhoneTile)}) {
            const Frame shown = drawCounts<Skin>(side, false);
            const Frame hidden = drawCounts<Skin>(side, true);
            const float m = 0.2f * side;
            const std::vector<Count> all = counts<Skin>();
            for (std::size_t i = 0; i < all.size(); ++i) {
                SCOPED_TRACE(testing::Message() << name << " kind " << all[i].kind << " with " << all[i].number
                                                << " moves, tile " << side);
                const Vec2 centre = cellCentre(i);
                const Vec2 at = centre + Vec2(side / 2 - 0.78f * m, -side / 2 + 0.78f * m);
                const Color3B face = rgb(hidden.fromBottom(static_cast<int>(at.x), static_cast<int>(at.y)));
                // Black itself falls short of 2 : 1 on the darkest faces: there the digit is only
                // as dark as its tone makes it.
                const bool room = contrastRatio(face, Color3B(0, 0, 0)) >= 2.0f;
                const Digit digit = measure(shown, hidden, centre, side, room ? 2.0f : 1.25f);
                EXPECT_GT(digit.ink, 0) << "no digit on the face " << int(face.r) << "," << int(face.g) << ","
                                        << int(face.b);
                if (digit.ink == 0)
                    continue;
                const int inkHeight = digit.inkBottom - digit.inkTop + 1;
                EXPECT_GE(inkHeight, 0.55f * m);
                // Stroke by stroke from top to bottom, not just a few pixels at its edges.
                EXPECT_GE(digit.readable * 5, digit.ink * 2) << digit.readable << " of " << digit.ink;
                EXPECT_LE(digit.readableTop, digit.inkTop + 1);
                EXPECT_GE(digit.readableBottom, digit.inkBottom - 1);
                // The tile's own colour, darker: each channel the same share of the face's.
                const Color3B d = digit.darkest;
                const Color3B u = digit.under;
                const float share = static_cast<float>(d.r + d.g + d.b) / std::max(1, u.r + u.g + u.b);
                EXPECT_LT(share, 0.6f);
                EXPECT_NEAR(d.r, share * u.r, 6.0f);
                EXPECT_NEAR(d.g, share * u.g, 6.0f);
                EXPECT_NEAR(d.b, share * u.b, 6.0f);
            }
        }
    }
};

// Two and three take the tile's own colour, so on every face of every skin they read as a
// darker tone of it: at least 2 : 1 wherever the face leaves room, on a phone at scale 1 and 2.
TEST_F(CountDigitTest, TwoAndThreeReadAsADarkerToneOfTheirFaceInEverySkin)
{
    checkSkin<SkinTilvan>("tilvan1");
    checkSkin<SkinTilvan2>("tilvan2");
    checkSkin<SkinTilvan3>("tilvan3");
    checkSkin<SkinTilvan4>("tilvan4");
    checkSkin<SkinTilvan5>("tilvan5");
    checkSkin<SkinTilvan6>("tilvan6");
    checkSkin<SkinTilvan7>("tilvan7");
    checkSkin<SkinTilvan8>("tilvan8");
}

TEST_F(SkinTilvanTest, DigitsSitInTheLowerRightCornerAtAFifthOfTheFace)
{
    auto* skin = makeSkin<SkinTilvan>(1, 2);
    for (Sprite* digit : skin->numberDigits) {
        EXPECT_EQ(digit->getPosition(), Vec2(50 - 15.6f, -50 + 15.6f));
        EXPECT_NEAR(digit->getContentSize().height * digit->getScale(), 20.0f, 1e-3);
    }
    EXPECT_EQ(skin->numberDigits[2]->getColor(), skin->color);
    EXPECT_EQ(skin->numberDigits[0]->getColor(), Color3B(51, 56, 56));
}

// A sheet that lost a digit's frame shows no digit for that count, never its neighbour's.
TEST_F(SkinTilvanTest, ADigitMissingFromTheSheetLeavesItsCountBlankAndTheOthersRight)
{
    SpriteFrameCache::destroyInstance();
    ValueMap sheet = FileUtils::getInstance()->getValueMapFromFile(
        FileUtils::getInstance()->fullPathForFilename("tilvan-sheet.plist"));
    ASSERT_EQ(sheet["frames"].asValueMap().erase("num2.png"), 1u);
    SpriteFrameCache::getInstance()->addSpriteFramesWithDictionaryAndTexturePath(
        sheet, SpriteFrameCache::texturePathForSheet(sheet, "tilvan-sheet.plist"), "tilvan-sheet.plist");
    ASSERT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("num2.png"), nullptr);

    const std::pair<int, std::string> cases[] = {{2, ""}, {3, "num3.png"}, {1, "num1.png"}, {0, "num0.png"}};
    for (const auto& [number, digit] : cases) {
        auto* skin = makeSkin<SkinTilvan>(0, number);
        ASSERT_EQ(skin->numberDigits.size(), 5u) << "one place per digit";
        EXPECT_EQ(shownDigit(skin), digit) << number << " moves";
    }
    // A move added to a blocked tile: the count pops in with no digit and no crash.
    auto* blocked = makeSkin<SkinTilvan>(0, 0, 1);
    EXPECT_EQ(shownDigit(blocked), "numE.png");
    blocked->setCountState(-1, 2, 1, true);
    blocked->refreshState();
    step(blocked, 1.0f);
    EXPECT_EQ(shownDigit(blocked), "");
    SpriteFrameCache::destroyInstance();
}

TEST_F(SkinTilvanTest, TheBlankKindHasAFullFaceAndNoGlyphOrDigit)
{
    auto* skin = makeSkin<SkinTilvan>(5, 3, -1, 0);
    EXPECT_EQ(skin->shapeSprite, nullptr);
    EXPECT_EQ(skin->outlineSprite, nullptr);
    EXPECT_EQ(skin->dashedOutlineSprite, nullptr);
    EXPECT_TRUE(shows(skin->faceSprite, "tileBackgroundFull.png"));
    EXPECT_TRUE(shows(skin->selectionOutlineSprite, "tileOutlineFull.png"));
    EXPECT_EQ(skin->specialType, 1);
    EXPECT_EQ(shownDigit(skin), "");
    // (55,50,51) x 1.5 and x 1.85.
    EXPECT_EQ(skin->selectionOutlineSprite->getColor(), Color3B(82, 75, 76));
    EXPECT_EQ(skin->pressedColor, Color3B(101, 92, 94));
    auto* later = makeSkin<SkinTilvan4>(5);
    EXPECT_EQ(later->pressedColor, Color3B(47, 43, 44));
}

TEST_F(SkinTilvanTest, SecondSkinColours)
{
    auto* skin = makeSkin<SkinTilvan2>(0);
    EXPECT_EQ(skin->faceSprite->getColor(), Color3B(255, 166, 158));
    EXPECT_EQ(skin->getBackgroundColor(), Color3B(51, 56, 56));
    EXPECT_EQ(skin->getChildren().at(0)->getColor(), Color3B(51, 56, 56));
    EXPECT_EQ(skin->blockedDotsSprite->getOpacity(), 255);
    EXPECT_EQ(skin->blockedRowSprite->getOpacity(), 255);
    EXPECT_EQ(skin->shapeSprite->getColor(), Color3B(255, 255, 255));
    EXPECT_EQ(skin->shapeSprite->getOpacity(), 127);
    auto* slate = makeSkin<SkinTilvan5>(6);
    EXPECT_EQ(slate->shapeSprite->getColor(), Color3B(85, 90, 98));
    EXPECT_EQ(slate->shapeSprite->getOpacity(), 25);
}

TEST_F(SkinTilvanTest, TouchesSwitchTheFaceToThePressedColourAndBack)
{
    auto* skin = makeSkin<SkinTilvan>(2);
    skin->applySecondaryColor();
    EXPECT_EQ(skin->faceSprite->getColor(), Color3B(0, 118, 164));
    EXPECT_EQ(skin->shapeBackgroundSprite->getColor(), Color3B(0, 118, 164));
    skin->applyPrimaryColor();
    EXPECT_EQ(skin->faceSprite->getColor(), Color3B(0, 105, 146));
    skin->setOutlineVisible(true);
    EXPECT_TRUE(skin->selectionOutlineSprite->isVisible());
}

TEST_F(SkinTilvanTest, AutumnLeavesWithDarkOutlinesAndAHatchedGlyphWhileBlocked)
{
    auto* skin = makeSkin<SkinTilvan8>(0, 2);
    EXPECT_TRUE(shows(skin->shapeSprite, "maple-fill.png"));
    EXPECT_EQ(skin->shapeSprite->getOpacity(), 63);
    EXPECT_TRUE(shows(skin->outlineSprite, "maple-outline.png"));
    EXPECT_EQ(skin->outlineSprite->getColor(), Color3B(157, 42, 36));
    EXPECT_EQ(skin->outlineSprite->getOpacity(), 255);
    EXPECT_EQ(skin->dashedOutlineSprite->getOpacity(), 63);
    EXPECT_TRUE(shows(skin->shapeBackgroundSprite, "maple-shape-background.png"));
    EXPECT_EQ(skin->shapeBackgroundSprite->getColor(), Color3B(210, 57, 48));
    ASSERT_NE(skin->blockedFillSprite, nullptr);
    EXPECT_FALSE(skin->blockedFillSprite->isVisible());
    skin->setCountState(1, 0, -1, false);
    skin->refreshState();
    EXPECT_TRUE(skin->blockedFillSprite->isVisible());
    EXPECT_FALSE(skin->shapeSprite->isVisible());

    auto* star = makeSkin<SkinTilvan8>(14);
    EXPECT_TRUE(shows(star->shapeSprite, "tileStarShape.png"));
    EXPECT_EQ(star->shapeBackgroundSprite, nullptr);
    EXPECT_EQ(star->outlineSprite->getColor(), Color3B(191, 191, 191));
    auto* acorn = makeSkin<SkinTilvan8>(8);
    EXPECT_NE(acorn->breakingSprite, nullptr);
    EXPECT_EQ(acorn->coverSprite, nullptr);
    EXPECT_EQ(makeSkin<SkinTilvan8>(6)->crossShadowSprite, nullptr);
}

TEST_F(SkinTilvanTest, HalloweenArtAndTheCrossShadowFromItsFile)
{
    auto* spider = makeSkin<SkinTilvan7>(2);
    EXPECT_TRUE(shows(spider->shapeSprite, "spider-fill.png"));
    EXPECT_TRUE(shows(spider->outlineSprite, "spider-outline-2.png"));
    EXPECT_TRUE(shows(spider->dashedOutlineSprite, "spider-outline-2.png"));
    EXPECT_TRUE(shows(spider->shapeBackgroundSprite, "shape-square-background.png"));
    EXPECT_EQ(spider->blockedFillSprite, nullptr);

    ASSERT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName("cross-shadow.png"), nullptr);
    auto* cross = makeSkin<SkinTilvan7>(6);
    ASSERT_NE(cross->crossShadowSprite, nullptr);
    EXPECT_FALSE(shows(cross->crossShadowSprite, "cross-shadow.png"));
    EXPECT_TRUE(shows(makeSkin<SkinTilvan>(6)->crossShadowSprite, "cross-shadow.png"));
}

TEST_F(SkinTilvanTest, BlockingWithTheAnimateFlagFlashesThenPops)
{
    auto* skin = makeSkin<SkinTilvan>(1, 1);
    const float s = skin->baseScale;
    skin->setCountState(0, 0, -1, true);
    skin->refreshState();
    EXPECT_TRUE(skin->flashSprite->isVisible());
    EXPECT_TRUE(skin->blockedRowSprite->isVisible());
    step(skin, 0.125f);
    EXPECT_TRUE(skin->flashSprite->isVisible());
    EXPECT_LT(skin->flashSprite->getScale(), s * 0.95f);
    EXPECT_NE(skin->shapeSprite->getScale(), s);
    step(skin, 0.125f);
    EXPECT_FALSE(skin->flashSprite->isVisible());
    // Each phase drops the time it overruns by, so allow a frame per phase.
    step(skin, 0.25f + 4 * kFrame);
    EXPECT_FLOAT_EQ(skin->shapeSprite->getScale(), s);
    EXPECT_FLOAT_EQ(skin->numberDigits[4]->getScale(), skin->digitScale);
}

TEST_F(SkinTilvanTest, WithoutTheFlagTheMarksChangeAtOnceAndNothingMoves)
{
    auto* skin = makeSkin<SkinTilvan>(1, 1);
    skin->setCountState(1, 0, -1, false);
    skin->refreshState();
    EXPECT_TRUE(skin->blockedColumnSprite->isVisible());
    EXPECT_FALSE(skin->flashSprite->isVisible());
    step(skin, 0.1f);
    EXPECT_FLOAT_EQ(skin->shapeSprite->getScale(), skin->baseScale);
}

TEST_F(SkinTilvanTest, AClearingSkinNeverPopsAndShowsItsOutline)
{
    auto* skin = makeSkin<SkinTilvan>(0, 1);
    skin->setClearing(true);
    skin->setCountState(0, 0, -1, true);
    skin->refreshState();
    EXPECT_TRUE(skin->outlineSprite->isVisible());
    EXPECT_FALSE(skin->blockedRowSprite->isVisible());
    step(skin, 0.1f);
    EXPECT_FLOAT_EQ(skin->shapeSprite->getScale(), skin->baseScale);
    EXPECT_FLOAT_EQ(skin->numberDigits[4]->getScale(), skin->digitScale);
}

TEST_F(SkinTilvanTest, PulseAndAppear)
{
    auto* skin = makeSkin<SkinTilvan>(7);
    skin->startPulse();
    EXPECT_TRUE(skin->isPulsing());
    step(skin, 0.35f);
    EXPECT_NEAR(skin->shapeSprite->getScale(), skin->baseScale * 0.6f, 1e-3);
    skin->stopPulse();
    EXPECT_FALSE(skin->isPulsing());
    EXPECT_FLOAT_EQ(skin->shapeSprite->getScale(), skin->baseScale);
    skin->startAppear();
    EXPECT_TRUE(skin->coverSprite != nullptr);
    skin->coverSprite->setVisible(true);
    step(skin, 0.125f + kFrame);
    EXPECT_FALSE(skin->coverSprite->isVisible());
}

// The skin as it would be drawn with the plate and the face whole: two full layers.
class WholePlateSkin : public SkinTilvan {
public:
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override
    {
        plateSprite->setHole(Rect());
        faceSprite->setHole(Rect());
        faceMiddle->setVisible(false);
        TileSkin::visit(renderer, parentTransform, parentFlags);
    }
};

class TilePlateTest : public SkinArtTest<kPhoneFrame, kPhoneFrame> {};

// The face's opaque middle is a plain rectangle of its colour and the plate under the face is
// drawn only around it, and the tile comes out as with both layers whole: at rest,
// pressed, and with the face hidden, faded or shrunk, when the plate shows where the face no
// longer covers it: no channel of any pixel more than one step apart.
TEST_F(TilePlateTest, ATileLooksAsWithItsWholePlateUnderTheFace)
{
    struct Case {
        const char* what;
        std::function<void(SkinTilvan*)> change;
        bool plateHoled;
    };
    const Case cases[] = {
        {"at rest", [](SkinTilvan*) {}, true},
        {"pressed", [](SkinTilvan* skin) { skin->applySecondaryColor(); }, true},
        {"face hidden", [](SkinTilvan* skin) { skin->faceSprite->setVisible(false); }, false},
        {"face faded", [](SkinTilvan* skin) { skin->faceSprite->setOpacity(128); }, false},
        {"face shrunk", [](SkinTilvan* skin) { skin->faceSprite->setScale(skin->faceSprite->getScale() * 0.5f); },
            false},
        {"a full face", [](SkinTilvan*) {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int special = std::string(c.what) == "a full face" ? 1 : 0;
        const auto drawTile = [&](SkinTilvan* skin) {
            c.change(skin);
            skin->setPosition(Vec2(kPhoneFrame / 2.0f, kPhoneFrame / 2.0f));
            return draw({skin});
        };
        SkinTilvan* skin = makeSkin<SkinTilvan>(0, 2, -1, special, kPhoneTile, kPhoneTile / 40.0f);
        const Frame drawn = drawTile(skin);
        EXPECT_EQ(skin->plateSprite->getHole().size.width > 0, c.plateHoled);
        const Frame whole = drawTile(makeSkin<WholePlateSkin>(0, 2, -1, special, kPhoneTile, kPhoneTile / 40.0f));
        ASSERT_EQ(drawn.bytes.size(), whole.bytes.size());
        // The face's filtered edge is sampled through the bands' triangles rather than the
        // quad's, which may round a channel of an edge pixel the other way.
        int apart = 0;
        for (std::size_t i = 0; i < drawn.bytes.size(); ++i)
            apart = std::max(apart, std::abs(drawn.bytes[i] - whole.bytes[i]));
        EXPECT_LE(apart, 1);
        EXPECT_LT(drawn.count(kBlue), kPhoneFrame * kPhoneFrame - kPhoneTile * kPhoneTile / 2);
    }
}

}  // namespace
}  // namespace engine::test
