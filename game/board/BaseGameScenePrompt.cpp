// The mascot's prompt over the grid: wrapped to the grid, shrunk to a few lines, revealed letter
// by letter and recoloured with the skin.
#include "game/board/BaseGameScene.h"

#include "engine/ui/RichText.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/SkinPalette.h"

namespace {

constexpr LocManager::FontStyle regularStyle = 5;

} // namespace

float BaseGameScene::getPromptScale() const
{
    // The font follows the grid width but takes on just half of the grid scale's reduction. For a
    // width of 1000 and a scale of 0.8 the size is 90 * 0.9 = 81.
    const float gridScale = LayoutMetrics::getInstance()->getGridScale(_columns);
    return _gridRect.size.width * 0.09f * (1 - 0.5f * (1 - gridScale));
}

engine::ui::RichText* BaseGameScene::createPromptRichText(const std::string& text, const engine::Color3B& colour,
    int zOrder)
{
    const float fontSize = getPromptScale();
    engine::ui::RichText* prompt =
        LocManager::getInstance()->createRichText(text, regularStyle, regularStyle, colour, colour, fontSize);
    // Order and colour are stored before the null test, so setPromptText can reuse them even if
    // this text could not be created.
    _promptZOrder = zOrder;
    _promptColour = colour;
    if (prompt == nullptr)
        return nullptr;
    // A fixed width with automatic sizing turned off makes the text wrap inside the grid, 0.3 of a
    // tile in from each side. This has to come before the shrinking below, which depends on how
    // the lines wrap.
    prompt->setContentSize(engine::Size(_gridRect.size.width - 0.6f * _tileSize, 0));
    prompt->setIgnoreSize(false);
    prompt->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    prompt->setHorizontalAlignment(1);
    prompt->shrinkToFitHeight(fontSize * _promptHeightFactor);
    return prompt;
}

engine::Rect BaseGameScene::getPromptWordsBox() const
{
    if (_prompt == nullptr)
        return engine::Rect();
    // Letters still to be revealed are hidden and cover nothing.
    const bool revealing = !_prompt->isRevealComplete();
    if (revealing)
        _prompt->showAllLetters();
    // The box is converted from the prompt's own coordinates to the scene's, including the
    // prompt's scale and position.
    const engine::Rect words =
        engine::transformRect(_prompt->getDrawnBox(), _prompt->getAffineTransformToAncestor(this));
    if (revealing)
        _prompt->hideAllLetters();
    return words;
}

void BaseGameScene::setPromptText(const std::string& text)
{
    if (_prompt != nullptr)
        _prompt->removeFromParent(true);
    _prompt = createPromptRichText(text, _promptColour, _promptZOrder);
    _promptAge = 0;
    if (_prompt == nullptr)
        return;
    _prompt->setPosition(_promptPosition);
    addChild(_prompt, _promptZOrder);
    // The prompt has to be positioned and attached by now, because getPromptWordsBox measures it
    // relative to the scene. Hiding the letters comes last and leaves them ready for the reveal.
    keepPromptClear();
    _prompt->hideAllLetters();
}

std::string BaseGameScene::wrapInFontColor(const std::string& text, const engine::Color3B& highlight)
{
    // The tags are replaced in place, so the work is done on a copy and the caller's text stays
    // unchanged.
    std::string wrapped = text;
    LocManager::replaceColorTags(wrapped, highlight);
    return wrapped;
}

void BaseGameScene::showColouredPrompt(const std::string& text, const engine::Color3B& highlight)
{
    setPromptText(wrapInFontColor(text, highlight));
}

engine::Color3B BaseGameScene::getPromptColour() const
{
    // Without a screen fill the contrast is worked out against black.
    const engine::Color3B fill = _screenFill != nullptr ? _screenFill->getColor() : engine::Color3B(0, 0, 0);
    return highestContrastTileColor(LayoutMetrics::getInstance()->getCurrentSkin(), fill);
}

void BaseGameScene::recolourPrompt()
{
    if (_prompt == nullptr)
        return;
    const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
    const engine::Color3B background = getSkinBackgroundColor(skin);
    // _promptColour still holds the colour the plain text was drawn in, which is needed to tell it
    // from highlighted text. It is updated afterwards so that later prompts start in the new
    // colour.
    _prompt->recolorTexts(_promptColour, background, getPromptColour());
    _promptColour = background;
}
