// A stand-in for the built-in sprite programs on devices without a graphics context: its
// uniforms and attributes answer like the real ones. Used by the sprite tests and by the
// sprite benchmark's null device.
#pragma once

#include "tests/engine/renderer/backend/FakeBackend.h"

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

}  // namespace engine::test
