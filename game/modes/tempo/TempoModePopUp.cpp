/*
 * Builds the card for one tempo mode on one track, either playable or locked. The skin comes from
 * the track, and the mode and track are stored before one of two builders fills the panel. The
 * playable builder takes its art, texts and record key from a fixed table, then stacks the record
 * and track lines upward with the inherited cursor. The mode's name and description hang from the
 * top edge instead, so the cover's final placement waits until both groups have their positions.
 */
#include "game/modes/tempo/TempoModePopUp.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "engine/ui/RichText.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/app/TrackInfo.h"
#include "game/data/GameDataManager.h"
#include "game/data/JsonIntegers.h"
#include "game/data/SaveKeys.h"
#include "game/popups/CardArt.h"
#include "game/ui/RoundedButton.h"

namespace {

// What an open card shows for its mode. A record key left empty shows no record line.
struct ModeFace {
    const char* cover;
    const char* titleKey;
    const char* titleFallback;
    const char* descriptionKey;
    const char* descriptionFallback;
    const char* recordTextKey;
    // Points at the save key instead of copying it, so that null can stand for a mode that keeps
    // no record.
    const std::string* recordValueKey;
    int tintTile;
};

// The faces are function statics, built on the first call and alive until the program ends, so a
// caller may hold on to the reference.
const ModeFace& faceOf(TempoMode mode)
{
    static const ModeFace infinite{"tempo-covers/tempo-infinite.png", TextKeys::tempo_infinite, "",
                                   TextKeys::tempo_infiniteDescription, "", TextKeys::tempo_highScoreX,
                                   &SaveKeys::infiniteHighScore, 1};
    static const ModeFace finite{"tempo-covers/tempo-finite.png", TextKeys::tempo_finite, "", TextKeys::tempo_finiteDescription, "",
                                 TextKeys::tempo_bestRunX, &SaveKeys::finiteProgress, 2};
    static const ModeFace zen{"tempo-covers/tempo-zen.png", TextKeys::tempo_zen, "zen", TextKeys::tempo_zenDescription, "zone out",
                              "", nullptr, 3};
    // The default covers finite and any number that is no mode, so a mode cast from 7 still gets a
    // face.
    switch (mode) {
    case TempoMode::infinite:
        return infinite;
    case TempoMode::zen:
        return zen;
    default:
        return finite;
    }
}

// The record text with the value in place of every "[x]"; empty for a mode without one.
std::string recordLineOf(const ModeFace& face, const std::string& trackKey)
{
    // Leaves before the text lookup, because a face without a value key has an empty text key too.
    if (face.recordValueKey == nullptr)
        return "";
    const nlohmann::json* record = GameDataManager::getInstance()->getTrackRecord(trackKey);
    // A track without a record, or a record without this member, counts as 0, so the line still
    // appears and reads 0.
    const int value = record != nullptr ? jsonMemberInt(*record, *face.recordValueKey, 0) : 0;
    std::string text = LocManager::getInstance()->getText(face.recordTextKey);
    replaceAll(text, "[x]", std::to_string(value));
    return text;
}

} // namespace

bool TempoModePopUp::init(float /*width*/, float /*height*/, TempoMode cardMode, TempoTrackType cardTrack,
                          GameMode /*gameMode*/, std::function<void(TempoTrackType)> onSelect, bool available,
                          std::string lockReason, bool /*unused*/, std::string /*unusedText*/)
{
    const TrackInfo info = getTrackInfo(cardTrack);
    if (!init(info.skin))
        return false;
    // Both fields must be set before the builders run: buildAvailable reads them to pick the face,
    // the track name and the track its button reports.
    mode = cardMode;
    track = cardTrack;
    if (available)
        buildAvailable(std::move(onSelect));
    else
        buildLocked(lockReason);
    setTitle(LocManager::getInstance()->getText(TextKeys::menu_selectMode));
    return true;
}

