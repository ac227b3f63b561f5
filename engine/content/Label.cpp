/*
 * Builds and owns text drawn either glyph by glyph from a font atlas (TrueType, bitmap font,
 * character map) or as one sprite rendered with a system font. Setters for text, box and font
 * mostly compare, store and mark the content dirty; updateContent does the rebuilding later, for
 * example when a size or line count is asked for. The font setters fetch an atlas from
 * FontAtlasCache and go through setFontAtlas, which keeps the label's one reference to it. A font
 * that cannot be had sends the label through reset(), back to an empty system-font state. The
 * letter reveal, driven by update(), limits how much of the text is shown.
 */
#include "engine/content/Label.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <unordered_set>

#include "engine/base/StringUtils.h"
#include "engine/content/DrawNode.h"
#include "engine/content/FontAtlas.h"
#include "engine/content/FontAtlasCache.h"
#include "engine/content/FontDefinition.h"
#include "engine/content/FontFNT.h"
#include "engine/content/Sprite.h"
#include "engine/content/SpriteBatchNode.h"
#include "engine/content/Texture2D.h"
#include "engine/core/Director.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/renderer/backend/ProgramState.h"

namespace engine {

namespace {

// Cuts at the last slash of either kind: "fonts/latin/Main.ttf" gives "Main.ttf", a name without a
// slash comes back whole, and a path ending in a slash gives an empty string.
std::string baseName(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The faces a TrueType label was asked for and could not have, each said once: a label made
// every frame would otherwise fill the log. Labels are made on the main thread only.
std::unordered_set<std::string>& reportedFaces()
{
    static std::unordered_set<std::string> faces;
    return faces;
}

} // namespace

// --- creation ---

Label* Label::create()
{
    return autoreleaseIfInitialised(new (std::nothrow) Label(), true);
}

// Nothing is rendered here. The setters compare against what reset() left in the constructor, so
// passing "Helvetica" at 12 points changes no font field, and the text is laid out once at the
// first rebuild, with box and font already in place.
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
    if (label != nullptr && label->initWithTTF(text, fontFilePath, fontSize, dimensions))
        return autoreleaseIfInitialised(label, true);
    // The failed label is disposed of before the fallback is made, so the caller gets a separate,
    // fresh object and not the one reset by the failed font.
    autoreleaseIfInitialised(label, false);
    // A face the label cannot have is said once, and the text is drawn by the system's fonts
    // under the face's name (the shaper finds a face of the system for it), so no caller is
    // handed a null to check and no text goes unread.
    if (reportedFaces().insert(fontFilePath).second)
        printLog("Label: font \"%s\" cannot be loaded; its texts are drawn in a system font", fontFilePath.c_str());
    return createWithSystemFont(text, fontFilePath, fontSize, dimensions, hAlignment, vAlignment);
}

// Unlike the overload taking a path, this one has no system-font fallback: a missing file or a
// refused config ends with the label reported as not initialised.
Label* Label::createWithTTF(const TTFConfig& config, const std::string& text, TextHAlignment hAlignment,
                            int maxLineWidth)
{
    auto* label = new (std::nothrow) Label(hAlignment);
    if (label == nullptr || !FileUtils::getInstance()->isFileExist(config.fontFilePath) ||
        !label->setTTFConfig(config))
        return autoreleaseIfInitialised(label, false);
    // This takes effect because the box width is still the zero that reset() left; setMaxLineWidth
    // ignores its argument once a box width is set.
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
    // The null test stands first in the && so that a failed allocation never reaches the setter.
    // No text is passed in, so the label stays empty until setString is called.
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
    // Must follow reset(), which puts the alignment back to LEFT and TOP and would wipe out the
    // arguments.
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;
    if (_eventDispatcher == nullptr)
        return;
    // Both listeners capture a bare `this`, so the destructor has to remove them; a notice
    // arriving after that would otherwise call into a destroyed label.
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
        // Removing the children may have freed the letter sprites. The map has to be emptied
        // before releaseBatchNodes, which writes to each letter still in it.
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

// The path and size are the only config fields filled in. When setTTFConfig fails, the label has
// been through reset() as well, so box and text are set only after the font is in place.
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

// Returns the label to an empty system-font state. It is also the failure path of the font
// setters, so a font that cannot be loaded costs the label its text, box, alignment and children,
// not just its old font. The language and the progress of the letter reveal are not touched here.
void Label::reset()
{
    releaseTextSprites();
    Node::removeAllChildren(true);
    _underlineNode = nullptr;
    if (_reusedLetter != nullptr) {
        _reusedLetter->release();
        _reusedLetter = nullptr;
    }
    // Cleared after the children go and before releaseBatchNodes, for the same reason as in the
    // destructor: the map must not hold pointers to letters that may be freed.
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
        // A false result means the cache does not hold this atlas, so the label has to give up its
        // reference itself.
        if (!FontAtlasCache::releaseFontAtlas(_fontAtlas))
            _fontAtlas->autorelease();
    }
    // For a purged atlas this is the whole job: onFontAtlasPurged has already given up the
    // reference, and doing so again would take one that belongs to somebody else.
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
    // The reused letter is not in the map, so it has to be detached separately before the nodes
    // are released.
    if (_reusedLetter != nullptr)
        _reusedLetter->setBatchNode(nullptr);
    for (SpriteBatchNode* batch : _batchNodes)
        batch->release();
    _batchNodes.clear();
}

// Swaps the atlas and the shader flags. Callers set _labelType first, because the end of this
// method decides by it whether to rebuild the shader. A null atlas drops the current one, and does
// nothing if there is none.
void Label::setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled, bool useA8Shader)
{
    if (atlas != nullptr) {
        _systemFontDirty = false;
        // With the same live atlas no second reference is taken, which keeps one retain matched to
        // one giveBackAtlas. The flags and the layout are left alone too. A purged atlas does not
        // count as the same, since its reference is gone.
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
    // One sprite is made at the first atlas and kept across later font changes; reset() or the
    // destructor releases it. Its anchor is the top left corner.
    if (_reusedLetter == nullptr) {
        _reusedLetter = Sprite::create();
        if (_reusedLetter != nullptr) {
            _reusedLetter->setOpacityModifyRGB(_isOpacityModifyRGB);
            _reusedLetter->retain();
            _reusedLetter->setAnchorPoint(Vec2(0.0f, 1.0f));
        }
    }
    if (_fontAtlas != nullptr) {
        // The atlas's line height replaces any value given to setLineHeight, so a custom height
        // has to be set after the font, or put back as onFontAtlasReset does.
        _lineHeight = _fontAtlas->getLineHeight();
        markContentDirty();
        _systemFontDirty = false;
    }
    _useDistanceField = distanceFieldEnabled;
    _useA8Shader = useA8Shader;
    // TrueType labels are left out because applyTTFConfig settles the outline first and then
    // updates the shader itself; doing it here would use flags that are about to change.
    if (_labelType != LabelType::TTF) {
        _currLabelEffect = LabelEffect::NORMAL;
        updateShaderProgram();
    }
}

// Records the size as the base size before applying the config. applyTTFConfig leaves that value
// alone except on failure, where reset() sets it to zero.
bool Label::setTTFConfig(const TTFConfig& config)
{
    _baseFontSize = config.fontSize;
    return applyTTFConfig(config);
}

// The order matters: the type goes in before setFontAtlas reads it, the outline is settled before
// the shader is chosen, and the styles come last, on a label whose font is already set.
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
    // An outline overrules the distance field. With outlineSize 2 and distanceFieldEnabled true,
    // the atlas is still fetched with the config as passed, but the stored copy and both shader
    // flags end up false and the effect is OUTLINE.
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

// Only switches styles on: one that the config leaves out stays as it was. The tests on the
// current state keep bold, underline and strikethrough from being enabled twice when a config is
// applied again.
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
    // A size of zero asks for the font's own size, brought to the director's scale: an original
    // size of 32 at a content scale factor of 2 gives 16. A positive size is taken as it is, and a
    // negative one leaves _bmFontSize unchanged.
    if (std::fabs(fontSize) < std::numeric_limits<float>::epsilon() && font != nullptr)
        _bmFontSize = static_cast<float>(font->getOriginalFontSize()) /
                      Director::getInstance()->getContentScaleFactor();
    else if (fontSize > 0.0f)
        _bmFontSize = fontSize;
    _bmFontPath = path;
    // Set before setFontAtlas, which for a type other than TTF puts the effect back to NORMAL and
    // updates the shader.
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
    // A null texture is handled like an atlas that could not be made: the label is reset and false
    // returned, without asking the cache.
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

// Turns the label into a system-font one, but only when the name differs from the one held; the
// same name leaves even the label type alone. The sprite is rebuilt later, by whichever call finds
// _systemFontDirty set.
void Label::setSystemFontName(const std::string& name)
{
    if (name == _systemFont)
        return;
    _systemFont = name;
    _labelType = LabelType::SYSTEM_FONT;
    _systemFontDirty = true;
    SceneChanges::note();
}

void Label::setSystemFontSize(float size)
{
    if (size == _systemFontSize)
        return;
    _systemFontSize = size;
    // The base size follows, so a later return to it in SHRINK mode uses this size and not that of
    // an earlier font.
    _baseFontSize = size;
    _labelType = LabelType::SYSTEM_FONT;
    _systemFontDirty = true;
    SceneChanges::note();
}

// --- text and box ---

void Label::setString(const std::string& text)
{
    if (text == _utf8Text)
        return;
    _utf8Text = text;
    markContentDirty();
    // The UTF-32 copy is what the letter reveal and getStringLength count in, so both texts must
    // change together.
    StringUtils::utf8ToUtf32(text, _utf32Text);
}

// In RESIZE_HEIGHT mode the height is dropped before the comparison: 200 by 80 is stored as 200 by
// 0, and a second call with 200 by 120 then counts as no change.
void Label::setDimensions(float width, float height)
{
    if (_overflow == Overflow::RESIZE_HEIGHT)
        height = 0.0f;
    if (height == _labelDimensions.height && width == _labelDimensions.width)
        return;
    _labelDimensions = Size(width, height);
    // The box width doubles as the line limit, which is why setMaxLineWidth does nothing while a
    // box width is set.
    _maxLineWidth = width;
    markContentDirty();
    // A new box in SHRINK mode starts again from the base size, provided one above zero was
    // recorded.
    if (_overflow == Overflow::SHRINK && _baseFontSize > 0.0f)
        restoreBaseFontSize();
}

void Label::setMaxLineWidth(float width)
{
    if (_labelDimensions.width == 0.0f && width != _maxLineWidth) {
        _maxLineWidth = width;
        markContentDirty();
    }
}

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    if (hAlignment == _hAlignment && vAlignment == _vAlignment)
        return;
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;
    markContentDirty();
}

