// Label: rebuilding the content, breaking lines and placing letters, the letter sprites, and
// fitting the text to its box.
#include "engine/content/Label.h"

#include <algorithm>
#include <cmath>

#include "engine/base/LineBreaks.h"
#include "engine/base/StringUtils.h"
#include "engine/content/FontAtlas.h"
#include "engine/content/FontDefinition.h"
#include "engine/content/FontFNT.h"
#include "engine/content/FontFreeType.h"
#include "engine/content/FontLetterDefinition.h"
#include "engine/content/LabelLetter.h"
#include "engine/content/Sprite.h"
#include "engine/content/SpriteBatchNode.h"
#include "engine/content/Texture2D.h"
#include "engine/content/TextureAtlas.h"
#include "engine/content/DirectorShortcuts.h"
#include "engine/core/Director.h"

namespace engine {

namespace {

// Sizes closer to zero than this count as zero.
constexpr float kEpsilon = 1.1920929e-7f;
// Starting quad capacity of each new batch node; alignText reserves more when a single page holds
// all the text.
constexpr int kBatchCapacity = 29;

} // namespace

// --- rebuild ---

void Label::updateContent()
{
    // A pending switch to a system font first drops what was built on the atlas, the batch nodes,
    // their commands and the reused letter, and only then gives the atlas back, because the
    // batches draw with its pages.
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
            // Layout works on code points, so indices into _lettersInfo, _lineStarts and
            // _horizontalKernings count UTF-32 units, not bytes. The kerning table may be null;
            // layToken then uses zero.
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
    // alignText returns false when a letter under Overflow::SHRINK sticks out of the box. The
    // content then stays dirty, so a later caller that checks the flag, such as getLetter, lays it
    // out again.
    if (finished)
        _contentDirty = false;
}

// Font pixels per unit of the bitmap font's own design size: size 16 at content scale 2 with an
// original size of 32 gives 16 * 2 / 32 = 1. It stays 1 for other label types or an unknown
// original size, so layout code can multiply by it unconditionally.
float Label::updateBMFontScale()
{
    _bmfontScale = 1.0f;
    if (_labelType == LabelType::BITMAP_FONT && _bmFontSize > 0.0f && _fontAtlas != nullptr) {
        auto* font = dynamic_cast<FontFNT*>(_fontAtlas->getFont());
        if (font != nullptr && font->getOriginalFontSize() > 0)
            _bmfontScale = _bmFontSize * directorshortcuts::contentScale() / static_cast<float>(font->getOriginalFontSize());
    }
    return _bmfontScale;
}

// For a bitmap font label with a size set this is the ratio last stored by updateBMFontScale, so
// that must run first.
float Label::letterScale() const
{
    if (_labelType == LabelType::BITMAP_FONT && _bmFontSize > 0.0f)
        return _bmfontScale;
    return std::fabs(_bmFontSize) < kEpsilon ? 0.0f : 1.0f;
}

void Label::createBatchNodes()
{
    // Starts after the batches that exist, because preparing new letters can add pages to the
    // atlas. The position in _batchNodes must equal the page number, since a letter's textureId is
    // used as the index.
    for (std::size_t page = _batchNodes.size(); page < _fontAtlas->getPageCount(); ++page) {
        Texture2D* texture = _fontAtlas->getTexture(static_cast<int64_t>(page));
        if (texture == nullptr)
            break;  // the pages must be numbered densely from 0
        SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, kBatchCapacity);
        if (batch == nullptr)
            break;
        // Opacity handling and blending are label-wide, so the last page created here decides
        // them.
        _isOpacityModifyRGB = texture->hasPremultipliedAlpha();
        _blendFunc = batch->getBlendFunc();
        batch->setAnchorPoint(Vec2(0.0f, 1.0f));
        batch->setPosition(Vec2::ZERO);
        // _batchNodes holds plain pointers, so this reference is what keeps the batch alive.
        batch->retain();
        _batchNodes.push_back(batch);
    }
}