void TempoModePopUp::buildAvailable(std::function<void(TempoTrackType)> onSelect)
{
    LocManager* loc = LocManager::getInstance();
    const TrackInfo info = getTrackInfo(track);
    const ModeFace& face = faceOf(mode);
    const float b = buttonSize.height;
    const float f = fontSize;
    const float width = getContentSize().width;
    const float coverSide = width - 2.0f * margin;

    const std::string recordLine = recordLineOf(face, info.key);
    // resource: tempo-covers/tempo-infinite.png
    // resource: tempo-covers/tempo-finite.png
    // resource: tempo-covers/tempo-zen.png
    engine::Sprite* cover = CardArt::createOfHeight(face.cover, coverSide, getTileColor(face.tintTile));
    CardArt::addTo(this, cover, 1, "cover");
    setBackground(engine::Size(width, getContentSize().height + coverSide + b / 2.0f), backgroundColor);

    // The button keeps its own copies of the callback and the track, so a press reads nothing from
    // the card. The callback is moved in and must not be used further down.
    addButton(
        loc->getText(TextKeys::button_play), tileColor0,
        [onSelect = std::move(onSelect), cardTrack = track] {
            if (onSelect)
                onSelect(cardTrack);
        },
        "ui_icon_play");

    // Centres a line on the cursor without moving it; the caller steps the cursor. Capturing by
    // reference is fine because the helper is called only inside this method.
    auto addLine = [&](const std::string& text, const std::string& name) {
        engine::ui::RichText* line = loc->createRichTextForLanguage(loc->getLanguage(), text, 3, 1, foregroundColor,
                                                                    tileColor2, 0.75f * f);
        if (line != nullptr) {
            line->setColor(foregroundColor);
            line->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            line->setPosition(cursor);
        }
        CardArt::addTo(this, line, 1, name);
        return line;
    };
    if (!recordLine.empty()) {
        addLine(recordLine, "recordLine");
        // The step up happens only when there is a record line, so on a zen card the track line
        // takes the record's place.
        cursor.y += f;
    }
    std::string trackText = loc->getText(TextKeys::tempo_trackLabelX);
    replaceAll(trackText, "[x]", info.displayName);
    // Copied now because the cursor moves on to the cover, while the last step still needs the
    // track line's place.
    const engine::Vec2 trackLinePosition = cursor;
    addLine(trackText, "trackLine");

    // Raises the cursor by half the cover less half a button: with a cover of 200 and a button of
    // 40 that is 80.
    cursor.y += coverSide / 2.0f - b / 2.0f;
    CardArt::placeAt(cover, cursor);
    // Read again after setBackground was given the larger size, since the name and description are
    // measured from the top edge.
    const engine::Size size = getContentSize();

    engine::Label* title = loc->createLabelWithText(loc->getText(face.titleKey, face.titleFallback), 0, f);
    engine::Vec2 titlePosition(size.width / 2.0f, size.height - 1.5f * margin);
    if (title != nullptr) {
        title->setColor(foregroundColor);
        title->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        // Lowers the centre by half the label's height, so its top edge ends 1.5 margins below the
        // panel's top. With a height of 600, a margin of 20 and a label 40 high, 570 becomes 550.
        titlePosition.y -= title->getContentSize().height / 2.0f;
        title->setPosition(titlePosition);
    }
    CardArt::addTo(this, title, 1, "modeTitle");

    engine::Label* description =
        loc->createLabelWithText(loc->getText(face.descriptionKey, face.descriptionFallback), 3, 0.75f * f);
    // Follows the name's final centre, so it has to be worked out after the name's height has been
    // taken off.
    const engine::Vec2 descriptionPosition = titlePosition - engine::Vec2(0.0f, b / 2.0f);
    if (description != nullptr) {
        description->setColor(foregroundColor);
        description->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        description->setPosition(descriptionPosition);
    }
    CardArt::addTo(this, description, 1, "modeDescription");

    CardArt::placeBetween(cover, descriptionPosition, trackLinePosition);
}

void TempoModePopUp::buildLocked(const std::string& lockReason)
{
    // A locked card has no cover to make room for; it grows by four button heights instead, before
    // the lock content is added.
    setBackground(engine::Size(getContentSize().width, getContentSize().height + 4.0f * buttonSize.height),
                  backgroundColor);
    CardArt::addLockedContent(this, lockReason);
}
