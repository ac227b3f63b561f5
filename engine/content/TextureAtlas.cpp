/*
 * Keeps two heap arrays of equal slot count, one of quads and one of indices, and edits the quads
 * with raw memory copies. Creation goes through initWithTexture, which allocates zeroed arrays and
 * takes a reference to the texture; updateQuad, insertQuad and removeQuadAtIndex then move the
 * count of used slots between zero and the capacity, and resizeCapacity reallocates both arrays
 * together. Indices belong to slots, not to quads, so moving quads leaves them alone. Each change
 * to quads, capacity or texture is also noted in SceneChanges.
 */
#include "engine/content/TextureAtlas.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "engine/content/Texture2D.h"
#include "engine/platform/Log.h"
#include "engine/renderer/SceneChanges.h"
#include "engine/renderer/V3F_C4B_T2F_Quad.h"

namespace engine {

namespace {

constexpr std::size_t kQuadBytes = sizeof(V3F_C4B_T2F_Quad);
constexpr std::size_t kIndexBytes = 6 * sizeof(uint16_t);

}  // namespace

TextureAtlas::~TextureAtlas()
{
    freeArrays();
    if (_texture != nullptr)
        _texture->release();
}

TextureAtlas* TextureAtlas::createWithTexture(Texture2D* texture, int64_t capacity)
{
    auto* atlas = new (std::nothrow) TextureAtlas();
    if (atlas == nullptr)
        return nullptr;
    if (!atlas->initWithTexture(texture, capacity)) {
        delete atlas;
        return nullptr;
    }
    atlas->autorelease();
    return atlas;
}

bool TextureAtlas::initWithTexture(Texture2D* texture, int64_t capacity)
{
    freeArrays();
    _totalQuads = 0;
    _capacity = capacity < 0 ? 0 : capacity;
    setTexture(texture);
    const auto count = static_cast<std::size_t>(_capacity);
    _quads = static_cast<V3F_C4B_T2F_Quad*>(std::calloc(count, kQuadBytes));
    _indices = static_cast<uint16_t*>(std::calloc(count, kIndexBytes));
    // calloc may return null for zero slots, so a null array is a failure for a nonzero capacity
    // alone.
    if ((_quads == nullptr || _indices == nullptr) && _capacity != 0) {
        freeArrays();
        _capacity = 0;
        setTexture(nullptr);
        return false;
    }
    fillIndices();
    return true;
}

void TextureAtlas::setTexture(Texture2D* texture)
{
    SceneChanges::note();
    assignRetained(_texture, texture);
}

void TextureAtlas::fillIndices()
{
    // An atlas of no slots may have no index array.
    if (_indices == nullptr)
        return;
    V3F_C4B_T2F_Quad::writeIndices(_indices, _capacity);
}

void TextureAtlas::freeArrays()
{
    std::free(_quads);
    std::free(_indices);
    // Cleared so that a second call, such as the destructor's after a failed resize, frees nothing
    // twice.
    _quads = nullptr;
    _indices = nullptr;
}

void TextureAtlas::updateQuad(const V3F_C4B_T2F_Quad& quad, int64_t index)
{
    SceneChanges::note();
    if (index < 0 || index >= _capacity) {
        printLog("TextureAtlas: quad %lld refused, the atlas holds %lld", static_cast<long long>(index),
                 static_cast<long long>(_capacity));
        return;
    }
    // Writing past the used slots extends the count over the gap: with 2 in use, index 4 makes it
    // 5, and slots 2 and 3 count with whatever they hold.
    if (index + 1 > _totalQuads)
        _totalQuads = index + 1;
    _quads[index] = quad;
}

void TextureAtlas::insertQuad(const V3F_C4B_T2F_Quad& quad, int64_t index)
{
    SceneChanges::note();
    if (index < 0 || index > _totalQuads || _totalQuads >= _capacity) {
        printLog("TextureAtlas: quad inserted at %lld refused, %lld of %lld in use",
                 static_cast<long long>(index), static_cast<long long>(_totalQuads),
                 static_cast<long long>(_capacity));
        return;
    }
    const int64_t oldTotal = _totalQuads++;
    // An index equal to the count appends and moves nothing. Otherwise the tail shifts up by one:
    // with 5 in use and index 2, slots 2 to 4 move to 3 to 5. The ranges overlap, hence memmove.
    if (index != oldTotal) {
        std::memmove(_quads + index + 1, _quads + index,
                     static_cast<std::size_t>(oldTotal - index) * kQuadBytes);
    }
    _quads[index] = quad;
}

void TextureAtlas::removeQuadAtIndex(int64_t index)
{
    SceneChanges::note();
    const int64_t after = _totalQuads - index - 1;
    // With 5 in use and index 1, slots 2 to 4 move down to 1 to 3, and slot 4 falls outside the
    // count. Removing the last quad just lowers the count.
    if (after > 0) {
        std::memmove(_quads + index, _quads + index + 1,
                     static_cast<std::size_t>(after) * kQuadBytes);
    }
    --_totalQuads;
}

void TextureAtlas::swapQuads(int64_t first, int64_t second)
{
    SceneChanges::note();
    std::swap(_quads[first], _quads[second]);
}

bool TextureAtlas::resizeCapacity(int64_t capacity)
{
    SceneChanges::note();
    if (capacity == _capacity)
        return true;
    if (capacity < 0)
        capacity = 0;
    const int64_t oldCapacity = _capacity;
    const auto count = static_cast<std::size_t>(capacity);
    // realloc(p, 0) may free and return null; treat zero as its own case.
    auto* quads = static_cast<V3F_C4B_T2F_Quad*>(
        _quads != nullptr ? std::realloc(_quads, std::max<std::size_t>(count, 1) * kQuadBytes)
                          : std::calloc(std::max<std::size_t>(count, 1), kQuadBytes));
    // Stored at once, since a successful realloc has already given up the old block. If the other
    // array then fails, freeArrays still gets valid pointers for both.
    if (quads != nullptr)
        _quads = quads;
    auto* indices = static_cast<uint16_t*>(
        _indices != nullptr
            ? std::realloc(_indices, std::max<std::size_t>(count, 1) * kIndexBytes)
            : std::calloc(std::max<std::size_t>(count, 1), kIndexBytes));
    if (indices != nullptr)
        _indices = indices;
    if (quads == nullptr || indices == nullptr) {
        freeArrays();
        _totalQuads = 0;
        _capacity = 0;
        return false;
    }
    _capacity = capacity;
    if (_totalQuads > capacity)
        _totalQuads = capacity;
    // realloc leaves the added slots uninitialised. Growing from 4 to 6 clears slots 4 and 5, as
    // calloc does for a new atlas.
    if (capacity > oldCapacity) {
        std::memset(static_cast<void*>(_quads + oldCapacity), 0,
                    static_cast<std::size_t>(capacity - oldCapacity) * kQuadBytes);
    }
    fillIndices();
    return true;
}

std::string TextureAtlas::getDescription() const
{
    char text[64];
    std::snprintf(text, sizeof text, "<TextureAtlas | totalQuads = %d>",
                  static_cast<int>(_totalQuads));
    return text;
}

}  // namespace engine
