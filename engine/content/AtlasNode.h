#pragma once

#include <cstdint>

#include "engine/base/Color4B.h"
#include "engine/content/TextureProtocol.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/SceneChanges.h"
#include "engine/renderer/backend/Types.h"
#include "engine/scene/Node.h"

namespace engine {

class TextureAtlas;

namespace backend {
class ProgramState;
}

// Draws the quads of its own texture atlas, whose texture is a grid of equal cells, with one
// quad command. Subclasses fill the atlas. With a premultiplied-alpha texture the quads'
// colours are premultiplied by the displayed opacity, once.
class AtlasNode : public Node, public TextureProtocol {
public:
    // Autoreleased, or null when the atlas cannot be made.
    static AtlasNode* create(Texture2D* texture, int itemWidth, int itemHeight, int itemsToRender);

    ~AtlasNode() override;

    virtual bool initWithTexture(Texture2D* texture, int itemWidth, int itemHeight,
                                 int itemsToRender);
    virtual void updateAtlasValues() {}

    Texture2D* getTexture() const override;
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override
    {
        _blendFunc = blendFunc;
        SceneChanges::note();
    }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // Item sizes are pixels rather than points; read by the next init and atlas update.
    void setIgnoreContentScaleFactor(bool ignore) { _ignoreContentScaleFactor = ignore; }
    bool isIgnoreContentScaleFactor() const { return _ignoreContentScaleFactor; }

    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    int64_t getQuadsToDraw() const { return _quadsToDraw; }
    void setQuadsToDraw(int64_t count)
    {
        _quadsToDraw = count;
        SceneChanges::note();
    }
    int getItemsPerRow() const { return _itemsPerRow; }
    int getItemsPerColumn() const { return _itemsPerColumn; }
    int getItemWidth() const { return _itemWidth; }
    int getItemHeight() const { return _itemHeight; }
    backend::ProgramState* getProgramState() const { return _programState; }

    // The node keeps its colour as set; the premultiplication happens once, where the quads
    // take their colour.
    void setOpacityModifyRGB(bool modify);
    bool isOpacityModifyRGB() const { return _isOpacityModifyRGB; }
    void setOpacityModifiesColor(bool modify) override { setOpacityModifyRGB(modify); }
    bool opacityModifiesColor() const override { return _isOpacityModifyRGB; }

    using Node::draw;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    AtlasNode();

    // The colour the quads carry: displayed colour and opacity, premultiplied when the
    // texture wants it.
    Color4B quadColor() const;

    int _itemsPerRow = 0;
    int _itemsPerColumn = 0;
    int _itemWidth = 0;
    int _itemHeight = 0;
    TextureAtlas* _textureAtlas = nullptr;
    bool _isOpacityModifyRGB = false;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    int64_t _quadsToDraw = 0;
    bool _ignoreContentScaleFactor = false;
    QuadCommand _quadCommand;
    backend::ProgramState* _programState = nullptr;
    backend::UniformLocation _textureLocation;
    backend::UniformLocation _mvpMatrixLocation;

private:
    void updateBlendFunc();
    void calculateMaxItems();
};

}  // namespace engine
