// Label: the batch commands of the effects, and visiting and drawing.
#include "engine/content/Label.h"

#include "engine/base/Ref.h"
#include "engine/content/Sprite.h"
#include "engine/content/SpriteBatchNode.h"
#include "engine/content/Texture2D.h"
#include "engine/content/TextureAtlas.h"
#include "engine/core/Director.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/V3F_C4B_T2F_Quad.h"
#include "engine/renderer/backend/ProgramState.h"
#include "engine/renderer/backend/Texture2DBackend.h"
#include "engine/scene/Camera.h"

namespace engine {

// --- batch commands ---

Label::BatchCommand::BatchCommand()
{
    // The commands array holds pointers to this object's own three members, so each constructor
    // has to bind it anew.
    bindCommands();
}

// Copying the commands also copies raw program state pointers, so the copy takes its own reference
// to each one. The destructor of either object can then release its share independently.
Label::BatchCommand::BatchCommand(const BatchCommand& other)
    : textCommand(other.textCommand), outlineCommand(other.outlineCommand), shadowCommand(other.shadowCommand)
{
    bindCommands();
    retainStates();
}

Label::BatchCommand& Label::BatchCommand::operator=(const BatchCommand& other)
{
    if (this != &other) {
        // The other side's states are retained before this side's are released. Both may hold the
        // same state, and releasing first could destroy it while it is still about to be copied.
        other.retainStates();
        releaseStates();
        // The commands array is left alone: its pointers already lead to this object's members,
        // which are overwritten in place.
        textCommand = other.textCommand;
        outlineCommand = other.outlineCommand;
        shadowCommand = other.shadowCommand;
    }
    return *this;
}

Label::BatchCommand::~BatchCommand()
{
    releaseStates();
}

// Fixes the index order 0 text, 1 outline, 2 shadow, which setProgramState and
// assignBatchCommandPrograms rely on. All three commands draw indexed triangles.
void Label::BatchCommand::bindCommands()
{
    commands[0] = &textCommand;
    commands[1] = &outlineCommand;
    commands[2] = &shadowCommand;
    for (CustomCommand* command : commands) {
        command->setDrawType(CustomCommand::DrawType::ELEMENT);
        command->setPrimitiveType(backend::PrimitiveType::TRIANGLE);
    }
}

void Label::BatchCommand::retainStates() const
{
    for (const CustomCommand* command : commands) {
        if (backend::ProgramState* state = command->getPipelineDescriptor().programState)
            state->retain();
    }
}

void Label::BatchCommand::releaseStates()
{
    for (CustomCommand* command : commands) {
        if (backend::ProgramState* state = command->getPipelineDescriptor().programState)
            state->release();
        // Cleared after the release so that no later release or uniform update reaches a state
        // this command no longer holds.
        command->getPipelineDescriptor().programState = nullptr;
    }
}

void Label::BatchCommand::setProgramState(int index, backend::ProgramState* state)
{
    assignRetained(commands[index]->getPipelineDescriptor().programState, state);
}

// --- visiting and drawing ---

void Label::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // A label without text is still visited when it has children, because they are drawn from
    // here.
    if (!_visible || (_utf8Text.empty() && _children.empty()))
        return;
    // The content is brought up to date first, so that the transform, the flags and the culling
    // below work with the current layout.
    if (_systemFontDirty || _contentDirty)
        updateContent();
    const uint32_t flags = updateModelView(parentTransform, parentFlags);
    // The shadow's transform is cached and rebuilt only when the shadow settings, the label's
    // transform or its size changed.
    if (!_utf8Text.empty() && _shadowEnabled &&
        (_shadowDirty || (flags & (FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY)) != 0)) {
        // The shadow's transform is found by moving the label by the offset for a moment and
        // composing with the parent. Position and _transformUpdated are both put back, so the
        // detour does not leave the label marked as moved.
        const Vec2 position = _position;
        const bool updated = _transformUpdated;
        Node::setPosition(position + Vec2(_shadowOffset.width, _shadowOffset.height));
        _shadowTransform = composeWithParent(parentTransform);
        Node::setPosition(position);
        _transformUpdated = updated;
        _shadowDirty = false;
    }
    const bool visibleByCamera = isVisibleToCurrentCamera();
    // Culling ends the visit here only for a label drawn from batches alone. Children and the text
    // sprite are visited regardless of the label's own bounds. The return comes before pushMatrix,
    // so the matrix stack stays balanced.
    if (_children.empty() && _textSprite == nullptr && !visibleByCamera)
        return;
    _director->pushMatrix(Director::MatrixStackType::MODELVIEW);
    _director->loadMatrix(Director::MatrixStackType::MODELVIEW, _modelViewTransform);
    auto drawSelf = [&]() {
        // A label has either a text sprite or letter batches to show. The shadow sprite is visited
        // before the text sprite so that it lies beneath it.
        if (_textSprite != nullptr) {
            if (_shadowSprite != nullptr)
                _shadowSprite->visit(renderer, _modelViewTransform, flags);
            _textSprite->visit(renderer, _modelViewTransform, flags);
        } else if (visibleByCamera && !_utf8Text.empty()) {
            draw(renderer, _modelViewTransform, flags);
        }
    };
    if (_children.empty()) {
        drawSelf();
    } else {
        sortChildren();
        // The index is shared by both loops: sorted children with a negative z order are visited
        // first, then the label itself, then the rest from where the first loop stopped. With
        // orders -2, -1, 0 and 5, the label comes after the second child.
        std::size_t i = 0;
        for (; i < _children.size() && _children.at(i)->getZOrder() < 0; ++i)
            _children.at(i)->visit(renderer, _modelViewTransform, flags);
        drawSelf();
        for (; i < _children.size(); ++i)
            _children.at(i)->visit(renderer, _modelViewTransform, flags);
    }
    _director->popMatrix(Director::MatrixStackType::MODELVIEW);
}

