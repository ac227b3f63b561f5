#include "game/popups/SkinPopUp.h"

#include <array>
#include <string>
#include <utility>

#include "engine/content/Label.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/board/ArtifactTile.h"
#include "game/board/MoveDirection.h"
#include "game/board/TileType.h"
#include "game/popups/CardArt.h"
#include "game/visual/SkinCatalogue.h"

namespace {

// The four shapes every skin draws.
constexpr std::array<TileType, 4> kSampleTypes{TileType::circle, TileType::square, TileType::triangle,
                                               TileType::hexagon};

} // namespace

bool SkinPopUp::init(SkinType skin, std::function<void(SkinType)> onApply, bool unlocked, std::string lockText)
{
    if (!BasicPopUp::init(skin))
        return false;
    if (unlocked)
        buildUnlocked(skin, std::move(onApply));
    else
        buildLocked(lockText);
    setTitle(LocManager::getInstance()->getText("menu_selectSkin"));
    return true;
}

SkinPopUp::SampleTiles SkinPopUp::addSampleTiles(BasicPopUp* card, SkinType skin)
{
    const float u = card->getButtonSize().height;
    const float inset = LayoutMetrics::getInstance()->gridUnit;
    SampleTiles tiles{};
    for (std::size_t i = 0; i < kSampleTypes.size(); ++i) {
        // Real board tiles at rest, so the preview is exactly the board in that skin.
        tiles[i] = ArtifactTile::createWhole(skin, kSampleTypes[i], 0, engine::Size(u, u), 2, MoveDirection::none,
                                             inset, 1);
        CardArt::addTo(card, tiles[i], 1, "sample" + std::to_string(i));
    }
    return tiles;
}

void SkinPopUp::placeSampleRow(BasicPopUp* card, SkinType skin, const SampleTiles& tiles)
{
    const float u = card->getButtonSize().height;
    const float m = card->getMargin();
    const float f = card->getFontSize();
    const float rowY = card->getCursor().y - 0.375f * u;
    engine::Vec2 at(m, rowY);
    for (ArtifactTile* tile : tiles) {
        CardArt::placeAt(tile, at);
        if (tile != nullptr)
            at.x += tile->getContentSize().width;
    }

    engine::Label* name = LocManager::getInstance()->createLabelWithText(getSkinInfo(skin).displayName, 0, f);
    if (name != nullptr) {
        name->setColor(card->getForegroundColor());
        name->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
        name->setPosition(m, rowY + 1.25f * u + 0.5f * f);
    }
    CardArt::addTo(card, name, 1, "name");
}

void SkinPopUp::buildUnlocked(SkinType skin, std::function<void(SkinType)> onApply)
{
    const SampleTiles tiles = addSampleTiles(this, skin);
    addButton(LocManager::getInstance()->getText("button_apply"), tileColor2,
              [onApply = std::move(onApply), skin] {
                  if (onApply)
                      onApply(skin);
              },
              "ui_icon_okay");
    setBackground(engine::Size(getContentSize().width, getContentSize().height + 2.0f * buttonSize.height),
                  backgroundColor);
    placeSampleRow(this, skin, tiles);
}

void SkinPopUp::buildLocked(const std::string& lockText)
{
    const float u = buttonSize.height;
    setBackground(engine::Size(getContentSize().width, getContentSize().height + 3.0f * u), backgroundColor);
    CardArt::addLockedContent(this, lockText, u, tileColor2);
}
