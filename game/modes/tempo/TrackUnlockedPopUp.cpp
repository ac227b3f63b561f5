/*
 * Builds the panel for an unlocked track in one pass, sizing it step by step because later
 * positions depend on earlier heights. The base panel is made in the track's skin and grown for
 * the cover, then takes its button, and is at last resized to hold the name and credit rows. The
 * texts are placed downwards from the top edge, and the cover is finally settled in the gap they
 * leave above the button.
 */
#include "game/modes/tempo/TrackUnlockedPopUp.h"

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

bool TrackUnlockedPopUp::init(TempoTrackType track, std::function<void()> onDone)
{
    const TrackInfo info = getTrackInfo(track);
    if (!init(info.skin))
        return false;
    LocManager* loc = LocManager::getInstance();
    const float b = buttonSize.height;
    const float f = fontSize;
    const float width = getContentSize().width;
    const float coverSide = width - 2.0f * margin;

    // The cover is a square as wide as the panel less a margin on either side: width 600 and
    // margin 30 give 540.
    engine::Sprite* cover = CardArt::createCover(coverHold, "tempo-covers/" + info.coverArt, coverSide);
    CardArt::addTo(this, cover, 1, "cover");
    setBackground(engine::Size(width, getContentSize().height + coverSide + b), backgroundColor);
    // The text rows are measured from the panel as it was before the button's row was added.
    const float heightBeforeButton = getContentSize().height;

    RoundedButton* done = addButton(loc->getText(TextKeys::button_great), tileColor0, std::move(onDone), "ui_icon_okay");
    cursor.y += coverSide / 2.0f - b / 2.0f;
    CardArt::placeAt(cover, cursor);

    engine::Label* name = loc->createLabelWithText(info.displayName, 0, f);
    if (name != nullptr) {
        name->setColor(foregroundColor);
        name->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    }
    CardArt::addTo(this, name, 1, "name");

    const float n = 0.25f * LayoutMetrics::getInstance()->getTileSize(4);
    engine::Sprite* note = createMusicNote(this, foregroundColor, n);
    if (note != nullptr)
        note->setName("note0");

    engine::Label* credit = loc->createLabelWithText(info.credit, 0, 0.75f * f);
    if (credit != nullptr) {
        credit->setColor(foregroundColor);
        credit->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    }
    CardArt::addTo(this, credit, 1, "credit0");

    // With 900 before the button, b 100 and f 40, the height becomes 900 + 100 + 40 + 30 = 1070.
    setBackground(engine::Size(width, heightBeforeButton + b + f + 0.75f * f), backgroundColor);
    const float height = getContentSize().height;
    const float nameHeight = CardArt::heightOf(name);
    // The label is anchored at its left middle, so half its height is added to the 1.5 margins
    // above it: height 1070, margin 20 and name height 40 give y = 1020.
    const engine::Vec2 namePosition(margin, height - (1.5f * margin + nameHeight / 2.0f));
    CardArt::placeAt(name, namePosition);
    CardArt::placeAt(note, engine::Vec2(namePosition.x + n / 2.0f, namePosition.y - (nameHeight + 0.05f * b)));
    CardArt::placeAt(credit, engine::Vec2(namePosition.x + 1.25f * n, namePosition.y - nameHeight));

    const engine::Vec2 buttonTop = done->getPosition() + engine::Vec2(0.0f, b / 2.0f);
    const engine::Vec2 creditBottom(width / 2.0f, CardArt::positionOf(credit).y - CardArt::heightOf(credit) / 2.0f);
    // This replaces the cover's earlier place at the cursor. It has to come after the credit is
    // placed, whose lower edge is the upper limit.
    CardArt::placeBetween(cover, buttonTop, creditBottom);

    setTitle(loc->getText(TextKeys::tempo_trackUnlocked));
    return true;
}
