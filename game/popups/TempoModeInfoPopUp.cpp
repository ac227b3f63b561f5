/*
 * Describes the tempo explanation as data and leaves the layout to ModeInfoPopUp::build. It passes
 * the text keys, the height to keep for the picture and a callback that creates the picture at the
 * centre it is given.
 */
#include "game/popups/TempoModeInfoPopUp.h"

#include <utility>

#include "engine/content/Sprite.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/TextKeys.h"
#include "game/app/TrackInfo.h"
#include "game/popups/CardArt.h"

namespace {

const char* const kPicture = "tempo-covers/kelvor-headphones.png";

} // namespace

bool TempoModeInfoPopUp::init(TempoTrackType track, std::function<void()> onPlay)
{
    const LayoutMetrics* layout = LayoutMetrics::getInstance();
    // The panel's width less its two margins, halved.
    const float pictureHeight = (3.0f * layout->getTileSize(4) - 2.0f * layout->gridUnit) / 2.0f;
    // Designated initialisers must keep the order in which ModeInfoContent declares its fields.
    // The room is set equal to the picture's height, so both follow the one calculation above: a
    // tile size of 200 and a grid unit of 10 give (600 - 20) / 2 = 290.
    const ModeInfoContent content{.buttonKey = TextKeys::button_play,
                                  .buttonIcon = "ui_icon_play",
                                  .firstKey = TextKeys::tempo_modeInfo,
                                  .secondKey = TextKeys::tempo_modeInfoSoundOn,
                                  .titleKey = TextKeys::mode_tempo,
                                  .pictureHeight = pictureHeight,
                                  .pictureRoom = pictureHeight};
    // The height is captured by value and the picture is stored in the member, which is what
    // getPicture returns afterwards.
    auto placePicture = [this, pictureHeight](const engine::Vec2& centre) {
        picture = CardArt::createOfHeight(kPicture, pictureHeight, tileColor2);
        CardArt::addTo(this, picture, 1, "picture");
        CardArt::placeAt(picture, centre);
    };
    return build(getTrackInfo(track).skin, content, std::move(onPlay), placePicture);
}
