/*
 * Builds a card in one of three forms, complete by the time init returns. init looks up the
 * track's info, makes the base panel in that skin and hands over to a single builder: unlocked
 * wins over coming soon, and locked is what remains. The builders grow the panel from its present
 * height with setBackground, so whatever is placed from the top edge has to wait for the last
 * growth. The static pictures makes the same choice without a card, so its lists must follow what
 * the builders load.
 */
#include "game/popups/TrackPopUp.h"

#include <utility>

#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/app/TrackInfo.h"
#include "game/popups/CardArt.h"
#include "game/popups/MusicNote.h"
#include "game/ui/RoundedButton.h"

namespace {

// Ends in a slash because the info's coverArt is joined straight onto it.
const std::string kCoverFolder = "tempo-covers/";
const std::string kBlankCover = "tempo-covers/cover-art-empty.png";
const std::string kComingSoonOverlay = "tempo-covers/cover-art-coming-soon.png";
const std::string kComingSoonIcon = "tempo-covers/coming-soon-icon.png";

} // namespace

// Tests the flags in init's order, so with both set the answer is the open card's single cover. A
// locked card yields an empty list.
std::vector<std::string> TrackPopUp::pictures(TempoTrackType track, bool unlocked, bool comingSoon)
{
    if (unlocked)
        return {kCoverFolder + getTrackInfo(track).coverArt};
    if (comingSoon)
        return {kBlankCover, kComingSoonOverlay, kComingSoonIcon};
    return {};
}

bool TrackPopUp::init(TempoTrackType cardTrack, std::function<void(TempoTrackType)> onSelect, bool unlocked,
                      std::string lockText, bool comingSoon)
{
    // Set before the build because the select button's action copies it; it stays set even when
    // init fails.
    track = cardTrack;
    const TrackInfo info = getTrackInfo(track);
    if (!init(info.skin))
        return false;
    if (unlocked)
        buildUnlocked(info, std::move(onSelect));
    else if (comingSoon)
        buildComingSoon(lockText);
    else
        buildLocked(lockText);
    setTitle(LocManager::getInstance()->getText(TextKeys::menu_selectTrack));
    return true;
}

void TrackPopUp::buildUnlocked(const TrackInfo& info, std::function<void(TempoTrackType)> onSelect)
{
    LocManager* loc = LocManager::getInstance();
    const float u = buttonSize.height;
    const float f = fontSize;
    const float width = getContentSize().width;
    const float coverSide = width - 2.0f * margin;

    engine::Sprite* cover = CardArt::createCover(covers, kCoverFolder + info.coverArt, coverSide);
    CardArt::addTo(this, cover, 1, "cover");
    // Makes room for the cover and one button height before the button goes in. The text's share
    // is added further down, on top of whatever height the panel has by then.
    setBackground(engine::Size(width, getContentSize().height + coverSide + u), backgroundColor);

    // The action holds its own copy of the track and owns the callback, so a press reads nothing
    // from the card; with an empty callback the press does nothing.
    RoundedButton* select = addButton(
        loc->getText(TextKeys::button_select), tileColor0,
        [onSelect = std::move(onSelect), cardTrack = track] {
            if (onSelect)
                onSelect(cardTrack);
        },
        "ui_icon_next");

    engine::Label* name = loc->createLabelWithText(info.displayName, 0, f);
    if (name != nullptr) {
        name->setColor(foregroundColor);
        name->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    }
    CardArt::addTo(this, name, 1, "name");
    // Room for the second credit line is added only when it has text: with f = 40 the credits take
    // 30 for one line or 60 for two, on top of u + f.
    const int lines = info.extraLine.empty() ? 1 : 2;
    setBackground(engine::Size(width, getContentSize().height + u + f + 0.75f * f * static_cast<float>(lines)),
                  backgroundColor);
    const float nameHeight = CardArt::heightOf(name);
    // The height is read after the last growth, or the name would sit too low. The y is the name's
    // middle: a height of 600, a margin of 20 and a name 40 high give 600 - (30 + 20) = 550.
    const engine::Vec2 namePosition(margin, getContentSize().height - (1.5f * margin + nameHeight / 2.0f));
    CardArt::placeAt(name, namePosition);

    // The second line hangs from a point f lower and its result replaces the first one's, so the
    // cover is centred below the last line of text.
    engine::Vec2 lowest = addCreditLine(info.credit, namePosition, nameHeight, 0);
    if (!info.extraLine.empty())
        lowest = addCreditLine(info.extraLine, namePosition - engine::Vec2(0.0f, f), nameHeight, 1);
    CardArt::placeBetween(cover, select->getPosition() + engine::Vec2(0.0f, 0.5f * u), lowest);
}

