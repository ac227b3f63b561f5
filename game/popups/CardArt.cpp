/*
 * Makes the tinted pictures that cards are built from and lays out the pieces they share, such as
 * the locked face and the crown. Sprites come out of createTinted, get one uniform scale from a
 * wanted height or width, and are then placed and added by separate calls. A picture that fails to
 * load travels on as null, which addTo, placeAt, heightOf and positionOf accept, so a caller can
 * chain them without checks. Nothing is stored here between calls; the nodes live in the parent
 * they are added to.
 */
#include "game/popups/CardArt.h"

#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "engine/scene/Node.h"
#include "engine/ui/RichText.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/board/TileType.h"
#include "game/scenes/SpriteSheetHold.h"
#include "game/ui/BasicPopUp.h"
#include "game/ui/LabelFit.h"
#include "game/visual/CanvasScale.h"
#include "game/visual/SkinPalette.h"

namespace CardArt {
namespace {

// The middle anchor makes a later setPosition mean the picture's centre, whatever its scale. The
// scale is left alone for the caller to set.
engine::Sprite* createTinted(const std::string& file, const engine::Color3B& tint)
{
    engine::Sprite* sprite = engine::Sprite::createWithFile(file);
    if (sprite == nullptr)
        return nullptr;
    sprite->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    sprite->setColor(tint);
    return sprite;
}

// One picture of the crown: the tile colour of the skin it is tinted with, and its drawing order
// within the parent.
struct CrownLayer {
    const char* file;
    TileType tint;
    int order;
};

// The box frames the other five and is drawn over them.
constexpr std::array<CrownLayer, 6> kCrownLayers{{
    {"crownBox.png", TileType::circle, 5},
    {"crownTop.png", TileType::square, 0},
    {"crownBottom.png", TileType::hexagon, 0},
    {"crownLine1.png", TileType::hexagon, 0},
    {"crownLine2.png", TileType::triangle, 0},
    {"crownLine3.png", TileType::circle, 0},
}};

} // namespace

// The scale is the wanted height over the picture's own: a picture 200 tall asked for at 50 gets
// 0.25, and its width shrinks alike. The content size stays 200, so the drawn height is content
// size times scale. A picture of zero height keeps its scale, which avoids dividing by zero.
engine::Sprite* createOfHeight(const std::string& file, float height, const engine::Color3B& tint)
{
    engine::Sprite* sprite = createTinted(file, tint);
    if (sprite != nullptr && sprite->getContentSize().height > 0.0f)
        sprite->setScale(height / sprite->getContentSize().height);
    return sprite;
}

engine::Sprite* createOfWidth(const std::string& file, float width, const engine::Color3B& tint)
{
    engine::Sprite* sprite = createTinted(file, tint);
    if (sprite != nullptr && sprite->getContentSize().width > 0.0f)
        sprite->setScale(width / sprite->getContentSize().width);
    return sprite;
}

// The hold is given the file before the sprite is created, even if the sprite then comes out null.
engine::Sprite* createCover(SpriteSheetHold& hold, const std::string& file, float height, const engine::Color3B& tint)
{
    hold.addPicture(file);
    return createOfHeight(file, height, tint);
}

void addTo(engine::Node* parent, engine::Node* child, int zOrder, const std::string& name)
{
    if (child == nullptr)
        return;
    child->setName(name);
    parent->addChild(child, zOrder);
}

void placeAt(engine::Node* node, const engine::Vec2& position)
{
    if (node != nullptr)
        node->setPosition(position);
}

// The midpoint is the mean of both points: (10, 20) and (30, 60) give (20, 40).
void placeBetween(engine::Node* node, const engine::Vec2& a, const engine::Vec2& b)
{
    placeAt(node, (a + b) * 0.5f);
}

float heightOf(const engine::Node* node)
{
    return node != nullptr ? node->getContentSize().height : 0.0f;
}

// A null node counts as standing at the origin, and a midpoint taken with it is drawn that way.
engine::Vec2 positionOf(const engine::Node* node)
{
    return node != nullptr ? node->getPosition() : engine::Vec2::ZERO;
}

// Measures a throwaway "A" in the "en" face, which is never added to a node. Without a label the
// type size itself is returned, so callers still reserve some room.
float ownLineHeight(int fontStyle, float size)
{
    const engine::Label* line = LocManager::createLabelForLanguage("A", fontStyle, "en", size);
    return line != nullptr ? line->getContentSize().height : size;
}

// A box of 40 in a band of 50 is centred as a box; one of 70 goes to LabelFit::centreLetters
// instead. A box exactly as tall as the band still counts as fitting.
void centreInBand(engine::Label* label, float x, float bandMiddle, float bandHeight)
{
    if (label == nullptr)
        return;
    const float box = label->getContentSize().height;
    if (box <= bandHeight) {
        label->setPosition(x, bandMiddle);
        return;
    }
    LabelFit::centreLetters(label, x, bandMiddle);
}

// The card must already be initialised, since the lock's width comes from its button size: a
// button height of 80 gives a lock 120 wide.
void addLockedContent(BasicPopUp* card, const std::string& reason)
{
    addLockedContent(card, reason, 1.5f * card->getButtonSize().height, card->getTileColor(0));
}

void addLockedContent(BasicPopUp* card, const std::string& reason, float lockWidth, const engine::Color3B& accent)
{
    LocManager* loc = LocManager::getInstance();
    const engine::Size size = card->getContentSize();
    const float f = card->getFontSize();
    const float margin = card->getMargin();

    engine::Label* label = loc->createLabel(TextKeys::content_locked, 0, f);
    if (label != nullptr) {
        label->setColor(card->getForegroundColor());
        label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        // Puts the label's top edge 1.5 margins below the panel's top. With a panel 600 tall, a
        // margin of 20 and a label 40 high, the middle lies at 600 - (30 + 20) = 550.
        label->setPosition(size.width / 2.0f, size.height - (1.5f * margin + label->getContentSize().height / 2.0f));
    }
    addTo(card, label, 1, "lockedLabel");

    engine::Sprite* lock = createOfWidth("lock.png", lockWidth, accent);
    addTo(card, lock, 0, "lock");

    engine::ui::RichText* text = loc->createRichTextForLanguage(loc->getLanguage(), reason, 3, 1,
                                                                card->getForegroundColor(), accent, 0.75f * f);
    if (text != nullptr) {
        // Wraps within the panel instead of growing to one line.
        text->setIgnoreSize(false);
        // Leaves one margin on either side: a panel 500 wide with a margin of 20 gives lines of
        // 460.
        text->setContentSize(engine::Size(size.width - 2.0f * margin, 0.0f));
        text->setHorizontalAlignment(1);
        text->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        text->setPosition(size.width / 2.0f, size.height / 6.0f);
        // 191 of 255 is about three quarters opaque.
        text->setOpacity(191);
    }
    addTo(card, text, 0, "lockReason");
    // This has to come last, because the lock's place is worked out from the final positions of
    // both texts.
    placeBetween(lock, positionOf(label), positionOf(text));
}

// The six pictures are made first, because one scale is worked out from the whole set. Sharing
// that scale and position keeps the layers aligned with each other. The result follows the order
// of kCrownLayers, so callers can pick a layer by index.
std::array<engine::Sprite*, 6> addCrown(engine::Node* parent, SkinType skin, const engine::Vec2& at, float width)
{
    std::array<engine::Sprite*, 6> layers{};
    for (std::size_t i = 0; i < layers.size(); ++i)
        layers[i] = createTinted(kCrownLayers[i].file, getSkinTileColor(skin, kCrownLayers[i].tint));
    // The layers share one square canvas, which the box fits to the width.
    const float scale = canvasScale({layers[0], layers[1], layers[2], layers[3], layers[4], layers[5]}, width);
    for (std::size_t i = 0; i < layers.size(); ++i) {
        layers[i]->setScale(scale);
        layers[i]->setPosition(at);
        parent->addChild(layers[i], kCrownLayers[i].order);
    }
    return layers;
}

} // namespace CardArt
