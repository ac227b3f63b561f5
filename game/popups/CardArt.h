#pragma once

#include <array>
#include <string>

#include "engine/base/Color3B.h"
#include "engine/base/Vec2.h"
#include "game/visual/SkinType.h"

namespace engine {
class Label;
class Node;
class Sprite;
}
class BasicPopUp;
class SpriteSheetHold;

// The pictures and text placement the selection cards and announcements share: a picture of
// the resources folder scaled uniformly to a height or width and tinted, centred on its
// position, and the point halfway between two nodes. A missing picture gives null: the card is
// still built without it.
namespace CardArt {

engine::Sprite* createOfHeight(const std::string& file, float height,
                               const engine::Color3B& tint = engine::Color3B::WHITE);
engine::Sprite* createOfWidth(const std::string& file, float width,
                              const engine::Color3B& tint = engine::Color3B::WHITE);

// createOfHeight of a picture held by `hold`: a cover is large, and leaves the texture cache
// with the last card that shows it.
engine::Sprite* createCover(SpriteSheetHold& hold, const std::string& file, float height,
                            const engine::Color3B& tint = engine::Color3B::WHITE);

// Adds the node to the parent at that order; a null node is skipped.
void addTo(engine::Node* parent, engine::Node* child, int zOrder, const std::string& name);
// Nothing for a null node.
void placeAt(engine::Node* node, const engine::Vec2& position);
void placeBetween(engine::Node* node, const engine::Vec2& a, const engine::Vec2& b);

// The crown of the completion cards: six white masks of one canvas stacked on `at`, the box
// `width` wide and drawn over the other five, each in one of the skin's tile colours. Box, top,
// bottom, then the three lines; a picture that cannot be loaded is left out as null.
std::array<engine::Sprite*, 6> addCrown(engine::Node* parent, SkinType skin, const engine::Vec2& at, float width);

// A label's or rich text's unscaled height; 0 for a null node, so a missing font leaves room.
float heightOf(const engine::Node* node);
engine::Vec2 positionOf(const engine::Node* node);

// The line box of one line of the game's own face of that style at that size: the room a text
// set at that size is laid out in. The system faces that draw Arabic, Chinese, Japanese and
// Korean reach far further above and below their letters, which would push whatever is placed
// from the box away from the text.
float ownLineHeight(int fontStyle, float size);

// Centres a label (anchored at its middle) on (x, bandMiddle), or, when its line box is taller
// than the band, centres its letters there.
void centreInBand(engine::Label* label, float x, float bandMiddle, float bandHeight);

// The face of a locked card, on a panel already grown for it: "content_locked" at the top, the
// reason as rich text wrapped across the panel low down, half transparent, and the lock icon
// halfway between them. Named "lockedLabel", "lockReason" and "lock". The lock is lockWidth wide
// and, like the reason's bold runs, in the accent colour; the short form takes one and a half
// button heights and the card's tile colour 0.
void addLockedContent(BasicPopUp* card, const std::string& reason, float lockWidth, const engine::Color3B& accent);
void addLockedContent(BasicPopUp* card, const std::string& reason);

} // namespace CardArt
