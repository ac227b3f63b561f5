#include "game/ui/LabelFit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/base/LineBreaks.h"
#include "engine/base/StringUtils.h"
#include "engine/content/Label.h"
#include "engine/content/LabelType.h"

namespace {

// Measured sizes are floats laid out in whole pixels and back: a hair over is still a fit.
constexpr float kSlack = 0.01f;
// A tenth of the size: the smallest the grid goes, where a text is no longer read.
constexpr int kLastStep = 18;

float fontSizeOf(const engine::Label* label)
{
    return label->getLabelType() == engine::LabelType::SYSTEM_FONT ? label->getSystemFontSize()
                                                                     : label->getTTFConfig().fontSize;
}

bool setFontSize(engine::Label* label, float size)
{
    if (label->getLabelType() == engine::LabelType::SYSTEM_FONT) {
        label->setSystemFontSize(size);
        return true;
    }
    engine::TTFConfig config = label->getTTFConfig();
    config.fontSize = size;
    return label->setTTFConfig(config);
}

// A label drawing the text as the fitted label would at its present size, not wrapped.
engine::Label* measuringLabel(const engine::Label* label, const std::string& text)
{
    engine::Label* measuring =
        label->getLabelType() == engine::LabelType::SYSTEM_FONT
            ? engine::Label::createWithSystemFont(text, label->getSystemFontName(), label->getSystemFontSize())
            : engine::Label::createWithTTF(label->getTTFConfig(), text);
    if (measuring != nullptr)
        measuring->setLanguage(label->getLanguage());
    return measuring;
}

// Whether no piece is cut across lines when the label wraps at the width. The TrueType
// layout cuts a word whose last letter's drawn edge passes the width, though its advance may
// not, so each piece is laid out on a line of its own and the lines counted.
bool piecesWhole(const engine::Label* label, const std::vector<std::string>& pieces, float maxWidth)
{
    if (pieces.empty())
        return true;
    if (label->getLabelType() == engine::LabelType::SYSTEM_FONT)
        return LabelFit::widestPiece(label, pieces) <= maxWidth + kSlack;
    std::string lines;
    for (const std::string& piece : pieces)
        lines += (lines.empty() ? "" : "\n") + piece;
    engine::Label* alone = measuringLabel(label, lines);
    if (alone == nullptr)
        return false;
    alone->setMaxLineWidth(maxWidth);
    return alone->getStringNumLines() == static_cast<int>(pieces.size());
}

bool fitsOneLine(const engine::Label* label, const std::u32string& text, float maxWidth)
{
    std::string utf8;
    return engine::StringUtils::utf32ToUtf8(text, utf8) && piecesWhole(label, {utf8}, maxWidth);
}

float sizeAtStep(float start, int step)
{
    return start * (1.0f - LabelFit::kStep * static_cast<float>(step));
}

// The first step of the grid at or below the share of the size.
int stepAtOrBelow(float share)
{
    const float steps = std::ceil((1.0f - share) / LabelFit::kStep - 1e-3f);
    return std::clamp(static_cast<int>(steps), 0, kLastStep);
}

bool fitsBox(const engine::Label* label, float maxWidth, float maxHeight)
{
    return label->getContentSize().width <= maxWidth + kSlack &&
           label->getDrawnBox().size.height <= maxHeight + kSlack;
}

// The text cut into words, each with the spaces and line feeds behind it: the pieces between
// the places where a line may break (engine::LineBreaks), Japanese between its words.
struct Word {
    std::u32string letters;
    std::u32string spaces;
};

std::vector<Word> wordsOf(const std::u32string& text, const std::string& language)
{
    const std::vector<bool> breaks =
        engine::LineBreaks::opportunities(text, engine::LineBreaks::Unit::word, language);
    std::vector<Word> words;
    std::size_t start = 0;
    for (std::size_t end = 1; end <= text.size(); ++end) {
        if (!breaks[end])
            continue;
        std::size_t shown = end;
        while (shown > start && engine::StringUtils::isUnicodeSpace(text[shown - 1]))
            --shown;
        words.push_back({text.substr(start, shown - start), text.substr(shown, end - shown)});
        start = end;
    }
    return words;
}

// Chinese, Japanese and Korean are not hyphenated: a word of theirs too wide for the line is
// cut where the label cuts it.
bool takesHyphens(const std::u32string& word)
{
    return std::none_of(word.begin(), word.end(), engine::StringUtils::isCJKUnicode);
}

// The longest head of the word, ending with a hyphen of its own or given one, that fits the
// width and leaves kLeastPart letters; 0 when none does.
std::size_t headThatFits(const engine::Label* label, const std::u32string& word, float maxWidth, bool ownHyphen)
{
    const auto least = static_cast<std::size_t>(LabelFit::kLeastPart);
    if (word.size() < 2 * least)
        return 0;
    for (std::size_t head = word.size() - least; head >= least; --head) {
        const bool endsHyphen = word[head - 1] == U'-';
        if (ownHyphen != endsHyphen)
            continue;
        const std::u32string part = word.substr(0, head) + (ownHyphen ? U"" : U"-");
        if (fitsOneLine(label, part, maxWidth))
            return head;
    }
    return 0;
}

// Appends the word, broken into parts that fit the width; false when it cannot be.
bool appendBroken(const engine::Label* label, std::u32string word, float maxWidth, std::u32string& out)
{
    while (!fitsOneLine(label, word, maxWidth)) {
        // A hyphen the word has is the better place to break it.
        bool ownHyphen = true;
        std::size_t head = headThatFits(label, word, maxWidth, true);
        if (head == 0) {
            ownHyphen = false;
            head = headThatFits(label, word, maxWidth, false);
        }
        if (head == 0)
            return false;
        out += word.substr(0, head) + (ownHyphen ? U"\n" : U"-\n");
        word.erase(0, head);
    }
    out += word;
    return true;
}

} // namespace

