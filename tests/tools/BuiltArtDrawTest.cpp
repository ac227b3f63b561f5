#include <gtest/gtest.h>

#include "engine/content/Sprite.h"
#include "engine/base/Color3B.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/content/TextureCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/backend/ProgramState.h"
#include "engine/renderer/shaders/BuiltinShaders.h"
#include "game/data/Rank.h"
#include "tests/support/BuiltArtFrame.h"
#include "tests/support/TempDir.h"
#include "tools/art/Manifest.h"
#include "tools/art/Picture.h"
#include "tools/art/SheetPacker.h"
#include "tools/art/SheetWriter.h"

#include <cairo.h>

namespace engine::test {
namespace {

// The built pictures as the game meets them: found by name under the resources folder,
// decoded, and drawn through the sprite-frame cache and the renderer.
class BuiltArtDrawTest : public BuiltArtFrameTest<64, 64> {
protected:
    Frame drawCentred(Sprite* sprite, float scale)
    {
        sprite->setPosition(Vec2(32, 32));
        sprite->setScale(scale);
        return draw({sprite});
    }

    // The plate in one colour and a rank's badge from createRankSprite over it in another, at
    // the same place and scale, as the game shows them.
    Frame drawBadge(Rank rank)
    {
        Sprite* plate = Sprite::createWithFile("rankBackground.png");
        EXPECT_NE(plate, nullptr);
        if (!plate)
            return {};
        EXPECT_EQ(plate->getContentSize(), Size(128, 128));
        plate->setColor(Color3B(255, 0, 0));
        plate->setPosition(Vec2(32, 32));
        plate->setScale(0.5f);
        Sprite* badge = createRankSprite(rank, Color3B(0, 255, 0), 32, 32, 0.5f);
        EXPECT_EQ(badge->getContentSize(), plate->getContentSize()) << getRankImageName(rank);
        return draw({plate, badge});
    }
};

TEST_F(BuiltArtDrawTest, AnIconFrameOfTheInterfaceSheetDrawsTinted)
{
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ResourcesX/ui.plist");
    Sprite* icon = Sprite::createWithSpriteFrameName("ui_icon_play.png");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getContentSize(), Size(128, 128));
    icon->setColor(Color3B(255, 0, 0));
    const Frame frame = drawCentred(icon, 0.5f);
    EXPECT_EQ(frame.at(32, 32), (Pixel{255, 0, 0, 255}));  // inside the triangle
    EXPECT_EQ(frame.at(2, 2), kBlue);
    EXPECT_EQ(frame.at(61, 61), kBlue);
}

TEST_F(BuiltArtDrawTest, PanelPiecesHaveTheShapesThePanelsAssume)
{
    Sprite* pixel = Sprite::createWithFile("textures/1x1.png");
    ASSERT_NE(pixel, nullptr);
    Frame frame = drawCentred(pixel, 64.0f);
    EXPECT_EQ(frame.at(0, 0), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(frame.at(63, 63), (Pixel{255, 255, 255, 255}));

    // The lower-left corner: panel towards the upper right, nothing at the outer corner.
    Sprite* corner = Sprite::createWithFile("RoundedCorner.png");
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->getContentSize(), Size(64, 64));
    frame = drawCentred(corner, 1.0f);
    EXPECT_EQ(frame.at(62, 1), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(frame.at(1, 62), kBlue);

    // The shadowed corner and edge: panel inside, a darker band at the outer edge.
    for (const char* name : {"RoundedCornerShadow.png", "BottomShadow.png"}) {
        SCOPED_TRACE(name);
        Sprite* piece = Sprite::createWithFile(name);
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->getContentSize().height, 64.0f);
        frame = drawCentred(piece, 1.0f);
        const int right = static_cast<int>(32 + piece->getContentSize().width / 2) - 1;
        EXPECT_EQ(frame.at(right, 1), (Pixel{255, 255, 255, 255}));
        const Pixel band = frame.at(right, 50);
        EXPECT_LT(band[2], 255);  // the blue behind is darkened by the shadow
        EXPECT_EQ(band[0], 0);
    }
}

// A sprite drawn through one of the built fragment stages, with its uniforms set by name as
// the effect sprites set them.
Sprite* shaderSprite(const char* picture, const char* shader, const std::vector<std::pair<const char*, float>>& uniforms)
{
    Sprite* sprite = Sprite::createWithFile(picture);
    if (sprite == nullptr)
        return nullptr;
    const std::string fragment = FileUtils::getInstance()->getStringFromFile(shader);
    sprite->setProgramFromSources(positionTextureColorVert, fragment.c_str());
    backend::ProgramState* state = sprite->getProgramState();
    for (const auto& [name, value] : uniforms)
        state->setUniform(state->getUniformLocation(name), &value, sizeof value);
    return sprite;
}

TEST_F(BuiltArtDrawTest, TheGaugeShaderShowsTheFilledShareFromTheBottom)
{
    const Pixel white{255, 255, 255, 255};
    struct Case {
        float clipPct;
        float texCoordRange;
        int lastHiddenRow;  // rows from the top; -1: none hidden, 63: all hidden
    };
    const Case cases[] = {
        {1.0f, 1.0f, -1}, {0.5f, 1.0f, 31}, {0.0f, 1.0f, 63},
        // Over the middle half: a quarter of it filled reaches 5/8 of the way up from the top.
        {0.25f, 0.5f, 39}, {1.0f, 0.5f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clipPct << " of " << c.texCoordRange);
        Sprite* gauge = shaderSprite("textures/1x1.png", "shaders/clip.fsh",
                                     {{"clipPct", c.clipPct}, {"texCoordRange", c.texCoordRange}});
        ASSERT_NE(gauge, nullptr);
        const Frame frame = drawCentred(gauge, 64.0f);
        if (c.lastHiddenRow >= 0) {
            EXPECT_EQ(frame.at(32, c.lastHiddenRow), kBlue);
        }
        if (c.lastHiddenRow < 63) {
            EXPECT_EQ(frame.at(32, c.lastHiddenRow + 1), white);
        }
    }
}

TEST_F(BuiltArtDrawTest, TheBlurShaderLeavesThePictureAloneAtRadiusZero)
{
    Sprite* plain = Sprite::createWithFile("RoundedCorner.png");
    ASSERT_NE(plain, nullptr);
    const Frame expected = drawCentred(plain, 1.0f);
    const auto blurred = [this](float radius) {
        Sprite* sprite = shaderSprite("RoundedCorner.png", "shaders/example_Blur.fsh",
                                      {{"blurRadius", radius}, {"sampleNum", 7.0f}});
        // "resolution" is a vec2: both components are the picture's size.
        const float size[2] = {64.0f, 64.0f};
        sprite->getProgramState()->setUniform(sprite->getProgramState()->getUniformLocation("resolution"), size,
                                              sizeof size);
        return drawCentred(sprite, 1.0f);
    };
    EXPECT_EQ(blurred(0.0f).bytes, expected.bytes);
    // Along the curved edge a vertical blur mixes panel and backdrop.
    const Frame smeared = blurred(24.0f);
    EXPECT_NE(smeared.bytes, expected.bytes);
}

// A trimmed frame keeps its place on its canvas: the sheet records the offset of the kept
// part, and the sprite draws it where the untrimmed canvas would have it. Drawn scaled and
// between pixels it draws as the whole canvas does, its filtered edge included.
TEST_F(BuiltArtDrawTest, ATrimmedFrameDrawsWhereItsCanvasPutsIt)
{
    tilvan::test::TempDir folder;
    std::vector<art::PlacedFrame> frames(3);
    frames[0].name = "filler.png";
    frames[0].picture = art::Picture(16, 16);
    frames[1].name = "square.png";
    frames[1].picture = art::Picture(32, 32);
    for (art::PlacedFrame& frame : frames) {
        if (frame.name.empty())
            continue;
        cairo_t* cr = cairo_create(frame.picture.surface());
        cairo_set_source_rgb(cr, frame.name == "square.png" ? 1 : 0, 1, 0);
        if (frame.name == "square.png")
            cairo_rectangle(cr, 4, 2, 8, 8);  // off centre, towards the upper left
        else
            cairo_rectangle(cr, 0, 0, 16, 16);
        cairo_fill(cr);
        cairo_destroy(cr);
        frame.trimmed = frame.picture.trimBox();
    }
    frames[2].name = "whole.png";
    frames[2].picture = frames[1].picture.share();
    frames[2].trimmed = art::Box{0, 0, 32, 32};
    std::vector<art::PackItem> items;
    for (const art::PlacedFrame& frame : frames)
        items.push_back({frame.name, frame.trimmed.width, frame.trimmed.height, {}});
    int width = 0, height = 0;
    ASSERT_TRUE(art::pack(&items, 2, 256, &width, &height));
    for (art::PlacedFrame& frame : frames)
        for (const art::PackItem& item : items)
            if (item.name == frame.name)
                frame.placed = item.placed;
    std::string png;
    ASSERT_TRUE(art::composeTexture(frames, width, height).encodePng(&png));
    std::string error;
    ASSERT_TRUE(art::writeIfChanged(folder / "trim.png", png, &error)) << error;
    ASSERT_TRUE(art::writeIfChanged(folder / "trim.plist",
                                    art::sheetPropertyList(frames, "trim.png", width, height), &error));

    FileUtils::destroyInstance();
    FileUtils::setDefaultResourceRootPath(folder.str());
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("trim.plist");
    Sprite* square = Sprite::createWithSpriteFrameName("square.png");
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->getContentSize(), Size(32, 32));
    const Frame frame = drawCentred(square, 1.0f);
    // The canvas covers pixels 16 to 47; the square its columns 4-11 and rows 2-9.
    const Pixel yellow{255, 255, 0, 255};
    EXPECT_EQ(frame.at(20, 18), yellow);
    EXPECT_EQ(frame.at(27, 25), yellow);
    EXPECT_EQ(frame.at(19, 18), kBlue);
    EXPECT_EQ(frame.at(28, 25), kBlue);
    EXPECT_EQ(frame.at(20, 17), kBlue);
    EXPECT_EQ(frame.at(27, 26), kBlue);

