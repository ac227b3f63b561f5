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

namespace engine::test {

// The matrix at vertex offset 0; the two samplers at fragment bindings 0 and 1.
class SpriteProgram : public backend::test::FakeProgram {
public:
    SpriteProgram() : FakeProgram(64, 0)
    {
        addUniform(backend::ShaderStage::VERTEX, "u_MVPMatrix",
                   backend::test::uniformAt(0, 64, 1, backend::UniformBaseType::FLOAT, false,
                                            true));
    }
    backend::UniformLocation getUniformLocation(backend::Uniform name) const override
    {
        backend::UniformLocation location;
        switch (name) {
        case backend::Uniform::MVP_MATRIX:
            return FakeProgram::getUniformLocation("u_MVPMatrix");
        case backend::Uniform::TEXTURE: location.location[1] = 0; break;
        case backend::Uniform::TEXTURE1: location.location[1] = 1; break;
        default: break;
        }
        return location;
    }
    using FakeProgram::getUniformLocation;
    int getAttributeLocation(backend::Attribute name) const override
    {
        return static_cast<int>(name);
    }
};

class SpriteDevice : public RecordingDevice {
public:
    backend::Program* newProgram(const std::string&, const std::string&) override
    {
        return new SpriteProgram();
    }
};

class SpriteTest : public ContentTest {
protected:
    void SetUp() override
    {
        ContentTest::SetUp();
        backend::Device::setInstance(new SpriteDevice());
    }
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
