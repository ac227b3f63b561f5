/*
 * Builds a card for one skin on the panel that BasicPopUp::init makes, and takes one of two paths
 * by the unlocked flag. The open path adds its button, grows the panel and then lays out the
 * sample row from the cursor; the locked path grows the panel further and leaves its content to
 * CardArt. The sample row takes its card as a parameter, so other pop-ups can show the same row.
 */
#include "game/popups/SkinPopUp.h"

#include <array>
#include <string>
#include <utility>

#include "engine/content/Label.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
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
    setTitle(LocManager::getInstance()->getText(TextKeys::menu_selectSkin));
    return true;
}

SkinPopUp::SampleRow SkinPopUp::addSampleRow(BasicPopUp* card, SkinType skin, float rowY)
{
    const float u = card->getButtonSize().height;
    const float f = card->getFontSize();
    const float inset = LayoutMetrics::getInstance()->gridUnit;
    SampleRow row;
    engine::Vec2 at(card->getMargin(), rowY);
    for (std::size_t i = 0; i < kSampleTypes.size(); ++i) {
        // Real board tiles at rest, so the preview is exactly the board in that skin.
        ArtifactTile* sample =
            ArtifactTile::createWhole(skin, kSampleTypes[i], 0, engine::Size(u, u), 2, MoveDirection::none, inset, 1);
        CardArt::addTo(card, sample, 1, "sample" + std::to_string(i));
        CardArt::placeAt(sample, at);
        // A tile that was not made does not advance the position, so the next one takes its place,
        // while its slot stays null and the indices still match kSampleTypes.
        if (sample != nullptr)
            at.x += sample->getContentSize().width;
        row.tiles[i] = sample;
    }
    row.name = LocManager::getInstance()->createLabelWithText(getSkinInfo(skin).displayName, 0, f);
    if (row.name != nullptr) {
        row.name->setColor(card->getForegroundColor());
        row.name->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
        // The anchor is the left middle, so the name grows rightwards from the margin. With u =
        // 100 and f = 40 its middle lies 125 + 20 = 145 above rowY.
        row.name->setPosition(card->getMargin(), rowY + 1.25f * u + 0.5f * f);
    }
    CardArt::addTo(card, row.name, 1, "name");
    return row;
}

void SkinPopUp::buildUnlocked(SkinType skin, std::function<void(SkinType)> onApply)
{
    LocManager* loc = LocManager::getInstance();
    const float u = buttonSize.height;
    addButton(loc->getText(TextKeys::button_apply), tileColor2,
              [onApply = std::move(onApply), skin] {
                  // Calling an empty std::function would throw, so a card without an action
                  // ignores the press.
                  if (onApply)
                      onApply(skin);
              },
              "ui_icon_okay");
    // The two extra button heights are added to the height as it stands once the button is in, so
    // this has to follow addButton.
    setBackground(engine::Size(getContentSize().width, getContentSize().height + 2.0f * u), backgroundColor);
    addSampleRow(this, skin, cursor.y - 0.375f * u);
}

void SkinPopUp::buildLocked(const std::string& lockText)
{
    const float u = buttonSize.height;
    setBackground(engine::Size(getContentSize().width, getContentSize().height + 3.0f * u), backgroundColor);
    CardArt::addLockedContent(this, lockText, u, tileColor2);
}
