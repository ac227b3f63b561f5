/*
 * Composes a rank badge as one node with its layers as children: two optional fills, the plate
 * over them and the emblem on top. The pictures are made first, because a single scale is worked
 * out for the whole badge and then applied to each layer. The shorter overload puts its two
 * colours into a look and passes it on, so both forms are built the same way.
 */
#include "game/visual/RankBadge.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/content/Sprite.h"
#include "engine/content/SpriteFrameCache.h"
#include "game/data/Rank.h"
#include "game/visual/CanvasScale.h"

namespace {

// The badge art is read as sheet frames where a sheet holding them was loaded, else as images.
engine::Sprite* badgeSprite(const std::string& name)
{
    if (engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name))
        return engine::Sprite::createWithSpriteFrame(frame);
    return engine::Sprite::createWithFile(name);
}

} // namespace

engine::Node* createRankBadge(Rank rank, const RankBadgeLook& look, float size)
{
    engine::Node* badge = engine::Node::create();
    badge->setContentSize(engine::Size(size, size));
    badge->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    const engine::Vec2 centre(size / 2, size / 2);

    // resource: rankBackground.png
    engine::Sprite* plate = badgeSprite("rankBackground.png");
    std::vector<std::pair<engine::Sprite*, engine::Color3B>> fills;
    if (look.withFills) {
        // resource: rank_back1_fill.png
        // resource: rank_back2_fill.png
        fills = {{badgeSprite("rank_back1_fill.png"), look.fill1}, {badgeSprite("rank_back2_fill.png"), look.fill2}};
    }
    // Made at scale 1 for now; the final scale is set once the common one is known.
    engine::Sprite* emblem = createRankSprite(rank, look.emblemColour, centre.x, centre.y, 1.0f);
    // The first fill stands for both; without fills a null takes its place in the list.
    const float scale = canvasScale({plate, fills.empty() ? nullptr : fills[0].first, emblem}, size);
    for (const auto& [fill, colour] : fills) {
        fill->setPosition(centre);
        // Slightly smaller than the plate: at a common scale of 0.5 the fills get 0.495.
        fill->setScale(0.99f * scale);
        fill->setColor(colour);
        badge->addChild(fill);
    }
    plate->setPosition(centre);
    plate->setScale(scale);
    plate->setColor(look.plateColour);
    plate->setOpacity(look.plateOpacity);
    badge->addChild(plate);
    emblem->setScale(scale);
    emblem->setOpacity(look.emblemOpacity);
    badge->addChild(emblem);
    return badge;
}

engine::Node* createRankBadge(Rank rank, const engine::Color3B& plateColour, const engine::Color3B& badgeColour,
                              float height)
{
    RankBadgeLook look;
    look.plateColour = plateColour;
    look.emblemColour = badgeColour;
    return createRankBadge(rank, look, height);
}
