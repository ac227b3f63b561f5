/*
 * Stacks three pictures made from two files and scales them by one common factor. The fill level
 * is a clip on the second copy of the shape, while colours and opacities are handed on to the
 * pictures. A picture that failed to load stays null, so each setter checks before it uses one.
 */
#include "game/ui/FillToggle.h"

#include <cstdio>

#include "engine/content/Sprite.h"
#include "game/ui/ClipSprite.h"

FillToggle::FillToggle(const engine::Size& sizeIn, const std::string& shapeFile, const std::string& iconFile,
                       float texCoordRange)
    : size(sizeIn)
{
    engine::Node::init();
    setContentSize(size);
    outline = engine::Sprite::createWithFile(shapeFile);
    // The height becomes a divisor below, so zero has to be caught here along with a missing
    // picture.
    const float shapeHeight = outline != nullptr ? outline->getContentSize().height : 0.0f;
    if (shapeHeight <= 0) {
        std::fprintf(stderr, "tilvan: the level circle \"%s\" cannot be loaded; it stays empty\n", shapeFile.c_str());
        outline = nullptr;
        return;
    }
    fill = ClipSprite::create(shapeFile);
    if (fill != nullptr)
        fill->setTexCoordRange(texCoordRange);
    icon = engine::Sprite::createWithFile(iconFile);
    // Only the height sets the scale: a shape 120 high in a toggle 60 high is drawn at 0.5,
    // whatever the width asked for.
    const float scale = size.height / shapeHeight;
    // The order of this list is the drawing order, from the bottom up.
    for (engine::Node* each : {static_cast<engine::Node*>(icon), static_cast<engine::Node*>(outline),
                               static_cast<engine::Node*>(fill)}) {
        if (each == nullptr)
            continue;
        addChild(each);
        each->setScale(scale);
    }
    setIconVisible(false);
    outline->setOpacity(kOutlineOpacity);
    setFill(1.0f);
}

FillToggle::~FillToggle() = default;

void FillToggle::setFill(float fraction)
{
    // The amount is remembered even when there is no picture to clip.
    fillAmount = fraction;
    if (fill != nullptr)
        fill->setClipPct(fraction);
}

void FillToggle::setShapeColor(const engine::Color3B& color)
{
    if (outline != nullptr)
        outline->setColor(color);
    if (fill != nullptr)
        fill->setColor(color);
}

void FillToggle::setIconColor(const engine::Color3B& color)
{
    if (icon != nullptr)
        icon->setColor(color);
}

void FillToggle::setIconVisible(bool visible)
{
    if (icon != nullptr)
        icon->setVisible(visible);
}

void FillToggle::setOpacity(std::uint8_t opacity)
{
    if (icon != nullptr)
        icon->setOpacity(opacity);
    // This overwrites the faint outline value too; an owner who wants it back must call
    // setOutlineOpacity afterwards.
    setOutlineOpacity(opacity);
    setFillOpacity(opacity);
}

void FillToggle::setOutlineOpacity(std::uint8_t opacity)
{
    if (outline != nullptr)
        outline->setOpacity(opacity);
}

void FillToggle::setFillOpacity(std::uint8_t opacity)
{
    if (fill != nullptr)
        fill->setOpacity(opacity);
}
