#include <gtest/gtest.h>

#include "engine/content/Sprite.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/platform/FileUtils.h"
#include "tests/engine/content/gl/DirectorFrameFixture.h"

namespace engine::test {
namespace {

// The built pictures as the game meets them: found by name under the resources folder,
// decoded, and drawn through the sprite-frame cache and the renderer.
class BuiltArtDrawTest : public DirectorFrameTest<64, 64> {
protected:
    void SetUp() override
    {
        DirectorFrameTest::SetUp();
        FileUtils::destroyInstance();
        FileUtils::setDefaultResourceRootPath(TILVAN_RESOURCES_DIR);
    }

    void TearDown() override
    {
        DirectorFrameTest::TearDown();
        FileUtils::destroyInstance();
        FileUtils::setDefaultResourceRootPath("");
    }

    Frame drawCentred(Sprite* sprite, float scale)
    {
        sprite->setPosition(Vec2(32, 32));
        sprite->setScale(scale);
        return draw({sprite});
    }
};

const Pixel kBlue{0, 0, 255, 255};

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

} // namespace
} // namespace engine::test