void Label::setLanguage(const std::string& language)
{
    if (language != _language) {
        _language = language;
        markContentDirty();
    }
}

void Label::setLineBreakWithoutSpaces(bool breakWithoutSpaces)
{
    if (breakWithoutSpaces != _lineBreakWithoutSpaces) {
        _lineBreakWithoutSpaces = breakWithoutSpaces;
        markContentDirty();
    }
}

void Label::setLineHeight(float height)
{
    if (height != _lineHeight) {
        _lineHeight = height;
        markContentDirty();
    }
}

int Label::getStringNumLines()
{
    // The stored count belongs to the last layout, so pending changes are worked in first;
    // otherwise the answer would describe the previous text.
    if (_contentDirty || _systemFontDirty)
        updateContent();
    return _numberOfLines;
}

// The reference is to the label's own vector, which a rebuild clears and refills. Copy it if it
// must outlast a change of text or font.
const std::vector<int>& Label::getLineStarts()
{
    if (_contentDirty || _systemFontDirty)
        updateContent();
    return _lineStarts;
}

int Label::getStringLength()
{
    // Counts code points, not bytes: a single precomposed "é" counts 1 although it takes two bytes
    // in UTF-8. No layout is needed, as setString keeps this copy current.
    return static_cast<int>(_utf32Text.size());
}

