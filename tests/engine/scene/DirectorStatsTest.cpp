// The director's statistics display: three char-map labels over the running scene.
#include <gtest/gtest.h>

#include "engine/content/TextureCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Scene.h"
#include "tests/engine/scene/SceneFrameFixture.h"

namespace engine::test {
namespace {

class DirectorStatsTest : public SceneFrameFixture {
protected:
    void TearDown() override
    {
        director->setDisplayStats(false);
        SceneFrameFixture::TearDown();
    }

    // Pixels that differ between the two frames inside the rectangle (top-left origin).
    static int changed(const Image& a, const Image& b, int x, int y, int w, int h)
    {
        int n = 0;
        for (int row = y; row < y + h; ++row)
            for (int column = x; column < x + w; ++column)
                n += a.at(column, row) != b.at(column, row) ? 1 : 0;
        return n;
    }
};

TEST_F(DirectorStatsTest, TheThreeLabelsDrawInTheBottomLeftCorner)
{
    const Image plain = show(Scene::create());
    const unsigned int sceneBatches = director->getRenderer()->getDrawnBatches();
    EXPECT_EQ(director->getTextureCache()->getTextureForKey("/eng_fps_images"), nullptr);

    director->setDisplayStats(true);
    frame();
    frame();
    const Image withStats = readDrawable();
    // One texture and one material: the three labels batch into one draw.
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), sceneBatches + 1);
    ASSERT_EQ(withStats.width, kWidth);
    EXPECT_NE(director->getTextureCache()->getTextureForKey("/eng_fps_images"), nullptr);

    // Rows of 22 points from the bottom: frame rate, draw calls, vertices; all from x = 50.
    for (int band = 0; band < 3; ++band) {
        const int top = kHeight - 22 * band - 22;
        EXPECT_GT(changed(plain, withStats, 50, top, kWidth - 50, 22), 0) << "band " << band;
    }
    EXPECT_EQ(changed(plain, withStats, 0, 0, 50, kHeight), 0);
    EXPECT_EQ(changed(plain, withStats, 50, 0, kWidth - 50, kHeight - 66 - 32), 0);

    director->setDisplayStats(false);
    frame();
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), sceneBatches);
}

}  // namespace
}  // namespace engine::test
