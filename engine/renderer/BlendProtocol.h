#pragma once

namespace engine {

struct BlendFunc;

// What every blending drawable answers to: its blend function can be read and replaced.
class BlendProtocol {
public:
    virtual ~BlendProtocol() = default;

    virtual void setBlendFunc(const BlendFunc& blendFunc) = 0;
    virtual const BlendFunc& getBlendFunc() const = 0;
};

} // namespace engine
