/*
 * Asks the current texture for its premultiplied flag and answers false when there is none.
 */
#include "engine/content/TextureProtocol.h"

#include "engine/content/Texture2D.h"

namespace engine {

bool TextureProtocol::hasPremultipliedTexture() const
{
    const Texture2D* texture = getTexture();
    return texture != nullptr && texture->hasPremultipliedAlpha();
}

}  // namespace engine
