#pragma once

#include <cstdint>
#include <string>

#include "engine/base/Ref.h"
#include "engine/renderer/SceneChanges.h"

namespace engine {

class Texture2D;
struct V3F_C4B_T2F_Quad;

// A growable array of quads that all sample one texture, used from the front (slots 0 to
// total - 1), with six 16-bit indices per slot. It does not draw: its owners hand the quads to
// a quad command every frame and write vertices in place through getQuads.
//
// Callers keep index <= total for insertQuad, index < total for removeQuadAtIndex and
// index < capacity for updateQuad, and grow the atlas first. An update or insertion that would
// write outside the slots is refused with a log line.
class TextureAtlas : public Ref {
public:
    TextureAtlas() = default;
    ~TextureAtlas() override;

    // Autoreleased, or null when the arrays cannot be allocated.
    static TextureAtlas* createWithTexture(Texture2D* texture, int64_t capacity);

    bool initWithTexture(Texture2D* texture, int64_t capacity);

    int64_t getTotalQuads() const { return _totalQuads; }
    int64_t getCapacity() const { return _capacity; }
    Texture2D* getTexture() const { return _texture; }
    void setTexture(Texture2D* texture);
    V3F_C4B_T2F_Quad* getQuads() { return _quads; }
    const uint16_t* getIndices() const { return _indices; }

    void updateQuad(const V3F_C4B_T2F_Quad& quad, int64_t index);
    void insertQuad(const V3F_C4B_T2F_Quad& quad, int64_t index);
    void removeQuadAtIndex(int64_t index);
    void removeAllQuads()
    {
        _totalQuads = 0;
        SceneChanges::note();
    }
    // A failure leaves the atlas empty, without arrays; the texture stays.
    bool resizeCapacity(int64_t capacity);
    // The caller has already written the quads it counts in.
    void increaseTotalQuadsWith(int64_t amount)
    {
        _totalQuads += amount;
        SceneChanges::note();
    }
    // Swaps two quads in place.
    void swapQuads(int64_t first, int64_t second);

    virtual std::string getDescription() const;

private:
    void fillIndices();
    void freeArrays();

    uint16_t* _indices = nullptr;
    int64_t _totalQuads = 0;
    int64_t _capacity = 0;
    Texture2D* _texture = nullptr;
    V3F_C4B_T2F_Quad* _quads = nullptr;
};

}  // namespace engine
