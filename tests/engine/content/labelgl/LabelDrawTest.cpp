// Labels drawn through the director's renderer, the built-in label programs and the GL
// backend into a headless drawable, then read back. A program of their own: the device, view
// and director they set up live to the end of the program, as the sprite frames' do in theirs.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Data.h"
#include "engine/base/PoolManager.h"
#include "engine/content/FontAtlasCache.h"
#include "engine/content/FontDefinition.h"
#include "engine/content/FontFreeType.h"
#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "engine/content/DrawNode.h"
#include "engine/content/FontAtlas.h"
#include "engine/content/Texture2D.h"
#include "engine/core/Director.h"
#include "engine/platform/Device.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/backend/Texture2DBackend.h"
#include "tests/support/HeadlessDirectorFrame.h"
#include "tests/support/TestFonts.h"

namespace engine {
namespace {

constexpr int kWidth = 128;
constexpr int kHeight = 128;

using test::Frame;
using test::kSansFont;
using test::Pixel;

class LabelDrawTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        view = test::installHeadlessDirectorView(kWidth, kHeight);
    }

    void SetUp() override
    {
        if (view == nullptr)
            GTEST_SKIP() << "no surfaceless EGL context";
        Mat4 projection;
        Mat4::createOrthographicOffCenter(0, kWidth, 0, kHeight, -1024, 1024, &projection);
        Director::getInstance()->loadMatrix(Director::MatrixStackType::PROJECTION, projection);
    }
    void TearDown() override
    {
        PoolManager::getInstance()->getCurrentPool()->clear();
        FontAtlasCache::purgeCachedData();
        PoolManager::getInstance()->getCurrentPool()->clear();
        FontFreeType::shutdownFreeType();
    }

    static Frame draw(Node* node)
    {
        return test::drawDirectorFrame(view, Color4F(0, 0, 0, 1), [node](Renderer* renderer) {
            node->visit(renderer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
        });
    }

    // A big H with its left edge at x 8, centred on y 32. An outline makes the box taller by
    // the outline on both sides, so centring keeps the glyph where it was.
    static Label* bigH()
    {
        Label* label = Label::createWithTTF("H", kSansFont, 40);
        EXPECT_NE(label, nullptr);
        label->setAnchorPoint(Vec2(0.0f, 0.5f));
        label->setPosition(Vec2(8, 32));
        label->setTextColor(Color4B(255, 0, 0, 255));
        return label;
    }

    static GLViewImpl* view;
};

GLViewImpl* LabelDrawTest::view = nullptr;

bool isRed(const Pixel& p)
{
    return p[0] > 240 && p[1] < 16 && p[2] < 16;
}

bool isBlack(const Pixel& p)
{
    return p[0] < 16 && p[1] < 16 && p[2] < 16;
}

// Every pixel of the frame whose 3 x 3 neighbourhood passes the test.
std::vector<std::pair<int, int>> solid(const Frame& frame, bool (*test)(const Pixel&))
{
    std::vector<std::pair<int, int>> result;
    for (int y = 1; y < kHeight - 1; ++y) {
        for (int x = 1; x < kWidth - 1; ++x) {
            bool all = true;
            for (int dy = -1; dy <= 1 && all; ++dy)
                for (int dx = -1; dx <= 1 && all; ++dx)
                    all = test(frame.fromBottom(x + dx, y + dy));
            if (all)
                result.emplace_back(x, y);
        }
    }
    return result;
}

TEST_F(LabelDrawTest, ATtfLabelDrawsItsGlyphWhereTheLayoutPutIt)
{
    Label* label = bigH();
    const Frame frame = draw(label);
    ASSERT_EQ(frame.width, kWidth);
    const std::vector<std::pair<int, int>> stems = solid(frame, isRed);
    ASSERT_FALSE(stems.empty());

    // The glyph box of the layout, in frame pixels.
    const Size size = label->getContentSize();
    const float bottom = 32 - size.height / 2;
    const Label::LetterInfo& h = label->getLettersInfo()[0];
    const float left = 8 + h.positionX;
    const float top = bottom + label->getLetterOffsetY() + h.positionY;
    for (const auto& [x, y] : stems) {
        EXPECT_GE(static_cast<float>(x), left);
        EXPECT_LE(static_cast<float>(y), top);
        EXPECT_GE(static_cast<float>(y), bottom);
    }
    // Nothing outside the label's box.
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (x < 7 || y < bottom - 1 || x > 9 + size.width || y > bottom + 1 + size.height) {
                EXPECT_TRUE(isBlack(frame.fromBottom(x, y))) << x << ", " << y;
            }
        }
    }
}

