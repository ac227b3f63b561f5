#include "engine/content/Label.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/base/Ref.h"
#include "engine/base/StringUtils.h"
#include "engine/content/DrawNode.h"
#include "engine/content/FontAtlas.h"
#include "engine/content/FontAtlasCache.h"
#include "engine/content/FontDefinition.h"
#include "engine/content/FontFNT.h"
#include "engine/content/FontLetterDefinition.h"
#include "engine/content/LabelLetter.h"
#include "engine/content/Sprite.h"
#include "engine/content/SpriteBatchNode.h"
#include "engine/content/Texture2D.h"
#include "engine/content/TextureAtlas.h"
#include "engine/core/Director.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/V3F_C4B_T2F.h"
#include "engine/renderer/V3F_C4B_T2F_Quad.h"
#include "engine/renderer/backend/Program.h"
#include "engine/renderer/backend/ProgramState.h"
#include "engine/renderer/backend/Texture2DBackend.h"
#include "engine/renderer/backend/VertexLayout.h"
#include "engine/scene/Camera.h"

namespace engine {

namespace {

constexpr float kEpsilon = 1.1920929e-7f;
constexpr int kBatchCapacity = 29;
constexpr float kItalicsSkew = 12.0f;
// Above any letter sprite a caller may add, so the lines are drawn over the text.
constexpr int kUnderlineZOrder = 100000;
constexpr float kUnderlineDefaultWidth = 2.0f;

float contentScale()
{
    return Director::getInstance()->getContentScaleFactor();
}

void colorQuad(V3F_C4B_T2F_Quad& quad, const Color4B& color)
{
    quad.bl.colors = color;
    quad.br.colors = color;
    quad.tl.colors = color;
    quad.tr.colors = color;
}

Color4B premultipliedIf(bool modify, Color4B color)
{
    if (modify) {
        color.r = static_cast<uint8_t>(color.r * color.a / 255);
        color.g = static_cast<uint8_t>(color.g * color.a / 255);
        color.b = static_cast<uint8_t>(color.b * color.a / 255);
    }
    return color;
}

std::string baseName(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// --- batch commands ---

Label::BatchCommand::BatchCommand()
{
    bindCommands();
}

Label::BatchCommand::BatchCommand(const BatchCommand& other)
    : textCommand(other.textCommand), outlineCommand(other.outlineCommand), shadowCommand(other.shadowCommand)
{
    bindCommands();
    retainStates();
}

Label::BatchCommand& Label::BatchCommand::operator=(const BatchCommand& other)
{
    if (this != &other) {
        other.retainStates();
        releaseStates();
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
        command->getPipelineDescriptor().programState = nullptr;
    }
}

void Label::BatchCommand::setProgramState(int index, backend::ProgramState* state)
{
    assignRetained(commands[index]->getPipelineDescriptor().programState, state);
}

// --- creation ---

Label* Label::create()
{
    return autoreleaseIfInitialised(new (std::nothrow) Label(), true);
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    auto* label = new (std::nothrow) Label(hAlignment, vAlignment);
    if (label == nullptr)
        return nullptr;
    label->setSystemFontName(fontName);
    label->setSystemFontSize(fontSize);
    label->setDimensions(dimensions.width, dimensions.height);
    label->setString(text);
    return autoreleaseIfInitialised(label, true);
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    auto* label = new (std::nothrow) Label(hAlignment, vAlignment);
    return autoreleaseIfInitialised(label, label != nullptr && label->initWithTTF(text, fontFilePath, fontSize, dimensions));
}

Label* Label::createWithTTF(const TTFConfig& config, const std::string& text, TextHAlignment hAlignment,
                            int maxLineWidth)
{
    auto* label = new (std::nothrow) Label(hAlignment);
    if (label == nullptr || !FileUtils::getInstance()->isFileExist(config.fontFilePath) ||
        !label->setTTFConfig(config))
        return autoreleaseIfInitialised(label, false);
    label->setMaxLineWidth(static_cast<float>(maxLineWidth));
    label->setString(text);
    return autoreleaseIfInitialised(label, true);
}

Label* Label::createWithBMFont(const std::string& bmfontPath, const std::string& text, TextHAlignment hAlignment,
                               int maxLineWidth, const Vec2& imageOffset)
{
    auto* label = new (std::nothrow) Label(hAlignment);
    if (label == nullptr || !label->setBMFontFilePath(bmfontPath, imageOffset))
        return autoreleaseIfInitialised(label, false);
    label->setMaxLineWidth(static_cast<float>(maxLineWidth));
    label->setString(text);
    return autoreleaseIfInitialised(label, true);
}

Label* Label::createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap)
{
    auto* label = new (std::nothrow) Label();
    return autoreleaseIfInitialised(label, label != nullptr && label->setCharMapFromFile(charMapFile, itemWidth, itemHeight, startCharMap));
}

Label* Label::createWithCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
{
    auto* label = new (std::nothrow) Label();
    return autoreleaseIfInitialised(label, label != nullptr && label->setCharMapFromTexture(texture, itemWidth, itemHeight, startCharMap));
}

Label* Label::createWithCharMap(const std::string& plistFile)
{
    auto* label = new (std::nothrow) Label();
    return autoreleaseIfInitialised(label, label != nullptr && label->setCharMapFromPlist(plistFile));
}

Label::Label(TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    setAnchorPoint(Vec2(0.5f, 0.5f));
    reset();
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;
    if (_eventDispatcher == nullptr)
        return;
    _purgeTextureListener = EventListenerCustom::create(FontAtlas::kEventPurge, [this](EventCustom* event) {
        onFontAtlasPurged(static_cast<FontAtlas*>(event->getUserData()));
    });
    _eventDispatcher->addEventListenerWithFixedPriority(_purgeTextureListener, 1);
    _resetTextureListener = EventListenerCustom::create(FontAtlas::kEventReset, [this](EventCustom* event) {
        onFontAtlasReset(static_cast<FontAtlas*>(event->getUserData()));
    });
    _eventDispatcher->addEventListenerWithFixedPriority(_resetTextureListener, 2);
}

Label::~Label()
{
    _horizontalKernings.reset();
    if (_fontAtlas != nullptr) {
        Node::removeAllChildren(true);
        _letters.clear();
        releaseBatchNodes();
        giveBackAtlas();
    }
    _batchCommands.clear();
    if (_eventDispatcher != nullptr) {
        if (_purgeTextureListener != nullptr)
            _eventDispatcher->removeEventListener(_purgeTextureListener);
        if (_resetTextureListener != nullptr)
            _eventDispatcher->removeEventListener(_resetTextureListener);
    }
    releaseTextSprites();
    if (_reusedLetter != nullptr)
        _reusedLetter->release();
    if (_programState != nullptr)
        _programState->release();
}

bool Label::initWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                        const Size& dimensions)
{
    if (!FileUtils::getInstance()->isFileExist(fontFilePath))
        return false;
    TTFConfig config;
    config.fontFilePath = fontFilePath;
    config.fontSize = fontSize;
    // A file that is there but cannot be made into a font is a failure too: the caller asked
    // for that face, not for an empty label of some other one.
    if (!setTTFConfig(config))
        return false;
    setDimensions(dimensions.width, dimensions.height);
    setString(text);
    return true;
}

void Label::reset()
{
    releaseTextSprites();
    Node::removeAllChildren(true);
    _underlineNode = nullptr;
    if (_reusedLetter != nullptr) {
        _reusedLetter->release();
        _reusedLetter = nullptr;
    }
    _letters.clear();
    releaseBatchNodes();
    _batchCommands.clear();
    _lettersInfo.clear();
    giveBackAtlas();

    _labelType = LabelType::SYSTEM_FONT;
    _currLabelEffect = LabelEffect::NORMAL;
    _contentDirty = false;
    _numberOfLines = 0;
    _lengthOfString = 0;
    _utf32Text.clear();
    _utf8Text.clear();

    _fontConfig = TTFConfig();
    _bmFontPath.clear();
    _systemFontDirty = false;
    _systemFont = "Helvetica";
    _systemFontSize = 12.0f;
    _horizontalKernings.reset();
    _lineHeight = 0.0f;
    _lineSpacing = 0.0f;
    _additionalKerning = 0.0f;
    _lineBreakWithoutSpaces = false;
    _maxLineWidth = 0.0f;
    _labelDimensions = Size::ZERO;
    _hAlignment = TextHAlignment::LEFT;
    _vAlignment = TextVAlignment::TOP;

    _effectColorF = Color4F(0, 0, 0, 1);
    _textColor = Color4B::WHITE;
    _textColorF = Color4F(1, 1, 1, 1);
    setColor(Color3B::WHITE);

    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    _blendFuncDirty = false;
    _useDistanceField = false;
    _useA8Shader = false;
    _shadowDirty = false;
    _shadowEnabled = false;
    _insideBounds = true;
    _isOpacityModifyRGB = false;
    _enableWrap = true;
    _bmFontSize = -1.0f;
    _bmfontScale = 1.0f;
    _overflow = Overflow::NONE;
    _baseFontSize = 0.0f;
    _boldEnabled = false;

    _strikethroughEnabled = false;
    setRotationSkewX(0.0f);
}

// --- fonts ---

void Label::giveBackAtlas()
{
    // After a purge the cache has forgotten the atlas; the reference is then dropped at the
    // end of the frame so that the atlas outlives the purge notice that is still running.
    if (_fontAtlas != nullptr && !_atlasPurged) {
        if (!FontAtlasCache::releaseFontAtlas(_fontAtlas))
            _fontAtlas->autorelease();
    }
    _fontAtlas = nullptr;
    _atlasPurged = false;
}

void Label::releaseBatchNodes()
{
    // Letters point into the batch nodes' atlases; they must not write there once those go.
    for (auto& [index, letter] : _letters) {
        if (letter != nullptr)
            letter->setTextureAtlas(nullptr);
    }
    if (_reusedLetter != nullptr)
        _reusedLetter->setBatchNode(nullptr);
    for (SpriteBatchNode* batch : _batchNodes)
        batch->release();
    _batchNodes.clear();
}

void Label::setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled, bool useA8Shader)
{
    if (atlas != nullptr) {
        _systemFontDirty = false;
        if (atlas == _fontAtlas && !_atlasPurged)
            return;
        atlas->retain();
    } else if (_fontAtlas == nullptr) {
        return;
    }
    if (_fontAtlas != nullptr) {
        releaseBatchNodes();
        giveBackAtlas();
    }
    _fontAtlas = atlas;
    if (_reusedLetter == nullptr) {
        _reusedLetter = Sprite::create();
        if (_reusedLetter != nullptr) {
            _reusedLetter->setOpacityModifyRGB(_isOpacityModifyRGB);
            _reusedLetter->retain();
            _reusedLetter->setAnchorPoint(Vec2(0.0f, 1.0f));
        }
    }
    if (_fontAtlas != nullptr) {
        _lineHeight = _fontAtlas->getLineHeight();
        _contentDirty = true;
        _systemFontDirty = false;
    }
    _useDistanceField = distanceFieldEnabled;
    _useA8Shader = useA8Shader;
    if (_labelType != LabelType::TTF) {
        _currLabelEffect = LabelEffect::NORMAL;
        updateShaderProgram();
    }
}