// Runs the whole layout in a fixed order: glyphs, batches, wrapping, line offsets, quads, then
// letter sprites. It returns false only when updateQuads gives up; having nothing to draw counts
// as success.
bool Label::alignText()
{
    // Old entries stay in _lettersInfo, so a length of 0 is what tells readers that none of them
    // are current.
    if (_fontAtlas == nullptr || _utf32Text.empty()) {
        _lengthOfString = 0;
        _lineStarts.clear();
        for (SpriteBatchNode* batch : _batchNodes)
            batch->getTextureAtlas()->removeAllQuads();
        Node::setContentSize(Size::ZERO);
        return true;
    }
    // Must come before createBatchNodes, which only sees the pages that exist when it runs.
    _fontAtlas->prepareLetterDefinitions(_utf32Text);
    createBatchNodes();
    if (_batchNodes.empty())
        return true;
    // With one page every quad goes into the same atlas, so room for the whole text can be
    // reserved at once. With several pages the split is not known yet.
    if (_batchNodes.size() == 1)
        _batchNodes[0]->reserveCapacity(static_cast<int64_t>(_utf32Text.size()));
    if (_reusedLetter != nullptr)
        _reusedLetter->setBatchNode(_batchNodes[0]);
    _lengthOfString = 0;
    _textDesiredHeight = 0.0f;
    _linesWidth.clear();
    // Whole words are kept together only when there is a width to wrap to. wordTokenLength reads
    // _lineBreaks, so the opportunities are computed before wrapping starts.
    if (_maxLineWidth > 0.0f && !_lineBreakWithoutSpaces) {
        _lineBreaks = LineBreaks::opportunities(_utf32Text, LineBreaks::Unit::phrase, _language);
        wrapText(&Label::wordTokenLength);
    } else {
        wrapText(&Label::charTokenLength);
    }
    computeAlignmentOffset();
    if (!updateQuads())
        return false;
    // updateQuads has just handed out new atlas indices, and sprites given out earlier by
    // getLetter must take them over.
    updateLetterSprites();
    onColorChanged();
    return true;
}

// A no-break space (U+00A0) borrows the definition of the plain space. The text itself keeps the
// original character, so the search for line breaks still sees the difference. False means there
// is no definition for the character.
bool Label::letterDefinitionFor(char32_t c, FontLetterDefinition& out) const
{
    return _fontAtlas->getLetterDefinition(c == 0x00A0 ? U' ' : c, out);
}

// Each code point is a token of its own, so a line may break inside a word.
int Label::charTokenLength(const std::u32string&, int, int) const
{
    return 1;
}

// The piece up to the next place a line may break, its spaces at the end included (they hang
// past a line's end); a piece wider than a whole line is cut where LineBreaks cuts one.
int Label::wordTokenLength(const std::u32string& text, int start, int length) const
{
    if (length <= 0 || start >= length)
        return 0;
    int end = start + 1;
    // A true entry in _lineBreaks allows a break before that letter. In "go on" with a break
    // allowed at 3, the token from 0 is "go " and has length 3. A newline also ends the token,
    // because wrapText handles it separately.
    while (end < length && !_lineBreaks[static_cast<std::size_t>(end)] && text[static_cast<std::size_t>(end)] != U'\n')
        ++end;
    // Spaces at the end are left out of the width test, so "go " still fits where only "go" has
    // room.
    int shown = end;
    while (shown > start && StringUtils::isUnicodeSpace(text[static_cast<std::size_t>(shown - 1)]))
        --shown;
    const int fitting = fittingLetters(text, start, shown);
    if (fitting >= shown - start)
        return end - start;
    const std::u32string piece = text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    return static_cast<int>(
        LineBreaks::cutInside(piece, static_cast<std::size_t>(fitting), LineBreaks::Unit::phrase, _language));
}

// How many letters from start, up to end, fit on one line laid out from its beginning.
int Label::fittingLetters(const std::u32string& text, int start, int end) const
{
    const float csf = directorshortcuts::contentScale();
    float acc = 0.0f;
    FontLetterDefinition d;
    for (int i = start; i < end; ++i) {
        // A letter without a definition takes no width but still counts, because the result is a
        // number of code points.
        if (!letterDefinitionFor(text[static_cast<std::size_t>(i)], d))
            continue;
        if ((acc + d.offsetX * _bmfontScale) / csf + d.width * _bmfontScale > _maxLineWidth)
            return i - start;
        // The pen loses its fraction after each letter: an advance of 7.5 moves it to 7, 14 and
        // 21. Kerning between pairs is not counted here, so positions can differ slightly from
        // those layToken computes.
        acc = std::trunc(acc + static_cast<float>(d.xAdvance) * _bmfontScale + _additionalKerning);
    }
    return end - start;
}

