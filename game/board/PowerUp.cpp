/*
 * Builds a power-up box out of stacked sprites and swaps it for arrows while a swap is dragged.
 * create and init lead to setType, which has createBoxIcon assemble the layers and adds the result
 * as a child; changeType and refreshLayout drop the old children first and then take the same
 * path. Pictures come through createArt, and a missing one only leaves out its layer. The child
 * pointers do not own their nodes, so they have to be cleared whenever those children are removed.
 */
#include "game/board/PowerUp.h"

#include "engine/content/Sprite.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/platform/FileUtils.h"
#include "game/app/LayoutMetrics.h"
#include "game/board/TileType.h"
#include "game/visual/SkinPalette.h"

#include <cstdint>
#include <new>

namespace {

constexpr const char* kFrame = "collectBox.png";
constexpr const char* kBackground = "collectBoxBackground.png";
constexpr const char* kArrow = "pu-swap-arrow.png";
// The icons of every skin live on the board's shared sheet.
constexpr const char* kIconSheet = "gameplay-common.plist";
// On the 0 to 255 scale, so about 35 percent opaque.
constexpr std::uint8_t kShadowOpacity = 89;
constexpr float kShadowShift = 0.166f;
constexpr float kRestScale = 0.4f;

const engine::Color3B kWhite(255, 255, 255);
const engine::Color3B kBlack(0, 0, 0);

int valueOf(PowerUpType type)
{
    return static_cast<int>(type);
}

SkinType currentSkin()
{
    return LayoutMetrics::getInstance()->getCurrentSkin();
}

// The colour a box of this kind is filled with.
engine::Color3B fillColourFor(PowerUpType type)
{
    const int t = valueOf(type);
    // Kinds 0 to 3 share their numbers with the tile types, so the value is cast directly.
    if (t >= 0 && t <= 3)
        return getSkinTileColor(currentSkin(), static_cast<TileType>(t));
    if (t == 9)
        return getSkinTileColor(currentSkin(), TileType::cross);
    // Super forms sit 100 above their shape: 102 takes the colour of tile type 2.
    if (t >= 100)
        return getSkinTileColor(currentSkin(), static_cast<TileType>(t - 100));
    return kWhite;
}

void addCentred(engine::Node* parent, engine::Node* child)
{
    // Accepts the null that createArt returns for a missing picture, so callers can pass its
    // result straight on.
    if (child == nullptr)
        return;
    child->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    parent->addChild(child);
}

} // namespace

PowerUp* PowerUp::create(PowerUpType type, float x, float y)
{
    auto* powerUp = new (std::nothrow) PowerUp();
    if (powerUp == nullptr)
        return nullptr;
    // A failed object is deleted directly because it has not been handed to the autorelease pool
    // yet; doing that earlier would leave the pool holding a dead pointer.
    if (!powerUp->init(type, x, y)) {
        delete powerUp;
        return nullptr;
    }
    powerUp->autorelease();
    return powerUp;
}

PowerUp::PowerUp() = default;

PowerUp::~PowerUp() = default;

bool PowerUp::init(PowerUpType kind, float x, float y)
{
    if (!engine::Node::init())
        return false;
    // The scene dims resting boxes through the node's own opacity.
    setPropagatesOpacity(true);
    setType(kind);
    setScale(kRestScale);
    setPosition(x, y);
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    return true;
}

const engine::Size& PowerUp::getContentSize() const
{
    // The size comes from the box node, as this node sets none of its own here. Before setType has
    // run there is no box, and the base class answers.
    if (boxNode != nullptr)
        return boxNode->getContentSize();
    return engine::Node::getContentSize();
}

std::string PowerUp::iconFileFor(PowerUpType kind)
{
    const int t = valueOf(kind);
    // Only kinds from 100 up are folded back: 103 asks for the texture of 3, while 10 to 12 keep
    // their own number.
    return getSkinCollectBoxTexture(currentSkin(), static_cast<PowerUpType>(t >= 100 ? t - 100 : t));
}

bool PowerUp::loadArt(const std::string& name)
{
    if (engine::FileUtils::getInstance()->isFileExist(name))
        return true;
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    if (cache->getSpriteFrameByName(name) == nullptr)
        cache->addSpriteFramesWithFile(kIconSheet);
    // Looks the name up again because loading the sheet does not guarantee that it contains this
    // frame.
    return cache->getSpriteFrameByName(name) != nullptr;
}

engine::Sprite* PowerUp::createArt(const std::string& name)
{
    if (!loadArt(name))
        return nullptr;
    // loadArt only tells that one of the two sources has the name, so the file check is repeated
    // to choose between them. A file wins over a frame of the same name.
    if (engine::FileUtils::getInstance()->isFileExist(name))
        return engine::Sprite::createWithFile(name);
    return engine::Sprite::createWithSpriteFrameName(name);
}

// Adds a box without removing an earlier one, so it suits a node that has none yet. Once a box
// exists, go through changeType, which clears it first.
void PowerUp::setType(PowerUpType kind)
{
    type = kind;
    skinSheet.show(currentSkin());
    boxNode = createBoxIcon(kind, iconFileFor(kind), nullptr, &shadowSprite, 0.0f);
    if (boxNode != nullptr)
        addChild(boxNode);
}

void PowerUp::changeType(PowerUpType kind)
{
    type = kind;
    refreshLayout();
}