TEST_F(LabelDrawTest, AnOutlineRingsTheTextAndAShadowLiesUnderBoth)
{
    const Frame plain = draw(bigH());
    const std::vector<std::pair<int, int>> inside = solid(plain, isRed);
    ASSERT_FALSE(inside.empty());

    Label* label = bigH();
    label->enableOutline(Color4B(0, 255, 0, 255), 2);
    label->enableShadow(Color4B(0, 0, 255, 255), Size(0, -6), 0);
    const Frame outlined = draw(label);
    // The text is drawn last: the inside of the glyph stays red.
    for (const auto& [x, y] : inside)
        EXPECT_TRUE(isRed(outlined.fromBottom(x, y))) << x << ", " << y;

    // Just right of the glyph's coverage is the outline; where the shadow of the glyph six
    // pixels higher lies under it too, the outline, drawn after the shadow, still shows.
    int ring = 0;
    int ringOverShadow = 0;
    int shadowOnly = 0;
    for (int y = 2; y < kHeight - 8; ++y) {
        for (int x = 2; x < kWidth - 2; ++x) {
            const Pixel p = outlined.fromBottom(x, y);
            if (isBlack(plain.fromBottom(x, y)) && !isBlack(plain.fromBottom(x - 1, y))) {
                ++ring;
                EXPECT_GT(p[1], p[2]) << x << ", " << y;
                EXPECT_GT(p[1], p[0]) << x << ", " << y;
                ringOverShadow += !isBlack(plain.fromBottom(x - 1, y + 6));
            }
            // Six pixels below the lowest part of a stem only the shadow shows.
            if (isRed(plain.fromBottom(x, y + 6)) && !isRed(plain.fromBottom(x, y + 3)) &&
                isBlack(plain.fromBottom(x, y + 2)) && p[2] > 200 && p[0] < 60 && p[1] < 60) {
                ++shadowOnly;
            }
        }
    }
    EXPECT_GT(ring, 20);
    EXPECT_GT(ringOverShadow, 10);
    EXPECT_GT(shadowOnly, 3);
}

// An outlined page holds two bytes a pixel, sampled as (outline, outline, outline, glyph). The
// text, ring and shadow passes read only red and alpha, so they draw exactly what a page of
// (outline, 0, 0, glyph) at four bytes a pixel draws.
TEST_F(LabelDrawTest, AnOutlinedPageDrawsAsItsFourByteWidening)
{
    const auto outlinedH = [] {
        Label* label = bigH();
        label->enableOutline(Color4B(0, 255, 0, 255), 2);
        label->enableShadow(Color4B(0, 0, 255, 255), Size(0, -6), 0);
        return label;
    };
    Label* label = outlinedH();
    const Frame twoBytes = draw(label);
    FontAtlas* atlas = label->getFontAtlas();
    ASSERT_NE(atlas, nullptr);
    Texture2D* page = atlas->getTexture(0);
    ASSERT_EQ(page->getPixelFormat(), backend::PixelFormat::AI88);
    const std::vector<uint8_t> greyAlpha = test::readTextureBytes(page->getBackendTexture());
    constexpr std::size_t kPixels = FontAtlas::kPageSize * FontAtlas::kPageSize;
    ASSERT_EQ(greyAlpha.size(), kPixels * 2);
    std::vector<uint8_t> wide(kPixels * 4, 0);
    for (std::size_t i = 0; i < kPixels; ++i) {
        wide[4 * i] = greyAlpha[2 * i];
        wide[4 * i + 3] = greyAlpha[2 * i + 1];
    }
    auto* widened = new Texture2D();
    ASSERT_TRUE(widened->initWithData(wide.data(), wide.size(), backend::PixelFormat::RGBA8888,
                                      backend::PixelFormat::RGBA8888, FontAtlas::kPageSize, FontAtlas::kPageSize,
                                      Size(FontAtlas::kPageSize, FontAtlas::kPageSize), false));
    atlas->addTexture(widened, 0);
    widened->release();

    // A second label finds its letters known and draws them from the widened page.
    Label* again = outlinedH();
    const Frame fourBytes = draw(again);
    ASSERT_EQ(again->getFontAtlas(), atlas);
    ASSERT_EQ(twoBytes.bytes.size(), fourBytes.bytes.size());
    EXPECT_GT(static_cast<int>(solid(twoBytes, isRed).size()), 0);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < twoBytes.bytes.size(); ++i)
        differing += twoBytes.bytes[i] != fourBytes.bytes[i];
    EXPECT_EQ(differing, 0u);
}