// Fills the slot of one letter, growing the array when needed but never shrinking it. The atlas
// index stays -1 until placeLetterQuad stores a quad, and the valid flag is left for the caller to
// set.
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

// Keeps _lettersInfo aligned with the text for characters that are not drawn. Position and line
// keep whatever the slot held before, so readers must test valid first.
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
    // Right edge of the current line, trailing spaces included.
    float letterRight = 0.0f;
    // The first line starts at y 0 and lines run downwards into negative values, so highestY rises
    // above 0 only for glyphs that reach over the line's top.
    float highestY = 0.0f;
    float lowestY = 0.0f;
    // Width of the run of spaces that ends the current line; a visible letter that moves the pen
    // sets it back to 0.
    float whitespaceWidth = 0.0f;
    int lineIndex = 0;
    // False for the letter that follows a backspace (0x08). That letter is drawn at the pen
    // without moving it, so if the pen is at 10 both it and the next letter start from 10.
    bool nextChangeSize = true;
    float lineStep = 0.0f;
};

// Closes the current line and moves the pen to the start of the next. The caller supplies the
// width, because a wrapped line leaves out its trailing spaces while one ended by a newline keeps
// them.
void Label::breakLine(WrapState& state, float lineWidth, int nextLineStart)
{
    _linesWidth.push_back(lineWidth);
    _lineStarts.push_back(nextLineStart);
    state.letterRight = 0.0f;
    ++state.lineIndex;
    state.nextTokenX = 0.0f;
    state.nextTokenY -= state.lineStep;
}