// The note does not depend on the text: it is placed even when the label cannot be made. The point
// returned then lies where the text's middle would have been, so the caller can still centre the
// cover.
engine::Vec2 TrackPopUp::addCreditLine(const std::string& text, const engine::Vec2& at, float nameHeight, int line)
{
    const float u = buttonSize.height;
    const float f = fontSize;
    const float width = getContentSize().width;
    const float s = LayoutMetrics::getInstance()->getTileSize(4) / 4.0f;
    const std::string suffix = std::to_string(line);

    engine::Sprite* note = createMusicNote(this, foregroundColor, s);
    if (note != nullptr)
        note->setName("note" + suffix);
    CardArt::placeAt(note, engine::Vec2(at.x + 0.5f * s, at.y - (nameHeight + 0.05f * u)));

    engine::Label* credit = LocManager::getInstance()->createLabelWithText(text, 0, 0.75f * f);
    if (credit == nullptr)
        return engine::Vec2(width / 2.0f, at.y - nameHeight);
    credit->setColor(foregroundColor);
    credit->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    // Keeps the text inside the panel beside the note: with width 400, margin 20 and s = 16 the
    // limit is 334, and text starting at 20 + 20 = 40 ends by 374.
    credit->setMaxLineWidth(width - (2.5f * margin + s));
    credit->shrinkFontToFit(f);
    CardArt::addTo(this, credit, 1, "credit" + suffix);
    credit->setPosition(at.x + 1.25f * s, at.y - nameHeight);
    return engine::Vec2(width / 2.0f, credit->getPositionY() - CardArt::heightOf(credit) / 2.0f);
}

void TrackPopUp::buildComingSoon(const std::string& note)
{
    LocManager* loc = LocManager::getInstance();
    const float u = buttonSize.height;
    const float f = fontSize;
    const float width = getContentSize().width;
    const float coverSide = width - 2.0f * margin;

    engine::Sprite* blank = CardArt::createCover(covers, kBlankCover, coverSide, tileColor2);
    CardArt::addTo(this, blank, 1, "cover");
    engine::Sprite* overlay = CardArt::createCover(covers, kComingSoonOverlay, coverSide);
    CardArt::addTo(this, overlay, 1, "coverOverlay");

    // Together the three calls add coverSide + 2u + 0.5 margin + f, each starting from the height
    // the previous one left. The label below needs the final sum.
    setBackground(engine::Size(width, getContentSize().height + coverSide + u), backgroundColor);
    setBackground(engine::Size(width, getContentSize().height + u + 0.5f * margin), backgroundColor);
    setBackground(engine::Size(width, getContentSize().height + f), backgroundColor);
    const float height = getContentSize().height;

    engine::Label* label = loc->createLabel(TextKeys::menu_comingSoon, 0, f);
    if (label != nullptr) {
        label->setColor(foregroundColor);
        label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        label->setPosition(width / 2.0f, height - (1.5f * margin + CardArt::heightOf(label) / 2.0f));
    }
    CardArt::addTo(this, label, 1, "comingSoonLabel");

    engine::Sprite* icon = CardArt::createOfWidth(kComingSoonIcon, 1.5f * u, tileColor0);
    CardArt::addTo(this, icon, 1, "comingSoonIcon");

    engine::Label* text = loc->createLabelWithText(note, 3, 0.75f * f);
    if (text != nullptr) {
        text->setMaxLineWidth(width - 2.0f * margin);
        text->setHorizontalAlignment(engine::TextHAlignment::CENTER);
        // Anchored at its bottom edge, so a longer note grows upwards from two margins above the
        // panel's foot.
        text->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
        text->setPosition(width / 2.0f, 2.0f * margin);
        text->setColor(foregroundColor);
    }
    CardArt::addTo(this, text, 1, "comingSoonText");

    // The pictures are spaced along the line from just under the note's top edge to the label's
    // middle. A note at y 40, 60 high, with f = 40 gives 40 + 60 - 15 = 85; with the label at 485
    // both cover layers centre on 285 and the icon, at 0.65 of the way, on 345.
    const engine::Vec2 q = CardArt::positionOf(text) + engine::Vec2(0.0f, CardArt::heightOf(text) - 0.375f * f);
    const engine::Vec2 toLabel = CardArt::positionOf(label) - q;
    CardArt::placeAt(icon, q + toLabel * 0.65f);
    CardArt::placeAt(blank, q + toLabel * 0.5f);
    CardArt::placeAt(overlay, q + toLabel * 0.5f);
}

void TrackPopUp::buildLocked(const std::string& condition)
{
    const float coverSide = getContentSize().width - 2.0f * margin;
    // The growth comes first because addLockedContent is given only the panel and the condition,
    // no size.
    setBackground(engine::Size(getContentSize().width, getContentSize().height + buttonSize.height + coverSide),
                  backgroundColor);
    CardArt::addLockedContent(this, condition);
}
