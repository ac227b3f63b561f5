// Headless frames of the game's own pictures and shaders: the director draws into a W x H
// drawable, and files are found under the built resources folder.
#pragma once

#include "engine/content/TextureCache.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "tests/engine/content/gl/DirectorFrameFixture.h"

namespace engine::test {

template <int W, int H>
class BuiltArtFrameTest : public DirectorFrameTest<W, H> {
protected:
    void SetUp() override
    {
        DirectorFrameTest<W, H>::SetUp();
        quietLoader();
        FileUtils::destroyInstance();
        FileUtils::setDefaultResourceRootPath(TILVAN_RESOURCES_DIR);
    }

    void TearDown() override
    {
        DirectorFrameTest<W, H>::TearDown();
        quietLoader();
        FileUtils::destroyInstance();
        FileUtils::setDefaultResourceRootPath("");
    }

    // Scenes decode some pictures ahead on the texture cache's thread, which reads through the
    // file utilities about to be replaced.
    static void quietLoader()
    {
        if (TextureCache* textures = Director::getInstance()->getTextureCache())
            textures->waitForAsyncLoads();
    }
};

}  // namespace engine::test