TEST_F(LabelDrawTest, ACharMapLabelDrawsInOneCallAndWithAShadowInTwoPasses)
{
    // One white cell of 8 x 8 for '0'.
    const std::vector<uint8_t> white(8 * 8 * 4, 0xFF);
    auto* cells = new Texture2D();
    cells->initWithData(white.data(), white.size(), backend::PixelFormat::RGBA8888, backend::PixelFormat::RGBA8888, 8,
                        8, Size(8, 8), false);
    cells->setAliasTexParameters();
    cells->autorelease();
    Label* label = Label::createWithCharMap(cells, 8, 8, '0');
    ASSERT_NE(label, nullptr);
    label->setString("00");
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(Vec2(10, 30));

    Frame frame = draw(label);
    EXPECT_EQ(frame.batches, 1u);
    const auto isWhite = [](const Pixel& p) { return p[0] > 250 && p[1] > 250 && p[2] > 250; };
    EXPECT_TRUE(isWhite(frame.fromBottom(10, 30)));
    EXPECT_TRUE(isWhite(frame.fromBottom(25, 37)));
    EXPECT_TRUE(isBlack(frame.fromBottom(26, 30)));
    EXPECT_TRUE(isBlack(frame.fromBottom(12, 25)));

    // The shadow pass recolours the quads in the shadow colour, the text pass draws them white.
    label->enableShadow(Color4B(255, 0, 0, 255), Size(0, -6), 0);
    frame = draw(label);
    EXPECT_EQ(frame.batches, 2u);
    EXPECT_TRUE(isWhite(frame.fromBottom(12, 32)));
    EXPECT_TRUE(isRed(frame.fromBottom(12, 25)));
    EXPECT_TRUE(isBlack(frame.fromBottom(12, 23)));
}

TEST_F(LabelDrawTest, AnArabicSystemFontLabelShowsTheDeviceBitmapUpright)
{
    Label* label = Label::createWithSystemFont("\u0645\u0631\u062D\u0628\u0627", "Noto Sans Arabic", 24);
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(Vec2(4, 4));
    const Size size = label->getContentSize();
    ASSERT_GT(size.width, 0);
    const Frame frame = draw(label);

    FontDefinition definition;
    definition.fontName = "Noto Sans Arabic";
    definition.fontSize = 24;
    definition.hAlignment = TextHAlignment::LEFT;
    definition.vAlignment = TextVAlignment::TOP;
    int width = 0;
    int height = 0;
    bool premultiplied = false;
    Data bitmap = Device::getTextureDataForText("\u0645\u0631\u062D\u0628\u0627", definition,
                                                Device::TextAlign::TOP_LEFT, width, height, premultiplied);
    ASSERT_GT(bitmap.getSize(), 0);
    ASSERT_EQ(static_cast<float>(width), size.width);
    ASSERT_EQ(static_cast<float>(height), size.height);

    // White text over black: every frame pixel is the bitmap's coverage, row 0 at the top.
    int lit = 0;
    for (int row = 0; row < height && row + 4 < kHeight; ++row) {
        for (int column = 0; column < width && column + 4 < kWidth; ++column) {
            const uint8_t coverage = bitmap.getBytes()[(row * width + column) * 4 + 3];
            const Pixel p = frame.fromBottom(4 + column, 4 + height - 1 - row);
            EXPECT_NEAR(p[0], coverage, 2) << column << ", " << row;
            lit += coverage > 128;
        }
    }
    EXPECT_GT(lit, 30);
}