std::vector<std::string> LabelFit::unbreakablePieces(const std::string& text, const std::string& language)
{
    std::u32string letters;
    if (!engine::StringUtils::utf8ToUtf32(text, letters))
        return {text};
    std::vector<std::string> out;
    for (const Word& word : wordsOf(letters, language)) {
        std::u32string piece = word.letters;
        // Only the text's first piece can begin with spaces.
        piece.erase(0, std::min(piece.find_first_not_of(U" \t\n"), piece.size()));
        std::string utf8;
        if (!piece.empty() && engine::StringUtils::utf32ToUtf8(piece, utf8))
            out.push_back(std::move(utf8));
    }
    return out;
}

float LabelFit::widestPiece(const engine::Label* label, const std::vector<std::string>& pieces)
{
    if (pieces.empty())
        return 0.0f;
    // One piece to a line, unwrapped: the label is as wide as the widest piece.
    std::string lines;
    for (const std::string& piece : pieces)
        lines += (lines.empty() ? "" : "\n") + piece;
    engine::Label* alone = measuringLabel(label, lines);
    return alone != nullptr ? alone->getContentSize().width : 0.0f;
}

int LabelFit::fit(engine::Label* label, float maxWidth, float maxHeight)
{
    if (label == nullptr || (label->getLabelType() != engine::LabelType::SYSTEM_FONT &&
                             label->getLabelType() != engine::LabelType::TTF))
        return 0;
    const float start = fontSizeOf(label);
    const std::string text = label->getString();
    const std::vector<std::string> pieces = unbreakablePieces(text, label->getLanguage());
    const float widestAtStart = widestPiece(label, pieces);
    if (piecesWhole(label, pieces, maxWidth) && fitsBox(label, maxWidth, maxHeight))
        return 0;
    int tried = 0;
    int current = 0;
    const auto setStep = [&](int step) {
        if (step == current)
            return true;
        ++tried;
        current = step;
        return setFontSize(label, sizeAtStep(start, step));
    };
    const auto wholeFits = [&](int step) {
        return setStep(step) && piecesWhole(label, pieces, maxWidth) && fitsBox(label, maxWidth, maxHeight);
    };

    // Widths and heights follow the size: from the text on one line, where its words are
    // whole and where it fits on one line; between those, lines broken between words may let
    // it be larger.
    const engine::Label* line = measuringLabel(label, text);
    const float lineWidth = line != nullptr ? line->getContentSize().width : 0.0f;
    const float lineHeight = line != nullptr ? line->getDrawnBox().size.height : 0.0f;
    float oneLine = 1.0f;
    if (lineWidth > 0.0f)
        oneLine = std::min(oneLine, maxWidth / lineWidth);
    if (lineHeight > 0.0f)
        oneLine = std::min(oneLine, maxHeight / lineHeight);
    const int floorStep = stepAtOrBelow(kWholeWordFloor);
    const int wordsWhole = widestAtStart > 0.0f ? stepAtOrBelow(std::min(1.0f, maxWidth / widestAtStart)) : 0;
    int fitting = -1;
    for (int step = std::min(std::max(stepAtOrBelow(oneLine), wordsWhole), floorStep); step <= floorStep; ++step)
        if (wholeFits(step)) {
            fitting = step;
            break;
        }
    if (fitting >= 0) {
        // The largest step that fits, taking a size that fits to mean every smaller one does.
        int low = std::min(wordsWhole, fitting);
        while (low < fitting) {
            const int middle = (low + fitting) / 2;
            if (wholeFits(middle))
                fitting = middle;
            else
                low = middle + 1;
        }
        setStep(fitting);
        return tried;
    }

    // Past the floor a word wider than the line is broken with a hyphen, rather than the
    // whole text shrunk out of reach.
    for (int step = floorStep; step <= kLastStep; ++step) {
        if (!setStep(step))
            return tried;
        std::string shown = text;
        bool whole = piecesWhole(label, pieces, maxWidth);
        if (!whole) {
            // A word too short to break into parts of kLeastPart letters shrinks on instead.
            const std::string broken = hyphenated(label, text, maxWidth);
            whole = !broken.empty();
            if (whole)
                shown = broken;
        }
        if (label->getString() != shown)
            label->setString(shown);
        if (whole && fitsBox(label, maxWidth, maxHeight))
            return tried;
    }
    return tried;
}