// --- system font ---

FontDefinition Label::getSystemFontDefinition() const
{
    FontDefinition definition;
    definition.fontName = _systemFont;
    if (_fontAtlas != nullptr && _labelType == LabelType::TTF)
        definition.fontName = baseName(_fontConfig.fontFilePath);
    // The fraction is cut off, not rounded: 12.8 becomes 12.
    definition.fontSize = static_cast<int>(_systemFontSize);
    definition.hAlignment = _hAlignment;
    definition.vAlignment = _vAlignment;
    // With a box both widths are equal. With only a line limit the box width is 0, so a limit of
    // 200 gives max(0, 200) = 200 and the text still wraps.
    definition.dimensions = Size(std::max(_labelDimensions.width, _maxLineWidth), _labelDimensions.height);
    definition.fillColor = Color3B(_textColor.r, _textColor.g, _textColor.b);
    definition.fillAlpha = _textColor.a;
    // The shadow is a sprite of its own, made by createShadowSprite, so it is kept out of the
    // text's texture.
    definition.shadow.enabled = false;
    definition.wrapEnabled = _enableWrap;
    definition.overflow = static_cast<int>(_overflow);
    definition.language = _language;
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

// Gives the part of the text the reveal has reached, counted in code points: "Hello" with a count
// of 2 gives "He". A count of zero or less gives an empty string.
std::string Label::revealedText() const
{
    if (_allLettersShown || _revealedCount >= static_cast<int>(_utf32Text.size()))
        return _utf8Text;
    std::string text;
    if (_revealedCount <= 0)
        return text;
    const auto count = static_cast<std::size_t>(_revealedCount);
    // From here on the count lies between 1 and the length minus 1, so both the last shown letter
    // and the one after it can be indexed below.
    std::u32string shown = _utf32Text.substr(0, count);
    // An Arabic word cut short keeps the joined forms it has whole: a joiner holds its last
    // letter reaching for the next, so letters do not change shape, or sit lower, as they come.
    if (StringUtils::isArabicUnicode(_utf32Text[count - 1]) && StringUtils::isArabicUnicode(_utf32Text[count]))
        shown += U'\u200D';
    StringUtils::utf32ToUtf8(shown, text);
    return text;
}

Sprite* Label::spriteForText(const std::string& text, const FontDefinition& definition)
{
    auto* texture = new (std::nothrow) Texture2D();
    if (texture == nullptr)
        return nullptr;
    Sprite* sprite = texture->initWithString(text.c_str(), definition) ? Sprite::createWithTexture(texture) : nullptr;
    // Gives up the reference from `new` whether or not the text could be rendered; after success
    // the texture lives on through the sprite. The sprite itself is not retained here, so a caller
    // that keeps it must do that.
    texture->release();
    return sprite;
}

void Label::dressSprite(Sprite* sprite)
{
    // The blend function is passed on only once it has been marked as changed; until then the
    // sprite keeps its own.
    if (_blendFuncDirty)
        sprite->setBlendFunc(_blendFunc);
    sprite->setCameraMask(_cameraMask, true);
    sprite->setGlobalZOrder(_globalZOrder);
    // With the anchor at the bottom left corner, text and shadow share an origin and the shadow's
    // position is exactly its offset.
    sprite->setAnchorPoint(Vec2::ZERO);
}

// The caller must have released the earlier sprite, as the pointer is simply overwritten. If the
// text cannot be rendered, the label ends with no lines and zero size.
void Label::createTextSprite(const FontDefinition& definition)
{
    _labelType = LabelType::SYSTEM_FONT;
    _textSprite = spriteForText(revealedText(), definition);
    _lineStarts.clear();
    if (_textSprite == nullptr) {
        _numberOfLines = 0;
        Node::setContentSize(Size::ZERO);
        return;
    }
    _lineStarts = _textSprite->getTexture()->getTextLineStarts();
    _numberOfLines = static_cast<int>(_lineStarts.size());
    dressSprite(_textSprite);
    Node::setContentSize(_textSprite->getContentSize());
    _textSprite->retain();
    // The sprite is held by a reference and not added as a child here, so the label's colour and
    // opacity have to be handed to it explicitly.
    _textSprite->applyParentColor(_effectiveColor);
    _textSprite->applyParentOpacity(_effectiveOpacity);
}

void Label::createShadowSprite(const FontDefinition& definition)
{
    Sprite* sprite = nullptr;
    // The text's texture can serve for the shadow only when both would have the same pixels: no
    // stroke, the same fill colour and the same alpha. This saves rendering the string a second
    // time, and needs createTextSprite to have run first.
    if (_textSprite != nullptr && !definition.stroke.enabled && definition.fillColor == _shadowColor3B &&
        definition.fillAlpha == _shadowOpacity) {
        sprite = Sprite::createWithTexture(_textSprite->getTexture());
    } else {
        FontDefinition shadow = definition;
        shadow.fillColor = _shadowColor3B;
        // An outlined text casts an outlined shadow, since the stroke setting is copied along;
        // fill and stroke both take the shadow's colour and opacity to make one even shape.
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

// Shows at most one more letter a call. After the last letter its delay still has to run out
// before a further call sets _allLettersShown and ends the work.
void Label::update(float dt)
{
    Node::update(dt);
    if (_allLettersShown)
        return;
    _revealTimer -= dt;
    if (_revealTimer > 0.0f)
        return;
    SceneChanges::note();
    const int length = static_cast<int>(_utf32Text.size());
    if (_revealedCount < length) {
        const int k = std::min(length - 1, std::max(_revealedCount, 0));
        _revealedCount = k + 1;
        // Added to the timer, not assigned, so a late frame is made up for: from 0.010, a dt of
        // 0.033 leaves -0.023, and a Latin letter's 0.016 brings it to -0.007, so the next call
        // shows another letter.
        _revealTimer += getRevealDelay(_utf32Text[static_cast<std::size_t>(k)]);
    } else {
        _allLettersShown = true;
    }
    // Without letter records the text is one texture and has to be rendered again to show more of
    // it. Labels with records only need their quads updated.
    if (_lettersInfo.empty()) {
        updateContent();
    } else {
        updateQuads();
        onColorChanged();
    }
}

// The flag and the count are set before updateContent, so that a system-font label is rebuilt from
// an empty revealedText and does not flash the whole text first.
void Label::beginLetterReveal()
{
    _allLettersShown = false;
    _revealedCount = 0;
    SceneChanges::note();
    updateContent();
    updateQuads();
    onColorChanged();
}

void Label::showAllLetters()
{
    _allLettersShown = true;
    SceneChanges::note();
    updateQuads();
    onColorChanged();
    // A system-font label holds its text in one texture, which must be drawn again whole.
    if (_lettersInfo.empty())
        markContentDirty();
}

// Goes by the count alone, so it is true as soon as the last letter is counted, one step before
// update() sets _allLettersShown, and also for an empty text.
bool Label::isRevealComplete() const
{
    return _revealedCount >= static_cast<int>(_utf32Text.size());
}

// --- Node overrides ---

std::string Label::getDescription() const
{
    char head[50];
    // The fixed part takes 26 characters and a 32-bit tag at most 11, so the head fits in 50 bytes
    // with its terminator. The text can have any length and is therefore appended outside the
    // buffer.
    std::snprintf(head, sizeof head, "<Label | Tag = %d, Label = >", _tag);
    return std::string(head) + _utf8Text;
}

void Label::setGlobalZOrder(float globalZOrder)
{
    Node::setGlobalZOrder(globalZOrder);
    // Lines left at another global z would be drawn apart from their text.
    if (_underlineNode != nullptr)
        _underlineNode->setGlobalZOrder(globalZOrder);
    // The text and shadow sprites are held as separate references, so the new order is passed to
    // them here.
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

// A const getter that may do a full rebuild: pending changes have to be worked in before the size
// is known, so sprites and line data fetched earlier may be replaced by this call.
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

const Mat4& Label::getTransformToParent() const
{
    // Node's transform depends on the content size through the anchor point, so the size must be
    // current first; the call is made for that effect alone.
    getContentSize();
    return Node::getTransformToParent();
}

void Label::removeChild(Node* child, bool cleanup)
{
    if (child != nullptr && child == _underlineNode)
        _underlineNode = nullptr;
    Node::removeChild(child, cleanup);
    // The child may already be freed here, so its pointer is only compared and not followed. The
    // loop stops after the erase because that makes the iterator invalid.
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
    // The letters were children too, so the map and the underline pointer would be left pointing
    // at sprites that may no longer exist.
    _letters.clear();
}

// --- font-atlas purge and reset ---

void Label::onFontAtlasPurged(FontAtlas* atlas)
{
    // The notice reaches every listening label, so those using another atlas, another font type or
    // an atlas already given up ignore it.
    if (_fontAtlas == nullptr || _atlasPurged || _labelType != LabelType::TTF || atlas != _fontAtlas)
        return;
    for (auto& [index, letter] : _letters)
        letter->setTexture(nullptr);
    releaseBatchNodes();
    _batchCommands.clear();
    if (!FontAtlasCache::releaseFontAtlas(_fontAtlas))
        _fontAtlas->autorelease();
    // The pointer is kept although the reference is gone, so that onFontAtlasReset can recognise
    // the atlas. This flag tells giveBackAtlas and setFontAtlas that nothing is held any more.
    _atlasPurged = true;
}

void Label::onFontAtlasReset(FontAtlas* atlas)
{
    if (_fontAtlas == nullptr || _labelType != LabelType::TTF || atlas != _fontAtlas)
        return;
    if (!_atlasPurged)
        return;
    // Cleared by hand, since the purge already gave up the reference. With a null pointer
    // setFontAtlas takes the atlas it is given as new, even one at the same address.
    _fontAtlas = nullptr;
    _atlasPurged = false;
    // Saved because fetching the atlas again overwrites it: a label set to 40 whose font gives 32
    // would otherwise come back with its lines closer together.
    const float lineHeight = _lineHeight;
    if (!setTTFConfig(_fontConfig))
        return;
    if (_labelType != LabelType::SYSTEM_FONT && _lineHeight != lineHeight) {
        _lineHeight = lineHeight;
        markContentDirty();
    }
    // The indexes are collected first so that the walk over the map cannot be upset by anything
    // getLetter changes in it.
    std::vector<int> indexes;
    for (auto& [index, letter] : _letters)
        indexes.push_back(index);
    for (int index : indexes)
        getLetter(index);
}

} // namespace engine