// --- underline and strikethrough ---

bool reddish(const Pixel& p)
{
    return p[0] > 128 && p[1] < 40 && p[2] < 40;
}

bool greenish(const Pixel& p)
{
    return p[1] > 128 && p[0] < 40 && p[2] < 40;
}

// Rows of the frame crossed by a run of at least minRun matching pixels, grouped into bands
// of neighbouring rows; centre and ends in scene coordinates.
struct Band {
    float centre = 0;
    int from = 0;
    int to = 0;
};

std::vector<Band> bands(const Frame& frame, bool (*test)(const Pixel&), int minRun)
{
    std::vector<Band> result;
    int first = -1;
    for (int y = 0; y <= kHeight; ++y) {
        int bestFrom = 0;
        int bestLength = 0;
        for (int x = 0, run = 0; y < kHeight && x < kWidth; ++x) {
            run = test(frame.fromBottom(x, y)) ? run + 1 : 0;
            if (run > bestLength) {
                bestLength = run;
                bestFrom = x + 1 - run;
            }
        }
        if (bestLength >= minRun) {
            if (first < 0) {
                first = y;
                result.push_back({0, bestFrom, bestFrom + bestLength});
            }
            result.back().from = std::min(result.back().from, bestFrom);
            result.back().to = std::max(result.back().to, bestFrom + bestLength);
        } else if (first >= 0) {
            result.back().centre = (first + y) / 2.0f;
            first = -1;
        }
    }
    return result;
}

// Lowest and highest rows holding red text between two heights.
std::pair<int, int> textRows(const Frame& frame, float bottom, float top)
{
    std::pair<int, int> rows{kHeight, -1};
    for (int y = std::max(0, static_cast<int>(bottom)); y < std::min(kHeight, static_cast<int>(top)); ++y)
        for (int x = 0; x < kWidth; ++x)
            if (isRed(frame.fromBottom(x, y)))
                rows = {std::min(rows.first, y), std::max(rows.second, y)};
    return rows;
}

// One text line as the label laid it out: its box in the frame.
struct LineBox {
    float bottom = 0;
    float top = 0;
    float left = 0;
    float right = 0;
};

std::vector<LineBox> lineBoxes(Label* label, const Vec2& origin)
{
    std::vector<LineBox> boxes;
    if (Sprite* sprite = label->getTextSprite()) {
        const Size size = sprite->getContentSize();
        boxes.push_back({origin.y, origin.y + size.height, origin.x, origin.x + size.width});
        return boxes;
    }
    const int lines = label->getStringNumLines();
    const float h = label->getTextDesiredHeight() / static_cast<float>(lines);
    for (int i = 0; i < lines; ++i) {
        const float top = origin.y + label->getLetterOffsetY() - h * static_cast<float>(i);
        const float left = origin.x + label->getLinesOffsetX()[i];
        boxes.push_back({top - h, top, left, left + label->getLinesWidth()[i]});
    }
    return boxes;
}

struct LineCase {
    const char* name;
    const char* text;
    bool systemFont;
    bool strikethrough;
    float boxHeight;
};