// Lays one token with local copies of the pen and extents, and commits them only when the whole
// token has been placed. False means the line was broken and nothing committed; the caller must
// lay the same token again, which overwrites the letters already recorded.
bool Label::layToken(WrapState& state, int index, int count)
{
    const float csf = directorshortcuts::contentScale();
    const int textLength = _lengthOfString;
    float nextLetterX = state.nextTokenX;
    float tokenRight = state.letterRight;
    float tokenHighestY = state.highestY;
    float tokenLowestY = state.lowestY;
    // Spaces before the token. Its visible letters reset the running value, so the earlier one is
    // needed to trim the line if the token moves down.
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
        // With a limit of 100, a letter at 92 that is 10 wide reaches 102 and breaks the line.
        // Spaces never break; they hang over the edge. A token at the start of a line is laid even
        // if too wide, since moving it down again would never end.
        if (_enableWrap && _maxLineWidth > 0.0f && state.nextTokenX > 0.0f &&
            letterX + d.width * _bmfontScale > _maxLineWidth && !StringUtils::isUnicodeSpace(c) &&
            state.nextChangeSize) {
            // The token starts the next line instead.
            breakLine(state, state.letterRight - startWhitespace, index);
            state.whitespaceWidth = 0.0f;
            return false;
        }
        const float letterY = (state.nextTokenY - d.offsetY * _bmfontScale) / csf;
        recordLetterInfo(Vec2(letterX, letterY), c, letterIndex, state.lineIndex);
        // Set here because recordLetterInfo does not touch the flag.
        _lettersInfo[static_cast<std::size_t>(letterIndex)].valid = d.valid;
        if (state.nextChangeSize) {
            // The entry at i + 1 holds the kerning between letters i and i + 1, so the last letter
            // has none. Kerning -1, advance 20 at scale 0.5 and extra kerning 2 move the pen by -1
            // + 10 + 2 = 11 pixels.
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
    // Line height is in font pixels but line spacing is in points, hence the content scale: height
    // 40, spacing 3 and content scale 2 give a step of 46 pixels, or 23 points.
    state.lineStep = _lineHeight * _bmfontScale + _lineSpacing * directorshortcuts::contentScale();
    // The first line starts at 0 and breakLine adds one entry for each further line.
    _lineStarts.assign(1, 0);
    for (int index = 0; index < textLength;) {
        if (_utf32Text[static_cast<std::size_t>(index)] == U'\n') {
            breakLine(state, state.letterRight, index + 1);
            recordPlaceholderInfo(index, U'\n');
            ++index;
            continue;
        }
        // The count must be at least 1, since the loop advances by it.
        const int count = (this->*tokenLength)(_utf32Text, index, textLength);
        // On false the index stays put and the token is laid again on the new line. The pen is
        // then at 0, so the second attempt cannot break again at its first visible letter.
        if (layToken(state, index, count))
            index += count;
    }
    finishWrap(state);
}

void Label::finishWrap(const WrapState& state)
{
    const float csf = directorshortcuts::contentScale();
    float longestLine = 0.0f;
    if (_linesWidth.empty()) {
        // A single line keeps its trailing spaces.
        _linesWidth.push_back(state.letterRight);
        longestLine = state.letterRight;
    } else {
        // The last line never goes through breakLine, so its width is added here;
        // computeAlignmentOffset needs one width per line.
        _linesWidth.push_back(state.letterRight - state.whitespaceWidth);
        for (float width : _linesWidth)
            longestLine = std::max(longestLine, width);
    }
    _numberOfLines = state.lineIndex + 1;
    // Spacing lies only between lines: two lines of height 40 at content scale 2 with spacing 3
    // give 40 + 3 = 43 points.
    _textDesiredHeight = _lineHeight * static_cast<float>(_numberOfLines) * _bmfontScale / csf;
    if (_numberOfLines > 1)
        _textDesiredHeight += static_cast<float>(state.lineIndex) * _lineSpacing;
    // A dimension of 0 or less means the box follows the text in that direction.
    Size contentSize = _labelDimensions;
    if (_labelDimensions.width <= 0.0f)
        contentSize.width = longestLine;
    if (_labelDimensions.height <= 0.0f)
        contentSize.height = _textDesiredHeight;
    Node::setContentSize(contentSize);
    // Clipping limits for placeLetterQuad, widened for glyphs that reach past their lines. With a
    // text height of 43 and a lowest point of -46, the bottom limit becomes -3.
    _tailoredTopY = contentSize.height + (state.highestY > 0.0f ? state.highestY : 0.0f);
    _tailoredBottomY = state.lowestY < -_textDesiredHeight ? _textDesiredHeight + state.lowestY : 0.0f;
}

void Label::computeAlignmentOffset()
{
    const Size& size = _contentSize;
    _linesOffsetX.clear();
    for (int i = 0; i < _numberOfLines; ++i) {
        // A line of 60 in a box of 100 leaves 40, so centring shifts it by 20 and right alignment
        // by 40. A line wider than the box gives a negative shift and, when centred, sticks out on
        // both sides.
        const float free = size.width - _linesWidth[static_cast<std::size_t>(i)];
        switch (_hAlignment) {
        case TextHAlignment::CENTER: _linesOffsetX.push_back(free / 2.0f); break;
        case TextHAlignment::RIGHT: _linesOffsetX.push_back(free); break;
        default: _linesOffsetX.push_back(0.0f); break;
        }
    }
    // This is the height of the text's top edge above the bottom of the box. For text 60 high in a
    // box of 100 it is 80 centred, 60 at the bottom and 100 at the top.
    switch (_vAlignment) {
    case TextVAlignment::CENTER: _letterOffsetY = (size.height + _textDesiredHeight) / 2.0f; break;
    case TextVAlignment::BOTTOM: _letterOffsetY = _textDesiredHeight; break;
    default: _letterOffsetY = size.height; break;
    }
}

// The revealed count runs over code points, so newlines and other placeholders use it up too.
bool Label::isShown(int index) const
{
    return _allLettersShown || index < _revealedCount;
}

bool Label::updateQuads()
{
    for (SpriteBatchNode* batch : _batchNodes)
        batch->getTextureAtlas()->removeAllQuads();
    // Nothing to place is not a failure, so the layout still counts as finished.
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
        // Stopping here leaves the atlases partly filled; alignText passes the false on and the
        // content stays dirty.
        if (!placeLetterQuad(i, info, d))
            return false;
    }
    return true;
}

