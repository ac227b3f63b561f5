/*
 * Keeps a copy of written bytes so that a repeated write can be recognised and left out.
 */
#include "engine/renderer/backend/Buffer.h"

#include <algorithm>
#include <cstring>

#include "engine/renderer/backend/ContentStamp.h"

namespace engine::backend {

bool Buffer::noteWrite(const void* data, std::size_t offset, std::size_t size)
{
    // Nothing is recorded for these; subtracting avoids an `offset + size` that wraps.
    if (data == nullptr || offset > _size || size > _size - offset)
        return true;
    const auto* bytes = static_cast<const unsigned char*>(data);
    const std::size_t end = offset + size;
    if (_contentStamp != 0 && end <= _knownBytes && std::memcmp(_written.data() + offset, bytes, size) == 0)
        return false;
    // Doubling limits reallocations: in a 150-byte buffer, 100 bytes held and a write ending at
    // 110 give 150.
    if (_written.size() < end)
        _written.resize(std::max(end, std::min(_size, _written.size() * 2)));
    std::memcpy(_written.data() + offset, bytes, size);
    // Bytes after a gap that was never written stay unknown.
    if (offset <= _knownBytes)
        _knownBytes = std::max(_knownBytes, end);
    _contentStamp = nextContentStamp();
    return true;
}

}  // namespace engine::backend