    Sprite* whole = Sprite::createWithSpriteFrameName("whole.png");
    ASSERT_NE(whole, nullptr);
    const auto between = [this](Sprite* sprite) {
        sprite->setPosition(Vec2(31.6f, 32.3f));
        sprite->setScale(0.9f);
        return draw({sprite});
    };
    EXPECT_EQ(between(square).bytes, between(whole).bytes);
}

// A frame of the four-in-a-row stroke, white on clear, drawn by the art tool's own painter.
art::Picture curveStroke(bool soft)
{
    art::FrameSpec spec;
    spec.name = "stroke-%02d.png";
    spec.width = 64;
    spec.height = 64;
    spec.count = 22;
    spec.source.kind = art::Source::Kind::Draw;
    spec.source.name = "curve-stroke";
    if (soft)
        spec.source.params.set("soft", "1");
    art::Picture picture;
    std::string error;
    EXPECT_TRUE(art::drawFrame(spec, 11, art::Sources{}, &picture, &error)) << error;
    return picture;
}

// The art tool writes white strokes as grey with alpha; held at two bytes a pixel they must
// draw exactly as the same strokes stored as RGBA do: plain, tinted, and black at the soft
// stroke's low opacity, placed between pixels and scaled so the texels are filtered.
TEST_F(BuiltArtDrawTest, GreyArtDrawsAsItsRgbaFormDoes)
{
    tilvan::test::TempDir folder;
    for (bool soft : {false, true}) {
        SCOPED_TRACE(soft ? "soft" : "sharp");
        const art::Picture stroke = curveStroke(soft);
        const std::string grey = folder / (soft ? "soft-grey.png" : "grey.png");
        const std::string rgba = folder / (soft ? "soft-rgba.png" : "rgba.png");
        std::string png;
        std::string error;
        ASSERT_TRUE(stroke.encodePng(&png));
        ASSERT_TRUE(art::writeIfChanged(grey, png, &error)) << error;
        ASSERT_EQ(cairo_surface_write_to_png(stroke.surface(), rgba.c_str()), CAIRO_STATUS_SUCCESS);

        const auto drawn = [this](const std::string& path, Color3B colour, uint8_t opacity) {
            Sprite* sprite = Sprite::createWithFile(path);
            EXPECT_NE(sprite, nullptr);
            if (sprite == nullptr)
                return Frame{};
            sprite->setColor(colour);
            sprite->setOpacity(opacity);
            sprite->setPosition(Vec2(31.6f, 32.3f));
            sprite->setScale(0.9f);
            return draw({sprite});
        };
        TextureCache* textures = Director::getInstance()->getTextureCache();
        const Frame background = draw({});
        const struct {
            const char* what;
            Color3B colour;
            uint8_t opacity;
        } looks[] = {{"plain", Color3B(255, 255, 255), 255},
                     {"tinted", Color3B(230, 120, 40), 255},
                     {"black and faint", Color3B(0, 0, 0), 12}};
        for (const auto& look : looks) {
            SCOPED_TRACE(look.what);
            const Frame fromGrey = drawn(grey, look.colour, look.opacity);
            EXPECT_NE(fromGrey.bytes, background.bytes);
            EXPECT_EQ(fromGrey.bytes, drawn(rgba, look.colour, look.opacity).bytes);
        }
        ASSERT_NE(textures->getTextureForKey(grey), nullptr);
        EXPECT_EQ(textures->getTextureForKey(grey)->getPixelFormat(), backend::PixelFormat::AI88);
        EXPECT_EQ(textures->getTextureForKey(rgba)->getPixelFormat(), backend::PixelFormat::RGBA8888);
    }
}

