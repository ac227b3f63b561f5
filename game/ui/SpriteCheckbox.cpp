/*
 * Builds the check mark from two stacked sprites of the same scale and colour, and keeps no
 * checked flag of its own: the on sprite's visibility is the state that setChecked writes and
 * isChecked reads. Both accept a missing on sprite, so they can be called before init or after it
 * failed.
 */
#include "game/ui/SpriteCheckbox.h"

#include "engine/content/Sprite.h"

SpriteCheckbox::~SpriteCheckbox() = default;

bool SpriteCheckbox::init(const std::string& offFile, const std::string& onFile, engine::Color3B colour, float size)
{
    if (!engine::Node::init())
        return false;
    offSprite = engine::Sprite::createWithFile(offFile);
    onSprite = engine::Sprite::createWithFile(onFile);
    if (offSprite == nullptr || onSprite == nullptr || offSprite->getContentSize().width <= 0) {
        offSprite = onSprite = nullptr;
        return false;
    }
    // With art 160 wide, 160 × 0.89375 is 143, so a size of 143 gives a scale of 1. The width
    // check above keeps this divisor positive.
    const float scale = size / (offSprite->getContentSize().width * 0.89375f);
    for (engine::Sprite* each : {offSprite, onSprite}) {
        each->setScale(scale);
        each->setColor(colour);
    }
    const engine::Size art = offSprite->getContentSize();
    setContentSize(engine::Size(art.width * scale, art.height * scale));
    addChild(offSprite);
    addChild(onSprite);
    onSprite->setVisible(false);
    // Run again because the sprites and the box it places them by exist only now.
    setAnchorPoint(getAnchorPoint());
    scheduleUpdate();
    return true;
}

void SpriteCheckbox::setChecked(bool checked)
{
    if (onSprite != nullptr)
        onSprite->setVisible(checked);
}

bool SpriteCheckbox::isChecked() const
{
    return onSprite != nullptr && onSprite->isVisible();
}

void SpriteCheckbox::setAnchorPoint(const engine::Vec2& anchor)
{
    engine::Node::setAnchorPoint(anchor);
    const engine::Size& box = getContentSize();
    for (engine::Sprite* each : {offSprite, onSprite}) {
        if (each == nullptr)
            continue;
        each->setAnchorPoint(anchor);
        each->setPosition(box.width * anchor.x, box.height * anchor.y);
    }
}