void PowerUp::refreshLayout()
{
    // Takes a running swap preview away together with the box, which is why all four pointers are
    // reset before setType fills them again.
    removeAllChildren();
    boxNode = nullptr;
    shadowSprite = nullptr;
    arrowsNode = nullptr;
    arrowIcon = nullptr;
    setType(type);
}

void PowerUp::setCharged(bool on)
{
    charged = on;
    setVisible(on);
    // Charging again does not bring the super form back; the flag has to be set separately.
    if (!on)
        super = false;
}

void PowerUp::showSwapPreview(float distance)
{
    const int t = valueOf(type);
    if (t != 6 && t != 7 && t != 12)
        return;
    if (boxNode != nullptr)
        boxNode->setVisible(true);
    if (arrowsNode != nullptr)
        return;
    arrowsNode = engine::Node::create();
    arrowsNode->setPropagatesOpacity(true);
    addChild(arrowsNode);
    if (boxNode != nullptr)
        boxNode->setVisible(false);
    auto addArrow = [this](float x, float y, float rotation, engine::Sprite** icon) {
        engine::Node* arrow = createBoxIcon(type, kArrow, icon, nullptr, rotation);
        if (arrow == nullptr)
            return;
        arrow->setPosition(x, y);
        arrowsNode->addChild(arrow);
    };
    if (t == 12) {
        addArrow(0.0f, 0.0f, 90.0f, &arrowIcon);
    } else if (t == 6) {
        // The two boxes sit symmetrically about the centre: a distance of 80 puts them at -40 and
        // 40, with their arrows turned opposite ways.
        addArrow(-distance / 2, 0.0f, 180.0f, nullptr);
        addArrow(distance / 2, 0.0f, 0.0f, nullptr);
    } else {
        addArrow(0.0f, -distance / 2, 90.0f, nullptr);
        addArrow(0.0f, distance / 2, -90.0f, nullptr);
    }
}

void PowerUp::hideSwapPreview()
{
    if (arrowsNode != nullptr) {
        arrowsNode->removeFromParent();
        arrowsNode = nullptr;
        // This sprite lives inside the arrows node, so its pointer must go at the same time.
        arrowIcon = nullptr;
    }
    if (boxNode != nullptr)
        boxNode->setVisible(true);
    dragging = false;
}

// Adds the layers from back to front, since siblings draw in the order they were added, and
// adjusts the tints by kind at the end. It is static and takes nothing from an instance, so the
// main box and the preview arrows share it.
engine::Node* PowerUp::createBoxIcon(PowerUpType kind, const std::string& iconFile, engine::Sprite** icon,
    engine::Sprite** shadow, float iconRotation)
{
    const int t = valueOf(kind);
    const engine::Color3B frameColour = getSkinBackgroundColor(currentSkin());
    const engine::Color3B fill = fillColourFor(kind);
    engine::Node* box = engine::Node::create();
    // The content size reports the box's extent; the anchor stays at the origin, where the
    // layers are centred.
    box->setPropagatesOpacity(true);

    // Kinds 10 to 12 and the super shapes get a second frame, turned by 45 degrees, whose corners
    // show behind the box.
    if (t >= 10) {
        engine::Sprite* diamond = createArt(kFrame);
        if (diamond != nullptr)
            diamond->setRotation(45.0f);
        addCentred(box, diamond);
    }
    engine::Sprite* drop = createArt(kBackground);
    if (drop != nullptr) {
        const engine::Size size = drop->getContentSize();
        // Shifts right and down by a share of the picture's size: 50 by 50 gives (8.3, -8.3).
        drop->setPosition(kShadowShift * size.width, -kShadowShift * size.height);
        drop->setColor(kBlack);
        drop->setOpacity(kShadowOpacity);
    }
    addCentred(box, drop);
    engine::Sprite* background = createArt(kBackground);
    if (background != nullptr) {
        background->setColor(fill);
        // Only the background sets the box's size, and PowerUp::getContentSize passes that size
        // on.
        box->setContentSize(background->getContentSize());
    }
    addCentred(box, background);
    engine::Sprite* iconSprite = createArt(iconFile);
    if (iconSprite != nullptr)
        iconSprite->setRotation(iconRotation);
    addCentred(box, iconSprite);
    engine::Sprite* frame = createArt(kFrame);
    if (frame != nullptr)
        frame->setColor(frameColour);
    addCentred(box, frame);

    auto tint = [](engine::Sprite* sprite, const engine::Color3B& colour) {
        if (sprite != nullptr)
            sprite->setColor(colour);
    };
    // Kinds 0 to 3 match no branch and keep the fill on the background and the skin's colour on
    // the frame.
    if (t == 4 || t == 11) {
        tint(iconSprite, kBlack);
        tint(background, kWhite);
    } else if (t == 5 || t == 6 || t == 7 || t == 10) {
        tint(iconSprite, kWhite);
        tint(background, kBlack);
    } else if (t == 9) {
        tint(iconSprite, fill);
    } else if (t == 12) {
        tint(iconSprite, kWhite);
        tint(background, kBlack);
        // Replaces the iconRotation passed in, so kind 12 shows its icon at 135 degrees whatever
        // the caller asked for.
        if (iconSprite != nullptr)
            iconSprite->setRotation(135.0f);
    } else if (t >= 100 && t <= 103) {
        // Reverses the plain shape's scheme: for 101 the colour of tile type 1 goes to icon and
        // frame, and the background turns white.
        tint(iconSprite, fill);
        tint(frame, fill);
        tint(background, kWhite);
    }

    if (icon != nullptr)
        *icon = iconSprite;
    if (shadow != nullptr)
        *shadow = drop;
    return box;
}
