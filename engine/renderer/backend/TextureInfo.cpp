/*
 * Keeps the slot and texture lists in step and balances every retain with a release. Null textures
 * may be listed and are skipped when counting.
 */
#include "engine/renderer/backend/TextureInfo.h"

#include "engine/renderer/backend/TextureBackend.h"

namespace engine::backend {

TextureInfo::TextureInfo(const TextureInfo& other)
    : _slots(other._slots), _textures(other._textures)
{
    retainTextures();
}

TextureInfo& TextureInfo::operator=(const TextureInfo& other)
{
    if (this == &other)
        return *this;
    // Retain first: the other list may hold the same textures.
    std::vector<TextureBackend*> textures = other._textures;
    for (TextureBackend* texture : textures)
        if (texture)
            texture->retain();
    releaseTextures();
    _slots = other._slots;
    _textures = std::move(textures);
    return *this;
}

TextureInfo::~TextureInfo()
{
    releaseTextures();
}

void TextureInfo::set(int slot, TextureBackend* texture)
{
    // Retained before the release, since the new texture may be the one already listed and held
    // only here.
    if (texture)
        texture->retain();
    releaseTextures();
    _slots.assign(1, slot);
    _textures.assign(1, texture);
}

void TextureInfo::retainTextures()
{
    for (TextureBackend* texture : _textures)
        if (texture)
            texture->retain();
}

void TextureInfo::releaseTextures()
{
    for (TextureBackend* texture : _textures)
        if (texture)
            texture->release();
    // Only the textures are cleared; set() and the assignment then overwrite the slots themselves.
    _textures.clear();
}

}  // namespace engine::backend
