/*
 * Holds the state that tile skins share and gives the overridable drawing hooks neutral defaults:
 * white, no pulse, nothing drawn. init copies the tile's data into the fields that createTearLine
 * and setCountState work with, so it has to succeed before either is used. The sprite helpers fit
 * together: a loader may return null and styleSprite accepts null, so a result can be passed on
 * unchecked.
 */
#include "game/visual/TileSkin.h"

#include "engine/content/Sprite.h"
#include "engine/platform/Log.h"
#include "game/app/FirstReport.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/SkinPalette.h"

namespace {

void logMissingFrameOnce(const std::string& name)
{
    if (isFirstReport("skin", name))
        engine::printLog("skin: frame \"%s\" is missing; the tile is drawn without it", name.c_str());
}

} // namespace

TileSkin::TileSkin() : color(0, 0, 0) {}

TileSkin::~TileSkin() = default;

engine::Color3B TileSkin::getTileColor(TileType) const
{
    return engine::Color3B(255, 255, 255);
}

bool TileSkin::init(TileType kind, std::int32_t special, const engine::Size& size, std::int32_t moves,
                    std::int32_t blocked, float gap, float scale)
{
    // The fields are written only once the base node is ready, so a failed init leaves their
    // defaults in place.
    if (!engine::Node::init())
        return false;
    tileType = kind;
    specialType = special;
    tileSize = size;
    number = moves;
    blockedDirection = blocked;
    inset = gap;
    baseScale = scale;
    return true;
}

void TileSkin::setOutlineVisible(bool) {}

void TileSkin::applyPrimaryColor() {}

void TileSkin::applySecondaryColor() {}

void TileSkin::refreshState() {}

void TileSkin::startPulse() {}

void TileSkin::stopPulse() {}

bool TileSkin::isPulsing() const
{
    return false;
}

void TileSkin::startAppear() {}

void TileSkin::update(float) {}

// The strip is 4 * inset thick and centred on the shared edge, and stops one inset short of both
// corners. With a width of 100 and an inset of 2, side 2 puts it at x 50, covering 46 to 54.
engine::Node* TileSkin::createTearLine(std::int32_t direction)
{
    engine::Node* connector = engine::Node::create();
    const float w = tileSize.width;
    const float h = tileSize.height;
    engine::Vec2 at;
    engine::Size gapSize;
    switch (direction) {
    case 1: at = engine::Vec2(-w / 2, 0); gapSize = engine::Size(4 * inset, h - 2 * inset); break;
    case 2: at = engine::Vec2(w / 2, 0); gapSize = engine::Size(4 * inset, h - 2 * inset); break;
    case 3: at = engine::Vec2(0, h / 2); gapSize = engine::Size(w - 2 * inset, 4 * inset); break;
    case 4: at = engine::Vec2(0, -h / 2); gapSize = engine::Size(w - 2 * inset, 4 * inset); break;
    default: return connector;
    }
    // Strip and line are optional on their own: connector is returned even when one or both could
    // not be created.
    if (RectangleSprite* gap = RectangleSprite::create(gapSize)) {
        gap->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        gap->setPosition(at);
        gap->setColor(color);
        connector->addChild(gap);
    }
    if (engine::Sprite* line = fileSprite("tearLine.png")) {
        line->setScale(baseScale);
        line->setColor(engine::Color3B(0, 0, 0));
        line->setOpacity(127);
        line->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        // Sides 3 and 4 are horizontal edges, so the picture used upright for sides 1 and 2 gets a
        // quarter turn.
        if (direction >= 3)
            line->setRotation(90.0f);
        line->setPosition(at);
        connector->addChild(line);
    }
    return connector;
}

void TileSkin::setCountState(std::int32_t blocked, std::int32_t moves, std::int32_t change, bool animate)
{
    // The early return also leaves the blocked direction, the change and the animate flag as they
    // were.
    if (specialType == 1) {
        number = 2;
        return;
    }
    blockedDirection = blocked;
    number = moves;
    numberChange = change;
    animateNumber = animate;
}

const char* TileSkin::getCollectBoxTexture(PowerUpType power)
{
    return baseCollectBoxTexture(power);
}

engine::Sprite* TileSkin::frameSprite(const std::string& frameName)
{
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frameName);
    if (sprite == nullptr)
        logMissingFrameOnce(frameName);
    return sprite;
}

// A missing picture file is reported by the texture cache, once.
engine::Sprite* TileSkin::fileSprite(const std::string& fileName)
{
    return engine::Sprite::createWithFile(fileName);
}

// Overwrites scale, anchor, position, colour, visibility and opacity together, so a subclass has
// to apply its own offsets afterwards.
void TileSkin::styleSprite(engine::Sprite* sprite, float scale, const engine::Color3B& tint, bool visible,
                           std::uint8_t opacity)
{
    if (sprite == nullptr)
        return;
    sprite->setScale(scale);
    sprite->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    sprite->setPosition(engine::Vec2(0.0f, 0.0f));
    sprite->setColor(tint);
    sprite->setVisible(visible);
    sprite->setOpacity(opacity);
}
