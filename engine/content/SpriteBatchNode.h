#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/content/TextureProtocol.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/backend/Types.h"
#include "engine/scene/Node.h"

namespace engine {

class Sprite;
class TextureAtlas;

namespace backend {
class ProgramState;
}

// Draws many sprites of one texture with a single quad command. Its sprites (children and
// their children) keep their quads in the node's atlas, in drawing order: a sprite's quad
// follows those of its children with negative z and precedes the others. The order is
// repaired lazily, at the next visit after a change.
class SpriteBatchNode : public Node, public TextureProtocol {
public:
    static constexpr int64_t DEFAULT_CAPACITY = 29;

    // Null for a null texture. A capacity of zero or less means DEFAULT_CAPACITY.
    static SpriteBatchNode* createWithTexture(Texture2D* texture,
                                              int64_t capacity = DEFAULT_CAPACITY);
    ~SpriteBatchNode() override;

    bool initWithTexture(Texture2D* texture, int64_t capacity);
    // An empty texture and the default capacity.
    bool init() override;

    Texture2D* getTexture() const override;
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    virtual void setProgramFromSources(const char* vertexSource, const char* fragmentSource);
    void setProgramState(backend::ProgramState* programState);
    backend::ProgramState* getProgramState() const { return _programState; }

    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    const std::vector<Sprite*>& getDescendants() const { return _descendants; }
    const QuadCommand& getQuadCommand() const { return _quadCommand; }

    // The sprite and its subtree go to the end of the atlas.
    void appendChild(Sprite* sprite);
    void removeSpriteFromAtlas(Sprite* sprite);
    // The quad only: the sprite becomes neither a child nor a descendant.
    void insertQuadFromSprite(Sprite* sprite, int64_t index);
    void reserveCapacity(int64_t capacity);
    void setReorderChildDirty(bool dirty) { _childrenOrderDirty = dirty; }

    std::string getDescription() const override;
    void addChild(Node* child) override;
    void addChild(Node* child, int z) override;
    void addChild(Node* child, int z, int tag) override;
    void addChild(Node* child, int z, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    using Node::removeAllChildren;
    void removeAllChildren(bool cleanup) override;
    void reorderChild(Node* child, int z) override;
    void sortChildren() override;
    using Node::draw;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::visit;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    SpriteBatchNode() = default;

private:
    void updateBlendFunc();
    void growAtlas();
    void updateAtlasIndex(Sprite* sprite, int* curIndex);
    void placeSprite(Sprite* sprite, int* curIndex);
    void setVertexLayoutAndLocations();

    TextureAtlas* _textureAtlas = nullptr;
    BlendFunc _blendFunc;
    QuadCommand _quadCommand;
    backend::ProgramState* _programState = nullptr;
    backend::UniformLocation _mvpMatrixLocation;
    backend::UniformLocation _textureLocation;
    std::vector<Sprite*> _descendants;  // not retained: the children keep them alive
};

}  // namespace engine
