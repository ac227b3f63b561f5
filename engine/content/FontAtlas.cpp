/*
 * Renders the characters a text needs into 512 x 512 page textures and records where each glyph
 * lies. prepareLetterDefinitions drops the characters already known, maps the rest to glyph codes
 * and gives each to addGlyph, which picks a place and copies the bitmap into a band of pixels in
 * memory. The band goes to the page texture when its shelf is full, when a new page starts or when
 * the call ends. The pen position, shelf height and page number outlive the call, so the next text
 * continues on the same shelf.
 */
#include "engine/content/FontAtlas.h"

#include <iconv.h>

#include <algorithm>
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
// Marks a converter that failed to open; null means it has not been tried yet.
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
    // Resets the conversion state, so a letter that failed earlier cannot affect this one.
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    const size_t result = iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft);
    const size_t written = sizeof(out) - outLeft;
    // Transliteration can give several characters; anything longer than one two-byte code counts
    // as a refusal.
    if (result == static_cast<size_t>(-1) || inLeft != 0 || written == 0 || written > 2) {
        return letter;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(out);
    // U+4E2D converts to the bytes D6 D0 and gives 0xD6D0.
    return written == 1 ? bytes[0] : (static_cast<uint32_t>(bytes[0]) << 8) | bytes[1];
}

} // namespace