const Pixel kPlate{255, 0, 0, 255};
const Pixel kBadge{0, 255, 0, 255};

TEST_F(BuiltArtDrawTest, EachRankBadgeSitsCentredOnThePlate)
{
    for (Rank rank : {Rank::BronzeII, Rank::SilverII, Rank::GoldII, Rank::Diamond}) {
        SCOPED_TRACE(getRankImageName(rank));
        const Frame frame = drawBadge(rank);
        EXPECT_EQ(frame.at(32, 32 - 6), kBadge);  // the emblem above its marks
        EXPECT_EQ(frame.at(32 + 25, 32), kPlate);  // plate around the emblem
        EXPECT_EQ(frame.at(32 - 25, 32), kPlate);
        EXPECT_EQ(frame.at(32 + 20, 32), kBlue);  // the plate's open middle beside the emblem
        EXPECT_EQ(frame.at(32 - 20, 32), kBlue);
        EXPECT_EQ(frame.at(1, 1), kBlue);  // nothing beyond the plate
        EXPECT_EQ(frame.at(62, 62), kBlue);
    }
}

TEST_F(BuiltArtDrawTest, ABadgesOutlineShowsTheTierAndItsMarksTheStep)
{
    // One mark sits in the middle, two leave it, three fill it again; the plate's open middle
    // lets what lies behind the badge show through a mark.
    EXPECT_EQ(drawBadge(Rank::BronzeI).at(32, 32), kBlue);
    EXPECT_EQ(drawBadge(Rank::BronzeII).at(32, 32), kBadge);
    EXPECT_EQ(drawBadge(Rank::BronzeIII).at(32, 32), kBlue);
    EXPECT_EQ(drawBadge(Rank::Diamond).at(32, 32), kBadge);

    const Frame bronze = drawBadge(Rank::BronzeII);
    const Frame silver = drawBadge(Rank::SilverII);
    const Frame gold = drawBadge(Rank::GoldII);
    const Frame diamond = drawBadge(Rank::Diamond);
    EXPECT_NE(bronze.bytes, silver.bytes);
    EXPECT_NE(silver.bytes, gold.bytes);
    EXPECT_NE(gold.bytes, diamond.bytes);
    EXPECT_NE(bronze.bytes, diamond.bytes);
    // Within a tier only the marks differ: away from the middle rows the badges are alike.
    const Frame silverI = drawBadge(Rank::SilverI);
    for (int row = 0; row < 64; ++row) {
        if (row < 26 || row > 38) {
            for (int x = 0; x < 64; ++x)
                ASSERT_EQ(silverI.at(x, row), silver.at(x, row)) << x << "," << row;
        }
    }
}

TEST_F(BuiltArtDrawTest, ARankBadgeThatCannotLoadIsAnEmptySprite)
{
    tilvan::test::TempDir empty;
    FileUtils::destroyInstance();
    FileUtils::setDefaultResourceRootPath(empty.str());
    Sprite* badge = createRankSprite(Rank::GoldI, Color3B(1, 2, 3), 10, 20, 2.0f);
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->getContentSize(), Size::ZERO);
    EXPECT_EQ(badge->getPosition(), Vec2(10, 20));
    EXPECT_EQ(badge->getScale(), 2.0f);
    EXPECT_EQ(badge->getColor(), Color3B(1, 2, 3));
    EXPECT_EQ(badge->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(badge->getParent(), nullptr);
}

} // namespace
} // namespace engine::test
