/*
 * Announces a track's infinite mode in that track's skin. The panel is grown by the cover's height
 * before the button is added; the track line then takes the cursor position, while the header and
 * description are measured down from the panel's top. The cover is created early but placed last,
 * since it goes between the description and the track line.
 */
#include "game/popups/TrackModeUnlockedPopUp.h"
#include "game/popups/PopUpShared.h"

#include <string>
#include <utility>

#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "engine/ui/RichText.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/app/TrackInfo.h"
#include "game/popups/CardArt.h"

namespace {

// Takes a text key, not a finished text, and anchors the label at its middle so that positions
// given to it are centres. The result is null when no label could be made.
engine::Label* createCentredLabel(const std::string& key, LocManager::FontStyle style, float size,
                                  const engine::Color3B& colour)
{
    engine::Label* label = LocManager::getInstance()->createLabel(key, style, size);
    if (label != nullptr) {
        label->setColor(colour);
        label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    }
    return label;
}

} // namespace

bool TrackModeUnlockedPopUp::init(TempoTrackType track, std::function<void()> onGreat)
{
    const TrackInfo info = getTrackInfo(track);
    if (!init(info.skin))
        return false;
    LocManager* loc = LocManager::getInstance();
    const float g = LayoutMetrics::getInstance()->gridUnit;
    const float h = buttonSize.height;
    const float f = fontSize;
    const float width = getContentSize().width;
    const float coverSide = width - 2.0f * margin;

    // resource: tempo-covers/tempo-infinite.png
    engine::Sprite* cover = CardArt::createOfHeight("tempo-covers/tempo-infinite.png", coverSide, tileColor0);
    CardArt::addTo(this, cover, 1, "cover");
    // The growth equals the height asked for the cover, which gives the picture its own room
    // between the texts.
    setBackground(engine::Size(width, getContentSize().height + coverSide), backgroundColor);
    addButton(loc->getText(TextKeys::button_great), tileColor3, std::move(onGreat), "ui_icon_okay");

    trackLineMarkup = loc->getText(TextKeys::tempo_trackLabelX);
    // The name goes into the markup before it is parsed, so any tags the localised text puts
    // around "[x]" apply to the name. The finished markup is kept in the member.
    replaceAll(trackLineMarkup, "[x]", info.displayName);
    engine::ui::RichText* trackLine = LocManager::createRichTextForLanguage(
        loc->getLanguage(), trackLineMarkup, kLightItalic, kBoldItalic, foregroundColor, tileColor2, 0.75f * f);
    if (trackLine != nullptr) {
        trackLine->setColor(foregroundColor);
        trackLine->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    }
    CardArt::addTo(this, trackLine, 1, "trackLine");
    CardArt::placeAt(trackLine, cursor);
    // Kept under its own name because it is the lower limit for the cover at the end.
    const engine::Vec2 trackLinePosition = cursor;

    // Read again here, after the background and button are in, so that the header hangs from the
    // panel's current top.
    const engine::Size size = getContentSize();
    engine::Label* header = createCentredLabel(TextKeys::tempo_infinite, kBold, f, foregroundColor);
    // Half the label's own height is taken off so that its top edge, not its middle, lies 9g below
    // the panel's top. With g = 4, a panel 700 high and a header of 40 the middle is at 700 - 36 -
    // 20 = 644.
    const engine::Vec2 headerPosition(size.width / 2.0f, size.height - 9.0f * g - CardArt::heightOf(header) / 2.0f);
    CardArt::addTo(this, header, 1, "header");
    CardArt::placeAt(header, headerPosition);

    engine::Label* description = createCentredLabel(TextKeys::tempo_infiniteDescription, kLightItalic, 0.75f * f,
                                                    foregroundColor);
    // Half a button height under the header's middle: with h = 80 a header at 644 puts the
    // description at 604.
    const engine::Vec2 descriptionPosition = headerPosition - engine::Vec2(0.0f, h / 2.0f);
    CardArt::addTo(this, description, 1, "description");
    CardArt::placeAt(description, descriptionPosition);

    // Needs both text positions, so it comes after the description has been placed.
    CardArt::placeBetween(cover, descriptionPosition, trackLinePosition);
    setTitle(loc->getText(TextKeys::tempo_trackModeUnlocked));
    return true;
}
