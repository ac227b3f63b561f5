#include "game/popups/SkinUnlockedPopUp.h"

#include <utility>

#include "engine/content/Label.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/board/ArtifactTile.h"
#include "game/board/MoveDirection.h"
#include "game/board/TileType.h"
#include "game/visual/SkinCatalogue.h"
#include "game/visual/SkinInfo.h"

namespace {

constexpr LocManager::FontStyle kBold = 0;

}  // namespace

bool SkinUnlockedPopUp::init(SkinType skin, std::function<void()> first, std::function<void()> second)
{
    if (!BasicPopUp::init(skin))
        return false;
    const float g = LayoutMetrics::getInstance()->gridUnit;
    const float u = buttonSize.height;
    for (TileType type : {TileType::circle, TileType::square, TileType::triangle, TileType::hexagon}) {
        ArtifactTile* tile = ArtifactTile::createWhole(skin, type, 0, engine::Size(u, u), 2, MoveDirection::none, g, 1);
        if (tile == nullptr)
            continue;
        // A sample, not a piece in play: it takes no touch from the buttons or the swipe.
        if (tile->getTouchListener() != nullptr)
            tile->getTouchListener()->setEnabled(false);
        addChild(tile, 1);
        sampleTiles.push_back(tile);
    }

    LocManager* loc = LocManager::getInstance();
    if (second) {
        addButton(loc->getText("button_applyNow"), tileColor3, std::move(first), "ui_icon_okay");
        addButton(loc->getText("button_tryLater"), tileColor2, std::move(second), "ui_icon_cancel");
    } else {
        addButton(loc->getText("button_great"), tileColor3, std::move(first), "ui_icon_okay");
    }
    engine::Size grown = getContentSize();
    grown.height += 2.0f * u;
    setBackground(grown, backgroundColor);

    engine::Vec2 at(margin, cursor.y - 0.375f * u);
    for (ArtifactTile* tile : sampleTiles) {
        tile->setPosition(at);
        at.x += tile->getContentSize().width;
    }
    nameLabel = loc->createLabelWithText(getSkinInfo(skin).displayName, kBold, fontSize);
    if (nameLabel != nullptr) {
        nameLabel->setColor(foregroundColor);
        nameLabel->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
        nameLabel->setPosition(margin, cursor.y - 0.375f * u + 1.25f * u + 0.5f * fontSize);
        addChild(nameLabel, 1);
    }
    setTitle(loc->getText("prompt_skinUnlocked"));
    return true;
}