// Clips one letter to the box and appends its quad to the batch of its page. A letter that is
// skipped still returns true; false is kept for text that must shrink.
bool Label::placeLetterQuad(int, LetterInfo& info, const FontLetterDefinition& d)
{
    const std::size_t page = static_cast<std::size_t>(d.textureId);
    const std::size_t line = static_cast<std::size_t>(info.lineIndex);
    if (page >= _batchNodes.size() || line >= _linesOffsetX.size())
        return true;
    _reusedRect = Rect(d.u, d.v, d.width, d.height);
    float py = info.positionY + _letterOffsetY;
    if (_labelDimensions.height > 0.0f) {
        // The cut is taken off the texture rectangle as well, so the glyph is cropped, not
        // squashed. With a limit of 50, a letter 10 high whose top is at 53 loses its upper 3,
        // keeps 7 and starts at 50.
        if (py > _tailoredTopY) {
            const float excess = py - _tailoredTopY;
            _reusedRect.origin.y += excess;
            _reusedRect.size.height -= excess;
            py -= excess;
        }
        // With the limit at 0, a letter 10 high whose top is at 6 keeps 6; one wholly below keeps
        // nothing.
        if (py - d.height * _bmfontScale < _tailoredBottomY)
            _reusedRect.size.height = py < _tailoredBottomY ? 0.0f : py - _tailoredBottomY;
    }
    const float width = _contentSize.width;
    if (_labelDimensions.width > 0.0f) {
        // The letter's centre decides, so one that is less than half outside is still drawn. When
        // wrapping is on, its line must also be wider than the box.
        const float px = info.positionX + d.width / 2.0f * _bmfontScale + _linesOffsetX[line];
        bool clamped = px > width || px < 0.0f;
        if (_enableWrap)
            clamped = clamped && _linesWidth[line] > width;
        if (clamped) {
            if (_overflow == Overflow::CLAMP) {
                _reusedRect.size.width = 0.0f;
            } else if (_overflow == Overflow::SHRINK) {
                // A box no wider than the letter itself drops the letter instead of asking for a
                // smaller font.
                if (width > d.width)
                    return false;
                _reusedRect.size.width = 0.0f;
            }
        }
    }
    // The letter keeps atlas index -1, which makes getLetter return null for it.
    if (_reusedRect.size.width <= 0.0f || _reusedRect.size.height <= 0.0f)
        return true;
    SpriteBatchNode* batch = _batchNodes[page];
    // One sprite is the stamp for every letter, so its batch, rectangle, position and scale must
    // all be set before the quad is taken from it.
    _reusedLetter->setBatchNode(batch);
    _reusedLetter->setTextureRect(_reusedRect);
    _reusedLetter->setPosition(info.positionX + _linesOffsetX[line], py);
    // Quads are appended, so the count before insertion is the new quad's index within this page.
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
        // The text became shorter than this letter's index, so its sprite leaves both the node and
        // the map.
        if (index >= _lengthOfString) {
            Node::removeChild(sprite, true);
            it = _letters.erase(it);
            continue;
        }
        const LetterInfo& info = _lettersInfo[static_cast<std::size_t>(index)];
        FontLetterDefinition d;
        if (!info.valid || !letterDefinitionFor(info.utf32Char, d) ||
            static_cast<std::size_t>(d.textureId) >= _batchNodes.size()) {
            // Without an atlas the sprite no longer writes to any quad, so it cannot disturb those
            // of other letters.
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
    // The length and atlas indices tested below are only current after a rebuild.
    if (_contentDirty)
        updateContent();
    if (_textSprite != nullptr || index < 0 || index >= _lengthOfString || _fontAtlas == nullptr || _atlasPurged)
        return nullptr;
    const LetterInfo& info = _lettersInfo[static_cast<std::size_t>(index)];
    // Letters that are clipped away or not yet revealed have no quad to control, so they get no
    // sprite.
    if (!info.valid || info.atlasIndex < 0)
        return nullptr;
    // Repeated calls for the same index return the same sprite.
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
        // positionX and positionY mark the top left corner while the sprite is placed by its
        // centre: x 10, width 20 and scale 0.5 give 15.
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
    // The letters draw nothing themselves; this pushes their moved quads into the atlas that the
    // batches draw.
    for (auto& [index, letter] : _letters)
        letter->updateTransform();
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
        // updateBMFontScale takes size 0 as not set and would return full scale, so a tiny size is
        // used in its place. The rebuild is left to a later caller.
        if (std::fabs(size) < kEpsilon) {
            setBMFontFilePath(_bmFontPath, Vec2::ZERO, 0.1f);
            markContentDirty();
            return;
        }
        setBMFontFilePath(_bmFontPath, Vec2::ZERO, size);
        markContentDirty();
        break;
    case LabelType::TTF: {
        TTFConfig config = _fontConfig;
        config.fontSize = size;
        applyTTFConfig(config);
        break;
    }
    default: break;
    }
    // Rebuilds at once, so the new layout can be measured straight after the call.
    updateContent();
}

