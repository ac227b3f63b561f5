// Sprites on the recording device: built-in programs whose uniforms and attributes answer
// like the real ones, textures made from plain pixels, and a clean slate of the shared caches
// after every test.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/content/Texture2D.h"
#include "engine/content/TextureCache.h"
#include "engine/core/Director.h"
#include "engine/renderer/ProgramCache.h"
#include "engine/renderer/backend/ProgramState.h"
#include "tests/engine/content/ContentTestSupport.h"
#include "tests/engine/content/SpriteProgram.h"

namespace engine::test {

class SpriteDevice : public RecordingDevice {
public:
    backend::Program* newProgram(const std::string&, const std::string&) override
    {
        return new SpriteProgram();
    }
};

class SpriteTest : public ContentTest {
protected:
    RecordingDevice* makeDevice() const override { return new SpriteDevice(); }
    void TearDown() override
    {
        PoolManager::getInstance()->getCurrentPool()->clear();
        SpriteFrameCache::destroyInstance();
        Director::getInstance()->getTextureCache()->removeAllTextures();
        Director::getInstance()->setContentScaleFactor(1.0f);
        backend::ProgramCache::destroyInstance();
        ContentTest::TearDown();
    }

    // Autoreleased; opaque grey unless pixels are given (RGBA, top row first).
    static Texture2D* texture(int width, int height, bool premultiplied = false,
                              std::vector<uint8_t> pixels = {})
    {
        if (pixels.empty())
            pixels.assign(static_cast<std::size_t>(width) * height * 4, 0x80);
        auto* result = new Texture2D();
        result->initWithData(pixels.data(), pixels.size(), backend::PixelFormat::RGBA8888,
                             backend::PixelFormat::RGBA8888, width, height,
                             Size(static_cast<float>(width), static_cast<float>(height)),
                             premultiplied);
        result->autorelease();
        return result;
    }

    static std::size_t boundTextures(backend::ProgramState* state)
    {
        std::size_t count = 0;
        for (const auto& [location, info] : state->getFragmentTextureInfos())
            count += info.getTextures().size();
        return count;
    }
};

}  // namespace engine::test
