// Label: colours, shadow, outline and glow, the programs that draw them, blending, and the
// underline and strikethrough lines.
#include "engine/content/Label.h"

#include <algorithm>
#include <new>

#include "engine/base/Ref.h"
#include "engine/content/DrawNode.h"
#include "engine/content/FontAtlas.h"
#include "engine/content/FontDefinition.h"
#include "engine/content/Sprite.h"
#include "engine/content/SpriteBatchNode.h"
#include "engine/content/Texture2D.h"
#include "engine/content/TextureAtlas.h"
#include "engine/renderer/V3F_C4B_T2F.h"
#include "engine/renderer/V3F_C4B_T2F_Quad.h"
#include "engine/renderer/backend/Program.h"
#include "engine/renderer/backend/ProgramState.h"

namespace engine {

namespace {

constexpr float kItalicsSkew = 12.0f;
// Above any letter sprite a caller may add, so the lines are drawn over the text.
constexpr int kUnderlineZOrder = 100000;
// Holds only until the first lines are drawn; both drawing methods then set a width from the line
// or sprite height.
constexpr float kUnderlineDefaultWidth = 2.0f;

Color4B premultipliedIf(bool modify, Color4B color)
{
    if (modify) {
        // The product is computed as an int, so it cannot overflow a byte before the division: 200
        // at alpha 128 gives 25600 / 255, which is 100. The alpha itself stays as it is.
        color.r = static_cast<uint8_t>(color.r * color.a / 255);
        color.g = static_cast<uint8_t>(color.g * color.a / 255);
        color.b = static_cast<uint8_t>(color.b * color.a / 255);
    }
    return color;
}

} // namespace

// --- colours and effects ---

void Label::setTextColor(const Color4B& color)
{
    // The system text is rendered in this colour, and the lines are drawn in it.
    if ((_labelType == LabelType::SYSTEM_FONT || _underlineNode != nullptr) && !(color == _textColor))
        markContentDirty();
    // For text drawn from batches no new layout is needed: draw passes _textColorF to the programs
    // as a uniform each time.
    if (!(color == _textColor))
        SceneChanges::note();
    _textColor = color;
    _textColorF = Color4F(color);
}

void Label::enableShadow(const Color4B& color, const Size& offset, int)
{
    SceneChanges::note();
    _shadowDirty = true;
    _shadowEnabled = true;
    _shadowOffset = offset;
    _shadowColor3B = Color3B(color.r, color.g, color.b);
    _shadowOpacity = color.a;
    // A shadow sprite is touched only while the text sprite matches the current content; otherwise
    // only the settings are stored.
    if (!_systemFontDirty && !_contentDirty && _textSprite != nullptr) {
        const FontDefinition definition = getSystemFontDefinition();
        if (_shadowSprite != nullptr) {
            // Colour and alpha are part of the shadow sprite, so a change in either means building
            // a new one. A change of offset alone just moves the existing sprite.
            const bool differs = Color4F::channelToByte(_shadowColor4F.r) != color.r ||
                                 Color4F::channelToByte(_shadowColor4F.g) != color.g ||
                                 Color4F::channelToByte(_shadowColor4F.b) != color.b ||
                                 Color4F::channelToByte(_shadowColor4F.a) != color.a;
            if (differs) {
                _shadowSprite->release();
                _shadowSprite = nullptr;
                createShadowSprite(definition);
            } else {
                _shadowSprite->setPosition(Vec2(offset.width, offset.height));
            }
        } else {
            createShadowSprite(definition);
        }
    }
    // Stored only now because the comparison above needs the previous colour.
    _shadowColor4F = Color4F(color);
    // With a shadow these kinds leave the fast path and draw through the batch commands, so those
    // commands are given fresh program states.
    if (_labelType == LabelType::BITMAP_FONT || _labelType == LabelType::CHAR_MAP)
        updateShaderProgram();
}

void Label::enableOutline(const Color4B& color, int outlineSize)
{
    // A size of zero or less is ignored unless an outline is already in effect.
    if (outlineSize <= 0 && _currLabelEffect != LabelEffect::OUTLINE)
        return;
    SceneChanges::note();
    if (_labelType == LabelType::TTF) {
        _effectColorF = Color4F(color);
        // For a TTF label the outline width belongs to the font configuration, so a new width
        // means applying a new configuration. A change of colour alone needs no more than
        // _effectColorF, which is sent as a uniform when the outline is drawn.
        if (outlineSize >= 1 && outlineSize != _fontConfig.outlineSize) {
            TTFConfig config = _fontConfig;
            config.outlineSize = outlineSize;
            setTTFConfig(config);
        }
    } else if (_effectColorF != color || static_cast<float>(outlineSize) != _outlineSize) {
        _effectColorF = Color4F(color);
        _currLabelEffect = LabelEffect::OUTLINE;
        markContentDirty();
    }
    // Set last, since the test above compares the new width with the old one.
    _outlineSize = static_cast<float>(outlineSize);
}

void Label::enableGlow(const Color4B& color)
{
    if (_labelType != LabelType::TTF)
        return;
    // Glow is drawn by a distance field program, so the font is switched to distance fields first,
    // with its outline removed in the same step. If the new configuration is refused, the effect
    // and its colour stay as they were.
    if (!_fontConfig.distanceFieldEnabled) {
        TTFConfig config = _fontConfig;
        config.outlineSize = 0;
        config.distanceFieldEnabled = true;
        if (!setTTFConfig(config))
            return;
        markContentDirty();
    }
    // Has to be set before updateShaderProgram, because chooseProgram picks the program by the
    // current effect.
    _currLabelEffect = LabelEffect::GLOW;
    _effectColorF = Color4F(color);
    SceneChanges::note();
    updateShaderProgram();
}

void Label::enableItalics()
{
    setRotationSkewX(kItalicsSkew);
}

void Label::enableBold()
{
    // Without this check, repeated calls would widen the letter spacing by 1 each time.
    if (_boldEnabled)
        return;
    // Bold is imitated by a white shadow 0.9 to the right, so it occupies the label's only shadow
    // and replaces the colour and offset of one set earlier.
    enableShadow(Color4B::WHITE, Size(0.9f, 0.0f), 0);
    if (_labelType != LabelType::SYSTEM_FONT) {
        _additionalKerning += 1.0f;
        markContentDirty();
    }
    _boldEnabled = true;
}

void Label::enableUnderline()
{
    // Underline and strikethrough share one node, so an existing node is kept. Creating it also
    // marks the content dirty.
    if (_underlineNode == nullptr)
        createUnderlineNode();
}

void Label::enableStrikethrough()
{
    if (_strikethroughEnabled)
        return;
    _strikethroughEnabled = true;
    // Created after the flag so that the first lines are already drawn through the middle.
    enableUnderline();
}

void Label::disableEffect(LabelEffect effect)
{
    SceneChanges::note();
    switch (effect) {
    case LabelEffect::OUTLINE:
        if (_currLabelEffect == LabelEffect::OUTLINE) {
            if (_labelType == LabelType::TTF) {
                _fontConfig.outlineSize = 0;
                setTTFConfig(_fontConfig);
            }
            _currLabelEffect = LabelEffect::NORMAL;
            markContentDirty();
        }
        break;
    case LabelEffect::SHADOW:
        if (_shadowEnabled) {
            _shadowEnabled = false;
            // The label holds its own reference to the shadow sprite, so it releases it and clears
            // the pointer; visit then skips the sprite.
            if (_shadowSprite != nullptr) {
                _shadowSprite->release();
                _shadowSprite = nullptr;
            }
            updateShaderProgram();
        }
        break;
    case LabelEffect::GLOW:
        if (_currLabelEffect == LabelEffect::GLOW) {
            _currLabelEffect = LabelEffect::NORMAL;
            // The effect is reset first so that the program is chosen for plain text again.
            updateShaderProgram();
        }
        break;
    case LabelEffect::ITALICS: setRotationSkewX(0.0f); break;
    case LabelEffect::BOLD:
        if (_boldEnabled) {
            _boldEnabled = false;
            _additionalKerning -= 1.0f;
            // The bold look is the shadow itself, so it is taken away through the shadow's own
            // case.
            disableEffect(LabelEffect::SHADOW);
        }
        break;
    case LabelEffect::UNDERLINE: removeUnderlineNode(); break;
    case LabelEffect::STRIKETHROUGH:
        _strikethroughEnabled = false;
        // The node draws either kind of line, so ending the strikethrough removes the node as
        // well.
        disableEffect(LabelEffect::UNDERLINE);
        break;
    case LabelEffect::ALL:
        // Every value in the list has a case of its own and ALL is not among them, so the
        // recursion ends after at most one further step, such as BOLD to SHADOW.
        for (LabelEffect each : {LabelEffect::SHADOW, LabelEffect::GLOW, LabelEffect::OUTLINE, LabelEffect::ITALICS,
                                 LabelEffect::BOLD, LabelEffect::UNDERLINE, LabelEffect::STRIKETHROUGH})
            disableEffect(each);
        break;
    default: break;
    }
}

// --- programs ---

Texture2D* Label::firstAtlasTexture() const
{
    // Gives null both without an atlas and after a purge, when the atlas pointer may still be set
    // but must not be followed.
    return _fontAtlas == nullptr || _atlasPurged ? nullptr : _fontAtlas->getTexture(0);
}

// Picks a program from the label kind, the current effect and the form of the font texture. It
// changes nothing itself; leaveUnchanged tells the caller to keep the present program, and the
// returned type then has no meaning.
backend::ProgramType Label::chooseProgram(bool& leaveUnchanged) const
{
    using backend::ProgramType;
    leaveUnchanged = false;
    Texture2D* first = firstAtlasTexture();
    const bool separateAlpha = first != nullptr && first->hasAlphaTexture();
    const ProgramType textured = separateAlpha ? ProgramType::SEPARATE_ALPHA_TEXTURE
                                               : ProgramType::POSITION_TEXTURE_COLOR;
    // These kinds ignore the current effect, so neither outline nor glow changes their program.
    if (_labelType == LabelType::BITMAP_FONT || _labelType == LabelType::CHAR_MAP)
        return textured;
    switch (_currLabelEffect) {
    // Without a distance field the glow cannot be computed, so the label falls back to plain
    // textured drawing.
    case LabelEffect::GLOW:
        return _useDistanceField ? ProgramType::LABEL_DISTANCE_FIELD_GLOW : ProgramType::POSITION_TEXTURE_COLOR;
    case LabelEffect::OUTLINE: return ProgramType::LABEL_EFFECTS;
    case LabelEffect::NORMAL:
        if (_useDistanceField)
            return ProgramType::LABEL_DISTANCE_FIELD;
        return _useA8Shader ? ProgramType::LABEL_PLAIN : textured;
    // Reached for values such as SHADOW or BOLD, which are handled outside the program choice.
    default: leaveUnchanged = true; return textured;
    }
}

void Label::updateShaderProgram()
{
    bool leaveUnchanged = false;
    const backend::ProgramType type = chooseProgram(leaveUnchanged);
    if (leaveUnchanged)
        return;
    // A missing program or a failed allocation returns before anything is replaced, so the label
    // goes on with its previous state.
    backend::Program* program = backend::Program::getBuiltinProgram(type);
    if (program == nullptr)
        return;
    auto* state = new (std::nothrow) backend::ProgramState(program);
    if (state == nullptr)
        return;
    if (_programState != nullptr)
        _programState->release();
    // The new state arrives with one reference, which the label takes over, so there is no extra
    // retain. In setProgramState the state belongs to the caller, and the label has to take a
    // reference of its own.
    _programState = state;
    adoptProgramState();
}

void Label::setProgramState(backend::ProgramState* programState)
{
    if (programState == nullptr)
        return;
    assignRetained(_programState, programState);
    adoptProgramState();
}

// Every replacement of _programState has to be followed by this call. Uniform locations belong to
// a program, and the batch and quad commands would otherwise go on using the old state. Needs a
// non-null _programState.
void Label::adoptProgramState()
{
    using backend::Uniform;
    SceneChanges::note();
    _mvpMatrixLocation = _programState->getBuiltinUniformLocation(Uniform::MVP_MATRIX);
    _textureLocation = _programState->getBuiltinUniformLocation(Uniform::TEXTURE);
    _alphaTextureLocation = _programState->getBuiltinUniformLocation(Uniform::TEXTURE1);
    _textColorLocation = _programState->getBuiltinUniformLocation(Uniform::TEXT_COLOR);
    _effectColorLocation = _programState->getBuiltinUniformLocation(Uniform::EFFECT_COLOR);
    _effectTypeLocation = _programState->getBuiltinUniformLocation(Uniform::EFFECT_TYPE);
    assignBatchCommandPrograms();
    updateVertexLayout(_programState);
    // The quad command borrows the pointer without a reference of its own, so it is only good as
    // long as the label holds that state.
    _quadCommand.getPipelineDescriptor().programState = _programState;
}

void Label::assignBatchCommandPrograms()
{
    // Each command gets its own clone because text, outline and shadow are queued together with
    // different matrices, colours and effect types. In a shared state the last values set would
    // overwrite the others.
    for (BatchCommand& batch : _batchCommands) {
        for (CustomCommand* command : {&batch.textCommand, &batch.shadowCommand, &batch.outlineCommand}) {
            // Must match the order set up in bindCommands: 0 text, 1 outline, 2 shadow.
            const int index = command == &batch.textCommand ? 0 : command == &batch.outlineCommand ? 1 : 2;
            backend::ProgramState* clone = _programState->clone();
            batch.setProgramState(index, clone);
            // Drops the reference that came with the clone; the command keeps the one taken when
            // it was assigned, which BatchCommand releases later.
            clone->release();
            updateVertexLayout(clone);
        }
    }
}

void Label::updateVertexLayout(backend::ProgramState* state) const
{
    if (state == nullptr)
        return;
    V3F_C4B_T2F::describeLayout(*state);
}

// --- blending and colour ---

void Label::setBlendFunc(const BlendFunc& blendFunc)
{
    _blendFunc = blendFunc;
    _blendFuncDirty = true;
    SceneChanges::note();
    // A text sprite draws itself and never sees the label's batch commands, so it and its shadow
    // are given the function directly.
    if (_textSprite != nullptr) {
        _textSprite->setBlendFunc(blendFunc);
        if (_shadowSprite != nullptr)
            _shadowSprite->setBlendFunc(blendFunc);
    }
}

// Only two blends come out of this. ALPHA_NON_PREMULTIPLIED multiplies the source by its alpha
// while blending; any other function is drawn as premultiplied, with a source factor of ONE.
void Label::updateBlendState()
{
    const bool straight = _blendFunc == BlendFunc::ALPHA_NON_PREMULTIPLIED;
    // Keeps the vertex colours in step with the blend: a source factor of ONE needs colours
    // already multiplied by alpha, while SRC_ALPHA would darken such colours a second time.
    setOpacityModifyRGB(!straight);
    backend::BlendDescriptor blend;
    blend.blendEnabled = true;
    blend.sourceRGBBlendFactor = straight ? backend::BlendFactor::SRC_ALPHA : backend::BlendFactor::ONE;
    blend.sourceAlphaBlendFactor = blend.sourceRGBBlendFactor;
    blend.destinationRGBBlendFactor = backend::BlendFactor::ONE_MINUS_SRC_ALPHA;
    blend.destinationAlphaBlendFactor = backend::BlendFactor::ONE_MINUS_SRC_ALPHA;
    for (BatchCommand& batch : _batchCommands) {
        for (CustomCommand* command : batch.commands)
            command->getPipelineDescriptor().blendDescriptor = blend;
    }
    _quadCommand.getPipelineDescriptor().blendDescriptor = blend;
}

void Label::setOpacityModifyRGB(bool modify)
{
    // updateBlendState calls this on each draw, so the early return spares rewriting every quad
    // when nothing changed.
    if (modify == _isOpacityModifyRGB)
        return;
    _isOpacityModifyRGB = modify;
    SceneChanges::note();
    onColorChanged();
}

void Label::onColorChanged()
{
    if (_batchNodes.empty())
        return;
    const Color4B color = premultipliedIf(
        _isOpacityModifyRGB, Color4B(_effectiveColor.r, _effectiveColor.g, _effectiveColor.b, _effectiveOpacity));
    // The colour is stored in each vertex, so all quads of all batches are rewritten. A label
    // without batches returns above, and an atlas without a quad array is skipped by the loop
    // condition.
    for (SpriteBatchNode* batch : _batchNodes) {
        TextureAtlas* atlas = batch->getTextureAtlas();
        V3F_C4B_T2F_Quad* quads = atlas->getQuads();
        for (int64_t i = 0; quads != nullptr && i < atlas->getTotalQuads(); ++i)
            quads[i].setColor(color);
    }
}

void Label::applyParentColor(const Color3B& parentColor)
{
    // Runs first because it brings _effectiveColor up to date, and that value, not the parent's
    // colour, is what the sprites and letters receive.
    Node::applyParentColor(parentColor);
    if (_textSprite != nullptr)
        _textSprite->applyParentColor(_effectiveColor);
    if (_shadowSprite != nullptr)
        _shadowSprite->applyParentColor(_effectiveColor);
    for (auto& [index, letter] : _letters)
        letter->applyParentColor(_effectiveColor);
    // The line colour is fixed when the lines are drawn, so a new label colour means drawing them
    // again with the content.
    if (_underlineNode != nullptr)
        markContentDirty();
}

void Label::applyParentOpacity(uint8_t parentOpacity)
{
    Node::applyParentOpacity(parentOpacity);
    if (_textSprite != nullptr) {
        _textSprite->applyParentOpacity(_effectiveOpacity);
        if (_shadowSprite != nullptr)
            _shadowSprite->applyParentOpacity(_effectiveOpacity);
    }
    for (auto& [index, letter] : _letters)
        letter->applyParentOpacity(_effectiveOpacity);
    // The lines fade with the text even when the label does not pass its opacity on.
    if (_underlineNode != nullptr)
        _underlineNode->applyParentOpacity(_effectiveOpacity);
}

// --- underline and strikethrough ---

void Label::createUnderlineNode()
{
    DrawNode* node = DrawNode::create(kUnderlineDefaultWidth);
    if (node == nullptr)
        return;
    // Global z order, camera mask and opacity are copied over so that the new node is drawn along
    // with the label and at its present opacity from the start.
    node->setGlobalZOrder(_globalZOrder);
    node->setCameraMask(getCameraMask(), true);
    node->applyParentOpacity(_effectiveOpacity);
    _underlineNode = node;
    addChild(node, kUnderlineZOrder);
    markContentDirty();
}

void Label::removeUnderlineNode()
{
    if (_underlineNode != nullptr)
        removeChild(_underlineNode, true);
}

// The colour the text itself shows in: the label's displayed colour tinted by the text colour.
Color4F Label::lineColor() const
{
    // Alpha is always 1 because the label's opacity reaches the lines through applyParentOpacity
    // on their node; including it here would fade them twice. A displayed red of 255 with a text
    // red of 0.5 gives 0.5.
    return Color4F(_effectiveColor.r / 255.0f * _textColorF.r, _effectiveColor.g / 255.0f * _textColorF.g,
                   _effectiveColor.b / 255.0f * _textColorF.b, 1.0f);
}

void Label::drawUnderlines()
{
    if (_underlineNode == nullptr)
        return;
    // Lines add up in the node, so the earlier ones are removed even when no new ones follow.
    _underlineNode->clear();
    // Only a layout of the current text counts: an emptied text or a purged atlas leaves
    // the records of an earlier one behind.
    const bool laidOut = _fontAtlas != nullptr && !_atlasPurged && _lengthOfString > 0 && _numberOfLines > 0;
    if (laidOut)
        drawLayoutLines(lineColor());
    else if (_textSprite != nullptr)
        drawTextSpriteLine(lineColor());
}

// Needs at least one line of text, which drawUnderlines checks, as the height is divided by the
// line count.
void Label::drawLayoutLines(const Color4F& color)
{
    // Every line gets an equal share of the text height: 60 over 3 lines gives 20, and a line
    // width of about 3.3.
    const float h = _textDesiredHeight / static_cast<float>(_numberOfLines);
    _underlineNode->setLineWidth(h / 6.0f);
    // The lines follow the text where the box places it; without a box height the text
    // bottom is the label's bottom.
    const float bottom = _letterOffsetY - _textDesiredHeight;
    // Strikethrough uses the same lines as underline, lifted by half a line to run through the
    // middle.
    const float raise = _strikethroughEnabled ? h / 2.0f : 0.0f;
    // The smallest of the three counts is used, so neither record array is read past its end when
    // it holds fewer entries than there are lines.
    const std::size_t lines = std::min({static_cast<std::size_t>(_numberOfLines), _linesWidth.size(),
                                        _linesOffsetX.size()});
    for (std::size_t i = 0; i < lines; ++i) {
        // An empty line has no direction to draw a band along.
        if (_linesWidth[i] <= 0.0f)
            continue;
        const float y = bottom + h * static_cast<float>(_numberOfLines - 1 - static_cast<int>(i)) + raise;
        _underlineNode->drawSegment(Vec2(_linesOffsetX[i], y), Vec2(_linesOffsetX[i] + _linesWidth[i], y), h / 24.0f,
                                    color);
    }
}

// The sprite holds the whole text as one image with no record of its lines, so a single line spans
// its full width. At a height of 48 it is 8 wide and lies at 0, or at 24 for strikethrough.
void Label::drawTextSpriteLine(const Color4F& color)
{
    const Size& size = _textSprite->getContentSize();
    _underlineNode->setLineWidth(size.height / 6.0f);
    const float y = _strikethroughEnabled ? size.height / 2.0f : 0.0f;
    _underlineNode->drawLine(Vec2(0.0f, y), Vec2(size.width, y), color);
}

} // namespace engine
