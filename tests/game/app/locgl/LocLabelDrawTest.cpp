// Labels of the localisation drawn through the director into a headless drawable: a program of
// its own, since the GL device and view it installs live to the end of the process.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/content/FontAtlasCache.h"
#include "engine/content/FontFreeType.h"
#include "engine/content/Label.h"
#include "engine/core/Director.h"
#include "engine/renderer/Renderer.h"
#include "game/app/LocManager.h"
#include "tests/game/app/LocFixture.h"
#include "tests/support/HeadlessDirectorFrame.h"
#include "tests/support/TestFonts.h"

namespace tilvan::test {
namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 64;
// Comes from a system package, so the tests look for the file first and skip without it.
const char* const kRobotoBold = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Bold.ttf";

class LocLabelDrawTest : public LocFixture {
protected:
    // Runs once for all the tests here. The view stays null when there is no EGL context, and
    // SetUp then skips each test.
    static void SetUpTestSuite() { view = engine::test::installHeadlessDirectorView(kWidth, kHeight); }

    void SetUp() override
    {
        // The base goes first because gtest calls TearDown after a skip as well, and that ends in
        // the base's TearDown.
        LocFixture::SetUp();
        if (view == nullptr)
            GTEST_SKIP() << "no surfaceless EGL context";
        engine::Mat4 projection;
        // One unit is one pixel with the origin at the bottom left, so label positions can be
        // given in pixels.
        engine::Mat4::createOrthographicOffCenter(0, kWidth, 0, kHeight, -1024, 1024, &projection);
        engine::Director::getInstance()->loadMatrix(engine::Director::MatrixStackType::PROJECTION, projection);
    }
    void TearDown() override
    {
        // The order matters. Clearing the pool lets go of the labels, and then the atlases they
        // drew from can be purged; the second clear takes whatever the purge itself left in the
        // pool. FreeType goes last, when no font should need it any more.
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        engine::FontAtlasCache::purgeCachedData();
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        engine::FontFreeType::shutdownFreeType();
        LocFixture::TearDown();
    }

    // Pixels that are not the black background.
    static int ink(engine::Label* label)
    {
        // Anchored by its lower left corner and set 4 pixels in, so that the text begins inside
        // the small frame.
        label->setAnchorPoint(engine::Vec2::ZERO);
        label->setPosition(engine::Vec2(4, 4));
        const engine::test::Frame frame =
            engine::test::drawDirectorFrame(view, engine::Color4F(0, 0, 0, 1), [label](engine::Renderer* renderer) {
                // The label hangs in no scene, so it is visited directly, and the dirty flag makes
                // it work out its transform from the position just set.
                label->visit(renderer, engine::Mat4::IDENTITY, engine::Node::FLAGS_TRANSFORM_DIRTY);
            });
        // Counts each pixel that is not exactly black, so the soft edges of the glyphs are ink
        // too.
        return frame.width * frame.height - frame.count({0, 0, 0, 255});
    }

    static engine::GLViewImpl* view;
};

engine::GLViewImpl* LocLabelDrawTest::view = nullptr;

TEST_F(LocLabelDrawTest, JapaneseTakesTheSystemFontOthersTheGamesOwnFace)
{
    if (!engine::test::fontInstalled(engine::test::kCjkFont) || !std::filesystem::exists(kRobotoBold))
        GTEST_SKIP() << "the Noto CJK or Roboto package is missing";
    // The face has to be in the resources folder, under the file name the manager looks for,
    // before a label asks for it.
    std::filesystem::copy_file(kRobotoBold, root + "/Ubuntu-Bold.ttf");

    // The call is static and gets the text and language directly, so this test needs neither a
    // manager nor string tables. The bold face is present by now, yet Japanese must not take it.
    engine::Label* japanese = LocManager::createLabelForLanguage("日本語", 0, "ja", 24.0f);
    ASSERT_NE(japanese, nullptr);
    EXPECT_EQ(japanese->getLabelType(), engine::LabelType::SYSTEM_FONT);
    // A label can exist and still draw nothing; more than 50 pixels of ink shows that glyphs
    // reached the frame.
    EXPECT_GT(ink(japanese), 50);

    engine::Label* english = LocManager::createLabelForLanguage("Tiles", 0, "en", 24.0f);
    ASSERT_NE(english, nullptr);
    EXPECT_EQ(english->getLabelType(), engine::LabelType::TTF);
    EXPECT_GT(ink(english), 50);

    // Only the bold face is in this resources folder: a label in another face still shows its
    // text, in a system font, rather than coming back null for a caller to trip on.
    engine::Label* lostFace = LocManager::createLabelForLanguage("Tiles", 5, "en", 24.0f);
    ASSERT_NE(lostFace, nullptr);
    EXPECT_EQ(lostFace->getLabelType(), engine::LabelType::SYSTEM_FONT);
    EXPECT_GT(ink(lostFace), 50);
    EXPECT_NE(LocManager::createLabelForLanguage("Tiles", 5, "ko", 24.0f), nullptr);
}

TEST_F(LocLabelDrawTest, LabelsOfAKeyComeInTheCurrentLanguagesFont)
{
    if (!std::filesystem::exists(kRobotoBold))
        GTEST_SKIP() << "the Roboto package is missing";
    std::filesystem::copy_file(kRobotoBold, root + "/Ubuntu-Bold.ttf");
    writeTable("en", R"({"menu_home": "Home"})");
    writeTable("ar", R"({"menu_home": "الرئيسية"})");
    // No language is set on it, and the first label comes out in English.
    LocManager manager;
    engine::Label* home = manager.createLabel("menu_home", 0, 20.0f);
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->getString(), "Home");
    EXPECT_EQ(home->getLabelType(), engine::LabelType::TTF);

    manager.setLanguage("ar");
    // Key, face number and size are the same as for the English label, so the language alone
    // accounts for the other text and font.
    engine::Label* arabic = manager.createLabel("menu_home", 0, 20.0f);
    ASSERT_NE(arabic, nullptr);
    EXPECT_EQ(arabic->getString(), "الرئيسية");
    EXPECT_EQ(arabic->getLabelType(), engine::LabelType::SYSTEM_FONT);
    EXPECT_GT(ink(arabic), 50);
    // This takes finished text instead of a key. Digits alone would suit the game's own face, but
    // the font still follows the current language.
    engine::Label* ready = manager.createLabelWithText("12", 0, 20.0f);
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(ready->getLabelType(), engine::LabelType::SYSTEM_FONT);
}

} // namespace
} // namespace tilvan::test