bool Label::setTTFConfig(const TTFConfig& config)
{
    _baseFontSize = config.fontSize;
    return applyTTFConfig(config);
}

bool Label::applyTTFConfig(const TTFConfig& config)
{
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(config);
    if (atlas == nullptr) {
        reset();
        return false;
    }
    _labelType = LabelType::TTF;
    setFontAtlas(atlas, config.distanceFieldEnabled, true);
    _fontConfig = config;
    if (_fontConfig.outlineSize >= 1) {
        _fontConfig.distanceFieldEnabled = false;
        _useDistanceField = false;
        _useA8Shader = false;
        _currLabelEffect = LabelEffect::OUTLINE;
    } else {
        _currLabelEffect = LabelEffect::NORMAL;
    }
    updateShaderProgram();
    applyStyles(config);
    return true;
}

void Label::applyStyles(const TTFConfig& config)
{
    if (config.italics)
        enableItalics();
    if (config.bold && !_boldEnabled)
        enableBold();
    if (config.underline && _underlineNode == nullptr)
        enableUnderline();
    if (config.strikethrough && !_strikethroughEnabled)
        enableStrikethrough();
}

bool Label::setBMFontFilePath(const std::string& path, const Vec2& imageOffset, float fontSize)
{
    FontAtlas* atlas = FontAtlasCache::getFontAtlasFNT(path, imageOffset);
    if (atlas == nullptr) {
        reset();
        return false;
    }
    auto* font = dynamic_cast<FontFNT*>(atlas->getFont());
    if (std::fabs(fontSize) < kEpsilon && font != nullptr)
        _bmFontSize = static_cast<float>(font->getOriginalFontSize()) / contentScale();
    else if (fontSize > 0.0f)
        _bmFontSize = fontSize;
    _bmFontPath = path;
    _labelType = LabelType::BITMAP_FONT;
    setFontAtlas(atlas, false, false);
    return true;
}

bool Label::setCharMapFromFile(const std::string& imageFile, int itemWidth, int itemHeight, int startChar)
{
    FontAtlas* atlas = FontAtlasCache::getFontAtlasCharMap(imageFile, itemWidth, itemHeight, startChar);
    if (atlas == nullptr) {
        reset();
        return false;
    }
    _labelType = LabelType::CHAR_MAP;
    setFontAtlas(atlas, false, false);
    return true;
}

bool Label::setCharMapFromTexture(Texture2D* texture, int itemWidth, int itemHeight, int startChar)
{
    FontAtlas* atlas = texture == nullptr
                           ? nullptr
                           : FontAtlasCache::getFontAtlasCharMap(texture, itemWidth, itemHeight, startChar);
    if (atlas == nullptr) {
        reset();
        return false;
    }
    _labelType = LabelType::CHAR_MAP;
    setFontAtlas(atlas, false, false);
    return true;
}

bool Label::setCharMapFromPlist(const std::string& plistFile)
{
    FontAtlas* atlas = FontAtlasCache::getFontAtlasCharMap(plistFile);
    if (atlas == nullptr) {
        reset();
        return false;
    }
    _labelType = LabelType::CHAR_MAP;
    setFontAtlas(atlas, false, false);
    return true;
}

void Label::setSystemFontName(const std::string& name)
{
    if (name == _systemFont)
        return;
    _systemFont = name;
    _labelType = LabelType::SYSTEM_FONT;
    _systemFontDirty = true;
}

void Label::setSystemFontSize(float size)
{
    if (size == _systemFontSize)
        return;
    _systemFontSize = size;
    _baseFontSize = size;
    _labelType = LabelType::SYSTEM_FONT;
    _systemFontDirty = true;
}

// --- text and box ---

void Label::setString(const std::string& text)
{
    if (text == _utf8Text)
        return;
    _utf8Text = text;
    _contentDirty = true;
    StringUtils::utf8ToUtf32(text, _utf32Text);
}

void Label::setDimensions(float width, float height)
{
    if (_overflow == Overflow::RESIZE_HEIGHT)
        height = 0.0f;
    if (height == _labelDimensions.height && width == _labelDimensions.width)
        return;
    _labelDimensions = Size(width, height);
    _maxLineWidth = width;
    _contentDirty = true;
    if (_overflow == Overflow::SHRINK && _baseFontSize > 0.0f)
        restoreBaseFontSize();
}

void Label::setMaxLineWidth(float width)
{
    if (_labelDimensions.width == 0.0f && width != _maxLineWidth) {
        _maxLineWidth = width;
        _contentDirty = true;
    }
}

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    if (hAlignment == _hAlignment && vAlignment == _vAlignment)
        return;
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;
    _contentDirty = true;
}

