#include "engine/content/FontAtlas.h"

#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "engine/content/FontFreeType.h"
#include "engine/content/Texture2D.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/renderer/backend/Types.h"

namespace engine {

namespace {

constexpr int kPage = FontAtlas::kPageSize;
constexpr int kPlainPageBytes = kPage * kPage;
constexpr int kOutlinePageBytes = kPlainPageBytes * 2;
constexpr int kStagingBytes = kPlainPageBytes * 4;
const auto kInvalidIconv = reinterpret_cast<void*>(-1);

void retainTexture(Texture2D* texture)
{
    if (texture != nullptr) {
        texture->retain();
    }
}

void releaseTexture(Texture2D* texture)
{
    if (texture != nullptr) {
        texture->release();
    }
}

// Converts one character; the code stays the character itself when the converter refuses it.
uint32_t gb2312CodeOf(iconv_t converter, char32_t letter)
{
    if (letter <= 255 || converter == reinterpret_cast<iconv_t>(-1)) {
        return letter;
    }
    char32_t in = letter;
    char out[8] = {};
    char* inPtr = reinterpret_cast<char*>(&in);
    char* outPtr = out;
    size_t inLeft = sizeof(in);
    size_t outLeft = sizeof(out);
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    const size_t result = iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft);
    const size_t written = sizeof(out) - outLeft;
    if (result == static_cast<size_t>(-1) || inLeft != 0 || written == 0 || written > 2) {
        return letter;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(out);
    return written == 1 ? bytes[0] : (static_cast<uint32_t>(bytes[0]) << 8) | bytes[1];
}

} // namespace

FontAtlas::FontAtlas(Font* font) : _font(font)
{
    if (_font == nullptr) {
        return;
    }
    _font->retain();
    _fontFreeType = dynamic_cast<FontFreeType*>(font);
    if (_fontFreeType == nullptr) {
        return;
    }
    _lineHeight = static_cast<float>(_fontFreeType->getFontLineHeight());
    _fontAscender = _fontFreeType->getFontAscender();
    _letterEdgeExtend = 2;
    if (_fontFreeType->isDistanceFieldEnabled()) {
        _letterPadding += 2 * FontFreeType::kDistanceMapSpread;
    }
    if (_fontFreeType->getOutlineSize() > 0) {
        _lineHeight += 2 * _fontFreeType->getOutlineSize();
    }
}

FontAtlas::~FontAtlas()
{
    if (_fontFreeType != nullptr) {
        _fontFreeType->forgetAtlas(this);
    }
    releasePages();
    if (_iconv != nullptr && _iconv != kInvalidIconv) {
        iconv_close(static_cast<iconv_t>(_iconv));
    }
    if (_font != nullptr) {
        _font->release();
    }
}

bool FontAtlas::outlined() const
{
    return _fontFreeType != nullptr && _fontFreeType->getOutlineSize() > 0;
}

void FontAtlas::releasePages()
{
    for (auto& [page, texture] : _atlasTextures) {
        releaseTexture(texture);
    }
    _atlasTextures.clear();
}

Texture2D* FontAtlas::makePageTexture() const
{
    const bool rgba = outlined();
    const backend::PixelFormat format = rgba ? backend::PixelFormat::RGBA8888 : backend::PixelFormat::A8;
    const size_t bytes = rgba ? kStagingBytes : kPlainPageBytes;
    std::vector<uint8_t> zeros(bytes, 0);
    auto* texture = new (std::nothrow) Texture2D();
    if (texture != nullptr) {
        texture->initWithData(zeros.data(), bytes, format, format, kPage, kPage,
                              Size(kPage, kPage), false);
    }
    return texture;
}

void FontAtlas::initPages()
{
    _pageDataSize = outlined() ? kOutlinePageBytes : kPlainPageBytes;
    _pageDataSizeRGBA = outlined() ? kStagingBytes : 0;
    _pageDataRGBA.reset(outlined() ? new (std::nothrow) uint8_t[kStagingBytes]() : nullptr);
    _pageData.reset(new (std::nothrow) uint8_t[_pageDataSize]());
    Texture2D* texture = makePageTexture();
    if (texture != nullptr) {
        addTexture(texture, 0);
        releaseTexture(texture);
    }
}

void FontAtlas::addTexture(Texture2D* texture, int64_t page)
{
    retainTexture(texture);
    Texture2D*& slot = _atlasTextures[page];
    releaseTexture(slot);
    slot = texture;
}

Texture2D* FontAtlas::getTexture(int64_t page)
{
    auto it = _atlasTextures.find(page);
    return it == _atlasTextures.end() ? nullptr : it->second;
}

bool FontAtlas::getLetterDefinition(char32_t letter, FontLetterDefinition& out) const
{
    auto it = _letterDefinitions.find(letter);
    if (it == _letterDefinitions.end()) {
        return false;
    }
    out = it->second;
    return out.valid;
}

void FontAtlas::addLetterDefinition(char32_t letter, const FontLetterDefinition& definition)
{
    _letterDefinitions[letter] = definition;
}

void FontAtlas::scaleLetterDefinitions(float factor)
{
    for (auto& [letter, definition] : _letterDefinitions) {
        definition.width *= factor;
        definition.height *= factor;
        definition.offsetX *= factor;
        definition.offsetY *= factor;
        definition.xAdvance = static_cast<int32_t>(static_cast<float>(definition.xAdvance) * factor);
    }
}

std::string FontAtlas::getFontName() const
{
    if (_fontFreeType == nullptr) {
        return {};
    }
    const std::string& name = _fontFreeType->getFontName();
    size_t cut = name.rfind('/');
    if (cut == std::string::npos) {
        cut = name.rfind('\\');
    }
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

std::vector<uint32_t> FontAtlas::gb2312CodesFor(const std::u32string& letters)
{
    if (_iconv == nullptr) {
        iconv_t converter = iconv_open("GBK//TRANSLIT", "UTF-32LE");
        _iconv = converter == reinterpret_cast<iconv_t>(-1) ? kInvalidIconv : static_cast<void*>(converter);
    }
    std::vector<uint32_t> codes;
    codes.reserve(letters.size());
    for (char32_t letter : letters) {
        codes.push_back(gb2312CodeOf(static_cast<iconv_t>(_iconv), letter));
    }
    return codes;
}

std::vector<std::pair<char32_t, uint32_t>> FontAtlas::collectNewCharacters(const std::u32string& text)
{
    std::u32string fresh;
    for (char32_t letter : text) {
        if (_letterDefinitions.count(letter) == 0 && fresh.find(letter) == std::u32string::npos) {
            fresh.push_back(letter);
        }
    }
    std::vector<std::pair<char32_t, uint32_t>> codes;
    switch (_fontFreeType->getEncoding()) {
    case FontFreeType::Encoding::UNICODE:
        for (char32_t letter : fresh) {
            codes.emplace_back(letter, letter);
        }
        break;
    case FontFreeType::Encoding::GB2312: {
        const std::vector<uint32_t> converted = gb2312CodesFor(fresh);
        for (size_t i = 0; i < fresh.size(); ++i) {
            codes.emplace_back(fresh[i], converted[i]);
        }
        break;
    }
    case FontFreeType::Encoding::OTHER:
        break;
    }
    return codes;
}

bool FontAtlas::prepareLetterDefinitions(const std::u32string& text)
{
    if (_fontFreeType == nullptr) {
        return false;
    }
    if (!_pageData) {
        initPages();
    }
    const auto codes = collectNewCharacters(text);
    if (codes.empty() || !_pageData) {
        return false;
    }
    const backend::PixelFormat format = outlined() ? backend::PixelFormat::AI88 : backend::PixelFormat::A8;
    int startRow = static_cast<int>(_pageOriginY);
    for (const auto& [letter, code] : codes) {
        addGlyph(letter, code, format, startRow);
    }
    uploadPageRows(format, startRow);
    return true;
}

void FontAtlas::addGlyph(char32_t letter, uint32_t code, backend::PixelFormat format, int& startRow)
{
    FontFreeType::GlyphBitmap glyph;
    const bool loaded = _fontFreeType->getGlyphBitmap(code, glyph);
    FontLetterDefinition definition;
    definition.xAdvance = glyph.advance;
    if (!loaded || glyph.data == nullptr || glyph.width < 1 || glyph.height < 1) {
        definition.valid = glyph.advance != 0;
        _pageOriginX += 1;
        _letterDefinitions[letter] = definition;
        return;
    }
    const int extra = _letterPadding + _letterEdgeExtend;
    const int halfPadding = _letterPadding / 2;
    const int halfExtend = _letterEdgeExtend / 2;
    // The box holds the whole rendered bitmap even where it is wider or taller than the
    // metrics claim, so the glyph never spills into its neighbours or off the page.
    const float boxWidth = std::max(glyph.rect.size.width, static_cast<float>(glyph.width)) + extra;
    const float boxHeight = std::max(glyph.rect.size.height, static_cast<float>(glyph.height)) + extra;
    definition.valid = true;
    definition.width = boxWidth;
    definition.height = boxHeight;
    definition.offsetX = glyph.rect.origin.x - halfPadding - halfExtend;
    definition.offsetY = static_cast<float>(_fontAscender) + glyph.rect.origin.y - halfPadding - halfExtend;

    placeBox(boxWidth, boxHeight, format, startRow);
    _fontFreeType->copyGlyphToPage(_pageData.get(), halfExtend + static_cast<int>(_pageOriginX),
                                   halfExtend + static_cast<int>(_pageOriginY), glyph);

    const float scale = Font::contentScaleFactor();
    definition.textureId = _currentPage;
    definition.u = _pageOriginX / scale;
    definition.v = _pageOriginY / scale;
    definition.width /= scale;
    definition.height /= scale;
    _pageOriginX += boxWidth + 1;
    _letterDefinitions[letter] = definition;
}

void FontAtlas::placeBox(float boxWidth, float boxHeight, backend::PixelFormat format, int& startRow)
{
    const int extra = _letterPadding + _letterEdgeExtend;
    bool closePage = false;
    if (_pageOriginX + boxWidth > kPage) {
        _pageOriginY += static_cast<float>(_currentLineHeight);
        _currentLineHeight = 0;
        _pageOriginX = 0;
        closePage = _pageOriginY + _lineHeight + static_cast<float>(extra) >= kPage;
    }
    // A glyph taller than the room left below its shelf also starts a new page.
    closePage = closePage || (_pageOriginY > 0 && _pageOriginY + boxHeight > kPage);
    if (closePage) {
        startNewPage(format, startRow);
    }
    _currentLineHeight = std::max(_currentLineHeight, static_cast<int>(boxHeight));
}

void FontAtlas::startNewPage(backend::PixelFormat format, int& startRow)
{
    uploadPageRows(format, startRow);
    _pageOriginX = 0;
    _pageOriginY = 0;
    _currentLineHeight = 0;
    std::memset(_pageData.get(), 0, _pageDataSize);
    ++_currentPage;
    Texture2D* texture = makePageTexture();
    if (texture != nullptr) {
        if (_antialiasEnabled) {
            texture->setAntiAliasTexParameters();
        } else {
            texture->setAliasTexParameters();
        }
    }
    if (texture != nullptr) {
        addTexture(texture, _currentPage);
        releaseTexture(texture);
    }
    startRow = 0;
}

void FontAtlas::uploadPageRows(backend::PixelFormat format, int startRow)
{
    const int rows = std::min(static_cast<int>(_pageOriginY) - startRow + _currentLineHeight, kPage - startRow);
    if (rows < 1 || startRow < 0) {
        return;
    }
    if (format == backend::PixelFormat::AI88 && _pageDataRGBA) {
        uint8_t* rgba = _pageDataRGBA.get();
        const uint8_t* source = _pageData.get() + static_cast<size_t>(startRow) * kPage * 2;
        std::memset(rgba, 0, static_cast<size_t>(rows) * kPage * 4);
        for (int k = 0; k < rows * kPage; ++k) {
            rgba[4 * k] = source[2 * k];
            rgba[4 * k + 3] = source[2 * k + 1];
        }
        uploadRows(_currentPage, backend::PixelFormat::RGBA8888, rgba, startRow, rows);
    } else {
        uploadRows(_currentPage, backend::PixelFormat::A8, _pageData.get() + static_cast<size_t>(startRow) * kPage,
                   startRow, rows);
    }
}

void FontAtlas::uploadRows(int64_t page, backend::PixelFormat format, const uint8_t* bytes, int startRow, int rows)
{
    if (Texture2D* texture = getTexture(page)) {
        texture->updateWithData(const_cast<uint8_t*>(bytes), 0, startRow, kPage, rows);
    }
}

void FontAtlas::reset()
{
    releasePages();
    _currentLineHeight = 0;
    _currentPage = 0;
    _pageOriginX = 0;
    _pageOriginY = 0;
    _letterDefinitions.clear();
    initPages();
}

void FontAtlas::purgeTextures()
{
    if (_fontFreeType == nullptr) {
        return;
    }
    reset();
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (dispatcher != nullptr) {
        dispatcher->dispatchCustomEvent(kEventPurge, this);
        dispatcher->dispatchCustomEvent(kEventReset, this);
    }
}

} // namespace engine
