/*
 * Builds the end-of-track card from the top and the bottom towards the middle. After the button
 * and the taller background are in, the crown fixes a point near the top left, the track name and
 * its underline are placed from that point, and the cover goes halfway between the underline and
 * the mode's name at the cursor. The order matters because addModeCover reads the underline that
 * addTrackName leaves behind.
 */
#include "game/popups/TrackCompletedPopUp.h"
#include "game/popups/PopUpShared.h"

#include <string>
#include <utility>

#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/app/TrackInfo.h"
#include "game/modes/tempo/TempoMode.h"
#include "game/popups/CardArt.h"
#include "game/ui/UISound.h"
#include "game/visual/RectangleSprite.h"

namespace {

constexpr int kSummarySound = 25;
constexpr int kCoverZ = 1;
// Higher than the cover's, so the mode's name stays in front where the two overlap.
constexpr int kModeLabelZ = 5;

struct ModeLook {
    const char* cover;
    const char* textKey;
    const char* fallback;
    int tile;
};

ModeLook modeLook(TempoMode mode)
{
    // Zen is the one mode tested for; any other value gets the finite look.
    if (mode == TempoMode::zen)
        return {"tempo-covers/tempo-zen.png", TextKeys::tempo_zen, "zen", 3};
    return {"tempo-covers/tempo-finite.png", TextKeys::tempo_finite, "finite", 2};
}

std::string textOr(const char* key, const char* fallback)
{
    // The fallback is passed to the lookup and checked again here, so a text that comes back empty
    // is replaced too.
    std::string text = LocManager::getInstance()->getText(key, fallback);
    return text.empty() ? fallback : text;
}

}  // namespace

TrackCompletedPopUp::~TrackCompletedPopUp() = default;

bool TrackCompletedPopUp::init(TempoTrackType track, TempoMode mode, std::function<void()> onGreat)
{
    const TrackInfo info = getTrackInfo(track);
    if (!BasicPopUp::init(info.skin))
        return false;
    // Played after the panel has been made, so a failed init stays silent.
    UISound::play(kSummarySound);
    addButton(LocManager::getInstance()->getText(TextKeys::button_great), tileColor3, std::move(onGreat), "ui_icon_okay");
    const engine::Size grown = getContentSize() + engine::Size(0.0f, 4.5f * buttonSize.height);
    setBackground(grown, backgroundColor);

    const float g = LayoutMetrics::getInstance()->gridUnit;
    const float h = buttonSize.height;
    // With g = 4, h = 80, a margin of 24 and a panel 600 high this gives x = 24 + 60 - 8 = 76 and
    // y = 600 - 36 - 40 = 524.
    const engine::Vec2 crownAt(margin + 0.75f * h - 2.0f * g, grown.height - 9.0f * g - h / 2.0f);
    addCrown(crownAt);
    addTrackName(info.displayName, crownAt, grown.width);
    addModeCover(mode, grown.width);
    setTitle(LocManager::getInstance()->getText(TextKeys::tempo_trackComplete));
    return true;
}

void TrackCompletedPopUp::addCrown(const engine::Vec2& at)
{
    crown = CardArt::addCrown(this, skinType, at, 1.25f * buttonSize.height);
}

void TrackCompletedPopUp::addTrackName(const std::string& name, const engine::Vec2& crownAt, float panelWidth)
{
    const float g = LayoutMetrics::getInstance()->gridUnit;
    // The box is 1.25 h wide, so the name starts 2g right of its edge even when it is missing.
    nameLabel = LocManager::getInstance()->createLabelWithText(name, kBold, 1.125f * fontSize);
    // Leaving here keeps the underline null as well, and addModeCover then measures from the
    // panel's top margin.
    if (nameLabel == nullptr)
        return;
    nameLabel->setMaxLineWidth(0.55f * panelWidth);
    nameLabel->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    nameLabel->setColor(tileColor0);
    // Half the crown box plus the gap: a crown at 76 with h = 80 and g = 4 puts the name's left
    // edge at 76 + 50 + 8 = 134.
    nameLabel->setPosition(crownAt.x + 0.625f * buttonSize.height + 2.0f * g, crownAt.y);
    // Only the system fonts of the wide scripts outgrow the line; the game's own font wraps.
    if (nameLabel->getLabelType() == engine::LabelType::SYSTEM_FONT)
        nameLabel->shrinkFontToFit(1.5f * fontSize);
    CardArt::addTo(this, nameLabel, 0, "trackName");

    // Measured after the wrapping and shrinking above, so the underline is as wide as the name
    // finally is.
    const engine::Size nameSize = nameLabel->getContentSize();
    underline = RectangleSprite::create(engine::Size(nameSize.width, 2.0f * g));
    if (underline == nullptr)
        return;
    underline->setColor(tileColor3);
    underline->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    // The name is anchored at its middle, so a full height down leaves half a height of space
    // under it: a name 30 high at y = 524 ends at 509 and the line lies at 494.
    underline->setPosition(nameLabel->getPositionX(), nameLabel->getPositionY() - nameSize.height);
    CardArt::addTo(this, underline, 0, "underline");
}

void TrackCompletedPopUp::addModeCover(TempoMode mode, float panelWidth)
{
    const ModeLook look = modeLook(mode);
    // One tile colour serves both the cover and the mode's name, so they match.
    const engine::Color3B colour = getTileColor(look.tile);
    cover = CardArt::createOfHeight(look.cover, panelWidth - 2.0f * margin, colour);
    CardArt::addTo(this, cover, kCoverZ, "cover");

    modeLabel = LocManager::getInstance()->createLabelWithText(textOr(look.textKey, look.fallback), kBold, fontSize);
    if (modeLabel != nullptr) {
        modeLabel->setColor(colour);
        modeLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        modeLabel->setPosition(panelWidth / 2.0f, cursor.y);
    }
    CardArt::addTo(this, modeLabel, kModeLabelZ, "modeName");

    const float top = underline != nullptr ? underline->getPositionY() : getContentSize().height - margin;
    // With the cursor at 200 and the underline at 494 the cover's position is 347.
    CardArt::placeAt(cover, engine::Vec2(panelWidth / 2.0f, (cursor.y + top) / 2.0f));
}