void Label::setLineBreakWithoutSpaces(bool breakWithoutSpaces)
{
    if (breakWithoutSpaces != _lineBreakWithoutSpaces) {
        _lineBreakWithoutSpaces = breakWithoutSpaces;
        _contentDirty = true;
    }
}

void Label::setLineHeight(float height)
{
    if (height != _lineHeight) {
        _lineHeight = height;
        _contentDirty = true;
    }
}

int Label::getStringNumLines()
{
    if (_contentDirty || _systemFontDirty)
        updateContent();
    return _numberOfLines;
}

int Label::getStringLength()
{
    return static_cast<int>(_utf32Text.size());
}

// --- colours and effects ---

void Label::setTextColor(const Color4B& color)
{
    // The system text is rendered in this colour, and the lines are drawn in it.
    if ((_labelType == LabelType::SYSTEM_FONT || _underlineNode != nullptr) && !(color == _textColor))
        _contentDirty = true;
    _textColor = color;
    _textColorF = Color4F(color);
}

void Label::enableShadow(const Color4B& color, const Size& offset, int)
{
    _shadowDirty = true;
    _shadowEnabled = true;
    _shadowOffset = offset;
    _shadowColor3B = Color3B(color.r, color.g, color.b);
    _shadowOpacity = color.a;
    if (!_systemFontDirty && !_contentDirty && _textSprite != nullptr) {
        const FontDefinition definition = getSystemFontDefinition();
        if (_shadowSprite != nullptr) {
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
    _shadowColor4F = Color4F(color);
    if (_labelType == LabelType::BITMAP_FONT || _labelType == LabelType::CHAR_MAP)
        updateShaderProgram();
}

void Label::enableOutline(const Color4B& color, int outlineSize)
{
    if (outlineSize <= 0 && _currLabelEffect != LabelEffect::OUTLINE)
        return;
    if (_labelType == LabelType::TTF) {
        _effectColorF = Color4F(color);
        if (outlineSize >= 1 && outlineSize != _fontConfig.outlineSize) {
            TTFConfig config = _fontConfig;
            config.outlineSize = outlineSize;
            setTTFConfig(config);
        }
    } else if (_effectColorF != color || static_cast<float>(outlineSize) != _outlineSize) {
        _effectColorF = Color4F(color);
        _currLabelEffect = LabelEffect::OUTLINE;
        _contentDirty = true;
    }
    _outlineSize = static_cast<float>(outlineSize);
}

void Label::enableGlow(const Color4B& color)
{
    if (_labelType != LabelType::TTF)
        return;
    if (!_fontConfig.distanceFieldEnabled) {
        TTFConfig config = _fontConfig;
        config.outlineSize = 0;
        config.distanceFieldEnabled = true;
        if (!setTTFConfig(config))
            return;
        _contentDirty = true;
    }
    _currLabelEffect = LabelEffect::GLOW;
    _effectColorF = Color4F(color);
    updateShaderProgram();
}

void Label::enableItalics()
{
    setRotationSkewX(kItalicsSkew);
}

void Label::enableBold()
{
    if (_boldEnabled)
        return;
    enableShadow(Color4B::WHITE, Size(0.9f, 0.0f), 0);
    if (_labelType != LabelType::SYSTEM_FONT) {
        _additionalKerning += 1.0f;
        _contentDirty = true;
    }
    _boldEnabled = true;
}

void Label::enableUnderline()
{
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
    switch (effect) {
    case LabelEffect::OUTLINE:
        if (_currLabelEffect == LabelEffect::OUTLINE) {
            if (_labelType == LabelType::TTF) {
                _fontConfig.outlineSize = 0;
                setTTFConfig(_fontConfig);
            }
            _currLabelEffect = LabelEffect::NORMAL;
            _contentDirty = true;
        }
        break;
    case LabelEffect::SHADOW:
        if (_shadowEnabled) {
            _shadowEnabled = false;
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
            updateShaderProgram();
        }
        break;
    case LabelEffect::ITALICS: setRotationSkewX(0.0f); break;
    case LabelEffect::BOLD:
        if (_boldEnabled) {
            _boldEnabled = false;
            _additionalKerning -= 1.0f;
            disableEffect(LabelEffect::SHADOW);
        }
        break;
    case LabelEffect::UNDERLINE: removeUnderlineNode(); break;
    case LabelEffect::STRIKETHROUGH:
        _strikethroughEnabled = false;
        disableEffect(LabelEffect::UNDERLINE);
        break;
    case LabelEffect::ALL:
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
    return _fontAtlas == nullptr || _atlasPurged ? nullptr : _fontAtlas->getTexture(0);
}

backend::ProgramType Label::chooseProgram(bool& leaveUnchanged) const
{
    using backend::ProgramType;
    leaveUnchanged = false;
    Texture2D* first = firstAtlasTexture();
    const bool separateAlpha = first != nullptr && first->hasAlphaTexture();
    const ProgramType textured = separateAlpha ? ProgramType::SEPARATE_ALPHA_TEXTURE
                                               : ProgramType::POSITION_TEXTURE_COLOR;
    if (_labelType == LabelType::BITMAP_FONT || _labelType == LabelType::CHAR_MAP)
        return textured;
    switch (_currLabelEffect) {
    case LabelEffect::GLOW:
        return _useDistanceField ? ProgramType::LABEL_DISTANCE_FIELD_GLOW : ProgramType::POSITION_TEXTURE_COLOR;
    case LabelEffect::OUTLINE: return ProgramType::LABEL_EFFECTS;
    case LabelEffect::NORMAL:
        if (_useDistanceField)
            return ProgramType::LABEL_DISTANCE_FIELD;
        return _useA8Shader ? ProgramType::LABEL_PLAIN : textured;
    default: leaveUnchanged = true; return textured;
    }
}

void Label::updateShaderProgram()
{
    bool leaveUnchanged = false;
    const backend::ProgramType type = chooseProgram(leaveUnchanged);
    if (leaveUnchanged)
        return;
    backend::Program* program = backend::Program::getBuiltinProgram(type);
    if (program == nullptr)
        return;
    auto* state = new (std::nothrow) backend::ProgramState(program);
    if (state == nullptr)
        return;
    if (_programState != nullptr)
        _programState->release();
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

void Label::adoptProgramState()
{
    using backend::Uniform;
    _mvpMatrixLocation = _programState->getBuiltinUniformLocation(Uniform::MVP_MATRIX);
    _textureLocation = _programState->getBuiltinUniformLocation(Uniform::TEXTURE);
    _alphaTextureLocation = _programState->getBuiltinUniformLocation(Uniform::TEXTURE1);
    _textColorLocation = _programState->getBuiltinUniformLocation(Uniform::TEXT_COLOR);
    _effectColorLocation = _programState->getBuiltinUniformLocation(Uniform::EFFECT_COLOR);
    _effectTypeLocation = _programState->getBuiltinUniformLocation(Uniform::EFFECT_TYPE);
    assignBatchCommandPrograms();
    updateVertexLayout(_programState);
    _quadCommand.getPipelineDescriptor().programState = _programState;
}

void Label::assignBatchCommandPrograms()
{
    for (BatchCommand& batch : _batchCommands) {
        for (CustomCommand* command : {&batch.textCommand, &batch.shadowCommand, &batch.outlineCommand}) {
            const int index = command == &batch.textCommand ? 0 : command == &batch.outlineCommand ? 1 : 2;
            backend::ProgramState* clone = _programState->clone();
            batch.setProgramState(index, clone);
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
    if (_textSprite != nullptr) {
        _textSprite->setBlendFunc(blendFunc);
        if (_shadowSprite != nullptr)
            _shadowSprite->setBlendFunc(blendFunc);
    }
}

void Label::updateBlendState()
{
    const bool straight = _blendFunc == BlendFunc::ALPHA_NON_PREMULTIPLIED;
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
    if (modify == _isOpacityModifyRGB)
        return;
    _isOpacityModifyRGB = modify;
    onColorChanged();
}

void Label::onColorChanged()
{
    if (_batchNodes.empty())
        return;
    const Color4B color = premultipliedIf(
        _isOpacityModifyRGB, Color4B(_effectiveColor.r, _effectiveColor.g, _effectiveColor.b, _effectiveOpacity));
    for (SpriteBatchNode* batch : _batchNodes) {
        TextureAtlas* atlas = batch->getTextureAtlas();
        V3F_C4B_T2F_Quad* quads = atlas->getQuads();
        for (int64_t i = 0; quads != nullptr && i < atlas->getTotalQuads(); ++i)
            colorQuad(quads[i], color);
    }
}

void Label::applyParentColor(const Color3B& parentColor)
{
    Node::applyParentColor(parentColor);
    if (_textSprite != nullptr)
        _textSprite->applyParentColor(_effectiveColor);
    if (_shadowSprite != nullptr)
        _shadowSprite->applyParentColor(_effectiveColor);
    for (auto& [index, letter] : _letters)
        letter->applyParentColor(_effectiveColor);
    if (_underlineNode != nullptr)
        _contentDirty = true;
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

// --- system font ---

FontDefinition Label::getSystemFontDefinition() const
{
    FontDefinition definition;
    definition.fontName = _systemFont;
    if (_fontAtlas != nullptr && _labelType == LabelType::TTF)
        definition.fontName = baseName(_fontConfig.fontFilePath);
    definition.fontSize = static_cast<int>(_systemFontSize);
    definition.hAlignment = _hAlignment;
    definition.vAlignment = _vAlignment;
    definition.dimensions = Size(std::max(_labelDimensions.width, _maxLineWidth), _labelDimensions.height);
    definition.fillColor = Color3B(_textColor.r, _textColor.g, _textColor.b);
    definition.fillAlpha = _textColor.a;
    definition.shadow.enabled = false;
    definition.wrapEnabled = _enableWrap;
    definition.overflow = static_cast<int>(_overflow);
    if (_currLabelEffect == LabelEffect::OUTLINE && _outlineSize > 0.0f) {
        definition.stroke.enabled = true;
        definition.stroke.color = Color3B(Color4F::channelToByte(_effectColorF.r),
                                          Color4F::channelToByte(_effectColorF.g),
                                          Color4F::channelToByte(_effectColorF.b));
        definition.stroke.alpha = Color4F::channelToByte(_effectColorF.a);
        definition.stroke.size = _outlineSize;
    }
    return definition;
}

std::string Label::revealedText() const
{
    if (_allLettersShown || _revealedCount >= static_cast<int>(_utf32Text.size()))
        return _utf8Text;
    std::string text;
    if (_revealedCount > 0)
        StringUtils::utf32ToUtf8(_utf32Text.substr(0, static_cast<std::size_t>(_revealedCount)), text);
    return text;
}

Sprite* Label::spriteForText(const std::string& text, const FontDefinition& definition)
{
    auto* texture = new (std::nothrow) Texture2D();
    if (texture == nullptr)
        return nullptr;
    Sprite* sprite = texture->initWithString(text.c_str(), definition) ? Sprite::createWithTexture(texture) : nullptr;
    texture->release();
    return sprite;
}

void Label::dressSprite(Sprite* sprite)
{
    if (_blendFuncDirty)
        sprite->setBlendFunc(_blendFunc);
    sprite->setCameraMask(_cameraMask, true);
    sprite->setGlobalZOrder(_globalZOrder);
    sprite->setAnchorPoint(Vec2::ZERO);
}

void Label::createTextSprite(const FontDefinition& definition)
{
    _labelType = LabelType::SYSTEM_FONT;
    _textSprite = spriteForText(revealedText(), definition);
    if (_textSprite == nullptr) {
        Node::setContentSize(Size::ZERO);
        return;
    }
    dressSprite(_textSprite);
    Node::setContentSize(_textSprite->getContentSize());
    _textSprite->retain();
    _textSprite->applyParentColor(_effectiveColor);
    _textSprite->applyParentOpacity(_effectiveOpacity);
}

void Label::createShadowSprite(const FontDefinition& definition)
{
    Sprite* sprite = nullptr;
    if (_textSprite != nullptr && !definition.stroke.enabled && definition.fillColor == _shadowColor3B &&
        definition.fillAlpha == _shadowOpacity) {
        sprite = Sprite::createWithTexture(_textSprite->getTexture());
    } else {
        FontDefinition shadow = definition;
        shadow.fillColor = _shadowColor3B;
        shadow.stroke.color = _shadowColor3B;
        shadow.fillAlpha = _shadowOpacity;
        shadow.stroke.alpha = _shadowOpacity;
        sprite = spriteForText(_utf8Text, shadow);
    }
    if (sprite == nullptr)
        return;
    dressSprite(sprite);
    sprite->setPosition(Vec2(_shadowOffset.width, _shadowOffset.height));
    sprite->retain();
    sprite->applyParentColor(_effectiveColor);
    sprite->applyParentOpacity(_effectiveOpacity);
    _shadowSprite = sprite;
}

void Label::releaseTextSprites()
{
    if (_textSprite != nullptr) {
        _textSprite->release();
        _textSprite = nullptr;
    }
    if (_shadowSprite != nullptr) {
        _shadowSprite->release();
        _shadowSprite = nullptr;
    }
}

// --- rebuild ---

void Label::updateContent()
{
    if (_systemFontDirty) {
        if (_fontAtlas != nullptr) {
            releaseBatchNodes();
            _batchCommands.clear();
            if (_reusedLetter != nullptr) {
                _reusedLetter->release();
                _reusedLetter = nullptr;
            }
            giveBackAtlas();
        }
        _systemFontDirty = false;
    }
    releaseTextSprites();
    bool finished = true;
    if (_fontAtlas != nullptr) {
        // Between a purge and its reset notice the remembered atlas has no glyphs to lay out.
        if (!_atlasPurged) {
            StringUtils::utf8ToUtf32(_utf8Text, _utf32Text);
            int letters = 0;
            _horizontalKernings = _fontAtlas->getFont() != nullptr
                                      ? _fontAtlas->getFont()->getKerningsForText(_utf32Text, letters)
                                      : nullptr;
            finished = alignText();
        }
    } else {
        const FontDefinition definition = getSystemFontDefinition();
        createTextSprite(definition);
        if (_shadowEnabled)
            createShadowSprite(definition);
    }
    drawUnderlines();
    if (finished)
        _contentDirty = false;
}

// --- underline and strikethrough ---

void Label::createUnderlineNode()
{
    DrawNode* node = DrawNode::create(kUnderlineDefaultWidth);
    if (node == nullptr)
        return;
    node->setGlobalZOrder(_globalZOrder);
    node->setCameraMask(getCameraMask(), true);
    node->applyParentOpacity(_effectiveOpacity);
    _underlineNode = node;
    addChild(node, kUnderlineZOrder);
    _contentDirty = true;
}

void Label::removeUnderlineNode()
{
    if (_underlineNode != nullptr)
        removeChild(_underlineNode, true);
}

// The colour the text itself shows in: the label's displayed colour tinted by the text colour.
Color4F Label::lineColor() const
{
    return Color4F(_effectiveColor.r / 255.0f * _textColorF.r, _effectiveColor.g / 255.0f * _textColorF.g,
                   _effectiveColor.b / 255.0f * _textColorF.b, 1.0f);
}

void Label::drawUnderlines()
{
    if (_underlineNode == nullptr)
        return;
    _underlineNode->clear();
    // Only a layout of the current text counts: an emptied text or a purged atlas leaves
    // the records of an earlier one behind.
    const bool laidOut = _fontAtlas != nullptr && !_atlasPurged && _lengthOfString > 0 && _numberOfLines > 0;
    if (laidOut)
        drawLayoutLines(lineColor());
    else if (_textSprite != nullptr)
        drawTextSpriteLine(lineColor());
}

void Label::drawLayoutLines(const Color4F& color)
{
    const float h = _textDesiredHeight / static_cast<float>(_numberOfLines);
    _underlineNode->setLineWidth(h / 6.0f);
    // The lines follow the text where the box places it; without a box height the text
    // bottom is the label's bottom.
    const float bottom = _letterOffsetY - _textDesiredHeight;
    const float raise = _strikethroughEnabled ? h / 2.0f : 0.0f;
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

void Label::drawTextSpriteLine(const Color4F& color)
{
    const Size& size = _textSprite->getContentSize();
    _underlineNode->setLineWidth(size.height / 6.0f);
    const float y = _strikethroughEnabled ? size.height / 2.0f : 0.0f;
    _underlineNode->drawLine(Vec2(0.0f, y), Vec2(size.width, y), color);
}

float Label::updateBMFontScale()
{
    _bmfontScale = 1.0f;
    if (_labelType == LabelType::BITMAP_FONT && _bmFontSize > 0.0f && _fontAtlas != nullptr) {
        auto* font = dynamic_cast<FontFNT*>(_fontAtlas->getFont());
        if (font != nullptr && font->getOriginalFontSize() > 0)
            _bmfontScale = _bmFontSize * contentScale() / static_cast<float>(font->getOriginalFontSize());
    }
    return _bmfontScale;
}

float Label::letterScale() const
{
    if (_labelType == LabelType::BITMAP_FONT && _bmFontSize > 0.0f)
        return _bmfontScale;
    return std::fabs(_bmFontSize) < kEpsilon ? 0.0f : 1.0f;
}

void Label::createBatchNodes()
{
    for (std::size_t page = _batchNodes.size(); page < _fontAtlas->getPageCount(); ++page) {
        Texture2D* texture = _fontAtlas->getTexture(static_cast<int64_t>(page));
        if (texture == nullptr)
            break;  // the pages must be numbered densely from 0
        SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, kBatchCapacity);
        if (batch == nullptr)
            break;
        _isOpacityModifyRGB = texture->hasPremultipliedAlpha();
        _blendFunc = batch->getBlendFunc();
        batch->setAnchorPoint(Vec2(0.0f, 1.0f));
        batch->setPosition(Vec2::ZERO);
        batch->retain();
        _batchNodes.push_back(batch);
    }
}

bool Label::alignText()
{
    if (_fontAtlas == nullptr || _utf32Text.empty()) {
        _lengthOfString = 0;
        for (SpriteBatchNode* batch : _batchNodes)
            batch->getTextureAtlas()->removeAllQuads();
        Node::setContentSize(Size::ZERO);
        return true;
    }
    _fontAtlas->prepareLetterDefinitions(_utf32Text);
    createBatchNodes();
    if (_batchNodes.empty())
        return true;
    if (_batchNodes.size() == 1)
        _batchNodes[0]->reserveCapacity(static_cast<int64_t>(_utf32Text.size()));
    if (_reusedLetter != nullptr)
        _reusedLetter->setBatchNode(_batchNodes[0]);
    _lengthOfString = 0;
    _textDesiredHeight = 0.0f;
    _linesWidth.clear();
    if (_maxLineWidth > 0.0f && !_lineBreakWithoutSpaces)
        wrapText(&Label::wordTokenLength);
    else
        wrapText(&Label::charTokenLength);
    computeAlignmentOffset();
    if (!updateQuads())
        return false;
    updateLetterSprites();
    onColorChanged();
    return true;
}

bool Label::letterDefinitionFor(char32_t c, FontLetterDefinition& out) const
{
    return _fontAtlas->getLetterDefinition(c == 0x00A0 ? U' ' : c, out);
}

int Label::charTokenLength(const std::u32string&, int, int) const
{
    return 1;
}

int Label::wordTokenLength(const std::u32string& text, int start, int length) const
{
    if (length <= 0 || start >= length)
        return 0;
    const float csf = contentScale();
    float acc = 0.0f;
    int count = 0;
    FontLetterDefinition d;
    for (int i = start; i < length; ++i) {
        const char32_t c = text[static_cast<std::size_t>(i)];
        if (c == U'\n')
            break;
        if (!StringUtils::isUnicodeNonBreaking(c) && (StringUtils::isUnicodeSpace(c) || StringUtils::isCJKUnicode(c)))
            break;
        if (!letterDefinitionFor(c, d))
            break;
        if (_maxLineWidth > 0.0f &&
            (acc + d.offsetX * _bmfontScale) / csf + d.width * _bmfontScale > _maxLineWidth)
            break;
        acc = std::trunc(acc + static_cast<float>(d.xAdvance) * _bmfontScale + _additionalKerning);
        ++count;
    }
    return std::max(count, 1);
}

void Label::recordLetterInfo(const Vec2& point, char32_t c, int index, int lineIndex)
{
    if (static_cast<std::size_t>(index) >= _lettersInfo.size())
        _lettersInfo.resize(static_cast<std::size_t>(index) + 1);
    LetterInfo& info = _lettersInfo[static_cast<std::size_t>(index)];
    info.utf32Char = c;
    info.positionX = point.x;
    info.positionY = point.y;
    info.lineIndex = lineIndex;
    info.atlasIndex = -1;
}

void Label::recordPlaceholderInfo(int index, char32_t c)
{
    if (static_cast<std::size_t>(index) >= _lettersInfo.size())
        _lettersInfo.resize(static_cast<std::size_t>(index) + 1);
    LetterInfo& info = _lettersInfo[static_cast<std::size_t>(index)];
    info.utf32Char = c;
    info.valid = false;
}

// The pen and the extent of the lines laid out so far; x and y in font pixels, the rest in
// points.
struct Label::WrapState {
    float nextTokenX = 0.0f;
    float nextTokenY = 0.0f;
    float letterRight = 0.0f;
    float highestY = 0.0f;
    float lowestY = 0.0f;
    float whitespaceWidth = 0.0f;
    int lineIndex = 0;
    bool nextChangeSize = true;
    float lineStep = 0.0f;
};

void Label::breakLine(WrapState& state, float lineWidth)
{
    _linesWidth.push_back(lineWidth);
    state.letterRight = 0.0f;
    ++state.lineIndex;
    state.nextTokenX = 0.0f;
    state.nextTokenY -= state.lineStep;
}

bool Label::layToken(WrapState& state, int index, int count)
{
    const float csf = contentScale();
    const int textLength = _lengthOfString;
    float nextLetterX = state.nextTokenX;
    float tokenRight = state.letterRight;
    float tokenHighestY = state.highestY;
    float tokenLowestY = state.lowestY;
    const float startWhitespace = state.whitespaceWidth;
    FontLetterDefinition d;
    for (int letterIndex = index; letterIndex < index + count; ++letterIndex) {
        const char32_t c = _utf32Text[static_cast<std::size_t>(letterIndex)];
        if (c == 0x08)
            state.nextChangeSize = false;
        if (c == U'\r' || c == 0x08 || !letterDefinitionFor(c, d)) {
            recordPlaceholderInfo(letterIndex, c);
            continue;
        }
        const float letterX = (nextLetterX + d.offsetX * _bmfontScale) / csf;
        if (_enableWrap && _maxLineWidth > 0.0f && state.nextTokenX > 0.0f &&
            letterX + d.width * _bmfontScale > _maxLineWidth && !StringUtils::isUnicodeSpace(c) &&
            state.nextChangeSize) {
            // The token starts the next line instead.
            breakLine(state, state.letterRight - startWhitespace);
            state.whitespaceWidth = 0.0f;
            return false;
        }
        const float letterY = (state.nextTokenY - d.offsetY * _bmfontScale) / csf;
        recordLetterInfo(Vec2(letterX, letterY), c, letterIndex, state.lineIndex);
        _lettersInfo[static_cast<std::size_t>(letterIndex)].valid = d.valid;
        if (state.nextChangeSize) {
            const float kerning = _horizontalKernings != nullptr && letterIndex < textLength - 1
                                      ? static_cast<float>(_horizontalKernings[letterIndex + 1])
                                      : 0.0f;
            const float advance = kerning + static_cast<float>(d.xAdvance) * _bmfontScale + _additionalKerning;
            nextLetterX += advance;
            tokenRight = nextLetterX / csf;
            state.whitespaceWidth = StringUtils::isUnicodeSpace(c) ? state.whitespaceWidth + advance / csf : 0.0f;
        }
        state.nextChangeSize = true;
        tokenHighestY = std::max(tokenHighestY, letterY);
        tokenLowestY = std::min(tokenLowestY, letterY - d.height * _bmfontScale);
    }
    state.nextTokenX = nextLetterX;
    state.letterRight = tokenRight;
    state.highestY = tokenHighestY;
    state.lowestY = tokenLowestY;
    return true;
}

void Label::wrapText(TokenLength tokenLength)
{
    const int textLength = _lengthOfString = static_cast<int>(_utf32Text.size());
    updateBMFontScale();
    WrapState state;
    state.lineStep = _lineHeight * _bmfontScale + _lineSpacing * contentScale();
    for (int index = 0; index < textLength;) {
        if (_utf32Text[static_cast<std::size_t>(index)] == U'\n') {
            breakLine(state, state.letterRight);
            recordPlaceholderInfo(index, U'\n');
            ++index;
            continue;
        }
        const int count = (this->*tokenLength)(_utf32Text, index, textLength);
        if (layToken(state, index, count))
            index += count;
    }
    finishWrap(state);
}

void Label::finishWrap(const WrapState& state)
{
    const float csf = contentScale();
    float longestLine = 0.0f;
    if (_linesWidth.empty()) {
        // A single line keeps its trailing spaces.
        _linesWidth.push_back(state.letterRight);
        longestLine = state.letterRight;
    } else {
        _linesWidth.push_back(state.letterRight - state.whitespaceWidth);
        for (float width : _linesWidth)
            longestLine = std::max(longestLine, width);
    }
    _numberOfLines = state.lineIndex + 1;
    _textDesiredHeight = _lineHeight * static_cast<float>(_numberOfLines) * _bmfontScale / csf;
    if (_numberOfLines > 1)
        _textDesiredHeight += static_cast<float>(state.lineIndex) * _lineSpacing;
    Size contentSize = _labelDimensions;
    if (_labelDimensions.width <= 0.0f)
        contentSize.width = longestLine;
    if (_labelDimensions.height <= 0.0f)
        contentSize.height = _textDesiredHeight;
    Node::setContentSize(contentSize);
    _tailoredTopY = contentSize.height + (state.highestY > 0.0f ? state.highestY : 0.0f);
    _tailoredBottomY = state.lowestY < -_textDesiredHeight ? _textDesiredHeight + state.lowestY : 0.0f;
}

void Label::computeAlignmentOffset()
{
    const Size& size = _contentSize;
    _linesOffsetX.clear();
    for (int i = 0; i < _numberOfLines; ++i) {
        const float free = size.width - _linesWidth[static_cast<std::size_t>(i)];
        switch (_hAlignment) {
        case TextHAlignment::CENTER: _linesOffsetX.push_back(free / 2.0f); break;
        case TextHAlignment::RIGHT: _linesOffsetX.push_back(free); break;
        default: _linesOffsetX.push_back(0.0f); break;
        }
    }
    switch (_vAlignment) {
    case TextVAlignment::CENTER: _letterOffsetY = (size.height + _textDesiredHeight) / 2.0f; break;
    case TextVAlignment::BOTTOM: _letterOffsetY = _textDesiredHeight; break;
    default: _letterOffsetY = size.height; break;
    }
}

bool Label::isShown(int index) const
{
    return _allLettersShown || index < _revealedCount;
}

bool Label::updateQuads()
{
    for (SpriteBatchNode* batch : _batchNodes)
        batch->getTextureAtlas()->removeAllQuads();
    if (_fontAtlas == nullptr || _atlasPurged || _batchNodes.empty() || _reusedLetter == nullptr)
        return true;
    FontLetterDefinition d;
    const int count = std::min(_lengthOfString, static_cast<int>(_lettersInfo.size()));
    for (int i = 0; i < count; ++i) {
        LetterInfo& info = _lettersInfo[static_cast<std::size_t>(i)];
        // A quad index from an earlier pass must not survive: letters look their quad up by it.
        info.atlasIndex = -1;
        if (!info.valid || !isShown(i) || !letterDefinitionFor(info.utf32Char, d))
            continue;
        if (!placeLetterQuad(i, info, d))
            return false;
    }
    return true;
}

bool Label::placeLetterQuad(int, LetterInfo& info, const FontLetterDefinition& d)
{
    const std::size_t page = static_cast<std::size_t>(d.textureId);
    const std::size_t line = static_cast<std::size_t>(info.lineIndex);
    if (page >= _batchNodes.size() || line >= _linesOffsetX.size())
        return true;
    _reusedRect = Rect(d.u, d.v, d.width, d.height);
    float py = info.positionY + _letterOffsetY;
    if (_labelDimensions.height > 0.0f) {
        if (py > _tailoredTopY) {
            const float excess = py - _tailoredTopY;
            _reusedRect.origin.y += excess;
            _reusedRect.size.height -= excess;
            py -= excess;
        }
        if (py - d.height * _bmfontScale < _tailoredBottomY)
            _reusedRect.size.height = py < _tailoredBottomY ? 0.0f : py - _tailoredBottomY;
    }
    const float width = _contentSize.width;
    if (_labelDimensions.width > 0.0f) {
        const float px = info.positionX + d.width / 2.0f * _bmfontScale + _linesOffsetX[line];
        bool clamped = px > width || px < 0.0f;
        if (_enableWrap)
            clamped = clamped && _linesWidth[line] > width;
        if (clamped) {
            if (_overflow == Overflow::CLAMP) {
                _reusedRect.size.width = 0.0f;
            } else if (_overflow == Overflow::SHRINK) {
                if (width > d.width)
                    return false;
                _reusedRect.size.width = 0.0f;
            }
        }
    }
    if (_reusedRect.size.width <= 0.0f || _reusedRect.size.height <= 0.0f)
        return true;
    SpriteBatchNode* batch = _batchNodes[page];
    _reusedLetter->setBatchNode(batch);
    _reusedLetter->setTextureRect(_reusedRect);
    _reusedLetter->setPosition(info.positionX + _linesOffsetX[line], py);
    const auto index = static_cast<int>(batch->getTextureAtlas()->getTotalQuads());
    info.atlasIndex = index;
    _reusedLetter->setScale(letterScale());
    batch->insertQuadFromSprite(_reusedLetter, index);
    return true;
}

void Label::updateLetterSprites()
{
    for (auto it = _letters.begin(); it != _letters.end();) {
        const int index = it->first;
        Sprite* sprite = it->second;
        if (index >= _lengthOfString) {
            Node::removeChild(sprite, true);
            it = _letters.erase(it);
            continue;
        }
        const LetterInfo& info = _lettersInfo[static_cast<std::size_t>(index)];
        FontLetterDefinition d;
        if (!info.valid || !letterDefinitionFor(info.utf32Char, d) ||
            static_cast<std::size_t>(d.textureId) >= _batchNodes.size()) {
            sprite->setTextureAtlas(nullptr);
        } else {
            SpriteBatchNode* batch = _batchNodes[static_cast<std::size_t>(d.textureId)];
            sprite->setTextureAtlas(batch->getTextureAtlas());
            sprite->setTexture(_fontAtlas->getTexture(d.textureId));
            if (d.width <= 0.0f || d.height <= 0.0f) {
                sprite->setTextureAtlas(nullptr);
            } else {
                sprite->setTextureRectRotated(Rect(d.u, d.v, d.width, d.height), false, Size(d.width, d.height));
                sprite->setTextureAtlas(batch->getTextureAtlas());
                sprite->setAtlasIndex(info.atlasIndex);
            }
            const std::size_t line = std::min(static_cast<std::size_t>(info.lineIndex), _linesOffsetX.size() - 1);
            sprite->setPosition(info.positionX + d.width / 2.0f + _linesOffsetX[line],
                                _letterOffsetY + info.positionY - d.height / 2.0f);
        }
        sprite->setScale(letterScale());
        ++it;
    }
}

// --- letters ---

Sprite* Label::getLetter(int index)
{
    if (_systemFontDirty || _labelType == LabelType::SYSTEM_FONT)
        return nullptr;
    if (_contentDirty)
        updateContent();
    if (_textSprite != nullptr || index < 0 || index >= _lengthOfString || _fontAtlas == nullptr || _atlasPurged)
        return nullptr;
    const LetterInfo& info = _lettersInfo[static_cast<std::size_t>(index)];
    if (!info.valid || info.atlasIndex < 0)
        return nullptr;
    auto found = _letters.find(index);
    if (found != _letters.end() && found->second != nullptr)
        return found->second;
    FontLetterDefinition d;
    if (!letterDefinitionFor(info.utf32Char, d) || static_cast<std::size_t>(d.textureId) >= _batchNodes.size())
        return nullptr;
    LabelLetter* letter = nullptr;
    if (d.width <= 0.0f || d.height <= 0.0f) {
        letter = LabelLetter::create();
    } else {
        updateBMFontScale();
        letter = LabelLetter::createWithTexture(_fontAtlas->getTexture(d.textureId), Rect(d.u, d.v, d.width, d.height));
        if (letter == nullptr)
            return nullptr;
        letter->setTextureAtlas(_batchNodes[static_cast<std::size_t>(d.textureId)]->getTextureAtlas());
        letter->setAtlasIndex(info.atlasIndex);
        const std::size_t line = static_cast<std::size_t>(info.lineIndex);
        letter->setPosition(info.positionX + _bmfontScale * d.width / 2.0f + _linesOffsetX[line],
                            _letterOffsetY + info.positionY - _bmfontScale * d.height / 2.0f);
        letter->setOpacity(_opacity);
        letter->setScale(letterScale());
    }
    if (letter == nullptr)
        return nullptr;
    addChild(letter);
    _letters[index] = letter;
    return letter;
}

void Label::updateLetterTransforms()
{
    for (auto& [index, letter] : _letters)
        letter->updateTransform();
}

// --- the letter reveal ---

float Label::getRevealDelay(char32_t c)
{
    if (StringUtils::isArabicUnicode(c))
        return 0.0125f;
    if (StringUtils::isKoreanUnicode(c))
        return 0.05f;
    if (StringUtils::isCJKUnicode(c))
        return 0.1f;
    if (c == U' ')
        return 0.04f;
    if (c == U'!' || c == U',' || c == U'.')
        return 0.1f;
    return 0.016f;
}

void Label::update(float dt)
{
    Node::update(dt);
    if (_allLettersShown)
        return;
    _revealTimer -= dt;
    if (_revealTimer > 0.0f)
        return;
    const int length = static_cast<int>(_utf32Text.size());
    if (_revealedCount < length) {
        const int k = std::min(length - 1, std::max(_revealedCount, 0));
        _revealedCount = k + 1;
        _revealTimer += getRevealDelay(_utf32Text[static_cast<std::size_t>(k)]);
    } else {
        _allLettersShown = true;
    }
    if (_lettersInfo.empty()) {
        updateContent();
    } else {
        updateQuads();
        onColorChanged();
    }
}

void Label::beginLetterReveal()
{
    _allLettersShown = false;
    _revealedCount = 0;
    updateContent();
    updateQuads();
    onColorChanged();
}

void Label::showAllLetters()
{
    _allLettersShown = true;
    updateQuads();
    onColorChanged();
    // A system-font label holds its text in one texture, which must be drawn again whole.
    if (_lettersInfo.empty())
        _contentDirty = true;
}

bool Label::isRevealComplete() const
{
    return _revealedCount >= static_cast<int>(_utf32Text.size());
}

// --- fitting ---

float Label::getRenderingFontSize() const
{
    switch (_labelType) {
    case LabelType::TTF: return _fontConfig.fontSize;
    case LabelType::SYSTEM_FONT: return _systemFontSize;
    case LabelType::BITMAP_FONT: return _bmFontSize;
    default: return _textSprite != nullptr ? 0.0f : _lineHeight * _bmfontScale;
    }
}

void Label::setRenderingFontSize(float size)
{
    switch (_labelType) {
    case LabelType::SYSTEM_FONT: setSystemFontSize(size); break;
    case LabelType::BITMAP_FONT:
        if (std::fabs(size) < kEpsilon) {
            setBMFontFilePath(_bmFontPath, Vec2::ZERO, 0.1f);
            _contentDirty = true;
            return;
        }
        setBMFontFilePath(_bmFontPath, Vec2::ZERO, size);
        _contentDirty = true;
        break;
    case LabelType::TTF: {
        TTFConfig config = _fontConfig;
        config.fontSize = size;
        applyTTFConfig(config);
        break;
    }
    default: break;
    }
    updateContent();
}

void Label::restoreBaseFontSize()
{
    switch (_labelType) {
    case LabelType::SYSTEM_FONT: setSystemFontSize(_baseFontSize); break;
    case LabelType::BITMAP_FONT:
        setBMFontFilePath(_bmFontPath, Vec2::ZERO, _baseFontSize);
        _contentDirty = true;
        break;
    case LabelType::TTF: {
        TTFConfig config = _fontConfig;
        config.fontSize = _baseFontSize;
        applyTTFConfig(config);
        break;
    }
    default: break;
    }
}

bool Label::isVerticalClamped()
{
    return _textDesiredHeight > getContentSize().height;
}

bool Label::isHorizontalClamped()
{
    const float width = getContentSize().width;
    FontLetterDefinition d;
    const int count = std::min(_lengthOfString, static_cast<int>(_lettersInfo.size()));
    for (int i = 0; i < count && _labelDimensions.width > 0.0f; ++i) {
        const LetterInfo& info = _lettersInfo[static_cast<std::size_t>(i)];
        if (!info.valid || !letterDefinitionFor(info.utf32Char, d))
            continue;
        const float px = info.positionX + d.width / 2.0f * _bmfontScale;
        const bool lineTooWide = _linesWidth[static_cast<std::size_t>(info.lineIndex)] > width;
        if (_enableWrap ? lineTooWide && px > width : px > width)
            return true;
    }
    return false;
}

void Label::shrinkFontToFit(float maxHeight)
{
    const bool system = _labelType == LabelType::SYSTEM_FONT;
    const float step = (system ? _systemFontSize : _fontConfig.fontSize) * 0.1f;
    for (int round = 0; round < 9; ++round) {
        if (getContentSize().height <= maxHeight)
            return;
        if (system) {
            setSystemFontSize(_systemFontSize - step);
        } else {
            TTFConfig config = _fontConfig;
            config.fontSize -= step;
            if (!setTTFConfig(config))
                return;
        }
    }
}

void Label::searchFittingFontSize(int steps, float targetWidth, float maxFontSize)
{
    TTFConfig config = _fontConfig;
    float delta = config.fontSize;
    for (int i = 0; i < steps; ++i) {
        delta /= 2.0f;
        config.fontSize += getContentSize().width > targetWidth ? -delta : delta;
        config.fontSize = std::min(config.fontSize, maxFontSize);
        setTTFConfig(config);
    }
}

// --- Node overrides ---

std::string Label::getDescription() const
{
    char head[50];
    std::snprintf(head, sizeof head, "<Label | Tag = %d, Label = >", _tag);
    return std::string(head) + _utf8Text;
}

void Label::setGlobalZOrder(float globalZOrder)
{
    Node::setGlobalZOrder(globalZOrder);
    // Lines left at another global z would be drawn apart from their text.
    if (_underlineNode != nullptr)
        _underlineNode->setGlobalZOrder(globalZOrder);
    if (_textSprite != nullptr) {
        _textSprite->setGlobalZOrder(globalZOrder);
        if (_shadowSprite != nullptr)
            _shadowSprite->setGlobalZOrder(globalZOrder);
    }
}

void Label::setCameraMask(uint16_t mask, bool applyToChildren)
{
    Node::setCameraMask(mask, applyToChildren);
    if (_textSprite != nullptr) {
        _textSprite->setCameraMask(mask, applyToChildren);
        if (_shadowSprite != nullptr)
            _shadowSprite->setCameraMask(mask, applyToChildren);
    }
}

const Size& Label::getContentSize() const
{
    if (_systemFontDirty || _contentDirty)
        const_cast<Label*>(this)->updateContent();
    return _contentSize;
}

Rect Label::getBoundingBox() const
{
    getContentSize();
    return Node::getBoundingBox();
}

void Label::removeChild(Node* child, bool cleanup)
{
    if (child != nullptr && child == _underlineNode)
        _underlineNode = nullptr;
    Node::removeChild(child, cleanup);
    for (auto it = _letters.begin(); it != _letters.end(); ++it) {
        if (it->second == child) {
            _letters.erase(it);
            break;
        }
    }
}

void Label::removeAllChildren(bool cleanup)
{
    Node::removeAllChildren(cleanup);
    _underlineNode = nullptr;
    _letters.clear();
}

// --- visiting and drawing ---

void Label::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible || (_utf8Text.empty() && _children.empty()))
        return;
    if (_systemFontDirty || _contentDirty)
        updateContent();
    const uint32_t flags = updateModelView(parentTransform, parentFlags);
    if (!_utf8Text.empty() && _shadowEnabled &&
        (_shadowDirty || (flags & (FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY)) != 0)) {
        const Vec2 position = _position;
        const bool updated = _transformUpdated;
        Node::setPosition(position + Vec2(_shadowOffset.width, _shadowOffset.height));
        _shadowTransform = composeWithParent(parentTransform);
        Node::setPosition(position);
        _transformUpdated = updated;
        _shadowDirty = false;
    }
    const bool visibleByCamera = isVisibleToCurrentCamera();
    if (_children.empty() && _textSprite == nullptr && !visibleByCamera)
        return;
    _director->pushMatrix(Director::MatrixStackType::MODELVIEW);
    _director->loadMatrix(Director::MatrixStackType::MODELVIEW, _modelViewTransform);
    auto drawSelf = [&]() {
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
    if (state != nullptr)
        state->setUniform(location, data, size);
}

void Label::setCommandTextures(backend::ProgramState* state, TextureAtlas* atlas) const
{
    Texture2D* texture = atlas->getTexture();
    if (state == nullptr || texture == nullptr || texture->getBackendTexture() == nullptr)
        return;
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
    if (!_shadowEnabled && (_labelType == LabelType::BITMAP_FONT || _labelType == LabelType::CHAR_MAP)) {
        drawFastPath(renderer, transform, flags, projection);
        return;
    }
    const Mat4 mvp = projection * transform;
    updateLetterTransforms();
    if (_batchCommands.size() != _batchNodes.size()) {
        _batchCommands.resize(_batchNodes.size());
        updateShaderProgram();
    }
    updateBlendState();
    std::size_t k = 0;
    for (SpriteBatchNode* batch : _batchNodes) {
        TextureAtlas* atlas = batch->getTextureAtlas();
        if (atlas->getTotalQuads() == 0)
            continue;
        BatchCommand& command = _batchCommands[k++];
        for (CustomCommand* each : {&command.textCommand, &command.shadowCommand, &command.outlineCommand}) {
            backend::ProgramState* state = each->getPipelineDescriptor().programState;
            setUniform(state, _textColorLocation, &_textColorF, sizeof _textColorF);
            setCommandTextures(state, atlas);
        }
        setUniform(command.textCommand.getPipelineDescriptor().programState, _mvpMatrixLocation, mvp.m, sizeof mvp.m);
        setUniform(command.outlineCommand.getPipelineDescriptor().programState, _mvpMatrixLocation, mvp.m,
                   sizeof mvp.m);
        drawBatchWithEffects(command, atlas, renderer, projection);
    }
}

void Label::drawFastPath(Renderer* renderer, const Mat4& transform, uint32_t flags, const Mat4& projection)
{
    updateBlendState();
    updateLetterTransforms();
    TextureAtlas* atlas = _batchNodes[0]->getTextureAtlas();
    Texture2D* texture = atlas->getTexture();
    if (atlas->getTotalQuads() == 0 || texture == nullptr || texture->getBackendTexture() == nullptr)
        return;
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
    if (quads > command.getVertexCapacity()) {
        command.createVertexBuffer(sizeof(V3F_C4B_T2F_Quad), quads, backend::BufferUsage::DYNAMIC);
        command.createIndexBuffer(backend::IndexFormat::U_SHORT, quads * 6, backend::BufferUsage::DYNAMIC);
    }
    command.updateVertexBuffer(atlas->getQuads(), quads * sizeof(V3F_C4B_T2F_Quad));
    command.updateIndexBuffer(const_cast<uint16_t*>(atlas->getIndices()), quads * 6 * sizeof(uint16_t));
    command.setIndexDrawInfo(0, quads * 6);
}

void Label::drawShadowOfAtlasKind(BatchCommand& batch, TextureAtlas* atlas, Renderer* renderer)
{
    const Color3B color = _effectiveColor;
    const uint8_t opacity = _effectiveOpacity;
    _effectiveOpacity = static_cast<uint8_t>(_shadowColor4F.a * (static_cast<float>(opacity) / 255.0f) * 255.0f);
    _effectiveColor = Color3B(Color4F::channelToByte(_shadowColor4F.r), Color4F::channelToByte(_shadowColor4F.g),
                              Color4F::channelToByte(_shadowColor4F.b));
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
    fillBatchCommand(atlas, batch.textCommand);
    if (_shadowEnabled) {
        fillBatchCommand(atlas, batch.shadowCommand);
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
                setUniform(shadow, _textColorLocation, &_shadowColor4F, sizeof _shadowColor4F);
                batch.shadowCommand.init(_globalZOrder);
                renderer->addCommand(&batch.shadowCommand);
            }
            break;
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
    batch.textCommand.init(_globalZOrder);
    renderer->addCommand(&batch.textCommand);
}

// --- font-atlas purge and reset ---

void Label::onFontAtlasPurged(FontAtlas* atlas)
{
    if (_fontAtlas == nullptr || _atlasPurged || _labelType != LabelType::TTF || atlas != _fontAtlas)
        return;
    for (auto& [index, letter] : _letters)
        letter->setTexture(nullptr);
    releaseBatchNodes();
    _batchCommands.clear();
    if (!FontAtlasCache::releaseFontAtlas(_fontAtlas))
        _fontAtlas->autorelease();
    _atlasPurged = true;
}

void Label::onFontAtlasReset(FontAtlas* atlas)
{
    if (_fontAtlas == nullptr || _labelType != LabelType::TTF || atlas != _fontAtlas)
        return;
    if (!_atlasPurged)
        return;
    _fontAtlas = nullptr;
    _atlasPurged = false;
    const float lineHeight = _lineHeight;
    if (!setTTFConfig(_fontConfig))
        return;
    if (_labelType != LabelType::SYSTEM_FONT && _lineHeight != lineHeight) {
        _lineHeight = lineHeight;
        _contentDirty = true;
    }
    std::vector<int> indexes;
    for (auto& [index, letter] : _letters)
        indexes.push_back(index);
    for (int index : indexes)
        getLetter(index);
}

} // namespace engine
