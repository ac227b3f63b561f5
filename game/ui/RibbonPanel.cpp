/*
 * Assembles a ribbon-headed panel from sprites added straight to the caller's node and keeps no
 * state of its own. build and addTitle each work out the front band's place from size, g and
 * bandHeight, so both need the same values or the title leaves the ribbon. addButton adds rows to
 * a pop-up.
 */
#include "game/ui/RibbonPanel.h"

#include <utility>

#include "engine/content/Label.h"
#include "game/ui/GCTouchManager.h"
#include "game/ui/PopUp.h"
#include "game/ui/RoundedButton.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/RoundedRectangleShadowSprite.h"
#include "game/visual/SkinPalette.h"

namespace RibbonPanel {

namespace {

constexpr int kButtonPriority = 10;

RectangleSprite* addBand(engine::Node* owner, const engine::Size& size, const engine::Vec2& topLeft,
                         const engine::Color3B& colour)
{
    RectangleSprite* band = RectangleSprite::create(size);
    if (band == nullptr)
        return nullptr;
    // Anchored at its top-left corner, a taller band grows downwards from topLeft.
    band->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
    band->setPosition(topLeft);
    band->setColor(colour);
    owner->addChild(band, 1);
    return band;
}

}  // namespace

Parts build(engine::Node* owner, const engine::Size& size, const engine::Color3B& bodyColor, float g, float bandHeight,
            const engine::Color3B& accent)
{
    Parts parts;
    parts.body = new RoundedRectangleShadowSprite(size, 1.0f);
    parts.body->init();
    parts.body->autorelease();
    parts.body->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    parts.body->setPosition(size.width / 2.0f, size.height / 2.0f);
    parts.body->setColor(bodyColor);
    owner->addChild(parts.body, 0);
    owner->setContentSize(size);

    // For a 300 by 200 panel with g 2 and bandHeight 30, the back band spans x -18 to 300 and y
    // 140 to 178, the front one x -14 to 300 and y 144 to 174.
    parts.back = addBand(owner, engine::Size(size.width + 9.0f * g, bandHeight + 4.0f * g),
                         engine::Vec2(-9.0f * g, size.height - 11.0f * g), RoundedButton::lighten(accent));
    // Both bands share one order, so the front one is added second to be drawn on top.
    parts.front = addBand(owner, engine::Size(size.width + 7.0f * g, bandHeight),
                          engine::Vec2(-7.0f * g, size.height - 13.0f * g), accent);
    return parts;
}

engine::Vec2 titlePosition(const engine::Size& size, float g, float bandHeight)
{
    return engine::Vec2(size.width / 2.0f, size.height - 13.0f * g - bandHeight / 2.0f);
}

engine::Label* addTitle(engine::Node* owner, engine::Label* title, const engine::Color3B& color,
                        const engine::Size& size, float g, float bandHeight)
{
    if (title == nullptr)
        return nullptr;
    title->setColor(color);
    title->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    title->setPosition(titlePosition(size, g, bandHeight));
    owner->addChild(title, 2);
    return title;
}

RoundedButton* addButton(PopUp* popUp, Row row, SkinType skin, const engine::Size& size, const engine::Vec2& at,
                         float g)
{
    auto* button = new RoundedButton();
    button->init(size, row.label, row.icon, row.accent, getSkinBackgroundColor(skin), getSkinForegroundColor(skin),
                 kButtonPriority, 4.0f * g, row.swallowTouches, nullptr, std::move(row.onRelease));
    button->autorelease();
    button->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    button->setPosition(at);
    // The controller target takes the button's own centre, so both must be given the same point.
    popUp->getTouchManager()->addTouchPoint(0, at.x, at.y);
    popUp->addChild(button, 1);
    return button;
}

void cancelPresses(const std::vector<RoundedButton*>& buttons)
{
    // The call is virtual, so a toggle also restores its switch colour. Entries must not be null.
    for (RoundedButton* button : buttons)
        button->cancelPress();
}

}  // namespace RibbonPanel
