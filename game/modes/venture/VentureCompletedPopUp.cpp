/*
 * Builds the card in one pass inside init: panel and ribbon first, then the title, the button, the
 * crown and the word with its underline. Every measure derives from g and t, so the card scales
 * with the grid. Each later part leans on an earlier one: the word is placed from the crown's box,
 * and the underline from the word. Afterwards the only behaviour added here is cancelling held
 * presses when the card is no longer on top.
 */
#include "game/modes/venture/VentureCompletedPopUp.h"

#include <string>
#include <utility>

#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/board/TileType.h"
#include "game/popups/CardArt.h"
#include "game/ui/RibbonPanel.h"
#include "game/ui/RoundedButton.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/SkinPalette.h"

namespace {

engine::Label* createBoldLabel(const std::string& text, float size)
{
    return engine::Label::createWithTTF(text, "Ubuntu-Bold.ttf", size, engine::Size(0.0f, 0.0f),
                                        engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
}

}  // namespace

bool VentureCompletedPopUp::init(SkinType skin, int levelNumber, std::function<void()> onContinue, bool isFinal,
                                 float g, float t)
{
    if (!PopUp::init())
        return false;
    // With g = 10 and t = 100: W = 400, q = 70, the button height h = 50, its centre y0 = 95, and
    // the panel is 400 x 455.
    const float W = 10.0f * g + 3.0f * t;
    const float q = (W - 12.0f * g) / 4.0f;
    const float h = q - 2.0f * g;
    const float y0 = 6.0f * g + q / 2.0f;
    const engine::Size size(W, 21.0f * g + 3.5f * q);

    const RibbonPanel::Parts parts =
        RibbonPanel::build(this, size, getSkinBackgroundColor(LayoutMetrics::getInstance()->getCurrentSkin()), g,
                           q / 2.0f, getSkinTileColor(skin, TileType::circle));
    panel = parts.body;
    ribbonBack = parts.back;
    ribbonFront = parts.front;

    // The number is shown as a plain word and numeral in every language.
    titleLabel = RibbonPanel::addTitle(this, createBoldLabel("level " + std::to_string(levelNumber), 0.8f * q / 2.0f),
                                       engine::Color3B::WHITE, size, g, q / 2.0f);

    const LocManager* loc = LocManager::getInstance();
    // The callback is moved into the button, so onContinue must not be used after this point.
    buttons.push_back(RibbonPanel::addButton(
        this,
        {loc->getText(isFinal ? TextKeys::menu_home : TextKeys::button_next), "ui_icon_next", getSkinTileColor(skin, TileType::triangle),
         true, std::move(onContinue)},
        skin, engine::Size(W - 14.0f * g, h), engine::Vec2(W / 2.0f, y0), g));

    // With the same numbers the crown is 75 wide and centred at (90, 190), which leaves the rest
    // of the row to its right for the word.
    const engine::Vec2 crownCentre(q + 2.0f * g, y0 + 1.5f * h + 2.0f * g);
    addCrown(skin, crownCentre, 1.5f * h);
    addCompleteWord(skin, crownCentre, g, q, y0);
    return true;
}

void VentureCompletedPopUp::addCrown(SkinType skin, const engine::Vec2& at, float width)
{
    crownLayers = CardArt::addCrown(this, skin, at, width);
}

// Must run after addCrown, because it reads the width of the box from crownLayers.
void VentureCompletedPopUp::addCompleteWord(SkinType skin, const engine::Vec2& crownCentre, float g, float q, float y0)
{
    completeLabel = createBoldLabel("complete!", 1.1f * 0.8f * q / 2.0f);
    // Without the label there is nothing to measure the underline by, so both are left out; init
    // still reports success.
    if (completeLabel == nullptr)
        return;
    float crownHalf = 0.0f;
    // The content size is unscaled, so it is multiplied by the scale to get the width on screen.
    // If the box is null the half width stays 0 and the word starts 2g right of the crown's
    // centre.
    if (engine::Sprite* box = crownLayers[0])
        crownHalf = box->getScale() * box->getContentSize().width / 2.0f;
    completeLabel->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    completeLabel->setColor(getSkinTileColor(skin, TileType::square));
    completeLabel->setPosition(crownCentre.x + crownHalf + 2.0f * g, crownCentre.y);
    addChild(completeLabel, 1);

    // The underline takes its width from the finished label, and shares its x position and left
    // anchor, so the two line up whatever width the font gives.
    underline = RectangleSprite::create(engine::Size(completeLabel->getContentSize().width, 2.0f * g));
    if (underline == nullptr)
        return;
    underline->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    underline->setColor(getSkinTileColor(skin, TileType::hexagon));
    underline->setPosition(completeLabel->getPositionX(), y0 + q);
    addChild(underline, 1);
}

// Coming back on top needs no action; only the loss of that place cancels presses.
void VentureCompletedPopUp::setOnTop(bool onTop)
{
    if (!onTop)
        RibbonPanel::cancelPresses(buttons);
}
