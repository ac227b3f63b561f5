/*
 * Puts a rank's sprite over a tinted plate under one new node, both at the scale that brings the
 * plate to the wanted height.
 */
#include "game/popups/RankBadge.h"

#include "engine/base/Color3B.h"
#include "engine/content/Sprite.h"
#include "game/data/Rank.h"

engine::Node* createRankBadge(Rank rank, const engine::Color3B& plateColour, const engine::Color3B& badgeColour,
                              float height)
{
    auto* group = engine::Node::create();
    // Stays 1 when the plate is missing or has no height, which also avoids dividing by zero.
    float scale = 1.0f;
    if (auto* plate = engine::Sprite::createWithFile("rankBackground.png")) {
        if (plate->getContentSize().height > 0.0f)
            scale = height / plate->getContentSize().height;
        plate->setScale(scale);
        plate->setColor(plateColour);
        group->addChild(plate);
    }
    group->addChild(createRankSprite(rank, badgeColour, 0.0f, 0.0f, scale));
    return group;
}
