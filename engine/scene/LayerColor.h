#pragma once

#include "engine/base/Color4F.h"
#include "engine/renderer/BlendFunc.h"
#include "engine/renderer/BlendProtocol.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/SceneChanges.h"
#include "engine/renderer/backend/Types.h"
#include "engine/scene/Layer.h"

namespace engine {

struct Color4B;

namespace backend {
class ProgramState;
}

// A layer filled with one colour, translucent where its opacity says so. The rectangle is
// carried into eye space on the CPU at every draw and drawn with the projection alone; its
// vertex colours change only when the effective colour or opacity does.
class LayerColor : public Layer, public BlendProtocol {
public:
    // Corner order of the vertices: bottom left, bottom right, top left, top right.
    struct Vertex {
        Vec3 position;
        Color4F color;
    };

    static LayerColor* create();
    static LayerColor* createWithColor(const Color4B& color);

    ~LayerColor() override;

    bool init() override;
    // Window-sized, blending source alpha over one minus source alpha.
    virtual bool initWithColor(const Color4B& color);

    void setContentSize(const Size& size) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void onColorChanged() override;

    void setBlendFunc(const BlendFunc& blendFunc) override
    {
        _blendFunc = blendFunc;
        SceneChanges::note();
    }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    const Vertex* getVertices() const { return _vertices; }
    const Vec2* getCorners() const { return _corners; }
    backend::ProgramState* getProgramState() const { return _programState; }

protected:
    LayerColor();

    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    Vec2 _corners[4];
    CustomCommand _customCommand;
    Vertex _vertices[4] = {};
    backend::UniformLocation _mvpMatrixLocation;
    backend::ProgramState* _programState = nullptr;

private:
    void setUpDrawing();
};

} // namespace engine