// Returns to _baseFontSize without calling updateContent itself, unlike setRenderingFontSize.
void Label::restoreBaseFontSize()
{
    switch (_labelType) {
    case LabelType::SYSTEM_FONT: setSystemFontSize(_baseFontSize); break;
    case LabelType::BITMAP_FONT:
        setBMFontFilePath(_bmFontPath, Vec2::ZERO, _baseFontSize);
        markContentDirty();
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
        // Judged by the letter's centre as in placeLetterQuad, but before alignment and only
        // against the right edge: in a box of 100, a letter 20 wide at 95 has its centre at 105
        // and counts as outside.
        if (_enableWrap ? lineTooWide && px > width : px > width)
            return true;
    }
    return false;
}

Rect Label::getDrawnBox() const
{
    getContentSize();
    if (_textSprite != nullptr)
        return _textSprite->getTexture()->getDrawnRect();
    Rect drawn;
    bool any = false;
    const float scale = letterScale();
    const int count = std::min(_lengthOfString, static_cast<int>(_lettersInfo.size()));
    for (int i = 0; i < count; ++i) {
        const LetterInfo& info = _lettersInfo[static_cast<std::size_t>(i)];
        FontLetterDefinition d;
        const std::size_t line = static_cast<std::size_t>(info.lineIndex);
        if (!info.valid || !isShown(i) || !letterDefinitionFor(info.utf32Char, d) || d.width <= 0.0f ||
            d.height <= 0.0f || line >= _linesOffsetX.size())
            continue;
        const float top = info.positionY + _letterOffsetY;
        const Rect letter(info.positionX + _linesOffsetX[line], top - d.height * scale, d.width * scale,
                          d.height * scale);
        // The first letter replaces the empty rectangle; a union with it would pull the origin
        // into the box.
        drawn = any ? drawn.unionWith(letter) : letter;
        any = true;
    }
    return drawn;
}

float Label::getBaseline() const
{
    getContentSize();
    if (_textSprite != nullptr)
        return _textSprite->getTexture()->getTextBaseline();
    const auto* face = _fontAtlas != nullptr ? dynamic_cast<const FontFreeType*>(_fontAtlas->getFont()) : nullptr;
    if (_labelType != LabelType::TTF || face == nullptr || face->getFontLineHeight() <= 0)
        return 0.0f;
    // The atlas's line may be scaled from the face's own; the ascender is scaled with it.
    const float ascender = static_cast<float>(face->getFontAscender()) * _fontAtlas->getLineHeight() /
                           static_cast<float>(face->getFontLineHeight());
    // Height of the first line's baseline above the bottom of the box. Ascender 30 with a face
    // line of 40 and an atlas line of 80 becomes 60 pixels, or 30 points at content scale 2.
    return _letterOffsetY - ascender * _bmfontScale / directorshortcuts::contentScale();
}

void Label::shrinkFontToFit(float maxHeight)
{
    const bool system = _labelType == LabelType::SYSTEM_FONT;
    // The step is fixed at a tenth of the starting size, so nine rounds take 20 down to 2 and
    // never reach 0. The size after the last round is not measured again.
    const float step = (system ? _systemFontSize : _fontConfig.fontSize) * 0.1f;
    for (int round = 0; round < 9; ++round) {
        if (getDrawnBox().size.height <= maxHeight)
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
        // Halving search around the current size: from 32, too wide gives 16, fitting then gives
        // 24, too wide again gives 20. The final size is applied without another measurement.
        delta /= 2.0f;
        config.fontSize += getContentSize().width > targetWidth ? -delta : delta;
        config.fontSize = std::min(config.fontSize, maxFontSize);
        setTTFConfig(config);
    }
}

} // namespace engine
