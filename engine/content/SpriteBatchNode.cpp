/*
 * Batches many sprites into one atlas of quads and hands it to the renderer as quad commands.
 * Adding a sprite appends it and its sprite descendants to _descendants and the atlas, and marks
 * the order dirty. visit() then sorts the children, renumbers the quads into drawing order and
 * calls draw(), which has the children update their transforms and queues the commands. The rule
 * shared by appending, removing and sorting is that the sprite at position i of _descendants has
 * atlas index i, so the list, the indices and the quads must change together.
 */
#include "engine/content/SpriteBatchNode.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

#include "engine/content/Sprite.h"
#include "engine/content/Texture2D.h"
#include "engine/content/TextureAtlas.h"
#include "engine/core/Director.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/SceneChanges.h"
#include "engine/renderer/V3F_C4B_T2F.h"
#include "engine/renderer/backend/Device.h"
#include "engine/renderer/backend/Program.h"
#include "engine/renderer/backend/ProgramState.h"
#include "engine/renderer/backend/Texture2DBackend.h"
#include "engine/renderer/backend/VertexLayout.h"
#include "engine/renderer/shaders/BuiltinShaders.h"

namespace engine {

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, int64_t capacity)
{
    auto* node = new (std::nothrow) SpriteBatchNode();
    if (node == nullptr)
        return nullptr;
    // A node that fails to initialise has not been autoreleased yet, so it is deleted directly and
    // the caller gets null.
    if (!node->initWithTexture(texture, capacity)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

SpriteBatchNode::~SpriteBatchNode()
{
    // The children outlive the atlas only if someone else holds them; they must not write
    // into it afterwards.
    for (Sprite* sprite : _descendants)
        sprite->setBatchNode(nullptr);
    if (_textureAtlas != nullptr)
        _textureAtlas->release();
    if (_programState != nullptr)
        _programState->release();
}

bool SpriteBatchNode::init()
{
    auto* texture = new (std::nothrow) Texture2D();
    if (texture == nullptr)
        return false;
    texture->autorelease();
    return initWithTexture(texture, 0);
}

// A repeated call reuses the existing atlas and only initialises it again. True means the atlas is
// ready; a missing device or program does not fail the call, and draw() returns early while there
// is no program state.
bool SpriteBatchNode::initWithTexture(Texture2D* texture, int64_t capacity)
{
    if (texture == nullptr)
        return false;
    if (capacity <= 0)
        capacity = DEFAULT_CAPACITY;
    if (_textureAtlas == nullptr)
        _textureAtlas = new (std::nothrow) TextureAtlas();
    if (_textureAtlas == nullptr || !_textureAtlas->initWithTexture(texture, capacity))
        return false;
    // Needs the texture already in the atlas, because the blend function is chosen from it.
    updateBlendFunc();
    _children.reserve(static_cast<std::size_t>(capacity));
    _descendants.reserve(static_cast<std::size_t>(capacity));
    setProgramFromSources(positionTextureColorVert, textureColorFrag);
    return true;
}

Texture2D* SpriteBatchNode::getTexture() const
{
    return _textureAtlas != nullptr ? _textureAtlas->getTexture() : nullptr;
}

void SpriteBatchNode::setTexture(Texture2D* texture)
{
    SceneChanges::note();
    if (_textureAtlas == nullptr)
        return;
    _textureAtlas->setTexture(texture);
    // The blend function is derived again from the new texture, so one set earlier through
    // setBlendFunc() is lost here.
    updateBlendFunc();
}

void SpriteBatchNode::updateBlendFunc()
{
    SceneChanges::note();
    _blendFunc = BlendFunc::alphaBlend(hasPremultipliedTexture());
}

// If the device, the program or the state cannot be had, the previous program state stays in use.
void SpriteBatchNode::setProgramFromSources(const char* vertexSource, const char* fragmentSource)
{
    backend::Device* device = backend::Device::getInstance();
    if (device == nullptr)
        return;
    backend::Program* program = device->newProgram(vertexSource, fragmentSource);
    if (program == nullptr)
        return;
    auto* state = new (std::nothrow) backend::ProgramState(program);
    // The local reference to the program is given up whether or not the state was created, so the
    // early return below leaks nothing.
    program->release();
    if (state == nullptr)
        return;
    setProgramState(state);
    // setProgramState() has taken its own reference, so the one from new is dropped.
    state->release();
}

void SpriteBatchNode::setProgramState(backend::ProgramState* programState)
{
    SceneChanges::note();
    // Null is ignored rather than clearing the state, and setting the current state again does no
    // work.
    if (programState == nullptr || programState == _programState)
        return;
    assignRetained(_programState, programState);
    // Each command holds a plain copy of the pointer, so all of them must follow the change;
    // otherwise one would still point to the state just released. Commands created later get
    // theirs in draw().
    _quadCommand.getPipelineDescriptor().programState = programState;
    for (const std::unique_ptr<QuadCommand>& command : _moreQuadCommands)
        command->getPipelineDescriptor().programState = programState;
    setVertexLayoutAndLocations();
}

// Must run after each change of _programState, which may not be null here: uniform locations
// belong to one program and mean nothing in another.
void SpriteBatchNode::setVertexLayoutAndLocations()
{
    V3F_C4B_T2F::describeLayout(*_programState);
    _mvpMatrixLocation = _programState->getUniformLocation("u_MVPMatrix");
    _textureLocation = _programState->getUniformLocation("u_texture");
}

void SpriteBatchNode::growAtlas()
{
    // A third more each time keeps appending amortised constant: 29, 40, 54, 73, ...
    const auto capacity = static_cast<uint64_t>(_textureAtlas->getCapacity());
    // The added one makes small capacities grow too: 0 becomes 1 and 1 becomes 2, where 1 * 4 / 3
    // alone would stay at 1.
    _textureAtlas->resizeCapacity(static_cast<int64_t>((capacity + 1) * 4 / 3));
}

// Only ever enlarges; a request at or below the current capacity is ignored.
void SpriteBatchNode::reserveCapacity(int64_t capacity)
{
    if (_textureAtlas != nullptr && capacity > _textureAtlas->getCapacity())
        _textureAtlas->resizeCapacity(capacity);
}

void SpriteBatchNode::appendChild(Sprite* sprite)
{
    _childrenOrderDirty = true;
    sprite->setBatchNode(this);
    sprite->setDirty(true);
    // Room is made before the insertion, since a full atlas has no slot for the new quad.
    if (_textureAtlas->getTotalQuads() == _textureAtlas->getCapacity())
        growAtlas();
    // The new index is the old length of _descendants, which keeps list position and atlas index
    // equal. With three sprites present the new one gets index 3.
    const auto index = static_cast<int64_t>(_descendants.size());
    _descendants.push_back(sprite);
    sprite->setAtlasIndex(static_cast<int>(index));
    // If growing failed, the sprite is still listed as a descendant but gets no quad.
    if (index < _textureAtlas->getCapacity())
        _textureAtlas->insertQuad(sprite->getQuad(), index);
    // Depth first, so a subtree lands in one run directly after its root. The z order inside it is
    // put right later by sortChildren().
    for (Node* child : sprite->getChildren()) {
        if (auto* childSprite = dynamic_cast<Sprite*>(child))
            appendChild(childSprite);
    }
}

// Takes the sprite and its sprite descendants out of the atlas and the list, but leaves the node
// tree alone; removeChild() does that part.
void SpriteBatchNode::removeSpriteFromAtlas(Sprite* sprite)
{
    const int index = sprite->getAtlasIndex();
    if (index >= 0 && index < _textureAtlas->getTotalQuads())
        _textureAtlas->removeQuadAtIndex(index);
    sprite->setBatchNode(nullptr);
    auto it = std::find(_descendants.begin(), _descendants.end(), sprite);
    if (it != _descendants.end()) {
        // Later sprites move down one place with their quads: removing index 1 of 4 turns indices
        // 2 and 3 into 1 and 2. This comes before the erase, which invalidates the iterator.
        for (auto later = it + 1; later != _descendants.end(); ++later)
            (*later)->setAtlasIndex((*later)->getAtlasIndex() - 1);
        _descendants.erase(it);
    }
    // The children are removed one by one with their own indices, which the loop above has already
    // corrected.
    for (Node* child : sprite->getChildren()) {
        if (auto* childSprite = dynamic_cast<Sprite*>(child))
            removeSpriteFromAtlas(childSprite);
    }
}

void SpriteBatchNode::insertQuadFromSprite(Sprite* sprite, int64_t index)
{
    // Grows until the index fits and one slot is free, possibly over several rounds: index 50 with
    // capacity 29 needs 40 and then 54.
    while (index >= _textureAtlas->getCapacity() ||
           _textureAtlas->getTotalQuads() == _textureAtlas->getCapacity()) {
        const int64_t before = _textureAtlas->getCapacity();
        growAtlas();
        if (_textureAtlas->getCapacity() <= before)
            return;  // the atlas could not grow
    }
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(static_cast<int>(index));
    // Past the end the quad is appended where it is asked to be; the slots between keep
    // whatever they held.
    if (index <= _textureAtlas->getTotalQuads())
        _textureAtlas->insertQuad(sprite->getQuad(), index);
    else
        _textureAtlas->updateQuad(sprite->getQuad(), index);
    // Marking it dirty first makes updateTransform() treat the transform as changed.
    sprite->setDirty(true);
    sprite->updateTransform();
}

// --- children ---

void SpriteBatchNode::addChild(Node* child)
{
    // The short overloads only fill in z and name and pass on to the name overload, so the sprite
    // is appended exactly once.
    if (child != nullptr)
        addChild(child, child->getZOrder(), child->getName());
}

void SpriteBatchNode::addChild(Node* child, int z)
{
    if (child != nullptr)
        addChild(child, z, child->getName());
}

void SpriteBatchNode::addChild(Node* child, int z, int tag)
{
    if (child == nullptr)
        return;
    // The base class comes first because _descendants does not retain: the sprite must be held as
    // a child before its pointer is stored. A child that is not a sprite joins the tree but gets
    // no quad.
    Node::addChild(child, z, tag);
    if (auto* sprite = dynamic_cast<Sprite*>(child))
        appendChild(sprite);
}

void SpriteBatchNode::addChild(Node* child, int z, const std::string& name)
{
    if (child == nullptr)
        return;
    Node::addChild(child, z, name);
    if (auto* sprite = dynamic_cast<Sprite*>(child))
        appendChild(sprite);
}

void SpriteBatchNode::removeChild(Node* child, bool cleanup)
{
    if (child == nullptr || !_children.contains(child))
        return;
    // The atlas goes first, since the base class may drop the last reference to the child.
    if (auto* sprite = dynamic_cast<Sprite*>(child))
        removeSpriteFromAtlas(sprite);
    Node::removeChild(child, cleanup);
}

void SpriteBatchNode::removeAllChildren(bool cleanup)
{
    // Done while the sprites are certainly alive; after the base call below, the pointers in
    // _descendants may dangle and are only cleared.
    for (Sprite* sprite : _descendants)
        sprite->setBatchNode(nullptr);
    Node::removeAllChildren(cleanup);
    _descendants.clear();
    _textureAtlas->removeAllQuads();
}

void SpriteBatchNode::reorderChild(Node* child, int z)
{
    if (child == nullptr || child->getZOrder() == z)
        return;
    Node::reorderChild(child, z);
}

void SpriteBatchNode::sortChildren()
{
    if (!_childrenOrderDirty)
        return;
    Node::sortChildren();
    if (!_children.empty()) {
        // updateAtlasIndex() relies on sorted child lists, so sorting has to be finished before
        // any index is given out.
        for (Node* child : _children)
            child->sortChildren();
        int index = 0;
        for (Node* child : _children) {
            if (auto* sprite = dynamic_cast<Sprite*>(child))
                updateAtlasIndex(sprite, &index);
        }
    }
    _childrenOrderDirty = false;
}

// Moves the sprite to the next index in drawing order by swapping it with the one there. With
// *curIndex 0 and the sprite at 2, quads 2 and 0 change places and the displaced sprite gets index
// 2.
void SpriteBatchNode::placeSprite(Sprite* sprite, int* curIndex)
{
    const int old = sprite->getAtlasIndex();
    const int target = *curIndex;
    sprite->setAtlasIndex(target);
    if (old != target && old >= 0 && static_cast<std::size_t>(old) < _descendants.size() &&
        static_cast<std::size_t>(target) < _descendants.size()) {
        // Pairwise swaps: an order that did not change costs no quad copies.
        _textureAtlas->swapQuads(old, target);
        // The displaced sprite is renumbered before the list entries are swapped; afterwards this
        // slot would hold the sprite just placed.
        _descendants[static_cast<std::size_t>(target)]->setAtlasIndex(old);
        std::swap(_descendants[static_cast<std::size_t>(old)],
                  _descendants[static_cast<std::size_t>(target)]);
    }
    ++*curIndex;
}

// Walks the subtree in drawing order. For children with z -1, 0 and 2 and a start at 0, the child
// at -1 takes 0, the sprite 1 and the others 2 and 3. The children must be sorted by z.
void SpriteBatchNode::updateAtlasIndex(Sprite* sprite, int* curIndex)
{
    const RefVector<Node>& children = sprite->getChildren();
    if (children.empty()) {
        placeSprite(sprite, curIndex);
        return;
    }
    bool placed = false;
    if (children.front()->getZOrder() >= 0) {
        placeSprite(sprite, curIndex);
        placed = true;
    }
    for (Node* child : children) {
        if (!placed && child->getZOrder() >= 0) {
            placeSprite(sprite, curIndex);
            placed = true;
        }
        if (auto* childSprite = dynamic_cast<Sprite*>(child))
            updateAtlasIndex(childSprite, curIndex);
    }
    // All children have negative z, so the sprite comes after the whole of its subtree.
    if (!placed)
        placeSprite(sprite, curIndex);
}

// --- drawing ---

void SpriteBatchNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (_textureAtlas->getTotalQuads() == 0)
        return;
    // Brings the quads up to date before they are handed over below.
    for (Node* child : _children)
        child->updateTransform();
    Texture2D* texture = getTexture();
    if (_programState == nullptr || texture == nullptr || texture->getBackendTexture() == nullptr ||
        renderer == nullptr)
        return;
    const Mat4& projection =
        Director::getInstance()->getMatrix(Director::MatrixStackType::PROJECTION);
    // The uniform receives the projection alone; the model-view transform travels with each
    // command through init().
    _programState->setUniform(_mvpMatrixLocation, projection.m, sizeof(projection.m));
    _programState->setTexture(_textureLocation, 0, texture->getBackendTexture());
    // A quad command holds at most MAX_QUADS quads; a larger atlas goes out in several
    // consecutive commands, which the renderer draws in order.
    const int64_t total = _textureAtlas->getTotalQuads();
    // Division rounded up: MAX_QUADS + 1 quads need two commands, the second with a single quad.
    const std::size_t commands =
        static_cast<std::size_t>((total + QuadCommand::MAX_QUADS - 1) / QuadCommand::MAX_QUADS);
    // Extra commands are kept for later frames. Being held by unique_ptr, they keep their
    // addresses when the vector grows, so pointers given to the renderer are not disturbed by it.
    while (_moreQuadCommands.size() + 1 < commands) {
        _moreQuadCommands.push_back(std::make_unique<QuadCommand>());
        _moreQuadCommands.back()->getPipelineDescriptor().programState = _programState;
    }
    for (std::size_t i = 0; i < commands; ++i) {
        QuadCommand& command = i == 0 ? _quadCommand : *_moreQuadCommands[i - 1];
        const int64_t first = static_cast<int64_t>(i) * QuadCommand::MAX_QUADS;
        const auto count = static_cast<int>(std::min<int64_t>(QuadCommand::MAX_QUADS, total - first));
        command.init(_globalZOrder, texture->getBackendTexture(), _blendFunc,
                     _textureAtlas->getQuads() + first, count, transform, flags);
        renderer->addCommand(&command);
    }
}

void SpriteBatchNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // A hidden node returns before sorting, so the dirty flag stays set until it is next visited
    // while visible.
    if (!_visible)
        return;
    // Must precede draw(), which sends the quads in the order they have in the atlas.
    sortChildren();
    const uint32_t flags = updateModelView(parentTransform, parentFlags);
    if (!isVisibleToCurrentCamera())
        return;
    // The children are drawn through the atlas only; they are never visited.
    Director* director = Director::getInstance();
    director->pushMatrix(Director::MatrixStackType::MODELVIEW);
    director->loadMatrix(Director::MatrixStackType::MODELVIEW, _modelViewTransform);
    draw(renderer, _modelViewTransform, flags);
    director->popMatrix(Director::MatrixStackType::MODELVIEW);
}

std::string SpriteBatchNode::getDescription() const
{
    // The longest result, with an eleven-character negative tag, takes 38 bytes including the
    // terminator.
    char text[48];
    std::snprintf(text, sizeof text, "<SpriteBatchNode | tag = %d>", _tag);
    return text;
}

}  // namespace engine