FontAtlas::FontAtlas(Font* font) : _font(font)
{
    if (_font == nullptr) {
        return;
    }
    _font->retain();
    // Other kinds of font leave this null: their line height stays 0 until setLineHeight, and
    // prepareLetterDefinitions returns at once for them.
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
    // Needs the font alive: _fontFreeType is the same object as _font, whose reference is given up
    // last.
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

int FontAtlas::bytesPerPixel() const
{
    return _fontFreeType != nullptr ? _fontFreeType->bytesPerPixel() : 1;
}

backend::PixelFormat FontAtlas::pageFormat() const
{
    return bytesPerPixel() == 2 ? backend::PixelFormat::AI88 : backend::PixelFormat::A8;
}

void FontAtlas::releasePages()
{
    for (auto& [page, texture] : _atlasTextures) {
        releaseTexture(texture);
    }
    _atlasTextures.clear();
}

// The texture comes back with its creation reference, which the caller gives up once addTexture
// has taken its own. Zeroed pixels keep the gaps between glyphs empty.
Texture2D* FontAtlas::makePageTexture() const
{
    const backend::PixelFormat format = pageFormat();
    const size_t bytes = static_cast<size_t>(kPage) * kPage * bytesPerPixel();
    const std::vector<uint8_t> zeros(bytes, 0);
    auto* texture = new (std::nothrow) Texture2D();
    if (texture != nullptr) {
        texture->initWithData(zeros.data(), bytes, format, format, kPage, kPage,
                              Size(kPage, kPage), false);
    }
    return texture;
}

void FontAtlas::initPages()
{
    Texture2D* texture = makePageTexture();
    if (texture != nullptr) {
        addTexture(texture, 0);
        releaseTexture(texture);
    }
}

void FontAtlas::addTexture(Texture2D* texture, int64_t page)
{
    // Retained before the old one is released, so that setting a page to the texture it already
    // holds cannot destroy it.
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
        // The advance stays whole and is cut towards zero: 7 scaled by 0.5 gives 3. Page positions
        // are left as they are.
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
    // Opened on first need and kept until destruction; a failure is remembered too, so it is not
    // retried for each text.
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
        // The second test drops repeats inside the text: with no letter known yet, "abca" leaves
        // a, b and c.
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
    if (_atlasTextures.empty()) {
        initPages();
    }
    const auto codes = collectNewCharacters(text);
    if (codes.empty()) {
        return false;
    }
    // Lives for one call. A later call opens its band at the pen, right of the glyphs uploaded
    // before, so it cannot overwrite them.
    ShelfBand band;
    for (const auto& [letter, code] : codes) {
        addGlyph(letter, code, band);
    }
    uploadBand(band);
    return true;
}

void FontAtlas::addGlyph(char32_t letter, uint32_t code, ShelfBand& band)
{
    FontFreeType::GlyphBitmap glyph;
    const bool loaded = _fontFreeType->getGlyphBitmap(code, glyph);
    FontLetterDefinition definition;
    definition.xAdvance = glyph.advance;
    if (!loaded || glyph.data == nullptr || glyph.width < 1 || glyph.height < 1) {
        // A space has an advance but no pixels, so it is valid without a place on a page. Even a
        // failed glyph gets a definition, which stops it from being tried again for every text.
        definition.valid = glyph.advance != 0;
        _pageOriginX += 1;
        _letterDefinitions[letter] = definition;
        return;
    }
    // Without a distance field extra is 2: a 10 x 12 bitmap gets a 12 x 14 box, and the offsets
    // move back by 1 so the glyph itself stays in place.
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

    // Must come first, since it may move the pen to a new shelf or page; the band, the copy target
    // and the texture id below all follow from it.
    placeBox(boxWidth, boxHeight, band);
    extendBand(band);
    _fontFreeType->copyGlyph(band.pixels.data(), kPage - band.left, band.rows,
                             halfExtend + static_cast<int>(_pageOriginX) - band.left,
                             halfExtend + static_cast<int>(_pageOriginY) - band.top, glyph);

    const float scale = Font::contentScaleFactor();
    definition.textureId = _currentPage;
    // Stored divided by the content scale factor: pen 100 at scale 2 gives 50. The pen itself
    // moves in pixels, so it advances by boxWidth and not by the scaled width.
    definition.u = _pageOriginX / scale;
    definition.v = _pageOriginY / scale;
    definition.width /= scale;
    definition.height /= scale;
    _pageOriginX += boxWidth + 1;
    _letterDefinitions[letter] = definition;
}

void FontAtlas::placeBox(float boxWidth, float boxHeight, ShelfBand& band)
{
    const int extra = _letterPadding + _letterEdgeExtend;
    bool closePage = false;
    if (_pageOriginX + boxWidth > kPage) {
        // Uploaded while the band still matches the page; it is then empty, so extendBand opens
        // the next one at the new pen.
        uploadBand(band);
        _pageOriginY += static_cast<float>(_currentLineHeight);
        _currentLineHeight = 0;
        _pageOriginX = 0;
        // Closes the page early when a normal line no longer fits: at height 480 with line height
        // 30 and extra 2, the sum of 512 reaches the limit.
        closePage = _pageOriginY + _lineHeight + static_cast<float>(extra) >= kPage;
    }
    // A glyph taller than the room left below its shelf also starts a new page.
    closePage = closePage || (_pageOriginY > 0 && _pageOriginY + boxHeight > kPage);
    // At height 400 a box of 120 would end at 520, so it moves on. The height test is off at the
    // top of a page, where a new page would give no more room.
    if (closePage) {
        startNewPage(band);
    }
    _currentLineHeight = std::max(_currentLineHeight, static_cast<int>(boxHeight));
}

void FontAtlas::extendBand(ShelfBand& band) const
{
    if (band.pixels.empty()) {
        band.left = static_cast<int>(_pageOriginX);
        band.top = static_cast<int>(_pageOriginY);
        band.rows = 0;
    }
    // Every glyph box lies inside its shelf; a box taller than the page is cut at its bottom.
    const int rows = std::min(_currentLineHeight, kPage - band.top);
    if (rows > band.rows) {
        band.rows = rows;
        // Row length is fixed while the band is open, so added rows go at the end and the glyphs
        // already copied keep their place.
        band.pixels.resize(static_cast<size_t>(kPage - band.left) * rows * bytesPerPixel(), 0);
    }
}

void FontAtlas::uploadBand(ShelfBand& band)
{
    if (!band.pixels.empty()) {
        uploadRegion(_currentPage, pageFormat(), band.pixels.data(), band.left, band.top, kPage - band.left,
                     band.rows);
    }
    band.pixels.clear();
}

void FontAtlas::startNewPage(ShelfBand& band)
{
    // Before the page number goes up, because uploadBand writes to _currentPage.
    uploadBand(band);
    _pageOriginX = 0;
    _pageOriginY = 0;
    _currentLineHeight = 0;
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
}

void FontAtlas::uploadRegion(int64_t page, backend::PixelFormat, const uint8_t* bytes, int x, int y, int width,
                             int height)
{
    // Pixels for a page whose texture could not be made are dropped.
    if (Texture2D* texture = getTexture(page)) {
        texture->updateWithData(const_cast<uint8_t*>(bytes), x, y, width, height);
    }
}

void FontAtlas::reset()
{
    releasePages();
    _currentLineHeight = 0;
    _currentPage = 0;
    _pageOriginX = 0;
    _pageOriginY = 0;
    // The definitions point into the released pages, so both must go together.
    _letterDefinitions.clear();
    initPages();
}

void FontAtlas::purgeTextures()
{
    if (_fontFreeType == nullptr) {
        return;
    }
    // Comes before the events, so a listener that asks for letters at once fills the new pages.
    reset();
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (dispatcher != nullptr) {
        dispatcher->dispatchCustomEvent(kEventPurge, this);
        dispatcher->dispatchCustomEvent(kEventReset, this);
    }
}

} // namespace engine
