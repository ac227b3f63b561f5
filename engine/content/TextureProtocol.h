#pragma once

#include "engine/renderer/BlendProtocol.h"

namespace engine {

class Texture2D;

// Something drawn from one texture that callers may replace.
class TextureProtocol : public BlendProtocol {
public:
    virtual Texture2D* getTexture() const = 0;
    virtual void setTexture(Texture2D* texture) = 0;

protected:
    // Whether the texture's colours come multiplied by their alpha; without a texture they do
    // not.
    bool hasPremultipliedTexture() const;
};

}  // namespace engine
