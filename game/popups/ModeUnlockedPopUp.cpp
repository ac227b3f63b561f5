/*
 * Supplies the shared building steps of the mode offers: answers at the bottom, left-aligned texts
 * at the top and the cover in the gap between. The answers have to be added first, because
 * heightForCover and placeCover measure from the try later button without checking it for null.
 * The panel needs its final height before headerPosition is used, since that counts down from the
 * top.
 */
#include "game/popups/ModeUnlockedPopUp.h"

#include <utility>

#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/popups/CardArt.h"
#include "game/ui/RoundedButton.h"

void ModeUnlockedPopUp::setActive(bool active)
{
    BasicPopUp::setActive(active);
    arrival.onActive(active);
}

void ModeUnlockedPopUp::addAnswerButtons(std::function<void()> onPlayNow, std::function<void()> onTryLater)
{
    const LocManager* loc = LocManager::getInstance();
    addButton(loc->getText(TextKeys::button_playNow), tileColor0, std::move(onPlayNow), "ui_icon_okay");
    tryLaterButton = addButton(loc->getText(TextKeys::button_tryLater), tileColor1, std::move(onTryLater), "ui_icon_cancel");
}

float ModeUnlockedPopUp::addCoverAndAnswers(engine::Sprite* cover, float coverHeight,
                                            std::function<void()> onPlayNow, std::function<void()> onTryLater)
{
    CardArt::addTo(this, cover, 1, "cover");
    const engine::Size size = getContentSize();
    setBackground(engine::Size(size.width, size.height + coverHeight + 2.0f * buttonSize.height), backgroundColor);
    // Read after the panel has grown but before the buttons go in, so their effect on the height
    // is not included.
    const float heightBeforeButtons = getContentSize().height;
    addAnswerButtons(std::move(onPlayNow), std::move(onTryLater));
    return heightBeforeButtons;
}

engine::Label* ModeUnlockedPopUp::addLeftLabel(const std::string& text, int style, float size, float maxWidth,
                                               const std::string& name)
{
    engine::Label* label = LocManager::getInstance()->createLabelWithText(text, style, size);
    if (label == nullptr)
        return nullptr;
    if (maxWidth > 0.0f)
        label->setMaxLineWidth(maxWidth);
    label->setColor(foregroundColor);
    label->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    CardArt::addTo(this, label, 1, name);
    return label;
}

namespace {

// The least panel left showing above and below the cover, in grid units.
constexpr float kCoverClearance = 3.0f;
// How far under the panel's top the header's top stands, in grid units.
constexpr float kHeaderDrop = 9.0f;

} // namespace

engine::Vec2 ModeUnlockedPopUp::headerPosition(const engine::Label* header) const
{
    const float g = LayoutMetrics::getInstance()->gridUnit;
    // Labels are anchored at mid-height, hence the extra half height. With a grid unit of 2, a
    // panel 260 high and a header 20 high, y is 260 - 18 - 10 = 232.
    return {margin, getContentSize().height - kHeaderDrop * g - CardArt::heightOf(header) / 2.0f};
}

float ModeUnlockedPopUp::heightForCover(float coverHeight, float textDepth) const
{
    const float g = LayoutMetrics::getInstance()->gridUnit;
    const float tryLaterTop = tryLaterButton->getPositionY() + buttonSize.height / 2.0f;
    // With a grid unit of 2, try later's top at 100, a cover 80 high and texts 50 deep, this gives
    // 100 + 80 + 12 + 50 + 18 = 260.
    return tryLaterTop + coverHeight + 2.0f * kCoverClearance * g + textDepth + kHeaderDrop * g;
}

void ModeUnlockedPopUp::placeCover(engine::Sprite* cover, float textBottom) const
{
    const engine::Vec2 buttonTop = tryLaterButton->getPosition() + engine::Vec2(0.0f, buttonSize.height / 2.0f);
    // Halfway between the button's centre and the panel's, so the cover moves only half as far off
    // centre as the button.
    const float middleX = (tryLaterButton->getPositionX() + getContentSize().width / 2.0f) / 2.0f;
    CardArt::placeAt(cover, engine::Vec2(middleX, (buttonTop.y + textBottom) / 2.0f));
}