void Label::updateCulling(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    const Camera* camera = Camera::getVisitingCamera();
    if (camera == nullptr) {
        // With no visiting camera there is nothing to test against, so the label counts as inside.
        _insideBounds = true;
    } else if (camera != Camera::getDefaultCamera() || (flags & FLAGS_TRANSFORM_DIRTY) != 0 ||
               camera != _culledForCamera) {
        _insideBounds = renderer == nullptr || renderer->checkVisibility(transform, _contentSize);
    }
    _culledForCamera = camera;
}

void Label::setUniform(backend::ProgramState* state, const backend::UniformLocation& location, const void* data,
                       std::size_t size) const
{
    // A command has no program state until updateShaderProgram has assigned one, so a null state
    // is passed over here instead of at each call.
    if (state != nullptr)
        state->setUniform(location, data, size);
}

void Label::setCommandTextures(backend::ProgramState* state, TextureAtlas* atlas) const
{
    Texture2D* texture = atlas->getTexture();
    if (state == nullptr || texture == nullptr || texture->getBackendTexture() == nullptr)
        return;
    // The colour texture goes to slot 0. Slot 1 is filled only when the texture has a separate
    // alpha texture with a backend texture behind it.
    state->setTexture(_textureLocation, 0, texture->getBackendTexture());
    Texture2D* alpha = texture->getAlphaTexture();
    if (alpha != nullptr && alpha->getBackendTexture() != nullptr)
        state->setTexture(_alphaTextureLocation, 1, alpha->getBackendTexture());
}

void Label::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (_batchNodes.empty() || _lengthOfString < 1 || _programState == nullptr || renderer == nullptr)
        return;
    updateCulling(renderer, transform, flags);
    if (!_insideBounds)
        return;
    const Mat4 projection = _director->getMatrix(Director::MatrixStackType::PROJECTION);
    // Without a shadow these two kinds need a single pass, so they go through the quad command and
    // not through the text, outline and shadow commands.
    if (!_shadowEnabled && (_labelType == LabelType::BITMAP_FONT || _labelType == LabelType::CHAR_MAP)) {
        drawFastPath(renderer, transform, flags, projection);
        return;
    }
    const Mat4 mvp = projection * transform;
    updateLetterTransforms();
    // Each batch node needs its own command set. Newly added sets have no program states yet, and
    // updateShaderProgram hands them clones.
    if (_batchCommands.size() != _batchNodes.size()) {
        _batchCommands.resize(_batchNodes.size());
        updateShaderProgram();
    }
    // Runs after the resize so that new commands also get the blend state. It may also recolour
    // the quads, so it has to come before they are copied into vertex buffers.
    updateBlendState();
    std::size_t k = 0;
    for (SpriteBatchNode* batch : _batchNodes) {
        TextureAtlas* atlas = batch->getTextureAtlas();
        if (atlas->getTotalQuads() == 0)
            continue;
        // The index advances only for batches that have quads, so commands are used without gaps:
        // if the second of three batches is empty, the third uses command 1.
        BatchCommand& command = _batchCommands[k++];
        for (CustomCommand* each : {&command.textCommand, &command.shadowCommand, &command.outlineCommand}) {
            backend::ProgramState* state = each->getPipelineDescriptor().programState;
            setUniform(state, _textColorLocation, &_textColorF, sizeof _textColorF);
            setCommandTextures(state, atlas);
        }
        // Text and outline share the label's own matrix; the shadow's matrix is set in
        // drawBatchWithEffects from its shifted transform.
        setUniform(command.textCommand.getPipelineDescriptor().programState, _mvpMatrixLocation, mvp.m, sizeof mvp.m);
        setUniform(command.outlineCommand.getPipelineDescriptor().programState, _mvpMatrixLocation, mvp.m,
                   sizeof mvp.m);
        drawBatchWithEffects(command, atlas, renderer, projection);
    }
}

