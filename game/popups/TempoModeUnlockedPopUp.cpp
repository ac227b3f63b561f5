/*
 * Lays out the tempo announcement around a cover as high as the panel is wide between its margins.
 * The cover and the two buttons go in first, then the texts and notes are created and measured,
 * and only then is the final panel height chosen. Positions are worked out from the top down after
 * that: header, note, subtitle, second note, and the cover below the text.
 */
#include "game/popups/TempoModeUnlockedPopUp.h"
#include "game/popups/PopUpShared.h"

#include <algorithm>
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

bool TempoModeUnlockedPopUp::init(TempoTrackType track, std::function<void()> onPlayNow,
                                  std::function<void()> onTryLater)
{
    if (!init(getTrackInfo(track).skin))
        return false;
    const LocManager* loc = LocManager::getInstance();
    const float h = buttonSize.height;
    const float f = fontSize;
    const float width = getContentSize().width;
    const float coverSide = width - 2.0f * margin;

    // resource: tempo-covers/cover-art-tempo.png
    engine::Sprite* cover = CardArt::createOfHeight("tempo-covers/cover-art-tempo.png", coverSide);
    const float heightBeforeButtons =
        addCoverAndAnswers(cover, coverSide, std::move(onPlayNow), std::move(onTryLater));

    engine::Label* header = addLeftLabel(loc->getText(TextKeys::mode_tempo), kBold, f, 0.0f, "header");
    // A quarter of a four-column tile; it sets the size of the notes and the gaps around them.
    const float n = LayoutMetrics::getInstance()->getTileSize(4) / 4.0f;
    engine::Sprite* firstNote = createMusicNote(this, foregroundColor, n);
    engine::Sprite* secondNote = createMusicNote(this, foregroundColor, n);
    if (firstNote != nullptr)
        firstNote->setName("note0");
    if (secondNote != nullptr)
        secondNote->setName("note1");
    // Created before the height is chosen, because the subtitle's measured height is part of that
    // sum.
    engine::Label* subtitle = addLeftLabel(loc->getText(TextKeys::mode_tempoSubtitle), kBold, 0.75f * f, 0.0f, "subtitle");

    // The final height replaces what the two buttons added. It is counted from the type size;
    // a script whose lines stand taller grows it by as much as keeps the cover clear of them.
    const float headerHeight = CardArt::heightOf(header);
    // The subtitle's middle stands a header's height under the header's middle.
    const float textDepth = 1.5f * headerHeight + CardArt::heightOf(subtitle) / 2.0f;
    // The first candidate adds a button height and both type sizes: with h = 100 and f = 40 that
    // is 100 + 40 + 30 = 170 more than before the buttons. The second uses textDepth, which runs
    // from the header's top to the subtitle's bottom: heights of 40 and 30 give 60 + 15 = 75. The
    // larger one wins.
    const float height = std::max(heightBeforeButtons + h + f + 0.75f * f, heightForCover(coverSide, textDepth));
    setBackground(engine::Size(width, height), backgroundColor);
    // Asked for after setBackground, so that the header is placed on the panel at its final
    // height.
    const engine::Vec2 headerAt = headerPosition(header);
    CardArt::placeAt(header, headerAt);
    const engine::Vec2 firstNoteAt(headerAt.x + n / 2.0f, headerAt.y - headerHeight - 0.05f * h);
    // With n = 40 the first note is placed 20 right of the header's x and the subtitle 50. A
    // subtitle 200 wide then puts the second note at 50 + 200 + 24 = 274.
    const engine::Vec2 subtitleAt(headerAt.x + 1.25f * n, headerAt.y - headerHeight);
    // Without a subtitle the width counts as zero and the second note moves up close to the first.
    const float subtitleWidth = subtitle != nullptr ? subtitle->getContentSize().width : 0.0f;
    CardArt::placeAt(firstNote, firstNoteAt);
    CardArt::placeAt(subtitle, subtitleAt);
    CardArt::placeAt(secondNote, engine::Vec2(subtitleAt.x + subtitleWidth + 0.6f * n, firstNoteAt.y));

    // The cover is given the subtitle's bottom edge as its upper limit, the same edge that
    // textDepth measured down to.
    placeCover(cover, subtitleAt.y - CardArt::heightOf(subtitle) / 2.0f);
    setTitle(loc->getText(TextKeys::tempo_modeUnlocked));
    return true;
}
