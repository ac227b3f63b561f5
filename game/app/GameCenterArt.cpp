/*
 * Finds mask frames by name, loading their sheet when a name is not cached, and turns them into
 * tinted sprites of a requested size; two helpers give a node's world rectangle and the screen
 * measure for sizes.
 */
#include "game/app/GameCenterArt.h"

#include <algorithm>

#include "engine/base/AffineTransform.h"
#include "engine/base/Color3B.h"
#include "engine/base/Rect.h"
#include "engine/content/Sprite.h"
#include "engine/content/SpriteFrame.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/core/Director.h"

namespace {

const char* const kSheet = "ResourcesX/gamecenter.plist";

engine::SpriteFrame* findFrame(const std::string& name)
{
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    if (engine::SpriteFrame* frame = cache->getSpriteFrameByName(name))
        return frame;
    // Reached when the cache lacks the name, at first use or after the frames were dropped. A name
    // the sheet lacks too comes out null, which mask() handles.
    cache->addSpriteFramesWithFile(kSheet);
    return cache->getSpriteFrameByName(name);
}

} // namespace

const engine::Color3B GameCenterArt::kPanel{34, 38, 52};
const engine::Color3B GameCenterArt::kRow{58, 64, 84};
const engine::Color3B GameCenterArt::kText{244, 246, 250};
const engine::Color3B GameCenterArt::kAccent{255, 196, 64};

engine::Sprite* GameCenterArt::mask(const std::string& frameName, const engine::Color3B& tint, const engine::Size& size)
{
    engine::SpriteFrame* frame = findFrame(frameName);
    engine::Sprite* sprite = frame != nullptr ? engine::Sprite::createWithSpriteFrame(frame) : nullptr;
    if (sprite == nullptr) {
        sprite = engine::Sprite::create();
        sprite->setContentSize(size);
        return sprite;
    }
    const engine::Size natural = sprite->getContentSize();
    // The size is reached by scaling, so the content size stays the frame's own: a 64 by 64 frame
    // asked for 32 by 16 gets scales 0.5 and 0.25. The test avoids dividing by zero.
    if (natural.width > 0 && natural.height > 0)
        sprite->setScale(size.width / natural.width, size.height / natural.height);
    sprite->setColor(tint);
    return sprite;
}

engine::Rect GameCenterArt::worldRect(const engine::Node* node)
{
    const engine::Size size = node->getContentSize();
    return engine::transformRect(engine::Rect(0, 0, size.width, size.height), node->getAffineTransformToWorld());
}

float GameCenterArt::screenUnit()
{
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    // The floor of 1 keeps derived sizes above zero while the screen has none.
    return std::max(1.0f, std::min(visible.width, visible.height));
}
