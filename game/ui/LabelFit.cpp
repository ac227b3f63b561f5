#include "game/ui/LabelFit.h"

#include <algorithm>

#include "engine/base/StringUtils.h"
#include "engine/content/Label.h"
#include "engine/content/LabelType.h"

namespace {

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

// A label drawing one piece as the fitted label would, not wrapped.
engine::Label* measuringLabel(const engine::Label* label, const std::string& piece)
{
    if (label->getLabelType() == engine::LabelType::SYSTEM_FONT)
        return engine::Label::createWithSystemFont(piece, label->getSystemFontName(), label->getSystemFontSize());
    return engine::Label::createWithTTF(label->getTTFConfig(), piece);
}

} // namespace

std::vector<std::string> LabelFit::unbreakablePieces(const std::string& text)
{
    std::u32string letters;
    if (!engine::StringUtils::utf8ToUtf32(text, letters))
        return {text};
    std::vector<std::u32string> pieces(1);
    for (const char32_t c : letters) {
        const bool apart = engine::StringUtils::isCJKUnicode(c);
        if (c == U'\n' || apart || engine::StringUtils::isUnicodeSpace(c)) {
            if (!pieces.back().empty())
                pieces.emplace_back();
            if (apart) {
                pieces.back().push_back(c);
                pieces.emplace_back();
            }
            continue;
        }
        pieces.back().push_back(c);
    }
    std::vector<std::string> out;
    for (const std::u32string& piece : pieces) {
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
    const float step = start * 0.1f;
    // Measured once: a piece's width follows the size.
    const float widestAtStart = widestPiece(label, unbreakablePieces(label->getString()));
    bool breakingWords = false;
    for (int steps = 0;; ++steps) {
        const float size = fontSizeOf(label);
        const bool tallEnough = label->getDrawnBox().size.height <= maxHeight;
        if (!breakingWords && widestAtStart * size / start > maxWidth) {
            // Past the floor a word wider than the line is broken where it meets the edge
            // (the label does that itself), rather than the whole text shrunk out of reach.
            breakingWords = size <= start * kWholeWordFloor + 0.5f * step;
            if (!breakingWords || !tallEnough) {
                if (steps == kSteps || !setFontSize(label, size - step))
                    return steps;
                continue;
            }
        }
        if (tallEnough || steps == kSteps || !setFontSize(label, size - step))
            return steps;
    }
}