bool LabelFit::fitCloserSet(engine::Label* label, float start, float maxWidth, float maxHeight, float leading)
{
    if (label == nullptr || (label->getLabelType() != engine::LabelType::SYSTEM_FONT &&
                             label->getLabelType() != engine::LabelType::TTF))
        return false;
    const float before = fontSizeOf(label);
    const std::vector<std::string> pieces = unbreakablePieces(label->getString(), label->getLanguage());
    for (int step = 0; step <= kLastStep && sizeAtStep(start, step) > before + kSlack; ++step) {
        // A new size gives the face's own line height back.
        if (!setFontSize(label, sizeAtStep(start, step)))
            break;
        label->setLineHeight(leading * label->getLineHeight());
        if (piecesWhole(label, pieces, maxWidth) && fitsBox(label, maxWidth, maxHeight))
            return true;
    }
    setFontSize(label, before);
    return false;
}

void LabelFit::centreLetters(engine::Label* label, float x, float middle)
{
    const engine::Rect drawn = label->getDrawnBox();
    label->setPosition(x, middle + label->getContentSize().height / 2.0f - (drawn.getMinY() + drawn.getMaxY()) / 2.0f);
}

std::string LabelFit::hyphenated(const engine::Label* label, const std::string& text, float maxWidth)
{
    std::u32string letters;
    if (!engine::StringUtils::utf8ToUtf32(text, letters))
        return {};
    std::u32string out;
    for (const Word& word : wordsOf(letters, label->getLanguage())) {
        if (!takesHyphens(word.letters))
            out += word.letters;
        else if (!appendBroken(label, word.letters, maxWidth, out))
            return {};
        out += word.spaces;
    }
    std::string utf8;
    return engine::StringUtils::utf32ToUtf8(out, utf8) ? utf8 : std::string();
}
