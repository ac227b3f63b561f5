#pragma once

#include <cstdint>

#include "engine/base/Mat4.h"
#include "engine/renderer/BlendFunc.h"
#include "engine/renderer/RenderCommand.h"

namespace engine {

struct V3F_C4B_T2F;

namespace backend {
class TextureBackend;
}

// Textured triangles that the renderer copies into its batch arrays. Consecutive commands of
// one material are drawn with a single draw call.
class TrianglesCommand : public RenderCommand {
public:
    // What the renderer's batch arrays hold; a single command never exceeds them.
    static constexpr int MAX_VERTICES = 65536;
    static constexpr int MAX_INDICES = 98304;

    // Owned by the command's owner and kept alive until the frame has been rendered.
    struct Triangles {
        V3F_C4B_T2F* verts = nullptr;
        unsigned short* indices = nullptr;  // relative to verts
        int vertCount = 0;
        int indexCount = 0;
    };

    TrianglesCommand();

    // The program state must be set in the pipeline descriptor first. Triangles that do not
    // fit the batch arrays, or that lack their arrays, are refused with a log line and the
    // command draws nothing.
    void init(float globalOrder, backend::TextureBackend* texture, const BlendFunc& blendType,
              const Triangles& triangles, const Mat4& modelView, uint32_t flags);

    uint32_t getMaterialID() const { return _materialID; }
    // Equal ids alone do not prove equal materials: the key is compared as well.
    bool hasSameMaterial(const TrianglesCommand& other) const;

    const Triangles& getTriangles() const { return _triangles; }
    const V3F_C4B_T2F* getVertices() const { return _triangles.verts; }
    const unsigned short* getIndices() const { return _triangles.indices; }
    int getVertexCount() const { return _triangles.vertCount; }
    int getIndexCount() const { return _triangles.indexCount; }
    const Mat4& getModelView() const { return _modelView; }
    uint8_t getAlphaTextureID() const { return _alphaTextureID; }
    backend::TextureBackend* getTexture() const { return _texture; }
    const BlendFunc& getBlendType() const { return _blendType; }
    uint64_t getProgramType() const { return _programType; }

protected:
    uint32_t _materialID = 0;
    Triangles _triangles;
    Mat4 _modelView;
    uint8_t _alphaTextureID = 0;

private:
    void setTriangles(const Triangles& triangles);
    void updateMaterial(backend::TextureBackend* texture, const BlendFunc& blendType);
    void generateMaterialID();

    BlendFunc _blendType = BlendFunc::DISABLE;
    uint64_t _programType;
    backend::TextureBackend* _texture = nullptr;  // not owned
    bool _materialKnown = false;
};

}  // namespace engine