void Label::drawFastPath(Renderer* renderer, const Mat4& transform, uint32_t flags, const Mat4& projection)
{
    // Comes before the quads are handed over, because it can change whether their colours are
    // premultiplied. It also fills the blend descriptor read back below.
    updateBlendState();
    updateLetterTransforms();
    TextureAtlas* atlas = _batchNodes[0]->getTextureAtlas();
    Texture2D* texture = atlas->getTexture();
    if (atlas->getTotalQuads() == 0 || texture == nullptr || texture->getBackendTexture() == nullptr)
        return;
    // Only the projection is set, because the label's transform is passed separately to the quad
    // command.
    setUniform(_programState, _mvpMatrixLocation, projection.m, sizeof projection.m);
    setCommandTextures(_programState, atlas);
    const backend::BlendDescriptor& blend = _quadCommand.getPipelineDescriptor().blendDescriptor;
    const BlendFunc func{blend.sourceRGBBlendFactor, blend.destinationRGBBlendFactor};
    Texture2D* alpha = texture->getAlphaTexture();
    _quadCommand.init(_globalZOrder, texture->getBackendTexture(), func, atlas->getQuads(),
                      static_cast<int>(atlas->getTotalQuads()), transform, flags,
                      alpha != nullptr && alpha->getBackendTexture() != nullptr);
    renderer->addCommand(&_quadCommand);
}

void Label::fillBatchCommand(TextureAtlas* atlas, CustomCommand& command)
{
    const auto quads = static_cast<std::size_t>(atlas->getTotalQuads());
    // Buffers are created again only when the atlas outgrows them, so a shrinking text keeps the
    // larger ones. The vertex buffer is created with one element per quad, which is why its
    // capacity is compared with a quad count.
    if (quads > command.getVertexCapacity()) {
        command.createVertexBuffer(sizeof(V3F_C4B_T2F_Quad), quads, backend::BufferUsage::DYNAMIC);
        command.createIndexBuffer(backend::IndexFormat::U_SHORT, quads * 6, backend::BufferUsage::DYNAMIC);
    }
    command.updateVertexBuffer(atlas->getQuads(), quads * sizeof(V3F_C4B_T2F_Quad));
    command.updateIndexBuffer(const_cast<uint16_t*>(atlas->getIndices()), quads * 6 * sizeof(uint16_t));
    // Six indices make the two triangles of a quad, so 10 quads draw 60 indices, or 120 bytes of
    // 16-bit indices.
    command.setIndexDrawInfo(0, quads * 6);
}

