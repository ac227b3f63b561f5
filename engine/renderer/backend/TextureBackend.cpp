#include "engine/renderer/backend/TextureBackend.h"

#include "engine/renderer/backend/ContentStamp.h"
#include "engine/renderer/backend/TypeUtils.h"

namespace engine::backend {

TextureBackend::TextureBackend(const TextureDescriptor& descriptor)
{
    // Not the virtual: a derived part does not exist yet while the base is built.
    TextureBackend::updateTextureDescriptor(descriptor);
}

void TextureBackend::updateTextureDescriptor(const TextureDescriptor& descriptor)
{
    _bitsPerElement = backend::getBitsPerElement(descriptor.textureFormat);
    _textureType = descriptor.textureType;
    _textureFormat = descriptor.textureFormat;
    _textureUsage = descriptor.textureUsage;
    _width = descriptor.width;
    _height = descriptor.height;
    noteContentChanged();
}

void TextureBackend::noteContentChanged()
{
    _contentStamp = nextContentStamp();
}

}  // namespace engine::backend
