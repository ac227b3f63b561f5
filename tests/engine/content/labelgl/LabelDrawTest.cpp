// Labels drawn through the director's renderer, the built-in label programs and the GL
// backend into a headless drawable, then read back. A program of their own: the device, view
// and director they set up live to the end of the program, as the sprite frames' do in theirs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Data.h"
#include "engine/base/PoolManager.h"
#include "engine/content/FontAtlasCache.h"
#include "engine/content/FontDefinition.h"
#include "engine/content/FontFreeType.h"
#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "engine/core/Director.h"
#include "engine/platform/Device.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/platform/egl/EGLHeadlessView.h"
#include "engine/renderer/CaptureScreenCallbackCommand.h"
#include "engine/renderer/ClearFlag.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/gl/DeviceGL.h"

namespace engine {
namespace {

constexpr int kWidth = 128;
constexpr int kHeight = 64;
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Frame {
    std::vector<uint8_t> pixels;  // RGBA, top row first
    int width = 0;

    // x right, y up from the bottom of the frame, as the scene places things.
    const uint8_t* at(int x, int y) const
    {
        return &pixels[static_cast<std::size_t>((kHeight - 1 - y) * width + x) * 4];
    }
};

class LabelDrawTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("LP_NUM_THREADS", "0", 0);
        backend::Device::destroyInstance();
        backend::DeviceGL::install();
        std::unique_ptr<EGLHeadlessView> platformView = EGLHeadlessView::create(kWidth, kHeight);
        if (!platformView)
            return;
        view = GLViewImpl::createWithPlatformView(std::move(platformView));
        Director::getInstance()->setGLView(view);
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
        Frame frame;
        Renderer* renderer = Director::getInstance()->getRenderer();
        CaptureScreenCallbackCommand capture;
        capture.init(0.0f);
        capture.func = [&frame](const unsigned char* pixels, int width, int height) {
            if (pixels == nullptr)
                return;
            frame.pixels.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
            frame.width = width;
        };
        renderer->beginFrame();
        renderer->clear(ClearFlag::ALL, Color4F(0, 0, 0, 1), 1.0f, 0, 0.0f);
        node->visit(renderer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
        renderer->addCommand(&capture);
        renderer->render();
        view->swapBuffers();
        renderer->endFrame();
        return frame;
    }

    // A big H with its left edge at x 8, centred on y 32. An outline makes the box taller by
    // the outline on both sides, so centring keeps the glyph where it was.
    static Label* bigH()
    {
        Label* label = Label::createWithTTF("H", kFont, 40);
        EXPECT_NE(label, nullptr);
        label->setAnchorPoint(Vec2(0.0f, 0.5f));
        label->setPosition(Vec2(8, 32));
        label->setTextColor(Color4B(255, 0, 0, 255));
        return label;
    }

    static GLViewImpl* view;
};

GLViewImpl* LabelDrawTest::view = nullptr;

bool isRed(const uint8_t* p)
{
    return p[0] > 240 && p[1] < 16 && p[2] < 16;
}

bool isBlack(const uint8_t* p)
{
    return p[0] < 16 && p[1] < 16 && p[2] < 16;
}

// Every pixel of the frame whose 3 x 3 neighbourhood passes the test.
std::vector<std::pair<int, int>> solid(const Frame& frame, bool (*test)(const uint8_t*))
{
    std::vector<std::pair<int, int>> result;
    for (int y = 1; y < kHeight - 1; ++y) {
        for (int x = 1; x < kWidth - 1; ++x) {
            bool all = true;
            for (int dy = -1; dy <= 1 && all; ++dy)
                for (int dx = -1; dx <= 1 && all; ++dx)
                    all = test(frame.at(x + dx, y + dy));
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
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (x < 7 || y < bottom - 1 || x > 9 + size.width || y > bottom + 1 + size.height)
                EXPECT_TRUE(isBlack(frame.at(x, y))) << x << ", " << y;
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
        EXPECT_TRUE(isRed(outlined.at(x, y))) << x << ", " << y;

    // Just outside the glyph's coverage is the outline, where the plain frame was black.
    int ring = 0;
    int shadowOnly = 0;
    for (int y = 2; y < kHeight - 2; ++y) {
        for (int x = 2; x < kWidth - 2; ++x) {
            if (!isBlack(plain.at(x, y)))
                continue;
            const bool besideGlyph = !isBlack(plain.at(x - 2, y)) || !isBlack(plain.at(x + 2, y));
            const uint8_t* p = outlined.at(x, y);
            if (besideGlyph && !isBlack(plain.at(x - 1, y)) && p[1] > 200 && p[0] < 60) {
                ++ring;
            }
            // Six pixels below the lowest part of a stem only the shadow shows.
            if (y + 6 < kHeight && isRed(plain.at(x, y + 6)) && !isRed(plain.at(x, y + 3)) &&
                isBlack(plain.at(x, y + 2)) && p[2] > 200 && p[0] < 60 && p[1] < 60) {
                ++shadowOnly;
            }
        }
    }
    EXPECT_GT(ring, 10);
    EXPECT_GT(shadowOnly, 3);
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
            const uint8_t* p = frame.at(4 + column, 4 + height - 1 - row);
            EXPECT_NEAR(p[0], coverage, 2) << column << ", " << row;
            lit += coverage > 128;
        }
    }
    EXPECT_GT(lit, 30);
}

}  // namespace
}  // namespace engine