// These kinds take their colour from the vertices, so the shadow is made by recolouring the quads,
// copying them into the shadow command and colouring them back. The text command must already be
// filled, and the copy must happen before the colours are restored.
void Label::drawShadowOfAtlasKind(BatchCommand& batch, TextureAtlas* atlas, Renderer* renderer)
{
    const Color3B color = _effectiveColor;
    const uint8_t opacity = _effectiveOpacity;
    // The shadow fades with the label: a shadow alpha of 0.5 on a fully opaque label gives 127.5,
    // cut to 127.
    _effectiveOpacity = static_cast<uint8_t>(_shadowColor4F.a * (static_cast<float>(opacity) / 255.0f) * 255.0f);
    _effectiveColor = Color3B(Color4F::channelToByte(_shadowColor4F.r), Color4F::channelToByte(_shadowColor4F.g),
                              Color4F::channelToByte(_shadowColor4F.b));
    // Writes the temporary colour into the quads of all batches, not just this atlas, so the
    // second call below is needed to bring them all back.
    onColorChanged();
    fillBatchCommand(atlas, batch.shadowCommand);
    batch.shadowCommand.init(_globalZOrder);
    renderer->addCommand(&batch.shadowCommand);
    _effectiveOpacity = opacity;
    _effectiveColor = color;
    onColorChanged();
}

void Label::drawBatchWithEffects(BatchCommand& batch, TextureAtlas* atlas, Renderer* renderer,
                                 const Mat4& projection)
{
    backend::ProgramState* text = batch.textCommand.getPipelineDescriptor().programState;
    backend::ProgramState* outline = batch.outlineCommand.getPipelineDescriptor().programState;
    backend::ProgramState* shadow = batch.shadowCommand.getPipelineDescriptor().programState;
    // Filled before any shadow work, while the quads still carry the label's own colour.
    fillBatchCommand(atlas, batch.textCommand);
    if (_shadowEnabled) {
        fillBatchCommand(atlas, batch.shadowCommand);
        // The same quads are drawn again under a shifted matrix, so the shadow needs no layout of
        // its own.
        const Mat4 shadowMvp = projection * _shadowTransform;
        setUniform(shadow, _mvpMatrixLocation, shadowMvp.m, sizeof shadowMvp.m);
    }
    if (_labelType != LabelType::TTF) {
        if (_shadowEnabled)
            drawShadowOfAtlasKind(batch, atlas, renderer);
    } else {
        switch (_currLabelEffect) {
        case LabelEffect::NORMAL:
            if (_shadowEnabled) {
                // In this mode the shadow is the plain text drawn with the shadow colour in place
                // of the text colour.
                setUniform(shadow, _textColorLocation, &_shadowColor4F, sizeof _shadowColor4F);
                batch.shadowCommand.init(_globalZOrder);
                renderer->addCommand(&batch.shadowCommand);
            }
            break;
        // One program draws all passes here and the effect type tells them apart: 2 for the
        // shadow, 1 for the outline and 0 for the text. They are added in that order, with the
        // text last.
        case LabelEffect::OUTLINE: {
            if (_shadowEnabled) {
                const int shadowType = 2;
                setUniform(shadow, _effectColorLocation, &_shadowColor4F, sizeof _shadowColor4F);
                setUniform(shadow, _effectTypeLocation, &shadowType, sizeof shadowType);
                batch.shadowCommand.init(_globalZOrder);
                renderer->addCommand(&batch.shadowCommand);
            }
            const int outlineType = 1;
            fillBatchCommand(atlas, batch.outlineCommand);
            setUniform(outline, _effectColorLocation, &_effectColorF, sizeof _effectColorF);
            setUniform(outline, _effectTypeLocation, &outlineType, sizeof outlineType);
            batch.outlineCommand.init(_globalZOrder);
            renderer->addCommand(&batch.outlineCommand);
            const int textType = 0;
            setUniform(text, _effectColorLocation, &_effectColorF, sizeof _effectColorF);
            setUniform(text, _effectTypeLocation, &textType, sizeof textType);
            break;
        }
        case LabelEffect::GLOW:
            if (_shadowEnabled) {
                // Both colours are replaced, so the letters and the glow around them fall into the
                // same shadow colour.
                setUniform(shadow, _textColorLocation, &_shadowColor4F, sizeof _shadowColor4F);
                setUniform(shadow, _effectColorLocation, &_shadowColor4F, sizeof _shadowColor4F);
                batch.shadowCommand.init(_globalZOrder);
                renderer->addCommand(&batch.shadowCommand);
            }
            setUniform(text, _effectColorLocation, &_effectColorF, sizeof _effectColorF);
            break;
        default: break;
        }
    }
    // Added after the shadow and outline commands, which share its global z order, so that the
    // text comes on top of them. It is added for every label kind and effect.
    batch.textCommand.init(_globalZOrder);
    renderer->addCommand(&batch.textCommand);
}

} // namespace engine
