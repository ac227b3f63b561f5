/*
 * Draws one level card from its table record. Opening it reads the record's name, skin and
 * colours, builds the panel, ribbon and title, and then adds either the lock or the details with
 * the play button, depending on the status. The lengths derive from the unit u and the row height
 * n, with y growing upwards. A press on the button goes back to the owner through the stored
 * callback.
 */
#include "game/modes/venture/VenturePopUp.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/data/JsonIntegers.h"
#include "game/data/JsonMembers.h"
#include "game/modes/venture/VentureEpisodeTable.h"
#include "game/popups/CardArt.h"
#include "game/ui/RibbonPanel.h"
#include "game/ui/RoundedButton.h"
#include "game/visual/SkinPalette.h"

namespace {

// The level's own texts are shown as the table holds them, in every language.
engine::Label* createTableLabel(const std::string& text, const char* font, float size,
                                const engine::Color3B& colour)
{
    engine::Label* label = engine::Label::createWithTTF(text, font, size);
    if (label != nullptr)
        label->setColor(colour);
    return label;
}

}  // namespace

bool VenturePopUp::init(int episode, int levelIn, int statusIn, std::function<void(int)> onPlayIn, float unit,
                        float tileSize)
{
    if (!PopUp::init())
        return false;
    level = levelIn;
    status = statusIn;
    onPlay = std::move(onPlayIn);
    const float u = unit;
    // Chosen so that 4n + 2u = 3T. With u = 2 and a tile size of 100, n is (300 - 4) / 4 = 74, and
    // the card is 20 + 300 = 320 wide and 32 + 222 = 254 high.
    const float n = (3.0f * tileSize - 2.0f * u) / 4.0f;
    const engine::Size size(10.0f * u + 3.0f * tileSize, 16.0f * u + 3.0f * n);

    const nlohmann::json record =
        VentureEpisodeTable::getLevel(VentureEpisodeTable::getInstance(), episode, levelIn);
    // The name and skin must be in their members before the details are added, as addDetails reads
    // them from there.
    levelName = jsonMemberString(record, "name");
    levelSkin = static_cast<SkinType>(jsonMemberInt(record, "skinType"));
    colorA = static_cast<TileType>(jsonMemberInt(record, "colorA"));
    colorB = static_cast<TileType>(jsonMemberInt(record, "colorB"));

    const engine::Color3B accent = getSkinTileColor(levelSkin, colorA);
    const engine::Color3B background = getSkinBackgroundColor(levelSkin);
    // Kept without the backdrop flag: the carousel blends its backdrop through these itself.
    backdropColor = getSkinTileColor(levelSkin, colorB);

    const RibbonPanel::Parts parts = RibbonPanel::build(this, size, background, u, n / 2.0f, accent);
    panel = parts.body;
    ribbonBack = parts.back;
    ribbonFront = parts.front;

    const engine::Vec2 titleAt = RibbonPanel::titlePosition(size, u, n / 2.0f);
    // Levels count from 0 inside and from 1 on the ribbon: index 0 reads "level 1".
    titleLabel = RibbonPanel::addTitle(
        this, engine::Label::createWithTTF("level " + std::to_string(level + 1), "Ubuntu-Bold.ttf", 0.4f * n),
        background, size, u, n / 2.0f);

    // Status 0 or less is locked; 1 and above get the same playable card.
    if (status < 1)
        addLock(size, u, n, accent);
    else
        addDetails(jsonMemberString(record, "description"), size, u, n, titleAt.y, accent);
    return true;
}

// With u = 2 and n = 74 the lock is 1.5 * 70 = 105 wide, and its place is 24 below the middle of
// the card, at y = 127 - 24 = 103.
void VenturePopUp::addLock(const engine::Size& size, float u, float n, const engine::Color3B& accent)
{
    lockSprite = CardArt::createOfWidth("lock.png", 1.5f * (n - 2.0f * u), accent);
    CardArt::addTo(this, lockSprite, 1, "lock");
    CardArt::placeAt(lockSprite, engine::Vec2(size.width / 2.0f, size.height / 2.0f - 12.0f * u));
}

// Works downwards from the title: the name's centre line is n / 2 + 6u below titleY, 49 for u = 2
// and n = 74, and the description follows one name height lower. Without a name label the
// description takes the name's place. The button is 14u narrower than the card, 292 of 320, which
// leaves the same 7u at each side as the texts have on the left.
void VenturePopUp::addDetails(const std::string& description, const engine::Size& size, float u, float n,
                              float titleY, const engine::Color3B& accent)
{
    const engine::Color3B ink = getSkinForegroundColor(levelSkin);
    nameLabel = createTableLabel(levelName, "Ubuntu-Bold.ttf", 0.4f * n, ink);
    float nameY = titleY - n / 2.0f - 6.0f * u;
    if (nameLabel != nullptr) {
        nameLabel->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
        nameLabel->setPosition(7.0f * u, nameY);
        addChild(nameLabel, 1);
        nameY -= nameLabel->getContentSize().height;
    }
    descriptionLabel = createTableLabel(description, "Ubuntu-LightItalic.ttf", 0.3f * n, ink);
    if (descriptionLabel != nullptr) {
        descriptionLabel->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
        descriptionLabel->setPosition(7.0f * u, nameY);
        addChild(descriptionLabel, 1);
    }
    // The play button lets its touch through, as the carousel's swipe starts under it too.
    buttons.push_back(RibbonPanel::addButton(
        this, {LocManager::getInstance()->getText(TextKeys::button_play), "ui_icon_play", accent, false, [this] {
                   onPlayReleased();
               }},
        levelSkin, engine::Size(size.width - 14.0f * u, n - 2.0f * u),
        engine::Vec2(size.width / 2.0f, 6.0f * u + n / 2.0f), u));
}

void VenturePopUp::onPlayReleased()
{
    // Calling an empty std::function throws, so a card without a callback ignores the press. The
    // callback gets the index counted from 0, not the number on the ribbon.
    if (onPlay)
        onPlay(level);
}

void VenturePopUp::setOnTop(bool)
{
}

// A locked card has no buttons, so the list is empty and there is nothing to cancel.
void VenturePopUp::releaseButtons()
{
    RibbonPanel::cancelPresses(buttons);
}
