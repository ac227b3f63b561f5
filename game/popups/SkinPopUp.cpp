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

void SkinPopUp::buildUnlocked(SkinType skin, std::function<void(SkinType)> onApply)
{
    LocManager* loc = LocManager::getInstance();
    const float u = buttonSize.height;
    const float f = fontSize;
    const float inset = LayoutMetrics::getInstance()->gridUnit;

    std::array<ArtifactTile*, kSampleTypes.size()> samples{};
    for (std::size_t i = 0; i < kSampleTypes.size(); ++i) {
        // Real board tiles at rest, so the preview is exactly the board in that skin.
        samples[i] = ArtifactTile::createWhole(skin, kSampleTypes[i], 0, engine::Size(u, u), 2, MoveDirection::none,
                                               inset, 1);
        CardArt::addTo(this, samples[i], 1, "sample" + std::to_string(i));
    }
    addButton(loc->getText("button_apply"), tileColor2,
              [onApply = std::move(onApply), skin] {
                  if (onApply)
                      onApply(skin);
              },
              "ui_icon_okay");
    setBackground(engine::Size(getContentSize().width, getContentSize().height + 2.0f * u), backgroundColor);

    const float rowY = cursor.y - 0.375f * u;
    engine::Vec2 at(margin, rowY);
    for (ArtifactTile* sample : samples) {
        CardArt::placeAt(sample, at);
        if (sample != nullptr)
            at.x += sample->getContentSize().width;
    }

    engine::Label* name = loc->createLabelWithText(getSkinInfo(skin).displayName, 0, f);
    if (name != nullptr) {
        name->setColor(foregroundColor);
        name->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
        name->setPosition(margin, rowY + 1.25f * u + 0.5f * f);
    }
    CardArt::addTo(this, name, 1, "name");
}

void SkinPopUp::buildLocked(const std::string& lockText)
{
    const float u = buttonSize.height;
    setBackground(engine::Size(getContentSize().width, getContentSize().height + 3.0f * u), backgroundColor);
    CardArt::addLockedContent(this, lockText, u, tileColor2);
}