// Each line of the text gets a band of the text's colour across the line's width: under the
// letters at the bottom of the line, or through their middle.
TEST_F(LabelDrawTest, UnderlineAndStrikethroughFollowEveryTextLine)
{
    const LineCase cases[] = {
        {"underline", "HH", false, false, 0},
        {"strikethrough", "HH", false, true, 0},
        {"two lines of their own widths", "HHHH\nHH", false, false, 0},
        {"struck two lines", "HH\nHHHH", false, true, 0},
        {"text at the top of a taller box", "HH", false, false, 100},
        {"system font", "HH", true, false, 0},
        {"struck system font", "HH", true, true, 0},
    };
    const Vec2 origin(8, 8);
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        Label* label = c.systemFont ? Label::createWithSystemFont(c.text, "DejaVu Sans", 32)
                                    : Label::createWithTTF(c.text, kSansFont, 32, Size(0, c.boxHeight));
        ASSERT_NE(label, nullptr);
        label->setAnchorPoint(Vec2::ZERO);
        label->setPosition(origin);
        label->setTextColor(Color4B(255, 0, 0, 255));
        const Frame plain = draw(label);
        ASSERT_TRUE(bands(plain, reddish, 30).empty());

        if (c.strikethrough)
            label->enableStrikethrough();
        else
            label->enableUnderline();
        const Frame lined = draw(label);
        const std::vector<LineBox> boxes = lineBoxes(label, origin);
        const std::vector<Band> found = bands(lined, reddish, 30);
        ASSERT_EQ(found.size(), boxes.size());
        for (const LineBox& box : boxes) {
            // Bands come bottom first, lines top first.
            const Band& band = found[boxes.size() - 1 - static_cast<std::size_t>(&box - boxes.data())];
            EXPECT_NEAR(band.from, box.left, 2.5f);
            EXPECT_NEAR(band.to, box.right, 2.5f);
            const auto [lowest, highest] = textRows(plain, box.bottom, box.top);
            ASSERT_LT(lowest, highest);
            if (c.strikethrough) {
                EXPECT_NEAR(band.centre, (box.bottom + box.top) / 2, 1.5f);
                EXPECT_GT(band.centre, lowest);
                EXPECT_LT(band.centre, highest);
            } else {
                EXPECT_NEAR(band.centre, box.bottom, 1.5f);
                EXPECT_LT(band.centre, lowest);
            }
        }
    }
}

// The lines are redrawn whenever what they depend on changes, and go with the effect.
TEST_F(LabelDrawTest, LinesFollowTextColourAndOpacityAndGoWhenDisabled)
{
    Label* label = Label::createWithTTF("HH", kSansFont, 32);
    ASSERT_NE(label, nullptr);
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(Vec2(8, 8));
    label->setTextColor(Color4B(255, 0, 0, 255));
    label->enableUnderline();
    label->enableUnderline();
    EXPECT_EQ(label->getChildren().size(), 1u);
    std::vector<Band> found = bands(draw(label), reddish, 30);
    ASSERT_EQ(found.size(), 1u);
    const int shortRight = found[0].to;

    label->setString("HHHH");
    found = bands(draw(label), reddish, 30);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NEAR(found[0].to, 8 + label->getLinesWidth()[0], 2.5f);
    EXPECT_GT(found[0].to, shortRight + 40);

    label->setTextColor(Color4B(0, 255, 0, 255));
    Frame frame = draw(label);
    EXPECT_TRUE(bands(frame, reddish, 30).empty());
    EXPECT_EQ(bands(frame, greenish, 30).size(), 1u);

    // The label's own colour tints the text and the lines alike.
    label->setColor(Color3B(0, 0, 0));
    EXPECT_TRUE(bands(draw(label), greenish, 30).empty());
    label->setColor(Color3B::WHITE);

    // Faded out, the text takes its lines with it.
    label->setOpacity(0);
    EXPECT_TRUE(bands(draw(label), greenish, 30).empty());
    label->setOpacity(255);

    // Emptied, no line of the former text stays behind.
    label->setString("");
    EXPECT_TRUE(bands(draw(label), greenish, 30).empty());
    label->setString("HHHH");

    label->setGlobalZOrder(3);
    ASSERT_NE(label->getUnderlineNode(), nullptr);
    EXPECT_EQ(label->getUnderlineNode()->getGlobalZOrder(), 3);
    label->setGlobalZOrder(0);

    label->disableEffect(LabelEffect::UNDERLINE);
    EXPECT_EQ(label->getUnderlineNode(), nullptr);
    EXPECT_EQ(label->getChildren().size(), 0u);
    frame = draw(label);
    EXPECT_TRUE(bands(frame, greenish, 30).empty());
    EXPECT_FALSE(solid(frame, greenish).empty());

    label->enableStrikethrough();
    EXPECT_EQ(bands(draw(label), greenish, 30).size(), 1u);
    label->disableEffect(LabelEffect::STRIKETHROUGH);
    EXPECT_FALSE(label->isStrikethroughEnabled());
    EXPECT_EQ(label->getUnderlineNode(), nullptr);
    EXPECT_TRUE(bands(draw(label), greenish, 30).empty());
}

}  // namespace
}  // namespace engine
